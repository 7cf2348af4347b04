/*
 * Checks how the tool writes pictures: the format chosen from a path, the bytes and pixels of the
 * BMP and PNG writers, and the OutputFile that gives data its final name. The writer tests send
 * the same small Sample through an anonymous temporary file and read it back, the BMP field by
 * field and the PNG through libpng. The OutputFile tests each get a fresh folder and count its
 * entries, so that a leftover temporary file shows as well as a missing target.
 */
#include "tools/image_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "png_reader.h"
#include "tools/output_file.h"

namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// 5 x 3 (rows of 15 bytes padded to 16), every byte distinct, and garbage in
// the padding that must not reach the file.
struct Sample {
    static constexpr int32_t width = 5, height = 3;
    static constexpr uint64_t stride = 16;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(stride * height);

    Sample() {
        // A step of 7 is odd, so values do not repeat within 256 bytes even after wrapping. The
        // padding bytes at 15, 31 and 47 become 106, 218 and 74, none of which could pass for a
        // zero.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(7 * i + 1);
    }
    imaging::BgrView View() const { return {bytes.data(), width, height, stride}; }
    const uint8_t* Px(int x, int y) const { return &bytes[y * stride + x * 3]; }
};

std::vector<uint8_t> Contents(FILE* f) {
    std::vector<uint8_t> data;
    // The writer left the position at the end, and a stream must be repositioned anyway between
    // writing and reading.
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF) data.push_back(uint8_t(c));
    return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    // The top byte is made unsigned before the shift; as an int, 0x80 or more would run into the
    // sign bit.
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST(ImageFile, FormatFollowsTheExtension) {
    struct Case {
        const char* path;
        bool known;
        tool::ImageFormat format;
    };
    const Case cases[] = {
        {"a.png", true, tool::ImageFormat::Png}, {"dir.x/B.PNG", true, tool::ImageFormat::Png},
        {"c.bmp", true, tool::ImageFormat::Bmp}, {"c.Bmp", true, tool::ImageFormat::Bmp},
        {"c.jpg", false, {}},                   {"png", false, {}},
        {"c.png.txt", false, {}},               {"", false, {}},
    };
    for (const Case& c : cases) {
        // Starts from a format other than the expected one, so a call that returns true without
        // setting f is caught.
        tool::ImageFormat f = tool::ImageFormat::Bmp == c.format ? tool::ImageFormat::Png : tool::ImageFormat::Bmp;
        EXPECT_EQ(tool::FormatFromPath(c.path, f), c.known) << c.path;
        if (c.known) {
            EXPECT_EQ(f, c.format) << c.path;
        }
    }
}

TEST(ImageFile, BmpIsBottomUpWithZeroPaddedRows) {
    Sample s;
    File f(std::tmpfile());
    ASSERT_TRUE(f);
    ASSERT_TRUE(tool::WriteBmp(f.get(), s.View()));
    const std::vector<uint8_t> d = Contents(f.get());
    // 14 bytes of file header and 40 of info header, then three rows of 15 bytes padded to 16: 102
    // in all.
    ASSERT_EQ(d.size(), 54u + 16 * 3);
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(Le32(d, 2), d.size());
    EXPECT_EQ(Le32(d, 10), 54u);  // pixel data offset
    EXPECT_EQ(Le32(d, 14), 40u);
    EXPECT_EQ(Le32(d, 18), 5u);
    EXPECT_EQ(Le32(d, 22), 3u);  // positive height: bottom-up
    EXPECT_EQ(d[26] | d[27] << 8, 1);
    EXPECT_EQ(d[28] | d[29] << 8, 24);
    EXPECT_EQ(Le32(d, 30), 0u);
    EXPECT_EQ(Le32(d, 34), 48u);
    for (int fileRow = 0; fileRow < 3; ++fileRow) {
        const size_t at = 54 + fileRow * 16;
        const int y = 2 - fileRow;
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(d[at + x * 3 + c], s.Px(x, y)[c]) << x << "," << y;
        EXPECT_EQ(d[at + 15], 0) << "padding of file row " << fileRow;
    }
}

TEST(ImageFile, PngReadsBackAsTheSamePixelsInRgbOrder) {
    Sample s;
    File f(std::tmpfile());
    ASSERT_TRUE(f);
    std::string error;
    ASSERT_TRUE(tool::WritePng(f.get(), s.View(), error)) << error;
    std::rewind(f.get());
    tooltest::RgbPicture png;
    ASSERT_TRUE(tooltest::ReadPng(f.get(), png));
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 3u);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            ASSERT_EQ(png.at(x, y)[0], s.Px(x, y)[2]) << "red at " << x << "," << y;
            ASSERT_EQ(png.at(x, y)[1], s.Px(x, y)[1]);
            ASSERT_EQ(png.at(x, y)[2], s.Px(x, y)[0]);
        }
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pixmoor-out-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable string, which afterwards
        // holds the real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

    fs::path dir;
};

TEST_F(OutputFileTest, AppearsOnlyWhenCommitted) {
    const std::string target = (dir / "t.bmp").string();
    {
        // This block ends the object's life without a Commit, so the count after it sees what the
        // destructor left.
        tool::OutputFile out(target);
        std::string error;
        ASSERT_TRUE(out.Open(error)) << error;
        std::fputs("partial", out.file());
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(Entries(), 0u) << "an abandoned output leaves nothing behind";

    tool::OutputFile out(target);
    std::string error;
    ASSERT_TRUE(out.Open(error)) << error;
    std::fputs("whole", out.file());
    ASSERT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(Entries(), 1u);
    // 5 is the length of "whole": nothing of the abandoned "partial" got in.
    EXPECT_EQ(fs::file_size(target), 5u);
}

TEST_F(OutputFileTest, FailsCleanlyWhereNothingCanBeWritten) {
    std::string error;
    tool::OutputFile missingFolder((dir / "no" / "t.png").string());
    EXPECT_FALSE(missingFolder.Open(error));
    EXPECT_FALSE(error.empty());

    // Renaming over a folder fails after the data was written.
    fs::create_directory(dir / "taken.png");
    tool::OutputFile overFolder((dir / "taken.png").string());
    ASSERT_TRUE(overFolder.Open(error)) << error;
    std::fputs("data", overFolder.file());
    EXPECT_FALSE(overFolder.Commit(error));
    EXPECT_EQ(Entries(), 1u) << "only the folder is left";
}

}  // namespace
