// Typed registry values as the registry stores them, and the Win32 error
// codes its callers look at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reg {

// Value types, with the registry's own numbers.
enum : uint32_t {
    kNone = 0,
    kSz = 1,
    kExpandSz = 2,
    kBinary = 3,
    kDword = 4,
    kMultiSz = 7,
    kQword = 11,
};

// Win32 error codes, as the registry functions return them.
enum : long {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kInsufficientBuffer = 122,
    kMoreData = 234,
    kNoMoreItems = 259,
};

// A missing key or value, as the registry reports either.
inline bool Missing(long status) { return status == kFileNotFound || status == kPathNotFound; }

// The three string types hold UTF-16LE text.
inline bool IsText(uint32_t type) { return type == kSz || type == kExpandSz || type == kMultiSz; }

// A value's type and bytes; strings in UTF-16LE with whatever terminators
// were stored.
struct Value {
    uint32_t type = kNone;
    std::vector<uint8_t> bytes;
    bool operator==(const Value& other) const { return type == other.type && bytes == other.bytes; }
};

// A REG_SZ of the text, with its terminating zero.
Value StringValue(const std::string& utf8);
// A little-endian REG_DWORD.
Value DwordValue(uint32_t word);
// The text of a REG_SZ value up to its first zero; none for other types or
// text that is not UTF-16.
std::optional<std::string> StringOf(const Value& value);

// UTF-8 bytes as UTF-16LE and back, every zero kept (a multi-string's
// separators, a string's terminators). Invalid UTF-8 sequences and unpaired
// surrogates become U+FFFD, as the system's conversions make them; an odd
// byte at the end of UTF-16 is dropped.
std::vector<uint8_t> Utf16Bytes(const std::string& utf8);
std::string Utf8Text(const std::vector<uint8_t>& utf16);

}  // namespace reg
