// The metadata blocks of a NEF as programs that read pictures through the
// platform's imaging component see them: the first directory and the EXIF
// directory, each entry as the file holds it (its tag, its TIFF type, its
// elements), and the query paths that name them. Read-only; a value is
// answered under the tag that holds it, never under another tag's.
// Platform-free; the decoder's COM classes (win32/wic/) map it to
// PROPVARIANTs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nef/source.h"

namespace shellext {

// One entry, its value in machine order: count elements of its type.
struct MetadataEntry {
    uint16_t tag = 0;
    uint16_t type = 0;  // TIFF field type, 1 (BYTE) to 13 (IFD)
    uint32_t count = 0;
    std::vector<uint8_t> value;
};

enum class BlockKind {
    Ifd,   // the first directory: /ifd
    Exif,  // the EXIF directory it points at: /ifd/exif
};

// A directory's entries in ascending tag order, each tag once (the first
// the file holds). Entries of unknown type, without elements or whose value
// could not be read whole are left out.
struct MetadataBlock {
    BlockKind kind = BlockKind::Ifd;
    std::vector<MetadataEntry> entries;

    const MetadataEntry* Find(uint16_t tag) const;
};

// The EXIF directory's pointer in the first directory (34665): a block of
// its own, not a value, wherever the EXIF block was read.
constexpr uint16_t kExifPointerTag = 34665;

struct MetadataBlocks {
    // The first directory's block, then the EXIF block when the first
    // directory points at one; none for a file without a TIFF structure.
    std::vector<MetadataBlock> blocks;

    const MetadataBlock* Of(BlockKind kind) const;
};

// Reads the blocks of a TIFF-structured file, or of a JPEG file's EXIF
// segment, within the reader's limits (nef/limits.h). Allocation failure
// leaves by exception.
MetadataBlocks ReadMetadataBlocks(pmstd::source& bytes);

// What a query path names: a block (entry null), or an entry of it.
struct QueryTarget {
    const MetadataBlock* block = nullptr;
    const MetadataEntry* entry = nullptr;
};

// Resolves /ifd, /ifd/exif (also /ifd/{ushort=34665}) and {ushort=N} within
// them, without regard to case; nothing for a path that names nothing here.
std::optional<QueryTarget> ResolveQueryPath(const MetadataBlocks& blocks, std::string_view path);

// The location of a block: /ifd or /ifd/exif.
const char* BlockLocation(BlockKind kind);
// The path of an entry of a block: /ifd/{ushort=271}.
std::string EntryPath(BlockKind kind, uint16_t tag);

// Every path under location ("/" for all) that names a value, in block and
// tag order, relative to location.
std::vector<std::string> QueryPaths(const MetadataBlocks& blocks, std::string_view location);

}  // namespace shellext
