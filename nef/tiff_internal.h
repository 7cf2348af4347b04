// The reader's own view of a file's pages: every field a page's tags give,
// and the byte-level helpers of value copies. Only nef/ and its tests
// include this; callers outside the reader go through nef/preview.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/image.h"
#include "imaging/jpeg.h"
#include "nef/budget.h"
#include "nef/stream.h"
#include "nef/tiff.h"

namespace nef {

// Converts big-endian elements to machine order in place.
void SwapValues(uint8_t* buffer, uint32_t count, uint16_t type);

// Allocation rule of every value copy (see TagValue).
size_t CopySize(uint64_t byteSize, uint16_t type);

class TiffPage {
public:
    explicit TiffPage(bool bigEndian) : directory(bigEndian) {}

    void ReadPage(pmstd::istream& in, LoadBudget& budget, uint32_t offset, int32_t base);
    void Reset();
    void SetResolution(double dpi);

    // Decoding (strips.cpp, preview.cpp).
    bool ReadStrips(pmstd::istream& in);
    void ApplyOrientation();
    // A nonzero box lets a JPEG picture decode reduced for it (see
    // imaging::DctDenominatorFor, or with eighths imaging::DctEighthsFor);
    // width and height stay the full size.
    // The budget is the load's, shared with the pages read and tried before.
    // A sink whose begin takes a JPEG picture's rows gets them instead of
    // bits, which then stay empty.
    bool LoadImage(pmstd::istream& in, LoadBudget& budget, int32_t boxWidth = 0, int32_t boxHeight = 0,
                   bool eighths = false, const imaging::RowSink* sink = nullptr);
    // Set by LoadImage when a ReaderLimits limit refused the picture.
    bool pastLimit = false;

    TiffDirectory directory;

    uint32_t width = 0;
    uint32_t height = 0;
    TagValue bitsPerSample;
    uint16_t compression = 1;
    uint32_t photometric = 1;
    TagValue model;
    TagValue stripOffsets;
    int16_t orientation = 1;
    uint16_t samplesPerPixel = 1;
    uint32_t rowsPerStrip = 0xFFFFFFFFu;
    Rational xResolution;
    Rational yResolution;
    uint16_t planarConfig = 1;
    TagValue dateTime;
    TagValue subIFDs;
    TagValue copyright;
    uint32_t exifIFD = 0;

    uint32_t stripCount = 0;
    uint16_t bytesPerSample = 0;
    uint16_t bytesPerPixel = 3;
    uint32_t imageBytes = 0;

    imaging::DecodedImage bits;
};

}  // namespace nef
