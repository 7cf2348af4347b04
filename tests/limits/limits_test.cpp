// Each resource limit of the reader, driven by a small file that claims far
// more than it holds: the file is refused (or read within the limit) and the
// reader never asks the heap for anything of the claimed size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "fixtures/fixtures.h"
#include "imaging/jpeg.h"
#include "nef/limits.h"
#include "nef/preview.h"
#include "nef/preview_internal.h"
#include "nef/stream.h"
#include "nef/tiff.h"
#include "shellext/tipfields.h"
#include "support/reading.h"

namespace {

using fixtures::ByteOrder;
using fixtures::Bytes;
using limits_test::AllocationWatch;
using nef::ReaderLimits;

// Far below every claim of these files, far above what reading their real
// bytes needs.
constexpr uint64_t kSmallAllocation = 8u << 20;

#define EXPECT_NO_LARGE_ALLOCATION(watch)                                                         \
    do {                                                                                          \
        if (AllocationWatch::Available()) {                                                       \
            EXPECT_LT((watch).Largest(), kSmallAllocation);                                       \
        }                                                                                         \
    } while (0)

using testsupport::Loaded;
using testsupport::MemStream;

// Through a memory stream, so that the allocation figures are the reader's.
Loaded Load(const Bytes& file, bool smallFirst) { return testsupport::Load(file, smallFirst, testsupport::From::Memory); }

shellext::TipFields Tip(const Bytes& file) {
    MemStream in(file);
    shellext::TipFields fields;
    EXPECT_TRUE(shellext::ExtractTipFields(in, fields));
    return fields;
}

imaging::JpegResult Decode(const Bytes& jpeg, uint64_t bytesAvailable) {
    pmstd::memorysource bytes(jpeg.data(), jpeg.size());
    return imaging::DecodeJpeg(bytes, 0, nef::ReaderJpegLimits(bytesAvailable));
}

Bytes SmallJpeg(int components = 3, bool progressive = false) {
    fixtures::JpegOptions o;
    o.width = 32;
    o.height = 32;
    o.components = components;
    o.progressive = progressive;
    return fixtures::EncodeJpeg(o);
}

Bytes Patched(Bytes jpeg, uint16_t width, uint16_t height) {
    EXPECT_TRUE(fixtures::PatchJpegSize(jpeg, width, height));
    return jpeg;
}

// A NEF whose only picture is its JPEG preview.
Bytes NefWithPreview(const Bytes& jpeg, bool thumbnail = false) {
    fixtures::NefOptions o;
    o.thumbnail = thumbnail;
    o.raw = false;
    o.previewJpeg = jpeg;
    return fixtures::MakeNef(o);
}

TEST(JpegLimits, FramesClaimingTooManyPixelsAreRefusedBeforeAllocation) {
    struct Case {
        const char* name;
        uint16_t width, height;
    };
    const Case cases[] = {
        {"65500x65500, past the largest picture", 65500, 65500},
        {"8192x8193, one row past it", 8192, 8193},
        {"8000x8000, within it but over pixels per byte", 8000, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = Patched(SmallJpeg(), c.width, c.height);
        {
            AllocationWatch watch;
            EXPECT_FALSE(Decode(jpeg, jpeg.size()).ok);
            EXPECT_NO_LARGE_ALLOCATION(watch);
        }
        {
            AllocationWatch watch;
            EXPECT_EQ(nef::LoadFailure::PastLimit, Load(NefWithPreview(jpeg), false).failure);
            EXPECT_NO_LARGE_ALLOCATION(watch);
        }
        // The refused preview leaves the thumbnail as the largest picture.
        Loaded l = Load(NefWithPreview(jpeg, true), false);
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(160, l.image.width);
        EXPECT_EQ(120, l.image.height);
    }
}

TEST(JpegLimits, PixelsPerByteIsCountedFromTheStreamStart) {
    // 1 Mpx needs 1024 bytes of file after the stream's start.
    const Bytes jpeg = Patched(SmallJpeg(), 1024, 1024);
    const uint64_t needed = 1024ull * 1024 / ReaderLimits::jpegPixelsPerByte;
    EXPECT_FALSE(Decode(jpeg, needed - 1).ok);
    imaging::JpegResult r = Decode(jpeg, needed);
    ASSERT_TRUE(r.ok);  // the missing scan data decodes as grey
    EXPECT_EQ(1024, r.width);
    EXPECT_EQ(1024, r.height);
}

TEST(JpegLimits, ProgressiveStreamOverTheWorkingMemoryIsRefused) {
    // Four full-resolution components of 64 Mpx need 512 MiB of coefficients
    // before the first pixel comes out.
    const Bytes jpeg = Patched(SmallJpeg(4, true), 8192, 8192);
    AllocationWatch watch;
    EXPECT_FALSE(Decode(jpeg, uint64_t(1) << 40).ok);
    if (AllocationWatch::Available()) {
        EXPECT_LT(watch.Largest(), uint64_t(ReaderLimits::jpegMaxMemory) / 2);
    }
}

// A 60-megapixel preview (the largest cameras') still loads; one at exactly
// the pixel limit decodes, one row more does not.
TEST(JpegLimits, LargestCameraPreviewStillDecodes) {
    fixtures::JpegOptions o;
    o.width = 9504;
    o.height = 6336;
    o.components = 1;
    o.quality = 75;
    const Bytes jpeg = fixtures::EncodeJpeg(o);

    AllocationWatch watch;
    Loaded l = Load(NefWithPreview(jpeg), false);
    ASSERT_TRUE(l.ok);
    // The watch sees the picture itself: the small figures above are real.
    if (AllocationWatch::Available()) {
        EXPECT_GE(watch.Largest(), 9504ull * 6336 * 3);
    }
    ASSERT_EQ(9504, l.image.width);
    ASSERT_EQ(6336, l.image.height);
    // Grey widens to three equal bytes; the quadrants keep their luminance.
    const int xs[2] = {9504 / 4, 9504 * 3 / 4}, ys[2] = {6336 / 4, 6336 * 3 / 4};
    for (int q = 0; q < 4; ++q) {
        const fixtures::Rgb c = fixtures::PatternPixel(uint32_t(xs[q % 2]), uint32_t(ys[q / 2]), 9504, 6336);
        const int want = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
        const uint8_t* p = l.image.pixels.get() + uint64_t(ys[q / 2]) * l.image.Stride() + uint64_t(xs[q % 2]) * 3;
        EXPECT_NEAR(want, p[0], 6) << "quadrant " << q;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[0], p[2]);
    }
    l.image.pixels.reset();  // before the next large picture

    imaging::JpegResult atLimit = Decode(Patched(jpeg, 8192, 8192), jpeg.size());
    ASSERT_TRUE(atLimit.ok);
    EXPECT_EQ(uint64_t(atLimit.width) * uint64_t(atLimit.height), ReaderLimits::maxPixels);
    atLimit = imaging::JpegResult();
    EXPECT_FALSE(Decode(Patched(jpeg, 8192, 8193), jpeg.size()).ok);
}

// A thumbnail-only NEF whose strip picture claims another size.
Bytes StripClaim(uint32_t width, uint32_t height) {
    fixtures::NefOptions o;
    o.preview = false;
    o.raw = false;
    o.exif = false;
    o.thumbWidth = 16;
    o.thumbHeight = 12;
    fixtures::NefLayout n = fixtures::MakeNefLayout(o);
    n.builder.dir(n.ifd0).Long(256, {width}).Long(257, {height});
    return n.builder.Build();
}

TEST(StripLimits, StripPicturesMayClaimOnlyALittleMoreThanTheFile) {
    struct Case {
        const char* name;
        uint32_t width, height;
        bool loads;
    };
    // 590 rows of 1772 bytes fit the slack over a small file; 600 of 1800 do not.
    const Case cases[] = {
        {"60000x60000, past the largest picture", 60000, 60000, false},
        {"4000x4000, within it but far over the file", 4000, 4000, false},
        {"600x600, just over the slack", 600, 600, false},
        {"590x590, just within the slack", 590, 590, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = StripClaim(c.width, c.height);
        ASSERT_LT(file.size(), 4096u);
        for (bool smallFirst : {true, false}) {
            Loaded l = Load(file, smallFirst);
            EXPECT_EQ(c.loads, l.ok);
            EXPECT_EQ(c.loads ? nef::LoadFailure::None : nef::LoadFailure::PastLimit, l.failure);
            if (l.ok) {
                EXPECT_EQ(int32_t(c.width), l.image.width);
                EXPECT_EQ(int32_t(c.height), l.image.height);
            }
        }
        if (!c.loads) {
            AllocationWatch watch;
            EXPECT_FALSE(Load(file, false).ok);
            EXPECT_NO_LARGE_ALLOCATION(watch);
        }
        AllocationWatch watch;
        Tip(file);  // the tip reads no pixels, whatever the size
        EXPECT_NO_LARGE_ALLOCATION(watch);
    }
}

// A 4x4 RGB strip page plus one entry with a hostile count, at offset 8;
// dirAt receives the directory's offset.
Bytes PageWithEntry(ByteOrder order, uint16_t tag, uint16_t type, uint32_t count, uint32_t& dirAt) {
    fixtures::TiffBuilder b(order);
    Bytes rgb = fixtures::PatternRgb(4, 4);
    fixtures::Ref strip = b.AddBlob(rgb);
    fixtures::Directory& d = b.AddDirectory();
    d.Long(256, {4}).Long(257, {4}).Short(258, {8, 8, 8}).Short(262, {2}).Short(277, {3});
    d.Offsets(273, {strip}).Long(278, {4}).Long(279, {uint64_t(rgb.size())});
    d.Remove(tag).Raw(tag, type, count, fixtures::Word(8));
    b.First(d.ref());
    Bytes file = b.Build();
    dirAt = b.OffsetOf(d.ref());
    return file;
}

TEST(TagLimits, CountsWhoseByteSizeOverflows32BitsAreNotCopied) {
    struct Case {
        const char* name;
        uint16_t tag, type;
        uint32_t count;
        bool overflows;
    };
    const Case cases[] = {
        {"Model LONG x 2^30+1", 272, nef::TIFF_LONG, 0x40000001u, true},
        {"Model SHORT x 2^31", 272, nef::TIFF_SHORT, 0x80000000u, true},
        {"Model ASCII x 2^32-1, beyond the file", 272, nef::TIFF_ASCII, 0xFFFFFFFFu, false},
        {"SubIFDs LONG x 2^30+1", 330, nef::TIFF_LONG, 0x40000001u, true},
        {"XResolution RATIONAL x 2^29", 282, nef::TIFF_RATIONAL, 0x20000000u, true},
        {"DateTime DOUBLE x 2^32-1", 306, nef::TIFF_DOUBLE, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            SCOPED_TRACE(std::string(c.name) + (order == ByteOrder::Big ? " MM" : " II"));
            uint32_t dirAt = 0;
            const Bytes file = PageWithEntry(order, c.tag, c.type, c.count, dirAt);
            AllocationWatch watch;
            MemStream in(file);
            nef::TiffDirectory dir(order == ByteOrder::Big);
            dir.ReadDirectory(in, dirAt, 0);
            const nef::TiffTag* e = dir.FindTag(c.tag);
            ASSERT_NE(nullptr, e);
            EXPECT_EQ(uint64_t(c.count) * nef::TypeSize(c.type), e->ByteSize());
            EXPECT_EQ(c.overflows, e->ByteSize() > 0xFFFFFFFFu);
            EXPECT_FALSE(e->IsValid());
            size_t pos = 0;
            EXPECT_EQ(0u, dir.CopyValue(c.tag, pos).count);  // no elements to walk

            EXPECT_TRUE(Load(file, true).ok);  // the picture does not need the entry
            shellext::TipFields tip = Tip(file);
            if (c.tag == 272) {
                EXPECT_EQ("", tip.model);
            }
            EXPECT_NO_LARGE_ALLOCATION(watch);
        }
    }
}

// The directory at dirAt read on its own: each entry claims valueSize bytes
// of the file, and values are copied while the file's budget lasts, each
// costing its size, first entries first.
void ExpectCopiesWithinBudget(const Bytes& file, uint32_t dirAt, size_t entries, uint32_t valueSize) {
    const uint64_t budget = file.size() * ReaderLimits::tagBytesPerFileByte + ReaderLimits::tagBytesAllowance;
    MemStream in(file);
    nef::TiffDirectory d(false);
    d.ReadDirectory(in, dirAt, 0);
    ASSERT_EQ(entries, d.Size());
    uint64_t valid = 0, copied = 0, copiedBytes = 0;
    for (const nef::TiffTag& e : d.Entries()) {
        valid += e.IsValid() ? 1 : 0;
        if (e.DataSize() > 8) {  // memory taken for the value
            ++copied;
            copiedBytes += e.ByteSize();
        }
    }
    EXPECT_EQ(budget / valueSize, valid);
    EXPECT_EQ(budget / valueSize, copied);
    EXPECT_LE(copiedBytes, budget);
    EXPECT_TRUE(d.Entries().front().IsValid());
    EXPECT_FALSE(d.Entries().back().IsValid());
}

TEST(TagLimits, EntriesClaimingTheWholeFileShareItsBudget) {
    // 199 entries that each claim the whole 16 KiB file, header and
    // directory included: copying them all would take 3 MiB.
    const uint32_t size = 16384;
    fixtures::TiffBuilder b(ByteOrder::Little);
    fixtures::Directory& d = b.AddDirectory();
    for (uint16_t i = 0; i < 199; ++i) d.Raw(uint16_t(1000 + i), nef::TIFF_UNDEFINED, size, fixtures::Word(0));
    b.MinSize(size);
    const Bytes file = b.Build();
    ASSERT_EQ(size, file.size());
    ExpectCopiesWithinBudget(file, 8, 199, size);
}

TEST(TagLimits, ValueBytesStayWithinTheFileSizeBudget) {
    // Every entry of every directory points at the same 64 KiB value.
    constexpr uint32_t kValue = 65536;
    constexpr int kDirectories = 64;
    fixtures::TiffBuilder b(ByteOrder::Little);
    fixtures::Ref value = b.AddBlob(Bytes(kValue, 'x'));
    std::vector<fixtures::Ref> dirs;
    for (int i = 0; i < kDirectories; ++i) {
        fixtures::Directory& d = b.AddDirectory();
        for (uint16_t t = 0; t < nef::TiffDirectory::maxEntries; ++t)
            d.Raw(uint16_t(1000 + t), nef::TIFF_UNDEFINED, kValue, fixtures::Word::OffsetOf(value));
        if (!dirs.empty()) b.dir(dirs.back()).Next(d.ref());
        dirs.push_back(d.ref());
    }
    b.First(dirs.front());
    const Bytes file = b.Build();
    const uint64_t budget = file.size() * ReaderLimits::tagBytesPerFileByte + ReaderLimits::tagBytesAllowance;
    const uint64_t claimed = uint64_t(kValue) * nef::TiffDirectory::maxEntries * kDirectories;
    ASSERT_GT(claimed, 100 * budget);

    // One directory: copies until the budget is spent, then none.
    ExpectCopiesWithinBudget(file, b.OffsetOf(dirs.front()), nef::TiffDirectory::maxEntries, kValue);

    // Whole files: every reader of one file shares the one budget.
    for (bool smallFirst : {true, false}) {
        AllocationWatch watch;
        EXPECT_FALSE(Load(file, smallFirst).ok);
        if (AllocationWatch::Available()) {
            EXPECT_LT(watch.Total(), budget + (8u << 20));
        }
    }
    AllocationWatch watch;
    Tip(file);
    if (AllocationWatch::Available()) {
        EXPECT_LT(watch.Total(), budget + (8u << 20));
    }
}

// A chain of directories without pictures, with a 4x4 RGB strip page at
// position `picture` (1-based; 0 for none), plus `subImages` sub-image
// directories listed by the first directory.
Bytes Chain(int length, int picture, int subImages = 0) {
    fixtures::TiffBuilder b(ByteOrder::Big);
    Bytes rgb = fixtures::PatternRgb(4, 4);
    fixtures::Ref strip = b.AddBlob(rgb);
    std::vector<fixtures::Ref> chain, subs;
    for (int i = 1; i <= length; ++i) {
        fixtures::Directory& d = b.AddDirectory();
        d.Long(254, {uint64_t(i)});
        if (i == picture) {
            d.Long(256, {4}).Long(257, {4}).Short(258, {8, 8, 8}).Short(262, {2}).Short(277, {3});
            d.Offsets(273, {strip}).Long(278, {4}).Long(279, {uint64_t(rgb.size())});
        }
        if (!chain.empty()) b.dir(chain.back()).Next(d.ref());
        chain.push_back(d.ref());
    }
    for (int i = 0; i < subImages; ++i) subs.push_back(b.AddDirectory().Long(254, {1}).ref());
    if (!subs.empty()) b.dir(chain.front()).Offsets(330, subs);
    b.First(chain.front());
    return b.Build();
}

TEST(PageLimits, AtMostMaxPagesDirectoriesAreRead) {
    struct Case {
        const char* name;
        int chain, subImages;
        size_t pages;
    };
    const uint32_t max = ReaderLimits::maxPages;
    const Case cases[] = {
        {"chain of max", int(max), 0, max},
        {"chain of 1000", 1000, 0, max},
        {"one directory with 1000 sub-images", 1, 1000, max},
        {"chain of 10 with 100 sub-images", 10, 100, max},
        {"chain of 10 with 20 sub-images", 10, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemStream in(Chain(c.chain, 0, c.subImages));
        pmstd::TiffHeader h = pmstd::ReadTiffHeader(in);
        ASSERT_TRUE(h.valid);
        nef::PageList pages;
        nef::ReadPageList(in, h, pages);
        EXPECT_EQ(c.pages, pages.size());
    }
    // A picture in the last directory read still loads, one further is never seen.
    EXPECT_TRUE(Load(Chain(1000, int(max)), true).ok);
    EXPECT_EQ(nef::LoadFailure::PastLimit, Load(Chain(1000, int(max) + 1), true).failure);
    // A chain of exactly maxPages leaves nothing unread: no picture is just that.
    EXPECT_EQ(nef::LoadFailure::NoPicture, Load(Chain(int(max), 0), true).failure);
}

}  // namespace

// Every page of a file may point at a stream that claims a full-size
// picture and fails only once it is decoded: a CMYK stream (not a picture
// here), or one whose trailing marker is fatal. Each claim alone is within
// the pixels-per-byte rule, so without a budget per file a 70 KB file costs
// maxPages full decodes (64 x 64 Mpx, half a minute, 16 GB allocated in
// turn); the per-file pixel budget stops that. The total allocated stands in
// for the time spent.
Bytes PagesSharingOneStream(int components, bool fatalTrailer) {
    fixtures::JpegOptions o;
    o.width = 16;
    o.height = 16;
    o.components = components;
    Bytes jpeg = fixtures::EncodeJpeg(o);
    EXPECT_TRUE(fixtures::PatchJpegSize(jpeg, 8192, 8192));
    if (fatalTrailer) {  // a second frame header before the end marker
        const uint8_t sof[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00};
        jpeg.insert(jpeg.end() - 2, sof, sof + sizeof sof);
    }
    fixtures::TiffBuilder b(ByteOrder::Little);
    fixtures::Ref stream = b.AddBlob(jpeg);
    std::vector<fixtures::Ref> dirs;
    for (uint32_t i = 0; i < ReaderLimits::maxPages; ++i) {
        fixtures::Directory& d = b.AddDirectory();
        d.Long(254, {i}).Offsets(513, {stream}).Long(514, {uint64_t(jpeg.size())});
        if (!dirs.empty()) b.dir(dirs.back()).Next(d.ref());
        dirs.push_back(d.ref());
    }
    b.First(dirs.front());
    b.MinSize(ReaderLimits::maxPixels / ReaderLimits::jpegPixelsPerByte + 4096);
    return b.Build();
}

TEST(JpegLimits, StreamsThatFailLateAreDecodedAboutOncePerFile) {
    for (bool cmyk : {true, false}) {
        SCOPED_TRACE(cmyk ? "CMYK stream" : "colour stream with a fatal trailer");
        const Bytes file = PagesSharingOneStream(cmyk ? 4 : 3, !cmyk);
        ASSERT_LT(file.size(), 80u * 1024);
        AllocationWatch watch;
        EXPECT_FALSE(Load(file, false).ok);
        if (AllocationWatch::Available()) {
            EXPECT_LT(watch.Total(), 4 * ReaderLimits::maxPixels * 4);
        }
    }
}

#if defined(__GLIBC__)
// A stream over bytes that counts what the reader pulls from it.
struct CountedBytes {
    const Bytes* bytes;
    uint64_t at = 0;
    uint64_t pulled = 0;
};

FILE* OpenCounted(CountedBytes& c) {
    cookie_io_functions_t io{};
    io.read = [](void* p, char* buf, size_t n) -> ssize_t {
        auto* c = static_cast<CountedBytes*>(p);
        const uint64_t left = c->at < c->bytes->size() ? c->bytes->size() - c->at : 0;
        const size_t got = size_t(std::min<uint64_t>(n, left));
        std::memcpy(buf, c->bytes->data() + c->at, got);
        c->at += got;
        c->pulled += got;
        return ssize_t(got);
    };
    io.seek = [](void* p, off64_t* offset, int whence) -> int {
        auto* c = static_cast<CountedBytes*>(p);
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(c->at) : int64_t(c->bytes->size());
        if (base + *offset < 0) return -1;
        c->at = uint64_t(base + *offset);
        *offset = off64_t(c->at);
        return 0;
    };
    return fopencookie(&c, "rb", io);
}

// Pages without a size but with a JPEG offset are measured by a marker walk.
// Every page may point at the same long run of markers without a frame
// header; without a bound on the walk a 2 MB file is read once per page
// (maxPages times: a 10 MB file keeps the info tip busy for seconds).
TEST(JpegLimits, FrameSizeScansReadTheFileAboutOnce) {
    fixtures::TiffBuilder b(ByteOrder::Big);
    Bytes markers;
    for (int i = 0; i < (1 << 20); ++i) markers.insert(markers.end(), {0xFF, 0xD8});
    fixtures::Ref run = b.AddBlob(markers);
    std::vector<fixtures::Ref> dirs;
    for (uint32_t i = 0; i < ReaderLimits::maxPages; ++i) {
        fixtures::Directory& d = b.AddDirectory();
        d.Long(254, {i}).Offsets(513, {run});
        if (!dirs.empty()) b.dir(dirs.back()).Next(d.ref());
        dirs.push_back(d.ref());
    }
    b.First(dirs.front());
    const Bytes file = b.Build();

    CountedBytes tip{&file};
    {
        pmstd::ifstream in(OpenCounted(tip));
        shellext::TipFields fields;
        EXPECT_TRUE(shellext::ExtractTipFields(in, fields));
    }
    EXPECT_LT(tip.pulled, 4 * file.size());

    CountedBytes preview{&file};
    {
        pmstd::ifstream in(OpenCounted(preview));
        imaging::DecodedImage image;
        nef::CropRect crop;
        EXPECT_FALSE(nef::LoadPreview(in, false, image, crop));
    }
    EXPECT_LT(preview.pulled, 4 * file.size());
}

// Every page may point at a stream that libjpeg reads to the end of the file
// before it fails (a start of image and then no marker at all). The attempts
// together may read the file only a few times over, not once per page.
TEST(JpegLimits, FailingStreamsReadTheFileAFewTimesAtMost) {
    fixtures::TiffBuilder b(ByteOrder::Little);
    Bytes stream(2 << 20, 0x00);
    stream[0] = 0xFF;
    stream[1] = 0xD8;
    fixtures::Ref run = b.AddBlob(stream);
    std::vector<fixtures::Ref> dirs;
    for (uint32_t i = 0; i < ReaderLimits::maxPages; ++i) {
        fixtures::Directory& d = b.AddDirectory();
        d.Long(254, {i}).Long(256, {640}).Long(257, {480}).Offsets(513, {run});
        if (!dirs.empty()) b.dir(dirs.back()).Next(d.ref());
        dirs.push_back(d.ref());
    }
    b.First(dirs.front());
    const Bytes file = b.Build();

    CountedBytes preview{&file};
    {
        pmstd::ifstream in(OpenCounted(preview));
        imaging::DecodedImage image;
        nef::CropRect crop;
        EXPECT_FALSE(nef::LoadPreview(in, false, image, crop));
    }
    EXPECT_LT(preview.pulled, (ReaderLimits::jpegBytesPerFileByte + 2) * file.size());
}
#endif
