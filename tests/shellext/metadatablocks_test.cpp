// The metadata blocks: the first directory and the EXIF directory as the
// file holds them, and the query paths that name their entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures/fixtures.h"
#include "nef/tiff.h"
#include "shellext/metadatablocks.h"
#include "support/camera_files.h"
#include "support/case_names.h"

namespace {

using shellext::BlockKind;
using shellext::MetadataBlocks;
using shellext::MetadataEntry;

// Callers often pass a temporary file and look at the entries after it is gone, so the result has
// to hold its own copy of the values.
MetadataBlocks Blocks(const fixtures::Bytes& file) {
    pmstd::memorysource bytes(file.data(), file.size());
    return shellext::ReadMetadataBlocks(bytes);
}

// Null has two meanings: the path leads nowhere, or it names a block, which has no entry. Tests
// that must tell these apart call ResolveQueryPath themselves.
const MetadataEntry* At(const MetadataBlocks& blocks, const char* path) {
    const auto target = shellext::ResolveQueryPath(blocks, path);
    return target ? target->entry : nullptr;
}

// Accepts null, so the result of At can go straight in. The length is bounded by the value's size,
// because a text in a file need not end in a zero.
std::string Text(const MetadataEntry* entry) {
    if (!entry || entry->type != nef::TIFF_ASCII) return "(not text)";
    return std::string(reinterpret_cast<const char*>(entry->value.data()),
                       strnlen(reinterpret_cast<const char*>(entry->value.data()), entry->value.size()));
}

// Compares whole paths as listed from the root, so the spelling must match exactly, although At
// accepts other letter case.
bool Listed(const MetadataBlocks& blocks, const std::string& path) {
    const std::vector<std::string> paths = shellext::QueryPaths(blocks, "/");
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(MetadataBlocks, TheFilesTagsInTheirOwnTypesInBothByteOrders) {
    for (fixtures::ByteOrder order : {fixtures::ByteOrder::Little, fixtures::ByteOrder::Big}) {
        SCOPED_TRACE(testsupport::OrderName(order));
        fixtures::NefOptions o;
        o.order = order;
        o.orientation = 6;
        o.dateTime = "2004:11:22 08:00:00";
        const MetadataBlocks blocks = Blocks(fixtures::MakeNef(o));
        ASSERT_EQ(2u, blocks.blocks.size());
        EXPECT_EQ(BlockKind::Ifd, blocks.blocks[0].kind);
        EXPECT_EQ(BlockKind::Exif, blocks.blocks[1].kind);

        // Upper case on purpose: the names in a path are matched without regard to case.
        const MetadataEntry* make = At(blocks, "/IFD/{USHORT=271}");
        ASSERT_NE(nullptr, make);
        EXPECT_EQ(nef::TIFF_ASCII, make->type);
        // An ASCII count includes the terminating zero.
        EXPECT_EQ(o.make.size() + 1, make->count);
        EXPECT_EQ(o.make, Text(make));
        EXPECT_EQ(o.dateTime, Text(At(blocks, "/ifd/{ushort=306}")));
        EXPECT_EQ(o.dateTimeOriginal, Text(At(blocks, "/ifd/exif/{ushort=36867}")));
        // The EXIF block answers to its name and also to the number of the tag that points to it.
        EXPECT_EQ(o.dateTimeOriginal, Text(At(blocks, "/ifd/{ushort=34665}/{ushort=36867}")));

        const MetadataEntry* orientation = At(blocks, "/ifd/{ushort=274}");
        ASSERT_NE(nullptr, orientation);
        EXPECT_EQ(nef::TIFF_SHORT, orientation->type);
        // Values are turned into the machine's order on reading, so the big-endian file must give
        // the same two bytes as the little-endian one.
        EXPECT_EQ((std::vector<uint8_t>{6, 0}), orientation->value) << "machine order";
        const MetadataEntry* exposure = At(blocks, "/ifd/exif/{ushort=33434}");
        ASSERT_NE(nullptr, exposure);
        EXPECT_EQ(nef::TIFF_RATIONAL, exposure->type);
        // A rational is two 32-bit numbers, numerator first: 1/60 of a second.
        EXPECT_EQ((std::vector<uint8_t>{1, 0, 0, 0, 60, 0, 0, 0}), exposure->value);
        // The maker note is a value of the EXIF block, whole.
        const MetadataEntry* note = At(blocks, "/ifd/exif/{ushort=37500}");
        ASSERT_NE(nullptr, note);
        EXPECT_EQ(nef::TIFF_UNDEFINED, note->type);
        EXPECT_EQ(0, std::memcmp(note->value.data(), "Nikon", 5));

        EXPECT_TRUE(Listed(blocks, "/ifd/{ushort=306}"));
        EXPECT_TRUE(Listed(blocks, "/ifd/exif/{ushort=36867}"));
        EXPECT_FALSE(Listed(blocks, "/ifd/{ushort=34665}")) << "the EXIF pointer is a block";
        // Paths come back relative to the block asked for, so the block's own path is put in front
        // before each one is resolved again.
        for (const std::string& path : shellext::QueryPaths(blocks, "/ifd/exif"))
            EXPECT_NE(nullptr, At(blocks, ("/ifd/exif" + path).c_str())) << path;
    }
}

// A date is answered under the tag that holds it, and nowhere else.
TEST(MetadataBlocks, ADateOnlyUnderTheTagTheFileHas) {
    fixtures::NefOptions o;
    o.exif = false;
    const MetadataBlocks blocks = Blocks(fixtures::MakeNef(o));
    ASSERT_EQ(1u, blocks.blocks.size());
    EXPECT_EQ(o.dateTime, Text(At(blocks, "/ifd/{ushort=306}")));
    EXPECT_EQ(nullptr, At(blocks, "/ifd/exif/{ushort=36867}"));
    // With no EXIF directory the block itself is not found, not merely its entries.
    EXPECT_FALSE(shellext::ResolveQueryPath(blocks, "/ifd/exif"));
    for (const std::string& path : shellext::QueryPaths(blocks, "/"))
        EXPECT_EQ(std::string::npos, path.find("/exif/")) << path;
}

TEST(MetadataBlocks, PathsThatNameNoValue) {
    const MetadataBlocks blocks = Blocks(fixtures::MakeNef(fixtures::NefOptions()));
    // Tag 318 is well formed but not in this file, while 99999 is beyond the 65535 a ushort can
    // hold. Hexadecimal digits, an empty number and trailing text are refused, and so is going on
    // below a plain value such as 271.
    for (const char* path : {"", "/", "ifd/{ushort=271}", "/ifd/", "/ifd//{ushort=271}", "/ifd/{ushort=318}",
                             "/ifd/{ushort=99999}", "/ifd/{ushort=}", "/ifd/{ushort=0x10f}", "/ifd/{ushort=271}x",
                             "/ifd/{ushort=271}/{ushort=271}", "/app1/ifd/{ushort=271}", "/ifd/exif/exif",
                             "/ifd/gps/{ushort=1}"})
        EXPECT_EQ(nullptr, At(blocks, path)) << "'" << path << "'";
    // The blocks themselves are named, but hold no value.
    for (const char* path : {"/ifd", "/IFD/EXIF", "/ifd/{ushort=34665}"}) {
        const auto target = shellext::ResolveQueryPath(blocks, path);
        ASSERT_TRUE(target) << path;
        EXPECT_EQ(nullptr, target->entry);
    }
}

// Entries whose value the file cannot hold, of unknown type or repeated:
// only what the file holds whole, the first of a repeated tag.
TEST(MetadataBlocks, EntriesTheFileDoesNotHoldWholeAreLeftOut) {
    // The header says little-endian, puts the first directory at offset 8, and the directory
    // announces five entries. That number must match the entry calls below.
    fixtures::Bytes file = {'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0};
    // Appends one 12-byte directory entry: tag, type, count and value, low byte first. A value of
    // up to four bytes sits in the last field itself; a longer one is found at the offset given
    // there.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        const uint8_t e[12] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), uint8_t(type >> 8),
                               uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24),
                               uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        file.insert(file.end(), e, e + 12);
    };
    // The shifts put N, I, K and a zero into the value field in file order, four bytes in all, so
    // no offset is involved.
    entry(271, nef::TIFF_ASCII, 4, 'N' | 'I' << 8 | 'K' << 16);
    // The count times four bytes is 0x40000000, while the whole file is 10 + 5 * 12 + 4 = 74
    // bytes.
    entry(272, nef::TIFF_LONG, 0x10000000, 8);  // a gigabyte the file does not have
    entry(274, 99, 1, 1);                        // no such type
    entry(274, nef::TIFF_SHORT, 1, 3);           // the first Orientation of a known type
    entry(34665, nef::TIFF_LONG, 1, 0);          // an EXIF pointer to nowhere: a plain value
    // The offset of the next directory, zero for none.
    file.insert(file.end(), 4, 0);
    const MetadataBlocks blocks = Blocks(file);
    ASSERT_EQ(1u, blocks.blocks.size());
    EXPECT_EQ("NIK", Text(At(blocks, "/ifd/{ushort=271}")));
    EXPECT_EQ(nullptr, At(blocks, "/ifd/{ushort=272}"));
    const MetadataEntry* orientation = At(blocks, "/ifd/{ushort=274}");
    ASSERT_NE(nullptr, orientation);
    // The entry of type 99 comes first in the file but must not use up the tag: being first counts
    // only among entries that can be read.
    EXPECT_EQ(nef::TIFF_SHORT, orientation->type);
    ASSERT_NE(nullptr, At(blocks, "/ifd/{ushort=34665}"));
    EXPECT_FALSE(shellext::ResolveQueryPath(blocks, "/ifd/exif"));
    // Tags 271, 274 and 34665. The pointer is listed here because no block stands behind it; with
    // a readable EXIF directory it would not be.
    EXPECT_EQ(3u, shellext::QueryPaths(blocks, "/").size());

    // Data that is no TIFF gives an empty result.
    EXPECT_TRUE(Blocks(fixtures::Bytes{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'}).blocks.empty());
}

TEST(MetadataBlocks, CameraJpegFilesFromTheirExifSegment) {
    const std::filesystem::path folder = std::filesystem::path(PIXMOOR_CORPUS_DIR) / "camera-jpeg";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus folder camera-jpeg";
    for (const testsupport::CameraFile& camera : testsupport::kCameraFiles) {
        SCOPED_TRACE(camera.name);
        // Binary mode, since text mode on Windows would alter line ends and could stop early at a
        // 0x1A byte.
        std::ifstream in(folder / camera.file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const fixtures::Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The same call as for a NEF: the JPEG's blocks come out under the same /ifd paths.
        const MetadataBlocks blocks = Blocks(file);
        EXPECT_EQ(camera.model, Text(At(blocks, "/ifd/{ushort=272}")));
        EXPECT_EQ(camera.dateTime, Text(At(blocks, "/ifd/exif/{ushort=36867}")));
    }
}

}  // namespace
