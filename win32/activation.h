// An activation context from a module's manifest resource, and a scope that
// makes it current: dialogs, message boxes and libraries loaded inside get
// the versions of the system DLLs the manifest asks for.
#pragma once
#include <windows.h>

#include "win32/scoped_handle.h"

namespace win32 {

// CreateActCtx answers INVALID_HANDLE_VALUE when it finds nothing.
struct ActivationContextTraits {
    using Handle = HANDLE;
    static Handle None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool Valid(Handle context) noexcept { return context != INVALID_HANDLE_VALUE; }
    static void Close(Handle context) noexcept { ReleaseActCtx(context); }
};

class ActivationContext {
public:
    // An invalid context (nothing found) leaves scopes without effect.
    ActivationContext(HMODULE module, WORD resource);
    HANDLE get() const { return context_.get(); }

private:
    ScopedHandle<ActivationContextTraits> context_;
};

class ActivationScope {
public:
    explicit ActivationScope(const ActivationContext& context);
    ~ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

}  // namespace win32
