/*
 * Converts registry values between UTF-8 and little-endian UTF-16 bytes, one code point at a time.
 * NextCode feeds PutCode on the way in; on the way out, units are paired into code points for
 * PutUtf8. Utf8Text replaces damaged units and keeps going, while StringOf gives up on them.
 */
#include "registry/value.h"

namespace reg {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

void PutUnit(std::vector<uint8_t>& out, uint32_t unit) {
    out.push_back(uint8_t(unit & 0xFF));
    out.push_back(uint8_t(unit >> 8));
}

// Code points past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
// giving units D83D and DE00, stored as 3D D8 00 DE.
void PutCode(std::vector<uint8_t>& out, uint32_t code) {
    if (code >= 0x10000) {
        code -= 0x10000;
        PutUnit(out, 0xD800 + (code >> 10));
        PutUnit(out, 0xDC00 + (code & 0x3FF));
    } else {
        PutUnit(out, code);
    }
}

void PutUtf8(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | (code >> 6));
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | (code >> 12));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | (code >> 18));
        text += char(0x80 | ((code >> 12) & 0x3F));
        text += char(0x80 | ((code >> 6) & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

// One UTF-8 sequence at text[i]: its code point and length; a sequence that
// is cut short, overlong, a surrogate or beyond U+10FFFF is one U+FFFD for
// its lead byte.
uint32_t NextCode(const std::string& text, size_t i, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Length stays 1 on every failure, so the caller resumes at the very next byte: a text ending
    // in E2 82 gives two U+FFFD.
    length = 1;
    if (lead < 0x80) return lead;
    size_t extra = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only codes past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, code = lead & 0x07u, least = 0x10000;
    } else {
        return kReplacement;
    }
    if (i + extra >= text.size()) return kReplacement;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        code = (code << 6) | (next & 0x3Fu);
    }
    // The lead byte alone can't rule these out: E0 80 80 decodes to 0, under the least of 0x800
    // for three bytes.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return kReplacement;
    length = extra + 1;
    return code;
}

}  // namespace

std::vector<uint8_t> Utf16Bytes(const std::string& utf8) {
    std::vector<uint8_t> out;
    // Enough for any input, since no UTF-8 byte yields more than two bytes of UTF-16.
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        PutCode(out, NextCode(utf8, i, length));
        i += length;
    }
    return out;
}

std::string Utf8Text(const std::vector<uint8_t>& utf16) {
    std::string text;
    const size_t units = utf16.size() / 2;
    auto unit = [&utf16](size_t k) { return uint32_t(utf16[2 * k]) | (uint32_t(utf16[2 * k + 1]) << 8); };
    for (size_t k = 0; k < units; ++k) {
        uint32_t code = unit(k);
        // An unpaired high surrogate consumes only itself; the unit after it is decoded on its own
        // in the next round.
        if (code >= 0xD800 && code < 0xDC00 && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            ++k;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = kReplacement;
        }
        PutUtf8(text, code);
    }
    return text;
}

Value StringValue(const std::string& utf8) {
    Value value{kSz, Utf16Bytes(utf8)};
    // Utf16Bytes adds no terminator, so it is appended here; an empty string is stored as two zero
    // bytes.
    PutUnit(value.bytes, 0);
    return value;
}

Value DwordValue(uint32_t word) {
    return Value{kDword, {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)}};
}

std::optional<std::string> StringOf(const Value& value) {
    if (value.type != kSz) return std::nullopt;
    std::string text;
    // Adding to i rather than subtracting from the unsigned size keeps empty data out of the loop;
    // an odd last byte is ignored.
    for (size_t i = 0; i + 1 < value.bytes.size(); i += 2) {
        uint32_t code = value.bytes[i] | (uint32_t(value.bytes[i + 1]) << 8);
        // Text stored without a terminator is read to its end.
        if (code == 0) break;
        if (code >= 0xD800 && code < 0xDC00) {
            if (i + 3 >= value.bytes.size()) return std::nullopt;
            const uint32_t low = value.bytes[i + 2] | (uint32_t(value.bytes[i + 3]) << 8);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            // Together with the loop's own step this passes both units of the pair.
            i += 2;
        } else if (code >= 0xDC00 && code < 0xE000) {
            return std::nullopt;
        }
        PutUtf8(text, code);
    }
    return text;
}

}  // namespace reg
