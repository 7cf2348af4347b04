// The pixmoor program run as a user runs it, on NEF files from the fixture
// writer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "nef/preview.h"
#include "png_reader.h"

// POSIX leaves this declaration to the program. Run passes it on, so the tool sees the same
// environment as the tests.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind. The -1 stays when the program could not be started, and no
// real exit status equals it.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, just like an
// empty one.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary folder. Inputs and the captured stdout and stderr lie in dir
// itself, while outputs go to dir/out, so OutEntries counts only what was put there as output,
// including any temporary file left behind.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pixmoor-tool-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a fixture NEF below dir and returns its path. The name may contain folders, but they
    // must exist already. A failed write is recorded without stopping the test.
    std::string Nef(const std::string& name, const fixtures::NefOptions& options) {
        const fs::path p = dir / name;
        EXPECT_TRUE(fixtures::WriteFile(p.string(), fixtures::MakeNef(options)));
        return p.string();
    }
    std::string Out(const std::string& name) const { return (dir / "out" / name).string(); }
    size_t OutEntries() const {
        return size_t(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()));
    }

    // Starts the tool directly, without a shell, so arguments arrive exactly as given, then waits
    // for it and collects its status and output. The output goes to files instead of pipes: the
    // child can write as much as it likes while the parent only waits, with no pipe to fill up and
    // block both.
    Result Run(const std::vector<std::string>& args) {
        std::vector<std::string> all{PIXMOOR_TOOL_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of all, so it is built after the last insert; growing the
        // vector later could move them.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Later runs in the same test reuse both files, and O_TRUNC keeps the tail of a longer
        // earlier output from showing up again.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Result r;
        // posix_spawn takes argv[0] as a path without searching PATH, and returns its error number
        // instead of setting errno.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return r;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal has no exit status. Adding 128, as shells do, turns signal 11
        // into 139, which cannot be mistaken for the 0, 1 or 2 the tests expect.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = Slurp(outPath);
        r.err = Slurp(errPath);
        return r;
    }

    fs::path dir;
};

// Width and height from a PNG's IHDR chunk.
bool PngSize(const std::string& path, uint32_t& w, uint32_t& h) {
    const std::string d = Slurp(path);
    // The signature takes 8 bytes, then come the chunk's length and its type at 12. Width follows
    // at 16 and height at 20, so 24 bytes are enough.
    if (d.size() < 24 || d.compare(1, 3, "PNG") != 0 || d.compare(12, 4, "IHDR") != 0) return false;
    auto be32 = [&](size_t at) {
        // char may be signed: without the step through uint8_t, a byte such as 0xC0 would set all
        // the higher bits too.
        return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
               uint32_t(uint8_t(d[at + 2])) << 8 | uint8_t(d[at + 3]);
    };
    w = be32(16);
    h = be32(20);
    return true;
}

// Width and height from a 24-bit BMP's header. It also wants the file length to match them
// exactly: 171 x 256 has rows of 513 bytes padded to 516, so the file must have 54 + 516 * 256 =
// 132150 bytes. On a wrong length w and h are set all the same.
bool BmpSize(const std::string& path, uint32_t& w, uint32_t& h) {
    const std::string d = Slurp(path);
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    auto le32 = [&](size_t at) {
        return uint8_t(d[at]) | uint32_t(uint8_t(d[at + 1])) << 8 | uint32_t(uint8_t(d[at + 2])) << 16 |
               uint32_t(uint8_t(d[at + 3])) << 24;
    };
    w = le32(18);
    h = le32(22);
    return d.size() == 54 + ((w * 3 + 3) & ~3u) * h;
}

// The default NEF marked as turned, so that width and height change places in the output: 96 x 61
// becomes 61 x 96.
fixtures::NefOptions Portrait() {
    fixtures::NefOptions o;
    o.orientation = 6;
    return o;
}

// A 3008 x 2000 preview, the largest page itself: its crop (0, 3, 3008, 1998)
// takes off little more than the spare pixels.
fixtures::NefOptions FullSizePreview() {
    fixtures::NefOptions o;
    o.previewWidth = 3008;
    o.previewHeight = 2000;
    return o;
}

