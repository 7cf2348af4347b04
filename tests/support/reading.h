// What the tests of the NEF reader share, whichever room they are in: a
// stream over bytes, and a load of the smallest or largest picture with its
// outcome in one record, handed out as LoadPreview hands it out.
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
    nef::CropRect crop{-7, -7, -7, -7};  // what a failed load must not touch
};

enum class From {
    File,    // a real file, as the shell and the viewer call it
    Memory,  // a stream over the bytes: the reader's own allocations alone
};

inline Loaded Load(const fixtures::Bytes& file, bool smallFirst, From from = From::File) {
    Loaded l;
    l.image.width = -5;
    l.image.height = -6;
    const nef::PictureRequest request{smallFirst ? nef::Which::Smallest : nef::Which::Largest};
    nef::Picture picture;
    if (from == From::File) {
        fixtures::TempFile tmp(file);
        picture = nef::LoadPicture(tmp.c_str(), request);
    } else {
        MemStream in(file);
        picture = nef::LoadPicture(in, request);
    }
    l.failure = picture.failure;
    l.ok = l.failure == nef::LoadFailure::None;
    if (l.ok) {
        l.image = std::move(picture.image);
        l.crop = picture.crop;
    }
    return l;
}

}  // namespace testsupport
