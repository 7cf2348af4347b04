/*
 * Registers and unregisters the type library that a module carries in itself: both ways first load
 * it from the module's own path, then hand Windows either the path and folder or the library's
 * identifying attributes.
 */
#include "shellext/win32/typelib.h"

#include <oleauto.h>

#include <string>

#include "win32/handles.h"
#include "win32/modulepath.h"

namespace pixmoor {

namespace {

// LoadTypeLib on a DLL's own path finds its TYPELIB 1 resource.
HRESULT LoadOwnLibrary(HINSTANCE module, std::wstring& path, Microsoft::WRL::ComPtr<ITypeLib>& library) {
    const HRESULT named = win32::ModulePath(module, MAX_PATH, path);
    if (FAILED(named)) return named;
    // REGKIND_NONE only loads; registering is left to RegisterTypeLibrary, so that unregistering
    // does not first write the entries again.
    return LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
}

// Holds the attribute block the library lends, which must go back through the same library; get()
// is null when it could not be had. The library is not referenced here, so it must outlive this
// object.
class LibraryAttributes {
public:
    explicit LibraryAttributes(ITypeLib* library) : library_(library) {
        if (FAILED(library_->GetLibAttr(&attributes_))) attributes_ = nullptr;
    }
    ~LibraryAttributes() {
        if (attributes_) library_->ReleaseTLibAttr(attributes_);
    }
    LibraryAttributes(const LibraryAttributes&) = delete;
    LibraryAttributes& operator=(const LibraryAttributes&) = delete;

    const TLIBATTR* get() const { return attributes_; }

private:
    ITypeLib* library_;
    TLIBATTR* attributes_ = nullptr;
};

}  // namespace

HRESULT RegisterTypeLibrary(HINSTANCE module) {
    std::wstring path;
    Microsoft::WRL::ComPtr<ITypeLib> library;
    HRESULT hr = LoadOwnLibrary(module, path, library);
    if (FAILED(hr)) return hr;

    const size_t separator = path.find_last_of(L"\\/");
    // C:\Apps\a.dll gives C:\Apps; a path without a separator gives an empty folder, passed on as
    // null.
    std::wstring folder = separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
    return RegisterTypeLib(library.Get(), path.data(), folder.empty() ? nullptr : folder.data());
}

HRESULT UnregisterTypeLibrary(HINSTANCE module) {
    std::wstring path;
    Microsoft::WRL::ComPtr<ITypeLib> library;
    HRESULT hr = LoadOwnLibrary(module, path, library);
    if (FAILED(hr)) return hr;

    LibraryAttributes attributes(library.Get());
    const TLIBATTR* a = attributes.get();
    if (!a) return E_FAIL;
    return UnRegisterTypeLib(a->guid, a->wMajorVerNum, a->wMinorVerNum, a->lcid, a->syskind);
}

}  // namespace pixmoor
