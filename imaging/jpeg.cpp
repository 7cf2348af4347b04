// libjpeg is driven from one plain function with plain data only, called by
// the one that owns the return point of its fatal errors: longjmp must not
// skip a C++ destructor, and the function that calls setjmp must have no
// local that changes after it.
#include "imaging/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "imaging/fit.h"

namespace imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // must stay first: libjpeg sees only this part
    jmp_buf returnPoint;
    char message[JMSG_LENGTH_MAX];  // libjpeg's first warning or its error
};

// libjpeg's messages are the caller's to show, never printed: the first
// warning is kept, and a fatal error replaces it.
void KeepMessage(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (err->message[0] == '\0') (*cinfo->err->format_message)(cinfo, err->message);
}

void FatalError(j_common_ptr cinfo) {
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->returnPoint, 1);
}

// libjpeg's input: the source from an offset on, in reads that start at
// 4 KiB and double up to kReadBytes, so that a stream that fails in its first
// bytes costs little and a large one a few dozen reads. At the end
// of the source it does what libjpeg's file reader does: a warning and an
// inserted end-of-image marker, or a fatal error when nothing was there.
struct SourceReader {
    jpeg_source_mgr pub;  // must stay first: libjpeg sees only this part
    ByteSource* bytes;
    uint64_t next;  // offset of the next byte to fetch
    JOCTET* buffer;
    size_t chunk;  // bytes the next read asks for
    bool startOfFile;
    bool insertedEnd;  // the buffer holds the inserted marker, not source bytes
};

constexpr size_t kFirstRead = 4096;
constexpr size_t kReadBytes = 256 * 1024;

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    SourceReader* r = reinterpret_cast<SourceReader*>(cinfo->src);
    size_t got = r->bytes->readAt(r->next, r->buffer, r->chunk);
    if (r->chunk < kReadBytes) r->chunk *= 2;
    r->insertedEnd = got == 0;
    if (got == 0) {
        if (r->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        r->buffer[0] = 0xFF;
        r->buffer[1] = JPEG_EOI;
        got = 2;
    }
    r->next += r->insertedEnd ? 0 : got;
    r->pub.next_input_byte = r->buffer;
    r->pub.bytes_in_buffer = got;
    r->startOfFile = false;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    SourceReader* r = reinterpret_cast<SourceReader*>(cinfo->src);
    if (count <= 0) return;
    while (size_t(count) > r->pub.bytes_in_buffer) {
        count -= long(r->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    r->pub.next_input_byte += count;
    r->pub.bytes_in_buffer -= size_t(count);
}

void UseSource(jpeg_decompress_struct& cinfo, SourceReader& r, ByteSource& bytes, uint64_t offset) {
    r.bytes = &bytes;
    r.next = offset;
    r.buffer = static_cast<JOCTET*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kReadBytes));
    r.chunk = kFirstRead;
    r.startOfFile = true;
    r.insertedEnd = false;
    r.pub.init_source = InitSource;
    r.pub.fill_input_buffer = FillInput;
    r.pub.skip_input_data = SkipInput;
    r.pub.resync_to_restart = jpeg_resync_to_restart;
    r.pub.term_source = TermSource;
    r.pub.bytes_in_buffer = 0;
    r.pub.next_input_byte = nullptr;
    cinfo.src = &r.pub;
}

// Where libjpeg stopped, in the 4 KiB reads its file reader makes: the
// stream's read budget has always been counted in those.
uint64_t BytesRead(const SourceReader& r, uint64_t offset, uint64_t size) {
    if (!r.buffer) return 0;
    const uint64_t stop = r.next - (r.insertedEnd ? 0 : r.pub.bytes_in_buffer);
    const uint64_t used = stop > offset ? stop - offset : 0;
    const uint64_t rounded = (used + 4095) / 4096 * 4096;
    const uint64_t left = size > offset ? size - offset : 0;
    return rounded < left ? rounded : left;
}

