/*
 * Decodes a JPEG into a temporary buffer and discards the pixels, so callers learn only whether it
 * worked. Fatal libjpeg errors jump back into the function, which frees everything and returns
 * false.
 */
#include "jpeg_reference.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace bench {

namespace {

// pub must stay first: the error handler casts libjpeg's pointer to it back to JpegError.
struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf back;
};

}  // namespace

bool LibjpegDecode(const uint8_t* data, size_t size, unsigned denominator) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegError*>(c->err)->back, 1); };
    err.pub.output_message = [](j_common_ptr) {};
    // Assigned after setjmp, so it must be volatile for the error path to free the right pointer.
    uint8_t* volatile pixels = nullptr;
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    jpeg_start_decompress(&cinfo);
    // Rows are padded to 4 bytes: 3 pixels need 9, stride 12.
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t(3);
    pixels = static_cast<uint8_t*>(std::malloc(stride * cinfo.output_height));
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        // With fewer than 16 rows left, surplus pointers repeat the last row and stay inside the
        // buffer.
        for (int i = 0; i < 16; ++i)
            rows[i] = pixels + stride * std::min<size_t>(cinfo.output_scanline + i, cinfo.output_height - 1);
        jpeg_read_scanlines(&cinfo, rows, 16);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(pixels);
    return true;
}

}  // namespace bench
