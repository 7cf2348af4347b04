// Writes the generated seed corpora of the fuzz targets:
//   make_seeds OUT [CAMERA_JPEG_DIR]
// OUT/nef    small NEF layouts in both byte orders and the TIFFs that cameras
//            wrote into the EXIF segment of their JPEGs,
// OUT/jpeg   JPEG streams (coding modes, colour spaces, odd sizes) and the
//            cameras' own thumbnails,
// OUT/numbers 8-byte rationals for the number formatting,
// OUT/settings a registry type byte, then value data (also read as the
//               text of the applet's number control),
// OUT/command-lines the viewer's command lines: quoted, unquoted, too long.
// Seeds stay small so that the fuzzer mutates structure, not pixels.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures/fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ByteOrder;

// One corpus folder and the number of seeds put into it. The folder must exist before the first
// Write; main makes it.
struct Output {
    std::string dir;
    int written = 0;

    // A failed write ends the whole program with status 1, so callers check nothing and the count
    // covers only files that were written.
    void Write(const std::string& name, const Bytes& bytes) {
        if (!fixtures::WriteFile(dir + "/" + name, bytes)) {
            std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
            std::exit(1);
        }
        ++written;
    }
};

// Makes one level only, so a parent has to come before its children. A folder that is already
// there counts as success, which lets the program run again over an existing corpus.
bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

// The common starting point of the NEF variants. Each variant takes a fresh copy, so a setting
// changed for one does not carry over into the next.
fixtures::NefOptions Small(ByteOrder order) {
    fixtures::NefOptions o;
    o.order = order;
    o.thumbWidth = 16;
    o.thumbHeight = 12;
    o.previewWidth = 32;
    o.previewHeight = 24;
    o.previewQuality = 50;
    return o;
}

// Twelve NEF layouts (six in each byte order, told apart by the mm or ii prefix), four JPEG files
// and two hand-built TIFFs.
void WriteNefSeeds(Output& out) {
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        const std::string tag = order == ByteOrder::Big ? "mm" : "ii";
        auto put = [&](const std::string& name, const fixtures::NefOptions& o) {
            out.Write(tag + "-" + name + ".nef", fixtures::MakeNef(o));
        };
        fixtures::NefOptions o = Small(order);
        put("camera-like", o);

        o = Small(order);
        o.orientation = 6;
        o.previewOrientation = 8;
        o.previewSizeTags = true;
        put("rotated", o);

        o = Small(order);
        o.thumbSamples = 1;
        o.thumbBits = 16;
        // The thumbnail is 12 rows high, so 5 rows a strip give strips of 5, 5 and 2 rows: the
        // last one is shorter than the rest.
        o.thumbRowsPerStrip = 5;
        o.previewByStrips = true;
        o.previewComponents = 1;
        put("grey-strips", o);

        o = Small(order);
        o.thumbSamples = 4;
        o.previewProgressive = true;
        // The maker note takes the opposite order to the file around it, so a reader has to switch
        // order on the way in and back again afterwards.
        o.makerNoteOrder = order == ByteOrder::Big ? ByteOrder::Little : ByteOrder::Big;
        o.userComment = "fuzz seed";
        o.copyright = "Pixmoor   ";
        put("progressive-notes", o);

        o = Small(order);
        o.preview = false;
        o.exif = false;
        put("thumbnail-only", o);

        o = Small(order);
        o.thumbnail = false;
        o.raw = false;
        o.previewComponents = 4;
        put("cmyk-preview", o);
    }

    // JPEG files named .nef: with an EXIF segment in either order, without
    // one, and with its directory outside the segment.
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        fixtures::JpegFileOptions j;
        j.jpeg.width = 32;
        j.jpeg.height = 24;
        j.jpeg.quality = 50;
        j.tags.order = order;
        j.tags.makerNote = true;
        j.tags.makerNoteOrder = order;
        out.Write(std::string(order == ByteOrder::Big ? "mm" : "ii") + "-jpeg-exif.nef", fixtures::MakeJpegFile(j));
        // The two seeds below are written once, from the little-endian options. From here on j
        // keeps its changes from one seed to the next, unlike o above.
        if (order == ByteOrder::Big) continue;
        j.damage = fixtures::JpegFileOptions::Damage::IfdOutside;
        out.Write("ii-jpeg-directory-outside.nef", fixtures::MakeJpegFile(j));
        j.exif = false;
        out.Write("jpeg-plain.nef", fixtures::MakeJpegFile(j));
    }

    // Shapes a reader must walk away from: a chain that loops, a sub-image
    // list pointing back at the first directory, an entry count past the file.
    fixtures::TiffBuilder loop(ByteOrder::Little);
    fixtures::Directory& a = loop.AddDirectory();
    // The reference a is still used after this second call, so the builder has to keep earlier
    // directories in place when it adds one.
    fixtures::Directory& b = loop.AddDirectory();
    // Tags 256 and 257 are width and height, 330 the sub-image list. The chain runs a, b, a and so
    // on, and b's list names b itself as well as a, so following either links or sub-images
    // without a limit would not end.
    a.Long(256, {8}).Long(257, {8}).Next(b.ref());
    b.Long(256, {4}).Long(257, {4}).Offsets(330, {a.ref(), b.ref()}).Next(a.ref());
    out.Write("ii-loop.tif", loop.Build());

    fixtures::TiffBuilder claim(ByteOrder::Big);
    // Two entries are present but 150 are claimed; at 12 bytes an entry that is 1800 bytes of
    // directory.
    claim.AddDirectory().Long(256, {4}).Long(257, {4}).ClaimCount(150);
    out.Write("mm-claimed-count.tif", claim.Build());
}