struct RawJpeg {
    bool pastLimit;
    uint64_t attemptedPixels;
    uint64_t bytesRead;
    int width;
    int height;
    int fullWidth;
    int fullHeight;
    int components;
    bool handedOn;
    unsigned char* pixels;  // malloc'd; owned by the caller on success
    char message[JMSG_LENGTH_MAX];
};

// Rows handed to libjpeg per call.
constexpr int kRowsPerCall = 16;

bool ClaimPastLimit(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
    return FramePastLimit(cinfo.image_width, cinfo.image_height, limits);
}

bool ClaimAllowed(const jpeg_decompress_struct& cinfo, const JpegLimits& limits) {
    if (uint64_t(cinfo.image_width) * cinfo.image_height == 0) return false;
    if (limits.refuseCmyk && cinfo.num_components == 4) return false;
    return !ClaimPastLimit(cinfo, limits);
}

// Everything libjpeg touches in one decode. It lives in DecodeJpeg's frame,
// above the function that calls setjmp, so nothing that changes after the
// return point is set is a local of that function.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    SourceReader reader;
    unsigned char* pixels;  // malloc'd; owned by the caller on success
};

// Makes every libjpeg call of one decode; a fatal error leaves it by
// longjmp, so it holds nothing that needs a destructor.
bool RunDecoder(Decoder& d, ByteSource& bytes, uint64_t offset, const JpegLimits& limits, const JpegOutput& output,
                RawJpeg* out) {
    jpeg_decompress_struct& cinfo = d.cinfo;
    const uint64_t size = bytes.size();
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = limits.maxMemory;
    UseSource(cinfo, d.reader, bytes, offset);
    jpeg_read_header(&cinfo, TRUE);
    // A few bytes of file claiming a giant frame are refused before libjpeg
    // or we allocate anything of that size.
    if (!ClaimAllowed(cinfo, limits)) {
        out->bytesRead = BytesRead(d.reader, offset, size);
        std::memcpy(out->message, d.err.message, sizeof out->message);
        out->pastLimit = !(limits.refuseCmyk && cinfo.num_components == 4) && ClaimPastLimit(cinfo, limits);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->attemptedPixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    const J_COLOR_SPACE stored = cinfo.jpeg_color_space;
    if (output.bgr && (stored == JCS_YCbCr || stored == JCS_RGB || stored == JCS_GRAYSCALE))
        cinfo.out_color_space = JCS_EXT_BGR;
    if (output.boxWidth > 0 && output.boxHeight > 0) {
        const int32_t w = int32_t(cinfo.image_width), h = int32_t(cinfo.image_height);
        if (output.eighths) {
            cinfo.scale_num = unsigned(DctEighthsFor(w, h, output.boxWidth, output.boxHeight));
            cinfo.scale_denom = 8;
        } else {
            cinfo.scale_num = 1;
            cinfo.scale_denom = unsigned(DctDenominatorFor(w, h, output.boxWidth, output.boxHeight));
        }
    }
    jpeg_start_decompress(&cinfo);

    const int width = int(cinfo.output_width);
    const int height = int(cinfo.output_height);
    const int components = cinfo.output_components;
    const RowSink* const sink = output.sink;
    const bool banded = sink && components == 3 && sink->begin(sink->context, width, height, int(cinfo.image_width),
                                            int(cinfo.image_height));
    // Handed on, one band of rows is all there is, reused for every call.
    const int kept = banded ? std::min(height, kRowsPerCall) : height;
    const size_t rowBytes = size_t(width) * size_t(components);
    const size_t stride = size_t(RowStride(uint64_t(width), uint64_t(components)));
    const size_t total = stride * size_t(kept) + (banded ? kRowSinkSpare : 0);
    // libjpeg writes every row straight into the picture; only the padding
    // at the end of each row needs zeros.
    d.pixels = static_cast<unsigned char*>(std::malloc(total > 0 ? total : 1));
    if (!d.pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    unsigned char* const pixels = d.pixels;
    if (stride > rowBytes)
        for (int y = 0; y < kept; ++y) std::memset(pixels + size_t(y) * stride + rowBytes, 0, stride - rowBytes);
    if (banded) std::memset(pixels + stride * size_t(kept), 0, kRowSinkSpare);

    JSAMPROW rows[kRowsPerCall];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION n = std::min<JDIMENSION>(kRowsPerCall, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < n; ++i) rows[i] = pixels + size_t(banded ? i : first + i) * stride;
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, n);
        if (got == 0) break;
        if (banded) sink->rows(sink->context, pixels, stride, int32_t(first), int32_t(got));
    }
    // Rows libjpeg did not reach stay black, as in a zeroed picture.
    if (cinfo.output_scanline < cinfo.output_height) {
        if (banded) {
            std::memset(pixels, 0, stride * size_t(kept));
            for (int y = int(cinfo.output_scanline); y < height; y += kept)
                sink->rows(sink->context, pixels, stride, y, std::min(kept, height - y));
        } else {
            std::memset(pixels + size_t(cinfo.output_scanline) * stride, 0,
                        size_t(cinfo.output_height - cinfo.output_scanline) * stride);
        }
    }
    jpeg_finish_decompress(&cinfo);
    out->bytesRead = BytesRead(d.reader, offset, size);
    std::memcpy(out->message, d.err.message, sizeof out->message);
    jpeg_destroy_decompress(&cinfo);

    out->width = width;
    out->height = height;
    out->fullWidth = int(cinfo.image_width);
    out->fullHeight = int(cinfo.image_height);
    out->components = components;
    out->handedOn = banded;
    if (banded) {
        std::free(d.pixels);
        out->pixels = nullptr;
    } else {
        out->pixels = pixels;
    }
    d.pixels = nullptr;
    return true;
}

