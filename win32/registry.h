// The system's registry behind reg::Registry, through the wide
// functions: names and paths go in as UTF-16 (win32/widetext), values are
// kept and put back byte for byte whatever the code page.
#pragma once
#include "registry/registry.h"

namespace win32 {

class SystemRegistry : public reg::Registry {
public:
    long openKey(reg::Root root, const std::string& path, reg::Access access) override;
    long createKey(reg::Root root, const std::string& path) override;
    long deleteKey(reg::Root root, const std::string& path) override;
    std::optional<reg::Value> queryValue(reg::Root root, const std::string& path,
                                              const std::string& name) override;
    long setValue(reg::Root root, const std::string& path, const std::string& name,
                  const reg::Value& value) override;
    long deleteValue(reg::Root root, const std::string& path, const std::string& name) override;
    std::vector<std::string> subkeys(reg::Root root, const std::string& path) override;
    std::vector<std::string> valueNames(reg::Root root, const std::string& path) override;
};

}  // namespace win32