void WriteJpegSeeds(Output& out) {
    struct Case {
        const char* name;
        uint32_t width, height;
        int components;
        bool progressive;
    };
    // JPEG codes blocks of 8x8, so 17x9 leaves one column and one row over in partly filled
    // blocks, and 1x1 is a single block with one real pixel.
    const Case cases[] = {
        {"rgb-32x24", 32, 24, 3, false},   {"rgb-17x9", 17, 9, 3, false},
        {"grey-24x16", 24, 16, 1, false},  {"cmyk-16x16", 16, 16, 4, false},
        {"prog-32x24", 32, 24, 3, true},   {"prog-grey-9x31", 9, 31, 1, true},
        {"rgb-1x1", 1, 1, 3, false},
    };
    for (const Case& c : cases) {
        fixtures::JpegOptions o;
        o.width = c.width;
        o.height = c.height;
        o.components = c.components;
        o.progressive = c.progressive;
        o.quality = 50;
        out.Write(std::string(c.name) + ".jpg", fixtures::EncodeJpeg(o));
    }
}

void WriteNumberSeeds(Output& out) {
    // Besides plain fractions these hold zero denominators, with and without a zero numerator, and
    // values from 0x80000000 up, which turn negative when read as signed 32-bit numbers.
    const uint32_t pairs[][2] = {
        {1, 250},  {10, 4},         {2, 3},          {300, 10},       {25, 10},  {13, 5}, {56, 10},
        {500, 10}, {0, 0},          {7, 0},          {0x80000000u, 1}, {1, 0x80000000u}, {0xFFFFFFFFu, 3},
        {1, 3},    {0x7FFFFFFFu, 0x7FFFFFFEu},
    };
    int i = 0;
    for (const auto& p : pairs) {
        Bytes b(8);
        // Numerator first, then denominator, both little-endian: 1/250 becomes 01 00 00 00 FA 00
        // 00 00.
        fixtures::PutNumber(b, 0, p[0], 4, ByteOrder::Little);
        fixtures::PutNumber(b, 4, p[1], 4, ByteOrder::Little);
        out.Write("pair-" + std::to_string(i++), b);
    }
}

