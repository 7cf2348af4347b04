#include "shellext/tipfields.h"

#include <cstdio>
#include <limits>

namespace shellext {

namespace {

using nef::Rational;

// A signed 32-bit reading of a stored unsigned half, without relying on how
// the compiler narrows.
int64_t Signed32(uint32_t v) { return v <= 0x7FFFFFFFu ? int64_t(v) : int64_t(v) - (int64_t(1) << 32); }

std::string SizeText(const PictureSize& size) {
    std::string text = std::to_string(size.width) + " X " + std::to_string(size.height);
    if (size.bitsPerSample) text += " " + std::to_string(*size.bitsPerSample) + " bps";
    return text;
}

std::string ExposureText(const ExifValues& values) {
    std::string text;
    if (values.exposureTime) text += FormatExposure(*values.exposureTime) + "s";
    if (values.fNumber) text += " f" + FormatDecimal(*values.fNumber);
    // The tip shows the maker note's ISO only.
    if (values.makerNoteIso != 0) text += " ISO " + std::to_string(values.makerNoteIso);
    return text;
}

}  // namespace

bool ExtractTipFields(const char* path, TipFields& fields) {
    pmstd::ifstream in(path);
    if (!in.good()) return false;
    return ExtractTipFields(in, fields);
}

bool ExtractTipFields(pmstd::istream& in, TipFields& fields) {
    ExifValues values;
    if (!ReadExifValues(in, values)) return false;
    fields = FormatTipFields(values);
    return true;
}

TipFields FormatTipFields(const ExifValues& values) {
    TipFields out;
    if (values.size) out.size = SizeText(*values.size);
    out.dateTime = values.dateTime;
    if (values.hasExif) {
        out.exposure = ExposureText(values);
        if (values.focalLength) out.focalLength = FormatDecimal(*values.focalLength) + "mm";
        out.flash = (values.flash.value_or(0) & 1) != 0 ? "Flash" : "No Flash";
        out.comment = values.comment;
    }
    out.copyright = values.copyright;
    out.model = values.model;
    return out;
}

std::string FormatExposure(Rational value) {
    // Widened to 64 bits: the magnitude of INT32_MIN and n + 1 both fit,
    // where 32-bit arithmetic would overflow.
    int64_t n = Signed32(value.numerator);
    int64_t d = Signed32(value.denominator);
    if (n == 0 || d == 0) return "0";
    bool negative = (n < 0) != (d < 0);
    if (n < 0) n = -n;
    if (d < 0) d = -d;

    bool whole = false;
    if (n < d) {
        int64_t q = d / n;
        if (d % n == 0 || q > d / (n + 1)) {
            n = 1;
            d = q;
        }
    } else if (n % d == 0) {
        n /= d;
        d = 1;
        whole = true;
    }

    std::string text = negative ? "-" : "";
    if (whole) return text + std::to_string(n);
    if (d == 10) {
        text += std::to_string(n / 10);
        if (n % 10 != 0) text += "." + std::to_string(n % 10);
        return text;
    }
    return text + std::to_string(n) + "/" + std::to_string(d);
}

namespace {

// n / d as %g prints it, when the quotient is a decimal of at most six
// significant digits that %g shows without an exponent: the common f-numbers
// and focal lengths, without the cost of printf. False for anything else.
bool ExactDecimal(int64_t n, int64_t d, std::string& out) {
    if (n == 0 || d == 0) return false;
    const bool negative = (n < 0) != (d < 0);
    const int64_t a = n < 0 ? -n : n, b = d < 0 ? -d : d;
    int64_t scale = 1;
    int k = 0;
    while (k <= 5 && (a * scale) % b != 0) {
        scale *= 10;
        ++k;
    }
    if (k > 5) return false;
    const int64_t q = a * scale / b;
    int digits = 0;
    for (int64_t v = q; v > 0; v /= 10) ++digits;
    // %g's exponent of the value, and its six significant digits.
    const int exponent = digits - 1 - k;
    if (exponent < -4 || exponent >= 6 || (k > 0 && digits > 6)) return false;
    out = negative ? "-" : "";
    out += std::to_string(q / scale);
    if (k > 0) {
        std::string fraction = std::to_string(q % scale);
        out += "." + std::string(size_t(k) - fraction.size(), '0') + fraction;
    }
    return true;
}

}  // namespace

std::string FormatDecimal(Rational value) {
    std::string exact;
    if (ExactDecimal(Signed32(value.numerator), Signed32(value.denominator), exact)) return exact;
    double n = double(Signed32(value.numerator));
    double d = double(Signed32(value.denominator));
    double q;
    if (d != 0)
        q = n / d;
    else if (n != 0)
        q = n > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    else
        q = std::numeric_limits<double>::quiet_NaN();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", q);
    return buffer;
}

}  // namespace shellext