// Owns the return point of libjpeg's fatal errors and nothing else: its
// locals are its parameters, none changed after setjmp; what a failed decode
// leaves behind is in d.
bool DecodeRaw(Decoder& d, ByteSource& bytes, uint64_t offset, const JpegLimits& limits, const JpegOutput& output,
               RawJpeg* out) {
    if (setjmp(d.err.returnPoint)) {
        std::memcpy(out->message, d.err.message, sizeof out->message);
        out->pastLimit = d.err.pub.msg_code == JERR_OUT_OF_MEMORY;
        out->bytesRead = BytesRead(d.reader, offset, bytes.size());
        jpeg_destroy_decompress(&d.cinfo);
        std::free(d.pixels);
        d.pixels = nullptr;
        return false;
    }
    return RunDecoder(d, bytes, offset, limits, output, out);
}

}  // namespace

bool FramePastLimit(uint64_t width, uint64_t height, const JpegLimits& limits) {
    const uint64_t pixels = width * height;
    return pixels > limits.maxPixels ||
           pixels / (limits.pixelsPerByte ? limits.pixelsPerByte : 1) > limits.bytesAvailable;
}

JpegResult DecodeJpeg(ByteSource& bytes, uint64_t offset, const JpegLimits& limits, const JpegOutput& output) {
    JpegResult result;
    RawJpeg raw{};
    bool ok = false;
    if (offset < bytes.size()) {
        Decoder d{};
        d.cinfo.err = jpeg_std_error(&d.err.pub);
        d.err.pub.error_exit = FatalError;
        d.err.pub.output_message = KeepMessage;
        d.err.message[0] = '\0';
        ok = DecodeRaw(d, bytes, offset, limits, output, &raw);
    }
    result.attemptedPixels = raw.attemptedPixels;
    result.bytesRead = raw.bytesRead;
    result.message = raw.message;
    result.pastLimit = raw.pastLimit;
    if (!ok) return result;
    result.ok = true;
    result.width = raw.width;
    result.height = raw.height;
    result.fullWidth = raw.fullWidth;
    result.fullHeight = raw.fullHeight;
    result.components = raw.components;
    result.handedOn = raw.handedOn;
    result.pixels.reset(raw.pixels);
    return result;
}

}  // namespace imaging
