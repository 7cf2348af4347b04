// Checks of the build and test harness, cheap but real: the pointer size, the
// platform the program runs on, and a JPEG round trip through the linked libjpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

extern "C" {
#include <jpeglib.h>
}

// Checks facts about the environment the tests were built for and run in, then drives the linked
// libjpeg through a full encode and decode. `_WIN32` selects between the tests that read the
// executable's headers and system version and a single one that looks at `/proc`. The tests share
// no state and can run in any order. Within each one, the `ASSERT_` lines guard the reads that
// follow, so their order matters.
TEST(Harness, Is64Bit) {
  EXPECT_EQ(sizeof(void*), 8u);
}

TEST(Harness, CorpusDirIsAnAbsolutePath) {
  const std::string dir = PIXMOOR_CORPUS_DIR;
  ASSERT_FALSE(dir.empty());
#ifdef _WIN32
  // Three characters are the least an absolute drive path can have, as in `C:\`; this also keeps
  // the index 1 below within the text.
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir[1], ':') << dir;
#else
  EXPECT_EQ(dir[0], '/') << dir;
#endif
}

#ifdef _WIN32

namespace {

// Reads the first bytes of the running executable.
std::vector<unsigned char> ReadHead(const char* path, size_t n) {
  std::vector<unsigned char> head(n);
  FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  size_t got = std::fread(head.data(), 1, n, f);
  std::fclose(f);
  // The size afterwards tells how many bytes are valid: a file shorter than `n` gives a shorter
  // vector, and one that can't be opened gives an empty one.
  head.resize(got);
  return head;
}

}  // namespace

TEST(Harness, RunsAsAmd64PortableExecutable) {
  char path[MAX_PATH] = {};
  DWORD len = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(len, 0u);
  // A path that doesn't fit is cut and the buffer size is returned, so only a smaller length means
  // the whole path was stored.
  ASSERT_LT(len, static_cast<DWORD>(MAX_PATH));
  std::printf("module: %s\n", path);

  std::vector<unsigned char> head = ReadHead(path, 4096);
  ASSERT_GE(head.size(), 0x40u);
  ASSERT_EQ(head[0], 'M');
  ASSERT_EQ(head[1], 'Z');
  // The offset of the PE header is little-endian: bytes 80 00 00 00 give 0x80. The top byte is
  // made unsigned first, since shifting it by 24 as an int could reach the sign bit.
  uint32_t pe = head[0x3c] | head[0x3d] << 8 | head[0x3e] << 16 | uint32_t(head[0x3f]) << 24;
  // The reads below end 26 bytes past `pe`: 4 for the signature, 20 for the file header and 2 for
  // the magic that follows it.
  ASSERT_LE(pe + 26u, head.size());
  EXPECT_EQ(std::memcmp(&head[pe], "PE\0\0", 4), 0);
  uint16_t machine = head[pe + 4] | head[pe + 5] << 8;
  EXPECT_EQ(machine, 0x8664);  // IMAGE_FILE_MACHINE_AMD64
  uint16_t magic = head[pe + 24] | head[pe + 25] << 8;
  EXPECT_EQ(magic, 0x20b);  // PE32+
}

TEST(Harness, ReportsWindowsVersion) {
  DWORD v = GetVersion();
  // The low word holds the major version in its low byte and the minor in its high byte: 0x0206 is
  // 6.2.
  DWORD major = LOBYTE(LOWORD(v));
  EXPECT_GE(major, 6u);

  // Wine's ntdll exports its version; on Windows the lookup finds nothing.
  using WineVersionFn = const char*(__cdecl*)();
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  ASSERT_NE(ntdll, nullptr);
  auto wine_version = reinterpret_cast<WineVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
  std::printf("Windows %lu.%lu%s%s\n", major, static_cast<unsigned long>(HIBYTE(LOWORD(v))),
              wine_version ? " under Wine " : "", wine_version ? wine_version() : "");
  RecordProperty("wine", wine_version ? wine_version() : "none");
}

#else

TEST(Harness, RunsNatively) {
  struct stat st {};
  // `stat` follows the link, so the mode tested below is that of the executable itself.
  ASSERT_EQ(stat("/proc/self/exe", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

#endif

namespace {

// Owns the output of `jpeg_mem_dest`. Starting from null and 0 makes libjpeg allocate the buffer
// with malloc, hence `free` here; a copy of this struct would free it twice.
struct JpegBuffer {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  ~JpegBuffer() { std::free(data); }
};

}  // namespace

// Compresses a small gradient and decodes it again: the SIMD paths of the
// win64 build run here under Wine.
TEST(Harness, JpegRoundTrip) {
  const int w = 32, h = 16;
  std::vector<unsigned char> rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &rgb[(y * w + x) * 3];
      p[0] = static_cast<unsigned char>(x * 8);
      p[1] = static_cast<unsigned char>(y * 16);
      p[2] = 128;
    }

  JpegBuffer out;
  {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &out.data, &out.size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // Comes after `jpeg_set_defaults`, which sets a quality of its own and would overwrite this
    // one.
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = &rgb[c.next_scanline * w * 3];
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
  }
  ASSERT_GT(out.size, 2u);
  EXPECT_EQ(out.data[0], 0xFF);
  EXPECT_EQ(out.data[1], 0xD8);

  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  // The decoder reads straight from this memory, so `out` has to outlive `d`.
  jpeg_mem_src(&d, out.data, out.size);
  ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&d);
  // These three checks keep the rows written below inside `back`, which holds 32 * 16 * 3 = 1536
  // bytes.
  ASSERT_EQ(static_cast<int>(d.output_width), w);
  ASSERT_EQ(static_cast<int>(d.output_height), h);
  ASSERT_EQ(d.output_components, 3);
  std::vector<unsigned char> back(w * h * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &back[d.output_scanline * w * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);

  int worst = 0;
  for (size_t i = 0; i < rgb.size(); ++i)
    worst = std::max(worst, std::abs(int(rgb[i]) - int(back[i])));
  EXPECT_LE(worst, 12) << "decoded pixels differ too much from the input";
}
