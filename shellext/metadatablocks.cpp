#include "shellext/metadatablocks.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "nef/budget.h"
#include "nef/jpegfile.h"
#include "nef/stream.h"
#include "nef/tiff.h"

namespace shellext {

namespace {

MetadataBlock FromDirectory(const nef::TiffDirectory& directory, BlockKind kind) {
    MetadataBlock block;
    block.kind = kind;
    for (const nef::TiffTag& entry : directory.Entries()) {
        if (entry.Type() < nef::TIFF_BYTE || entry.Type() > nef::TIFF_OFFSET || entry.Count() == 0) continue;
        // A value the budget refused, or the placeholder of an entry not
        // read, has fewer bytes than it claims.
        const uint64_t bytes = entry.ByteSize();
        if (bytes > entry.DataSize()) continue;
        // Sorted, so a repeated tag follows its first entry.
        if (!block.entries.empty() && block.entries.back().tag == entry.Tag()) continue;
        const uint8_t* data = entry.Data();
        block.entries.push_back({entry.Tag(), entry.Type(), entry.Count(), std::vector<uint8_t>(data, data + bytes)});
    }
    return block;
}

// Where the first directory's EXIF pointer leads; 0 for nowhere.
uint32_t ExifOffset(const MetadataBlock& ifd) {
    const MetadataEntry* pointer = ifd.Find(kExifPointerTag);
    if (!pointer) return 0;
    switch (pointer->type) {
        case nef::TIFF_SHORT: return uint32_t(pointer->value[0]) | (uint32_t(pointer->value[1]) << 8);
        case nef::TIFF_LONG:
        case nef::TIFF_OFFSET: return nef::Load32(pointer->value.data());
        default: return 0;
    }
}

void ReadBlocks(pmstd::istream& in, const pmstd::TiffHeader& header, MetadataBlocks& out) {
    nef::LoadBudget budget(in.size());
    nef::TiffDirectory first(header.bigEndian);
    first.ReadDirectory(in, budget, header.firstOffset, 0);
    out.blocks.push_back(FromDirectory(first, BlockKind::Ifd));
    const uint32_t exifAt = ExifOffset(out.blocks.front());
    if (exifAt == 0) return;
    // A stream of its own: the first directory's values may have run into
    // the end of a damaged file.
    pmstd::ifstream exifIn(*in.bytes());
    nef::TiffDirectory exif(header.bigEndian);
    exif.ReadDirectory(exifIn, budget, exifAt, 0);
    out.blocks.push_back(FromDirectory(exif, BlockKind::Exif));
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// {ushort=N} with N decimal, 0 to 65535.
std::optional<uint16_t> TagToken(std::string_view token) {
    constexpr std::string_view kOpen = "{ushort=";
    if (token.size() <= kOpen.size() + 1 || !SameNoCase(token.substr(0, kOpen.size()), kOpen) ||
        token.back() != '}')
        return std::nullopt;
    const std::string_view digits = token.substr(kOpen.size(), token.size() - kOpen.size() - 1);
    if (digits.size() > 5) return std::nullopt;
    uint32_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + uint32_t(c - '0');
    }
    if (n > 0xFFFF) return std::nullopt;
    return uint16_t(n);
}

}  // namespace

const MetadataEntry* MetadataBlock::Find(uint16_t tag) const {
    for (const MetadataEntry& entry : entries)
        if (entry.tag == tag) return &entry;
    return nullptr;
}

const MetadataBlock* MetadataBlocks::Of(BlockKind kind) const {
    for (const MetadataBlock& block : blocks)
        if (block.kind == kind) return &block;
    return nullptr;
}

MetadataBlocks ReadMetadataBlocks(pmstd::source& bytes) {
    MetadataBlocks out;
    pmstd::ifstream in(bytes);
    const pmstd::TiffHeader header = pmstd::ReadTiffHeader(in);
    if (header.valid) {
        ReadBlocks(in, header, out);
        return out;
    }
    // A JPEG file: the TIFF structure of its EXIF segment, as a file of
    // its own.
    const std::optional<nef::ExifBlock> segment = nef::FindExifBlock(in);
    if (!segment) return out;
    pmstd::ifstream exif(std::make_unique<nef::windowsource>(bytes, segment->offset, segment->size));
    const pmstd::TiffHeader inner = pmstd::ReadTiffHeader(exif);
    if (inner.valid) ReadBlocks(exif, inner, out);
    return out;
}

std::optional<QueryTarget> ResolveQueryPath(const MetadataBlocks& blocks, std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string_view> tokens;
    for (size_t at = 1; at <= path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        if (end == at) return std::nullopt;  // an empty element, or a trailing slash
        tokens.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    if (tokens.empty() || !SameNoCase(tokens[0], "ifd")) return std::nullopt;
    QueryTarget target;
    target.block = blocks.Of(BlockKind::Ifd);
    if (!target.block) return std::nullopt;
    size_t next = 1;
    if (next < tokens.size()) {
        // The EXIF pointer names the EXIF block where one was read, and is a
        // plain value where it leads nowhere.
        const MetadataBlock* exif = blocks.Of(BlockKind::Exif);
        if (SameNoCase(tokens[next], "exif")) {
            if (!exif) return std::nullopt;
            target.block = exif;
            ++next;
        } else if (exif && TagToken(tokens[next]) == kExifPointerTag) {
            target.block = exif;
            ++next;
        }
    }
    if (next == tokens.size()) return target;
    if (next + 1 != tokens.size()) return std::nullopt;
    const std::optional<uint16_t> tag = TagToken(tokens[next]);
    if (!tag) return std::nullopt;
    target.entry = target.block->Find(*tag);
    if (!target.entry) return std::nullopt;
    return target;
}

const char* BlockLocation(BlockKind kind) { return kind == BlockKind::Exif ? "/ifd/exif" : "/ifd"; }

std::string EntryPath(BlockKind kind, uint16_t tag) {
    return std::string(BlockLocation(kind)) + "/{ushort=" + std::to_string(tag) + "}";
}

std::vector<std::string> QueryPaths(const MetadataBlocks& blocks, std::string_view location) {
    std::vector<std::string> paths;
    const bool root = location == "/";
    const bool hasExif = blocks.Of(BlockKind::Exif) != nullptr;
    for (const MetadataBlock& block : blocks.blocks) {
        const std::string_view blockAt = BlockLocation(block.kind);
        // A reader at a block lists that block's values; the root lists all.
        if (!root && !SameNoCase(location, blockAt)) continue;
        for (const MetadataEntry& entry : block.entries) {
            if (block.kind == BlockKind::Ifd && entry.tag == kExifPointerTag && hasExif) continue;  // a block
            const std::string path = EntryPath(block.kind, entry.tag);
            paths.push_back(root ? path : path.substr(blockAt.size()));
        }
    }
    return paths;
}

}  // namespace shellext
