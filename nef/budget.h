// What one load of one file may still spend. Every reader of the file (its
// directories, its pages, their pictures) draws on the same budget, so a
// file cannot multiply its cost by the number of pages it lists or point
// every page at the same costly bytes.
#pragma once
#include <cstdint>

#include "nef/limits.h"

namespace nef {

class LoadBudget {
public:
    // The budget of one load of a file of fileSize bytes, from ReaderLimits.
    explicit LoadBudget(uint64_t fileSize)
        : valueBytes_(fileSize * ReaderLimits::tagBytesPerFileByte + ReaderLimits::tagBytesAllowance),
          pixels_(ReaderLimits::maxPixelsPerFile),
          jpegReads_(fileSize * ReaderLimits::jpegBytesPerFileByte) {}

    // A copy would be a second budget for the same file.
    LoadBudget(const LoadBudget&) = delete;
    LoadBudget& operator=(const LoadBudget&) = delete;

    // Tag-value bytes the directory reader may still copy: takes bytes when
    // they fit, and nothing otherwise.
    bool TakeValueBytes(uint64_t bytes) {
        if (bytes > valueBytes_) return false;
        valueBytes_ -= bytes;
        return true;
    }

    // Pixels that may still be decoded or tried.
    uint64_t Pixels() const { return pixels_; }
    void SpendPixels(uint64_t pixels) { pixels_ -= pixels < pixels_ ? pixels : pixels_; }

    // Bytes libjpeg may still read.
    uint64_t JpegReads() const { return jpegReads_; }
    void SpendJpegReads(uint64_t bytes) { jpegReads_ -= bytes < jpegReads_ ? bytes : jpegReads_; }

private:
    uint64_t valueBytes_;
    uint64_t pixels_;
    uint64_t jpegReads_;
};

}  // namespace nef
