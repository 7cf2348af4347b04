/*
 * Gives the shell a thumbnail of a file known by its name. Load stores the name, GetLocation takes
 * the box and settles the cache and async answers, and Extract opens the file and draws it into
 * that box. GetDateStamp opens the same file just for its write time. The box and the task state
 * stay in the object between calls.
 */
#include "shellext/win32/nefextractor.h"

#include <algorithm>
#include <new>

#include "nef/stream.h"
#include "shellext/win32/drawthumbnail.h"
#include "shellext/win32/loadresult.h"
#include "shellext/win32/loadsettings.h"
#include "win32/filesource.h"

namespace pixmoor {

namespace {

// The box when the shell named none.
constexpr int32_t kDefaultBox = 32;

}  // namespace

IUnknown* CNefExtractor::FindInterface(REFIID iid) {
    // Each cast picks the base whose method table the caller will use; IExtractImage is reached
    // through IExtractImage2, which derives from it.
    if (IsEqualIID(iid, IID_IExtractImage)) return static_cast<IExtractImage*>(this);
    if (IsEqualIID(iid, IID_IExtractImage2)) return static_cast<IExtractImage2*>(this);
    if (IsEqualIID(iid, IID_IPersistFile)) return static_cast<IPersistFile*>(this);
    if (IsEqualIID(iid, IID_IRunnableTask)) return static_cast<IRunnableTask*>(this);
    return nullptr;
}

STDMETHODIMP CNefExtractor::GetLocation(LPWSTR path, DWORD pathSize, DWORD* priority, const SIZE* size, DWORD,
                                        DWORD* flags) {
    if (!path || !priority || !flags) return E_POINTER;

    const shellext::ExtensionSettings& settings = Settings();
    // The shell is to draw neither an icon stamp nor a border on ours.
    *flags |= IEIFLAG_NOSTAMP | IEIFLAG_NOBORDER;
    if (settings.cacheThumbnails) *flags |= IEIFLAG_CACHE;

    // Without a size the box of an earlier call stays, or the initial 0 that MakeThumbnail
    // replaces.
    if (size) {
        width = size->cx;
        height = size->cy;
    }

    // A buffer of size 0 has no room even for the terminator, and pathSize - 1 would wrap around.
    // A buffer of 5 takes 4 characters of the name and the terminator.
    if (pathSize > 0) {
        // The name as Load was given it, cut to the shell's buffer.
        const size_t length = std::min<size_t>(fileName.size(), pathSize - 1);
        std::copy(fileName.begin(), fileName.begin() + length, path);
        path[length] = L'\0';
    }

    *priority = 1;
    // E_PENDING lets the shell run Extract in the background. It is an answer only to a caller
    // that asked with IEIFLAG_ASYNC and is not drawing for the screen.
    if (settings.asyncCapable && (*flags & IEIFLAG_ASYNC) && !(*flags & IEIFLAG_SCREEN)) return E_PENDING;
    return S_OK;
}

HRESULT CNefExtractor::MakeThumbnail(HBITMAP* bitmap) {
    if (width == 0) {
        width = kDefaultBox;
        height = kDefaultBox;
    }
    // Declared before the stream made from it, so it is destroyed after that stream.
    win32::FileSource file(fileName);
    if (!file.valid()) return OpenFailureResult(file.error());
    pmstd::ifstream in(file);
    return DrawThumbnail(in, width, height, bitmap);
}

STDMETHODIMP CNefExtractor::Extract(HBITMAP* bitmap) {
    if (!bitmap) return E_POINTER;
    taskState = IRTIR_TASK_RUNNING;
    *bitmap = nullptr;

    HRESULT result = E_UNEXPECTED;
    try {
        result = MakeThumbnail(bitmap);
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    } catch (...) {
        // A damaged file must never take the shell down.
        result = E_UNEXPECTED;
    }
    // Never a success without a bitmap, nor a bitmap with a failure.
    if (FAILED(result) && *bitmap) {
        // The caller takes no bitmap from a failed call, so it would leak if it were not freed
        // here.
        DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
    if (SUCCEEDED(result) && !*bitmap) result = E_FAIL;
    // Set after a failure too: finished means that Extract is over, not that it gave a picture.
    taskState = IRTIR_TASK_FINISHED;
    return result;
}

STDMETHODIMP CNefExtractor::GetDateStamp(FILETIME* stamp) {
    if (!stamp) return E_POINTER;
    if (!Settings().cacheThumbnails) return S_FALSE;
    try {
        // Zeroed before the open, so that a file that does not open leaves no old value in the
        // caller's stamp.
        stamp->dwLowDateTime = 0;
        stamp->dwHighDateTime = 0;
        win32::FileSource file(fileName);
        if (!file.valid()) return OpenFailureResult(file.error());
        if (!GetFileTime(file.handle(), nullptr, nullptr, stamp)) return OpenFailureResult(GetLastError());
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace pixmoor
