// 24-bit (and, for the shell's providers, 32-bit) top-down DIB sections for
// GDI, and the halftone stretch by which
// both the thumbnail extractor and the viewer draw a picture into a box.
#pragma once
#include <windows.h>

#include <cstdint>

#include "imaging/image.h"

namespace win32 {

// A memory device context, deleted with its owner.
class MemoryDc {
public:
    // Compatible with the screen when reference is null.
    explicit MemoryDc(HDC reference = nullptr) : dc_(CreateCompatibleDC(reference)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// Selects an object into a context and puts the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Sole owner of a bitmap until release() hands it on.
class Bitmap {
public:
    explicit Bitmap(HBITMAP bitmap = nullptr) : bitmap_(bitmap) {}
    ~Bitmap() { reset(); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&& other) noexcept : bitmap_(other.release()) {}
    Bitmap& operator=(Bitmap&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    HBITMAP get() const { return bitmap_; }
    explicit operator bool() const { return bitmap_ != nullptr; }
    HBITMAP release() {
        HBITMAP b = bitmap_;
        bitmap_ = nullptr;
        return b;
    }
    void reset(HBITMAP bitmap = nullptr) {
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = bitmap;
    }

private:
    HBITMAP bitmap_;
};

// An empty 24-bit top-down DIB section of the given size, made for dc; null
// when GDI refuses (a side of 0 or less, no memory). bits, when given,
// receives the pixel memory.
HBITMAP CreateDib(HDC dc, int32_t width, int32_t height, void** bits = nullptr);

// A new bitmap holding a top-down buffer of blue-green-red rows padded to 4
// bytes; null when the bitmap cannot be made. The buffer stays the caller's.
HBITMAP DibFromPixels(const uint8_t* pixels, int32_t width, int32_t height);

// A new 32-bit top-down DIB section with the pixels of bitmap and every
// alpha byte 255 (opaque); null when it cannot be made.
HBITMAP Dib32FromBitmap(HBITMAP bitmap);

// Draws the source part of picture onto the target part of dest, averaging
// with GDI's HALFTONE mode. The picture is deselected and deleted afterwards.
void StretchDib(HDC dest, const imaging::Rect& target, Bitmap picture, const imaging::Rect& source);

}  // namespace win32
