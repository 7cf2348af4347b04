// libjpeg is driven from one plain function with plain data only: its fatal
// errors come back through longjmp, which must not skip a C++ destructor.
#include "imaging/jpeg.h"

#include <csetjmp>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // must stay first: libjpeg sees only this part
    jmp_buf returnPoint;
};

void FatalError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->returnPoint, 1);
}

struct RawJpeg {
    bool pastLimit;
    uint64_t attemptedPixels;
    int width;
    int height;
    int components;
    unsigned char* pixels;  // malloc'd; owned by the caller on success
};

bool ClaimPastLimit(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
    const uint64_t pixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    return pixels > limits.maxPixels ||
           pixels / (limits.pixelsPerByte ? limits.pixelsPerByte : 1) > limits.bytesAvailable;
}

bool ClaimAllowed(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
    if (uint64_t(cinfo.image_width) * cinfo.image_height == 0) return false;
    if (limits.refuseCmyk && cinfo.num_components == 4) return false;
    return !ClaimPastLimit(cinfo, limits);
}

bool DecodeRaw(FILE* file, const JpegLimits& limits, RawJpeg* out) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    unsigned char* volatile pixels = nullptr;

    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = FatalError;
    if (setjmp(err.returnPoint)) {
        out->pastLimit = err.pub.msg_code == JERR_OUT_OF_MEMORY;
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = limits.maxMemory;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // A few bytes of file claiming a giant frame are refused before libjpeg
    // or we allocate anything of that size.
    if (!ClaimAllowed(cinfo, limits)) {
        out->pastLimit = !(limits.refuseCmyk && cinfo.num_components == 4) && ClaimPastLimit(cinfo, limits);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->attemptedPixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int components = cinfo.output_components;
    const size_t rowBytes = size_t(width) * size_t(components);
    const size_t stride = size_t(RowStride(uint64_t(width), uint64_t(components)));
    const size_t total = stride * size_t(height);
    pixels = static_cast<unsigned char*>(std::calloc(total > 0 ? total : 1, 1));
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(rowBytes), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* dst = pixels + size_t(cinfo.output_scanline) * stride;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
        std::memcpy(dst, row[0], rowBytes);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    out->width = width;
    out->height = height;
    out->components = components;
    out->pixels = pixels;
    return true;
}

}  // namespace

JpegResult DecodeJpeg(FILE* file, const JpegLimits& limits) {
    JpegResult result;
    RawJpeg raw{};
    bool ok = file && DecodeRaw(file, limits, &raw);
    result.attemptedPixels = raw.attemptedPixels;
    result.pastLimit = raw.pastLimit;
    if (!ok) return result;
    result.ok = true;
    result.width = raw.width;
    result.height = raw.height;
    result.components = raw.components;
    result.pixels.reset(raw.pixels);
    return result;
}

}  // namespace imaging
