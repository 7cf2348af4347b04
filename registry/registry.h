// What every edge needs of the registry, as one interface: win32/registry.h
// implements it with the system's registry, the tests with one in memory.
// Paths are relative to their root, with backslashes; names and paths are
// UTF-8; "" names a key's default value. Values carry the bytes the
// registry stores. Results are Win32 error codes (registry/value.h).
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "registry/keypath.h"
#include "registry/root.h"
#include "registry/value.h"

namespace reg {

// What an opening asks for: reading, or every right (changing, deleting).
enum class Access { Read, All };

class Registry {
public:
    virtual ~Registry() = default;
    virtual long openKey(Root root, const std::string& path, Access access) = 0;
    virtual long createKey(Root root, const std::string& path) = 0;  // every missing level
    virtual long deleteKey(Root root, const std::string& path) = 0;  // fails when it has subkeys
    virtual std::optional<Value> queryValue(Root root, const std::string& path, const std::string& name) = 0;
    virtual long setValue(Root root, const std::string& path, const std::string& name, const Value& value) = 0;
    virtual long deleteValue(Root root, const std::string& path, const std::string& name) = 0;
    // The names of all subkeys and of all values ("" for the default
    // value); none when the key cannot be opened.
    virtual std::vector<std::string> subkeys(Root root, const std::string& path) = 0;
    virtual std::vector<std::string> valueNames(Root root, const std::string& path) = 0;

    bool keyExists(Root root, const std::string& path) { return openKey(root, path, Access::Read) == kOk; }
};

// The registry as a per-machine registration writes, records and restores
// it: every key named under HKEY_CLASSES_ROOT is taken as the same key of
// HKEY_LOCAL_MACHINE\Software\Classes (MachineKey). A write to the merged
// view of a key the installing user has under HKCU\Software\Classes lands
// in the user's copy, so other users would get no handlers and the user's
// key would keep hiding them. The other roots pass through.
class MachineClasses : public Registry {
public:
    explicit MachineClasses(std::shared_ptr<Registry> under) : under_(std::move(under)) {}

    long openKey(Root root, const std::string& path, Access access) override {
        return At(&Registry::openKey, root, path, access);
    }
    long createKey(Root root, const std::string& path) override { return At(&Registry::createKey, root, path); }
    long deleteKey(Root root, const std::string& path) override { return At(&Registry::deleteKey, root, path); }
    std::optional<Value> queryValue(Root root, const std::string& path, const std::string& name) override {
        return At(&Registry::queryValue, root, path, name);
    }
    long setValue(Root root, const std::string& path, const std::string& name, const Value& value) override {
        return At(&Registry::setValue, root, path, name, value);
    }
    long deleteValue(Root root, const std::string& path, const std::string& name) override {
        return At(&Registry::deleteValue, root, path, name);
    }
    std::vector<std::string> subkeys(Root root, const std::string& path) override {
        return At(&Registry::subkeys, root, path);
    }
    std::vector<std::string> valueNames(Root root, const std::string& path) override {
        return At(&Registry::valueNames, root, path);
    }

private:
    // Every call goes to the same call of the registry below, at MachineKey.
    template <class Result, class... Params, class... Args>
    Result At(Result (Registry::*call)(Root, const std::string&, Params...), Root root, const std::string& path,
              Args&&... args) {
        const Key at = MachineKey(root, path);
        return ((*under_).*call)(at.root, at.path, std::forward<Args>(args)...);
    }

    std::shared_ptr<Registry> under_;
};

}  // namespace reg