void WriteSettingSeeds(Output& out) {
    // The size stands beside the data because the data may hold zero bytes, where a string length
    // would stop. It also decides whether the text's closing zero is included: "2048" with 5 bytes
    // has it, "+123abc" with 7 does not. Type 4 is REG_DWORD, given here with 1, 2 and 8 bytes as
    // well as its proper 4; -2147483649 is one below the smallest 32-bit integer.
    const struct {
        uint8_t type;
        const char* data;
        size_t size;
    } seeds[] = {
        {4, "\x05\x00\x00\x00", 4}, {4, "\x00", 1},   {4, "\x00\x01", 2},         {4, "\xff\xff\xff\xff", 4},
        {4, "\0\0\0\0\0\0\0\0", 8},       {1, "2048", 5},    {1, " -2147483649", 13}, {3, "+123abc", 7},
        {11, "99999999999999999999", 20},
    };
    int i = 0;
    for (const auto& seed : seeds) {
        // The braces make one element that holds the type; parentheses would make that many zero
        // bytes instead.
        Bytes b{seed.type};
        b.insert(b.end(), seed.data, seed.data + seed.size);
        out.Write("value-" + std::to_string(i++), b);
    }
}

void WriteCommandLineSeeds(Output& out) {
    // Whole lines as the system keeps them, the program's name first, in
    // UTF-16LE; names of several scripts, as the shell passes them.
    const std::u16string program = u"\"C:\\Program Files\\Glimpser.exe\" ";
    // The camera sign lies outside the 16-bit range and takes two units, D83D DCF7, so units and
    // characters differ in number there. No closing zero is written: the command-line target ends
    // the line at the end of its input.
    const std::u16string lines[] = {
        program + u"\"C:\\Photos\\dsc 0001.nef\"",
        u"Glimpser.exe C:\\Photos\\dsc 0001.nef",
        program + u"\"C:\\a b.nef\" /x \"C:\\other.nef\"",
        program + u"\"C:\\never closed.nef",
        program + u"\"\"",
        program + u"\"",
        program + u"\"C:\\check\\\u0444\u043E\u0442\u043E\\\u5199\u771F.nef\"",
        program + u"\"C:\\check\\\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC.nef\"",
        program + u"\"C:\\check\\\U0001F4F7 shot.nef\"",
        program + u"\"" + std::u16string(258, u'a') + u"\"",
        program + std::u16string(300, u'a'),
    };
    int i = 0;
    for (const std::u16string& line : lines) {
        Bytes bytes;
        for (char16_t unit : line) {
            // Low byte first, the order in which the command-line target puts units together:
            // U+0444 is written as 44 04.
            bytes.push_back(uint8_t(unit & 0xFF));
            bytes.push_back(uint8_t(unit >> 8));
        }
        out.Write("line-" + std::to_string(i++), bytes);
    }
}

// Reads width bytes, at most 4, as an unsigned number: 01 02 is 258 big-endian and 513
// little-endian. It checks no bounds, so the caller must know that at + width lies inside the
// buffer.
uint32_t Get(const Bytes& b, size_t at, int width, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        uint32_t byte = b[at + size_t(i)];
        v |= big ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    return v;
}

