#include "shellext/win32/nefextractor.h"

#include <algorithm>

#include "nef/stream.h"
#include "shellext/win32/drawthumbnail.h"
#include "shellext/win32/loadsettings.h"
#include "win32/handles.h"

namespace pixmoor {

namespace {

// The box when the shell named none.
constexpr int32_t kDefaultBox = 32;

}  // namespace

IUnknown* CNefExtractor::FindInterface(REFIID iid) {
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

    if (size) {
        width = size->cx;
        height = size->cy;
    }

    if (pathSize > 0) {
        wchar_t wide[kFileNameBytes] = {};
        MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, int(kFileNameBytes));
        wide[kFileNameBytes - 1] = L'\0';
        const size_t length = std::min<size_t>(wcslen(wide), pathSize - 1);
        std::copy(wide, wide + length, path);
        path[length] = L'\0';
    }

    *priority = 1;
    if (settings.asyncCapable && (*flags & IEIFLAG_ASYNC) && !(*flags & IEIFLAG_SCREEN)) return E_PENDING;
    return S_OK;
}

HBITMAP CNefExtractor::MakeThumbnail() {
    if (width == 0) {
        width = kDefaultBox;
        height = kDefaultBox;
    }
    pmstd::ifstream in(fileName);
    // A full heap leaves by exception, which Extract answers with
    // E_UNEXPECTED as for any other throw.
    return DrawThumbnail(in, width, height);
}

STDMETHODIMP CNefExtractor::Extract(HBITMAP* bitmap) {
    if (!bitmap) return E_POINTER;
    taskState = IRTIR_TASK_RUNNING;
    *bitmap = nullptr;

    HRESULT result = S_OK;
    try {
        *bitmap = MakeThumbnail();
    } catch (...) {
        // A damaged file or a full heap must never take the shell down.
        *bitmap = nullptr;
        result = E_UNEXPECTED;
    }
    taskState = IRTIR_TASK_FINISHED;
    return result;
}

STDMETHODIMP CNefExtractor::GetDateStamp(FILETIME* stamp) {
    if (!stamp) return E_POINTER;
    if (!Settings().cacheThumbnails) return S_FALSE;
    try {
        stamp->dwLowDateTime = 0;
        stamp->dwHighDateTime = 0;
        win32::FileHandle file(CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return S_FALSE;
        GetFileTime(file.get(), nullptr, nullptr, stamp);
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace pixmoor