// The longer side takes the box size and the other is scaled and rounded down: 103 * 96 / 160 =
// 61.8 gives 61, and 424 * 161 / 634 = 107.7 gives 107. Sizes 160 and 161 lie on either side of
// the change from thumbnail to preview. The height tells which was used, as the preview at 160
// would be 107 high instead of 103.
TEST_F(ToolTest, ThumbnailHasTheFittedSizeOfTheCroppedPicture) {
    struct Case {
        const char* name;
        fixtures::NefOptions options;
        const char* size;
        const char* ext;
        uint32_t width, height;
    };
    // Default NEF: 160x120 thumbnail cropped to 160x103 (0, 9, 160, 112) by
    // the 3008x2000 raw page; 640x424 preview cropped to 634x424.
    const Case cases[] = {
        {"thumbnail, small box", {}, "96", ".png", 96, 61},
        {"thumbnail at the small limit", {}, "160", ".png", 160, 103},
        {"preview above the limit", {}, "161", ".png", 161, 107},
        {"preview, large box, BMP", {}, "256", ".bmp", 256, 171},
        {"preview enlarged", {}, "1000", ".png", 1000, 668},
        {"turned thumbnail", Portrait(), "96", ".png", 61, 96},
        {"turned preview", Portrait(), "256", ".bmp", 171, 256},
        {"full-size preview", FullSizePreview(), "300", ".png", 300, 198},
        {"two pixel box", {}, "2", ".bmp", 2, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string input = Nef("in" + std::to_string(n) + ".nef", c.options);
        const std::string output = Out("t" + std::to_string(n++) + c.ext);
        const Result r = Run({"thumb", input, "--size", c.size, "-o", output});
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(std::string(c.ext) == ".png" ? PngSize(output, w, h) : BmpSize(output, w, h)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
    // Each case writes under its own number, so the count must equal the number of cases; anything
    // more is a leftover.
    EXPECT_EQ(OutEntries(), std::size(cases)) << "no temporary files left";
}

// The fixture pattern's quadrants, sampled at their centres, tell whether
// colours kept their order and the picture its orientation on the whole
// path from the file to the PNG.
TEST_F(ToolTest, ThumbnailKeepsColoursAndOrientation) {
    using fixtures::Quadrant;
    struct Case {
        const char* name;
        fixtures::NefOptions options;
        const char* size;
        // The quadrant of the unturned pattern that should show in each corner of the output.
        Quadrant topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"thumbnail", {}, "96", Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight},
        {"preview", {}, "256", Quadrant::TopLeft, Quadrant::TopRight, Quadrant::BottomLeft, Quadrant::BottomRight},
        // Orientation 6: turned a quarter clockwise.
        {"turned thumbnail", Portrait(), "96", Quadrant::BottomLeft, Quadrant::TopLeft, Quadrant::BottomRight,
         Quadrant::TopRight},
        {"turned preview", Portrait(), "256", Quadrant::BottomLeft, Quadrant::TopLeft, Quadrant::BottomRight,
         Quadrant::TopRight},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string output = Out("c" + std::to_string(n) + ".png");
        const std::string input = Nef("c" + std::to_string(n++) + ".nef", c.options);
        ASSERT_EQ(Run({"thumb", input, "--size", c.size, "-o", output}).exitCode, 0) << c.name;
        tooltest::RgbPicture png;
        ASSERT_TRUE(tooltest::ReadPng(output.c_str(), png)) << c.name;
        // For a 96 x 61 thumbnail the probes fall on (24, 15), (72, 15), (24, 45) and (72, 45),
        // well away from the borders between quadrants, where scaling mixes the colours.
        const struct {
            uint32_t x, y;
            Quadrant expected;
        } probes[] = {
            {png.width / 4, png.height / 4, c.topLeft},
            {png.width * 3 / 4, png.height / 4, c.topRight},
            {png.width / 4, png.height * 3 / 4, c.bottomLeft},
            {png.width * 3 / 4, png.height * 3 / 4, c.bottomRight},
        };
        for (const auto& p : probes) {
            const fixtures::Rgb want = fixtures::QuadrantColour(p.expected);
            const uint8_t* got = png.at(p.x, p.y);
            // JPEG previews are lossy; a swapped channel is off by 200.
            EXPECT_NEAR(got[0], want.r, 12) << c.name << " red at " << p.x << "," << p.y;
            EXPECT_NEAR(got[1], want.g, 12) << c.name << " green at " << p.x << "," << p.y;
            EXPECT_NEAR(got[2], want.b, 12) << c.name << " blue at " << p.x << "," << p.y;
        }
    }
}

TEST_F(ToolTest, PreviewIsTheLargestPictureCutToItsCrop) {
    const std::string input = Nef("in.nef", Portrait());
    const Result bmp = Run({"preview", input, "-o", Out("p.bmp")});
    ASSERT_EQ(bmp.exitCode, 0) << bmp.err;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(BmpSize(Out("p.bmp"), w, h));
    // The crop is 634 x 424 of the 640 x 424 preview, and the orientation swaps its sides.
    EXPECT_EQ(w, 424u);
    EXPECT_EQ(h, 634u);

    // Pixel for pixel the crop of what the loader decodes.
    const Result png = Run({"preview", input, "-o", Out("p.png")});
    ASSERT_EQ(png.exitCode, 0) << png.err;
    tooltest::RgbPicture picture;
    ASSERT_TRUE(tooltest::ReadPng(Out("p.png").c_str(), picture));
    imaging::DecodedImage image;
    nef::CropRect crop;
    // Decodes the same file inside the test. The image is the whole page and crop the part the
    // tool should have written, so the crop's size is compared first and its pixels after that.
    ASSERT_TRUE(nef::LoadPreview(input.c_str(), false, image, crop));
    ASSERT_EQ(int32_t(picture.width), crop.right - crop.left);
    ASSERT_EQ(int32_t(picture.height), crop.bottom - crop.top);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            // The crop's corner is added on both axes because the output starts there. The decoded
            // image is blue first and the PNG red first, hence the crossed indices below.
            const uint8_t* bgr = image.pixels.get() + (crop.top + y) * image.Stride() + (crop.left + x) * 3;
            const uint8_t* rgb = picture.at(x, y);
            ASSERT_TRUE(rgb[0] == bgr[2] && rgb[1] == bgr[1] && rgb[2] == bgr[0]) << "at " << x << "," << y;
        }
}

// Status 1 stands for a file that could not be read, turned into a picture or written, and 2 for a
// command line the tool does not accept. Both kinds must keep standard output empty and explain
// themselves in one line on standard error.
TEST_F(ToolTest, BadInputFailsWithOneLineAndLeavesNoOutput) {
    fixtures::NefOptions noPicture;
    noPicture.thumbnail = false;
    noPicture.preview = false;
    const std::string good = Nef("good.nef", {});
    const std::string pictureless = Nef("nopicture.nef", noPicture);
    const std::string text = (dir / "text.nef").string();
    fixtures::WriteFile(text, fixtures::Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    const std::string missing = (dir / "missing.nef").string();
    // 1 x 1000 picture: FitInBox leaves it 0 pixels wide.
    fixtures::NefOptions sliver;
    // With the preview and raw pages off, the thumbnail is the only picture. At --size 100 its
    // width comes to 1 * 100 / 1000 = 0.1, which rounds down to 0.
    sliver.preview = false;
    sliver.raw = false;
    sliver.thumbWidth = 1;
    sliver.thumbHeight = 1000;
    const std::string thin = Nef("thin.nef", sliver);

    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::string out = Out("x.png");
    const Case cases[] = {
        {{"thumb", missing, "--size", "96", "-o", out}, 1},
        {{"thumb", text, "--size", "96", "-o", out}, 1},
        {{"thumb", pictureless, "--size", "96", "-o", out}, 1},
        {{"thumb", pictureless, "--size", "256", "-o", out}, 1},
        {{"thumb", thin, "--size", "100", "-o", out}, 1},
        {{"preview", pictureless, "-o", out}, 1},
        {{"preview", dir.string(), "-o", out}, 1},
        {{"tip", missing}, 1},
        {{"tip", text}, 1},
        {{"thumb", good, "--size", "96", "-o", Out("no/such/folder.png")}, 1},
        {{"thumb", good, "--size", "0", "-o", out}, 2},
        {{"thumb", good, "--size", "32768", "-o", out}, 2},
        {{"thumb", good, "--size", "-5", "-o", out}, 2},
        {{"thumb", good, "--size", "9x", "-o", out}, 2},
        {{"thumb", good, "--size", "96", "-o", Out("x.jpg")}, 2},
        {{"thumb", good, "--size", "96"}, 2},
        {{"thumb", good, "-o", out}, 2},
        {{"thumb", good, "--size"}, 2},
        {{"preview", good, good, "-o", out}, 2},
        {{"tip", good, "-o", out}, 2},
        {{"shrink", good}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        const Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << shown;
        EXPECT_EQ(r.out, "") << shown;
        ASSERT_FALSE(r.err.empty()) << shown;
        // rfind with position 0 can match only at the very start, so this tests for the prefix.
        EXPECT_EQ(r.err.rfind("pixmoor: ", 0), 0u) << shown << r.err;
        // The first newline must also be the last character, which makes the message exactly one
        // finished line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << "one line: " << r.err;
        // Checked after each case, so a stray file is blamed on the command that made it.
        EXPECT_EQ(OutEntries(), 0u) << shown;
    }
}

TEST_F(ToolTest, FailureLeavesAnExistingOutputUntouched) {
    fixtures::NefOptions noPicture;
    noPicture.thumbnail = false;
    noPicture.preview = false;
    const std::string input = Nef("nopicture.nef", noPicture);
    const std::string out = Out("keep.png");
    fixtures::WriteFile(out, fixtures::Bytes{'o', 'l', 'd'});
    EXPECT_EQ(Run({"thumb", input, "--size", "96", "-o", out}).exitCode, 1);
    EXPECT_EQ(Slurp(out), "old");
    // A count of 1 shows that no temporary file stayed beside the old one.
    EXPECT_EQ(OutEntries(), 1u);
}

TEST_F(ToolTest, TipPrintsTheFieldsThenTheDefaultTipText) {
    fixtures::NefOptions o;
    o.copyright = "Jo Doe";
    o.userComment = "hidden by default";
    const Result r = Run({"tip", Nef("in.nef", o)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The fields come first, one per line, then a blank line and the tip text. The tip leaves out
    // the comment and the flash, writes the date with slashes and joins the focal length to the
    // exposure.
    EXPECT_EQ(r.out,
              "model: NIKON D70\n"
              "dateTime: 2004:11:21 21:29:12\n"
              "exposure: 1/60s f4.5 ISO 400\n"
              "size: 3008 X 2000 12 bps\n"
              "flash: Flash\n"
              "focalLength: 70mm\n"
              "comment: hidden by default\n"
              "copyright: Jo Doe\n"
              "\n"
              "3008 X 2000 12 bps\n"
              "2004/11/21 21:29:12\n"
              "1/60s f4.5 ISO 400 70mm\n"
              "Jo Doe\n"
              "NIKON D70\n");
}

// Many files and folders: a thumbnail per file that has one, named after it
// (made unique), one line per file that has none, and the exit status says
// whether any failed. Not a terminal: no progress bar.
TEST_F(ToolTest, ThumbBatchGoesOnPastBadFiles) {
    fixtures::NefOptions noPicture;
    noPicture.thumbnail = false;
    noPicture.preview = false;
    fs::create_directories(dir / "folder" / "deeper");
    const std::string a = Nef("folder/a.nef", {});
    // Lies one folder deeper and has an upper-case extension; the search must find it in spite of
    // both.
    Nef("folder/deeper/b.NEF", Portrait());
    // A file of another type inside a searched folder is passed over silently: it gets neither a
    // thumbnail nor an error line.
    fixtures::WriteFile((dir / "folder" / "notes.txt").string(), fixtures::Bytes{'x'});
    const std::string bad = Nef("folder/bad.nef", noPicture);
    // Shares its base name with folder/a.nef, so one of the two thumbnails has to become a-2.png.
    const std::string twin = Nef("a.nef", {});
    // A preview cut short still decodes; libjpeg's warning is not printed.
    fixtures::NefOptions cut;
    const fixtures::Bytes jpeg = fixtures::EncodeJpeg(fixtures::JpegOptions{});
    cut.previewJpeg = fixtures::Truncated(jpeg, jpeg.size() / 2);
    const std::string damaged = Nef("damaged.nef", cut);
    const std::string missing = (dir / "missing.nef").string();

    const std::string folder = (dir / "thumbs").string();
    // With several inputs, -o names a folder. It does not exist yet, so the tool has to create it.
    const Result r = Run({"thumb", "--size", "256", "-o", folder, (dir / "folder").string(), twin, damaged, missing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // The messages follow the order of the arguments: the bad file inside the first folder comes
    // before the missing one named last.
    EXPECT_EQ(r.err, "pixmoor: " + bad + ": no picture in the file can be decoded\n"
                     "pixmoor: " + missing + ": No such file or directory\n");
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(folder)) made.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted. A hyphen sorts before a dot, which
    // puts a-2.png ahead of a.png.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"a-2.png", "a.png", "b.png", "damaged.png"}));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(folder + "/b.png", w, h));
    EXPECT_LT(w, h);  // the portrait stays upright
    EXPECT_EQ(h, 256u);

    // The folder now exists and already holds thumbnails of these names; neither may make the run
    // fail.
    const Result good = Run({"thumb", "--size", "96", "-o", folder, a, twin});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.err, "");
}

TEST_F(ToolTest, TipBatchPrintsOneLineOrJsonPerFile) {
    fixtures::NefOptions o;
    o.copyright = "Jo \"Doe\"";
    const std::string a = Nef("a.nef", o);
    const std::string text = (dir / "text.nef").string();
    fixtures::WriteFile(text, fixtures::Bytes{'h', 'i'});

    // The same file is named twice and must be printed twice, with the bad one between them
    // skipped on standard output but still setting the exit status.
    const Result lines = Run({"tip", a, text, a});
    EXPECT_EQ(lines.exitCode, 1);
    EXPECT_EQ(lines.err, "pixmoor: " + text + ": not a TIFF-structured file\n");
    const std::string line = a + ": 3008 X 2000 12 bps; 2004/11/21 21:29:12; 1/60s f4.5 ISO 400 70mm; Jo \"Doe\"; NIKON D70\n";
    EXPECT_EQ(lines.out, line + line);

    const Result json = Run({"tip", "--json", a});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    // Quotes inside a value are escaped, and an empty field such as the comment is kept. The path
    // is pasted in as it stands, which holds as long as the temporary folder's path needs no JSON
    // escapes.
    EXPECT_EQ(json.out, "[\n  {\"file\": \"" + a +
                            "\", \"model\": \"NIKON D70\", \"dateTime\": \"2004:11:21 21:29:12\", "
                            "\"exposure\": \"1/60s f4.5 ISO 400\", \"size\": \"3008 X 2000 12 bps\", "
                            "\"flash\": \"Flash\", \"focalLength\": \"70mm\", \"comment\": \"\", "
                            "\"copyright\": \"Jo \\\"Doe\\\"\"}\n]\n");
    // Even when no file can be read, the brackets are written, so the output remains a valid,
    // empty array.
    EXPECT_EQ(Run({"tip", "--json", text}).out, "[\n]\n");
}

// Asking for help counts as success even though thumb has no file or size here, which would
// otherwise be a usage error with status 2.
TEST_F(ToolTest, HelpGoesToStandardOutput) {
    for (const char* flag : {"--help", "-h"}) {
        const Result r = Run({"thumb", flag});
        EXPECT_EQ(r.exitCode, 0) << flag;
        EXPECT_NE(r.out.find("pixmoor thumb FILE --size N -o OUT"), std::string::npos) << flag;
        EXPECT_EQ(r.err, "") << flag;
    }
}

}  // namespace

namespace {

// A JPEG file named .nef, held upright by its EXIF orientation.
TEST_F(ToolTest, AJpegNamedNefHasItsPictureAndTip) {
    const std::string jpeg = (dir / "jpeg.nef").string();
    ASSERT_TRUE(fixtures::WriteFile(jpeg, fixtures::MakeJpegFile(fixtures::JpegFileOptions())));

    // Naming the file twice selects the form with one line per file instead of the list of fields.
    // The size in it is the stored 640 X 424, not the turned one.
    const Result tip = Run({"tip", jpeg, jpeg});
    EXPECT_EQ(tip.exitCode, 0) << tip.err;
    const std::string line = jpeg + ": 640 X 424; 2006/05/04 10:20:30; 1/125s f8 50mm; NIKON D70s\n";
    EXPECT_EQ(tip.out, line + line);

    for (const char* size : {"96", "256"}) {
        const std::string output = Out(std::string("jpeg-") + size + ".png");
        const Result thumb = Run({"thumb", jpeg, "--size", size, "-o", output});
        ASSERT_EQ(thumb.exitCode, 0) << thumb.err;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(PngSize(output, w, h));
        EXPECT_EQ(std::to_string(h), size);
        // The upright picture fills the box with its height, and the width is rounded down: 96 *
        // 424 / 640 = 63.6 gives 63, and 256 gives 169.
        EXPECT_EQ(w, h * 424 / 640) << "turned upright";
    }
}

}  // namespace
