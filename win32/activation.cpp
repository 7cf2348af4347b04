/*
 * Makes an activation context from a manifest resource inside a module and keeps it current for
 * the life of a scope. Activation belongs to the thread, so scopes end on the thread that opened
 * them, last one first.
 */
#include "win32/activation.h"

#include "win32/modulepath.h"
#include "win32/thismodule.h"

namespace win32 {

ActivationContext::ActivationContext(HMODULE module, WORD resource) {
    // Long paths are fine here: the name only locates the manifest's module.
    std::string path;
    // Leaves context_ invalid, which ActivationScope checks before activating.
    if (FAILED(ModulePath(module, kLongestPath, path))) return;
    ACTCTXA request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.hModule = module;
    request.lpResourceName = MAKEINTRESOURCEA(resource);
    context_.reset(CreateActCtxA(&request));
}

ActivationScope::ActivationScope(const ActivationContext& context) {
    if (context.get() != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context.get(), &cookie_) != FALSE;
}

ActivationScope::~ActivationScope() {
    if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace win32
