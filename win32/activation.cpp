#include "win32/activation.h"

#include "win32/modulepath.h"

namespace win32 {

ActivationContext::ActivationContext(HMODULE module, WORD resource) {
    std::string path = ModulePath(module);
    ACTCTXA request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.hModule = module;
    request.lpResourceName = MAKEINTRESOURCEA(resource);
    context_ = CreateActCtxA(&request);
}

ActivationContext::~ActivationContext() {
    if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
}

ActivationScope::ActivationScope(const ActivationContext& context) {
    if (context.get() != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context.get(), &cookie_) != FALSE;
}

ActivationScope::~ActivationScope() {
    if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace win32
