// Owners for the Win32 and COM handles the extension works with: each one is
// released on every path out of the scope that made it.
#pragma once
#include <windows.h>
#include <oleauto.h>

// COM pointers are Microsoft::WRL::ComPtr, from the SDK's own header.
#include <wrl/client.h>

#include "win32/scoped_handle.h"

namespace win32 {

struct RegKeyTraits : NullIsNone<HKEY> {
    static void Close(HKEY key) noexcept { RegCloseKey(key); }
};

// Kernel handles come back as null from some calls and as
// INVALID_HANDLE_VALUE from CreateFile; neither is closed.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle None() noexcept { return nullptr; }
    static bool Valid(Handle handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(Handle handle) noexcept { CloseHandle(handle); }
};

struct BstrTraits : NullIsNone<BSTR> {
    static void Close(BSTR text) noexcept { SysFreeString(text); }
};

// A registry key; put() is the out parameter of RegOpenKeyEx and friends.
using RegKey = ScopedHandle<RegKeyTraits>;
// A kernel handle: a file, a process, a thread, a token.
using FileHandle = ScopedHandle<KernelHandleTraits>;
// A BSTR from OLE Automation.
using Bstr = ScopedHandle<BstrTraits>;

}  // namespace win32
