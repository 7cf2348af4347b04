// The reader's steps of a load that its tests drive one by one: the page
// walk, the sort and the crop. Callers outside nef/ ask for pictures through
// nef/preview.h.
#pragma once
#include <cstdint>

#include "nef/budget.h"
#include "nef/preview.h"
#include "nef/stream.h"
#include "nef/tiff_internal.h"

namespace nef {

// Reads the main chain from the header's first directory and the first
// directory's sub-images into pages, in reading order. Loops and revisits
// end the walk; at most ReaderLimits::maxPages pages are read. True when
// that limit left pages unread. The budget is the load's.
bool ReadPageList(pmstd::istream& in, LoadBudget& budget, const pmstd::TiffHeader& header, PageList& pages);
// The pages read on their own, as a load of their own.
bool ReadPageList(pmstd::istream& in, const pmstd::TiffHeader& header, PageList& pages);

// Stable sort by ascending stored image size.
void SortPagesBySize(PageList& pages);

// Narrows (0, 0, width, height) to the physical proportions of page largest.
CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& largest);
// The same with the largest page counted at largestWidth x largestHeight
// pixels (a JPEG page's stream size before the page has taken it).
CropRect CropToProportions(int32_t width, int32_t height, const TiffPage& largest, uint32_t largestWidth,
                           uint32_t largestHeight);

}  // namespace nef
