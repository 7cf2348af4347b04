/*
 * Passes the installer's registry calls on to registry() and converts text values on the way. What
 * is read goes through insideBytes to UTF-8, what is written or put back goes through storedBytes
 * to UTF-16, and other types pass unchanged. Callers thus handle one form of text and, except from
 * openKey, get a plain success or an optional.
 */
#include "installer/platform.h"

#include "registry/changes.h"

namespace installer {

namespace {

// The registry holds strings in UTF-16; registry files and the procedures
// in UTF-8, their zeros included. Text of an odd length is no UTF-16 and
// keeps its bytes.
std::vector<uint8_t> insideBytes(uint32_t type, const std::vector<uint8_t>& stored) {
    if (!reg::IsText(type) || stored.size() % 2) return stored;
    const std::string text = reg::Utf8Text(stored);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> storedBytes(uint32_t type, const std::vector<uint8_t>& inside) {
    if (!reg::IsText(type)) return inside;
    return reg::Utf16Bytes(std::string(inside.begin(), inside.end()));
}

}  // namespace

// Runs a value through the write and the read conversion without touching the registry. The result
// is the form queryValue would give for the value once written, so the two can be compared byte by
// byte.
RegValue storedForm(const RegValue& value) {
    return RegValue{value.type, insideBytes(value.type, storedBytes(value.type, value.data))};
}

// Hands back the registry's own code, not a bool: success is reg::kOk, not a non-zero result. The
// key is asked for with full access.
long Platform::openKey(Root root, const std::string& path) { return registry().openKey(root, path, reg::Access::All); }

bool Platform::createKey(Root root, const std::string& path) { return registry().createKey(root, path) == reg::kOk; }

std::optional<RegValue> Platform::queryValue(Root root, const std::string& path, const std::string& name) {
    const std::optional<reg::Value> stored = registry().queryValue(root, path, name);
    if (!stored) return std::nullopt;
    return RegValue{stored->type, insideBytes(stored->type, stored->bytes)};
}

bool Platform::setValue(Root root, const std::string& path, const std::string& name, const RegValue& value) {
    return registry().setValue(root, path, name, reg::Value{value.type, storedBytes(value.type, value.data)}) ==
           reg::kOk;
}

bool Platform::deleteValue(Root root, const std::string& path, const std::string& name) {
    return registry().deleteValue(root, path, name) == reg::kOk;
}

bool Platform::putBack(Root root, const std::string& path, const std::string& name,
                       const std::optional<RegValue>& before) {
    // Stays empty when there was no value before, which keeps that case apart from a value that
    // existed with no data.
    std::optional<reg::Value> stored;
    if (before) stored = reg::Value{before->type, storedBytes(before->type, before->data)};
    return reg::PutBack(registry(), root, path, name, stored) == reg::kOk;
}

}  // namespace installer
