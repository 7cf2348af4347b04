// An activation context from a module's manifest resource, and a scope that
// makes it current: dialogs, message boxes and libraries loaded inside get
// the versions of the system DLLs the manifest asks for.
#pragma once
#include <windows.h>

namespace win32 {

class ActivationContext {
public:
    // An invalid context (nothing found) leaves scopes without effect.
    ActivationContext(HMODULE module, WORD resource);
    ~ActivationContext();
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;
    HANDLE get() const { return context_; }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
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
