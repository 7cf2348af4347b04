/*
 * Turns the loader's failures and the system's error codes into HRESULTs by casting the numbers of
 * the portable table, whose constants are compared with the SDK's at compile time, so that a
 * mismatch stops the build.
 */
#include "shellext/win32/loadresult.h"

#include <wincodec.h>

#include "shellext/loadresult.h"

namespace pixmoor {

// The table's numbers are the SDK's.
static_assert(shellext::hresult::kFail == E_FAIL, "E_FAIL");
static_assert(shellext::hresult::kOutOfMemory == E_OUTOFMEMORY, "E_OUTOFMEMORY");
static_assert(shellext::hresult::kUnknownImageFormat == WINCODEC_ERR_UNKNOWNIMAGEFORMAT, "unknown format");
static_assert(shellext::hresult::kImageSizeOutOfRange == WINCODEC_ERR_IMAGESIZEOUTOFRANGE, "size out of range");
static_assert(shellext::hresult::kBadImage == WINCODEC_ERR_BADIMAGE, "bad image");

HRESULT LoadFailureResult(nef::LoadFailure failure) { return HRESULT(shellext::LoadFailureResult(failure)); }

HRESULT OpenFailureResult(DWORD error) { return HRESULT(shellext::OpenFailureResult(error)); }

}  // namespace pixmoor