// The TIFF of a JPEG's APP1 "Exif" segment: from after "Exif\0\0", as long
// as the segment says (its length counts its own two bytes).
Bytes ExifTiff(const Bytes& jpeg) {
    // The first segment follows the two-byte start marker FF D8.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[at] == 0xFF) {
        uint8_t code = jpeg[at + 1];
        size_t length = Get(jpeg, at + 2, 2, true);
        // After DA (start of scan) comes coded picture data, not a list of segments. The other two
        // tests keep the copy below inside the file and make each step move forward by at least 4
        // bytes.
        if (code == 0xDA || length < 2 || at + 2 + length > jpeg.size()) break;
        // A length of 8 covers its own two bytes and the six of the identifier, so the comparison
        // stays inside the segment. The TIFF starts at at + 10: marker 2, length 2, identifier 6.
        // An APP1 segment with other content is passed over and the search goes on.
        if (code == 0xE1 && length >= 8 && std::memcmp(&jpeg[at + 4], "Exif\0\0", 6) == 0)
            return Bytes(jpeg.begin() + long(at + 10), jpeg.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    return {};
}

// The JPEG thumbnail of IFD1 (tags 513 and 514), when the TIFF has one.
Bytes Thumbnail(const Bytes& tiff) {
    if (tiff.size() < 8) return {};
    const bool big = tiff[0] == 'M';
    // Gives each entry's tag with its four value bytes read as one number; type and count are not
    // looked at. If the directory does not fit in the TIFF the list is empty and next keeps the
    // caller's value.
    auto dirAt = [&](uint32_t offset, uint32_t& next) -> std::vector<std::pair<uint16_t, uint32_t>> {
        std::vector<std::pair<uint16_t, uint32_t>> entries;
        // Widened to 64 bits before adding, since an offset near the 32-bit limit would otherwise
        // wrap round and pass the test.
        if (uint64_t(offset) + 2 > tiff.size()) return entries;
        uint32_t n = Get(tiff, offset, 2, big);
        // A directory is a 2-byte count, 12 bytes an entry and a 4-byte link: 4 entries take 54
        // bytes.
        if (uint64_t(offset) + 2 + 12ull * n + 4 > tiff.size()) return entries;
        for (uint32_t i = 0; i < n; ++i) {
            size_t e = offset + 2 + 12 * i;
            entries.emplace_back(uint16_t(Get(tiff, e, 2, big)), Get(tiff, e + 8, 4, big));
        }
        next = Get(tiff, offset + 2 + 12 * n, 4, big);
        return entries;
    };
    uint32_t next = 0, ignored = 0;
    // Only the link to the second directory is wanted from the first. It stays 0 when the first
    // cannot be read, which ends the search just below.
    dirAt(Get(tiff, 4, 4, big), next);
    if (next == 0) return {};
    uint32_t start = 0, length = 0;
    for (auto& e : dirAt(next, ignored)) {
        if (e.first == 513) start = e.second;
        if (e.first == 514) length = e.second;
    }
    // Zero also stands for a tag that was not found. Offsets count from the start of the TIFF, so
    // the cut needs nothing of the surrounding JPEG.
    if (start == 0 || length == 0 || uint64_t(start) + length > tiff.size()) return {};
    return Bytes(tiff.begin() + start, tiff.begin() + start + length);
}

// One camera JPEG can feed two corpora: its EXIF TIFF goes to nef, the thumbnail inside that TIFF
// to jpeg. A folder that cannot be opened is reported and skipped, not treated as a failure.
void WriteCameraSeeds(const std::string& cameraDir, Output& nef, Output& jpeg) {
    DIR* d = opendir(cameraDir.c_str());
    if (!d) {
        std::fprintf(stderr, "make_seeds: no camera JPEGs in %s, skipped\n", cameraDir.c_str());
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // The ending is compared exactly, so .JPG is not taken, and a file named just .jpg is left
        // out because its stem would be empty.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) names.push_back(name);
    }
    closedir(d);
    for (const std::string& name : names) {
        Bytes tiff = ExifTiff(fixtures::ReadFile(cameraDir + "/" + name));
        if (tiff.empty()) continue;
        const std::string stem = name.substr(0, name.size() - 4);
        nef.Write("camera-" + stem + ".tif", tiff);
        Bytes thumb = Thumbnail(tiff);
        if (!thumb.empty()) jpeg.Write("camera-thumb-" + stem + ".jpg", thumb);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT [CAMERA_JPEG_DIR]\n");
        return 2;
    }
    const std::string root = argv[1];
    Output nef{root + "/nef"}, jpeg{root + "/jpeg"}, numbers{root + "/numbers"}, settings{root + "/settings"},
        lines{root + "/command-lines"};
    // The root comes first because MakeDir does not create parents.
    for (const std::string& dir : {root, nef.dir, jpeg.dir, numbers.dir, settings.dir, lines.dir}) {
        if (!MakeDir(dir)) {
            std::fprintf(stderr, "make_seeds: cannot create %s\n", dir.c_str());
            return 1;
        }
    }
    WriteNefSeeds(nef);
    WriteJpegSeeds(jpeg);
    WriteNumberSeeds(numbers);
    WriteSettingSeeds(settings);
    WriteCommandLineSeeds(lines);
    // Runs before the summary so that the NEF and JPEG counts include the camera seeds.
    if (argc > 2) WriteCameraSeeds(argv[2], nef, jpeg);
    std::printf("make_seeds: %d NEF/TIFF, %d JPEG, %d number, %d setting, %d command-line seeds in %s\n",
                nef.written, jpeg.written, numbers.written, settings.written, lines.written, root.c_str());
    return 0;
}
