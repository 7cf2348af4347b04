/*
 * Finds the missing levels of a key path, copies and deletes whole key trees by recursion, and
 * restores single values, all through the Registry passed in. The tree functions stop at the first
 * failure and leave in place what they have done until then.
 */
#include "registry/changes.h"

namespace reg {

std::string TopmostMissing(Registry& registry, Root root, const std::string& path) {
    // For A\B\C this tries A, A\B, then A\B\C; the last step puts start past the end, which ends
    // the loop.
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('\\', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string level = path.substr(0, slash);
        // Only kFileNotFound counts as missing: a level that fails to open for another reason is
        // taken as existing.
        if (registry.openKey(root, level, Access::Read) == kFileNotFound) return level;
        start = slash + 1;
    }
    return std::string();
}

long CopyTree(Registry& registry, Root fromRoot, const std::string& from, Root toRoot, const std::string& to) {
    long status = registry.createKey(toRoot, to);
    if (status != kOk) return status;
    for (const std::string& name : registry.valueNames(fromRoot, from)) {
        const std::optional<Value> value = registry.queryValue(fromRoot, from, name);
        if (!value) return kFileNotFound;
        if ((status = registry.setValue(toRoot, to, name, *value)) != kOk) return status;
    }
    for (const std::string& sub : registry.subkeys(fromRoot, from)) {
        if ((status = CopyTree(registry, fromRoot, Join(from, sub), toRoot, Join(to, sub))) != kOk) return status;
    }
    return kOk;
}

long DeleteTree(Registry& registry, Root root, const std::string& path) {
    long status = registry.openKey(root, path, Access::All);
    if (status != kOk) return status;
    // The subkeys are listed afresh after each deletion, so the key itself is deleted only once
    // none is listed.
    for (std::vector<std::string> subs = registry.subkeys(root, path); !subs.empty();
         subs = registry.subkeys(root, path)) {
        const std::string sub = Join(path, subs.front());
        if ((status = DeleteTree(registry, root, sub)) != kOk) return status;
        if (registry.openKey(root, sub, Access::Read) != kFileNotFound) return kAccessDenied;
    }
    return registry.deleteKey(root, path);
}

long PutBack(Registry& registry, Root root, const std::string& path, const std::string& name,
             const std::optional<Value>& before) {
    if (before) return registry.setValue(root, path, name, *before);
    if (!registry.queryValue(root, path, name)) return kOk;
    const long status = registry.deleteValue(root, path, name);
    // The value may have vanished since the query, which is the state wanted.
    return Missing(status) ? kOk : status;
}

}  // namespace reg
