#include "shellext/loadresult.h"

namespace shellext {

Hresult LoadFailureResult(nef::LoadFailure failure) {
    switch (failure) {
        case nef::LoadFailure::None: return hresult::kOk;
        case nef::LoadFailure::NotTiff: return hresult::kUnknownImageFormat;
        case nef::LoadFailure::NoPicture: return hresult::kBadImage;
        case nef::LoadFailure::PastLimit: return hresult::kImageSizeOutOfRange;
        case nef::LoadFailure::OutOfMemory: return hresult::kOutOfMemory;
        case nef::LoadFailure::NoFit: return hresult::kFail;
    }
    return hresult::kFail;
}

Hresult OpenFailureResult(uint32_t systemError) {
    if (systemError == 0) return hresult::kFail;
    // HRESULT_FROM_WIN32: facility 7 with the failure bit, or the value
    // itself when it already is an HRESULT.
    if (int32_t(systemError) <= 0) return Hresult(systemError);
    return Hresult((systemError & 0xFFFFu) | 0x80070000u);
}

}  // namespace shellext
