// What the tests of the NEF reader share, whichever room they are in: a
// stream over bytes, and LoadPreview with its outcome in one record.
#pragma once
#include "fixtures/fixtures.h"
#include "nef/preview.h"
#include "nef/stream.h"

namespace testsupport {

// A stream over bytes, without a file name.
class MemStream : public pmstd::ifstream {
public:
    explicit MemStream(const fixtures::Bytes& bytes) : pmstd::ifstream(fixtures::OpenBytes(bytes)) {}
};

struct Loaded {
    bool ok = false;
    nef::LoadFailure failure = nef::LoadFailure::None;
    imaging::DecodedImage image;
    nef::CropRect crop{-7, -7, -7, -7};  // what LoadPreview must not touch on failure
};

enum class From {
    File,    // a real file, as the shell and the viewer call it
    Memory,  // a stream over the bytes: the reader's own allocations alone
};

inline Loaded Load(const fixtures::Bytes& file, bool smallFirst, From from = From::File) {
    Loaded l;
    l.image.width = -5;
    l.image.height = -6;
    if (from == From::File) {
        fixtures::TempFile tmp(file);
        l.failure = nef::LoadPreviewWhy(tmp.c_str(), smallFirst, l.image, l.crop);
    } else {
        MemStream in(file);
        l.failure = nef::LoadPreviewWhy(in, smallFirst, l.image, l.crop);
    }
    l.ok = l.failure == nef::LoadFailure::None;
    return l;
}

}  // namespace testsupport
