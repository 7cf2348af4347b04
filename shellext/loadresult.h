// What every COM class of the server answers when a file gives nothing: one
// table from the loader's failures (and a file that cannot be opened) to
// HRESULTs, chosen as the system's own image handlers answer. Numbers, not
// the SDK's macros, so that the rule builds and is tested anywhere; the
// Win32 edge checks them against the SDK.
#pragma once
#include <cstdint>

#include "nef/preview.h"

namespace shellext {

using Hresult = int32_t;

namespace hresult {
constexpr Hresult kOk = 0;
constexpr Hresult kFail = int32_t(0x80004005u);                // E_FAIL
constexpr Hresult kOutOfMemory = int32_t(0x8007000Eu);         // E_OUTOFMEMORY
constexpr Hresult kUnknownImageFormat = int32_t(0x88982F07u);  // WINCODEC_ERR_UNKNOWNIMAGEFORMAT
constexpr Hresult kImageSizeOutOfRange = int32_t(0x88982F51u); // WINCODEC_ERR_IMAGESIZEOUTOFRANGE
constexpr Hresult kBadImage = int32_t(0x88982F60u);            // WINCODEC_ERR_BADIMAGE
}  // namespace hresult

// None is S_OK. A file that is not TIFF-structured is not ours; one with
// nothing that decodes is a bad image; a picture past the reader's limits
// is out of range; a fit without area in the box asked for is E_FAIL.
Hresult LoadFailureResult(nef::LoadFailure failure);

// A file the system would not open, by its error code (ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ...), as HRESULT_FROM_WIN32 gives it; E_FAIL when the
// system named no error.
Hresult OpenFailureResult(uint32_t systemError);

}  // namespace shellext
