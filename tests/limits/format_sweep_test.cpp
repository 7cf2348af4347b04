// The tip's number formats over every pair of edge values of 32-bit halves
// (powers of two and ten and their neighbours, both signs, the extremes):
// each text must read back as the quotient it stands for. The fuzz target
// covers random pairs; this pins the boundaries where arithmetic overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "shellext/tipfields.h"

namespace {

using nef::Rational;

int64_t Signed(uint32_t v) { return v <= 0x7FFFFFFFu ? int64_t(v) : int64_t(v) - (int64_t(1) << 32); }

std::vector<uint32_t> EdgeValues() {
    std::set<uint32_t> v;
    auto add = [&](int64_t x) {
        for (int64_t y : {x - 1, x, x + 1}) {
            v.insert(uint32_t(y));
            v.insert(uint32_t(-y));
        }
    };
    for (int k = 0; k < 32; ++k) add(int64_t(1) << k);
    for (int64_t p = 10; p <= 1000000000; p *= 10) add(p);
    for (int64_t x : {0, 3, 7, 60, 250, 4000}) add(x);
    return {v.begin(), v.end()};
}

// "1/250", "-2.5", "30": the value the text names; false when it is none of these.
bool ReadExposure(const std::string& text, double& value) {
    if (text.empty() || text.size() > 22) return false;
    const char* s = text.c_str();
    char* end = nullptr;
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        value = std::strtod(s, &end);
        return *end == '\0';
    }
    const long long n = std::strtoll(s, &end, 10);
    if (end != s + slash) return false;
    const long long d = std::strtoll(s + slash + 1, &end, 10);
    if (*end != '\0' || d <= 0) return false;
    value = double(n) / double(d);
    return true;
}

TEST(FormatSweep, ExposureTextsNameTheQuotient) {
    const std::vector<uint32_t> values = EdgeValues();
    ASSERT_GT(values.size(), 200u);
    for (uint32_t nu : values) {
        for (uint32_t de : values) {
            const std::string text = shellext::FormatExposure(Rational{nu, de});
            const int64_t n = Signed(nu), d = Signed(de);
            double got = 0;
            ASSERT_TRUE(ReadExposure(text, got)) << nu << "/" << de << " gave \"" << text << "\"";
            if (n == 0 || d == 0) {
                ASSERT_EQ("0", text);
                continue;
            }
            // A fraction below one may round up to 1/q, never by more than
            // (|n| + 1) / |n|; anything else is exact.
            const double want = double(n) / double(d);
            const double ratio = got / want;
            const double an = std::fabs(double(n));
            ASSERT_GE(ratio, 1 - 1e-12) << nu << "/" << de << " gave \"" << text << "\"";
            ASSERT_LE(ratio, (an + 1) / an + 1e-12) << nu << "/" << de << " gave \"" << text << "\"";
            if (std::llabs(n) >= std::llabs(d)) {
                ASSERT_NEAR(1.0, ratio, 1e-12) << text;
            }
        }
    }
}

TEST(FormatSweep, DecimalTextsNameTheQuotient) {
    const std::vector<uint32_t> values = EdgeValues();
    for (uint32_t nu : values) {
        for (uint32_t de : values) {
            const std::string text = shellext::FormatDecimal(Rational{nu, de});
            const int64_t n = Signed(nu), d = Signed(de);
            ASSERT_FALSE(text.empty());
            ASSERT_LE(text.size(), 16u) << text;
            char* end = nullptr;
            const double got = std::strtod(text.c_str(), &end);
            ASSERT_EQ('\0', *end) << nu << "/" << de << " gave \"" << text << "\"";
            if (d == 0) {
                if (n == 0) {
                    ASSERT_TRUE(std::isnan(got)) << text;
                } else {
                    ASSERT_TRUE(std::isinf(got) && (got > 0) == (n > 0)) << text;
                }
                continue;
            }
            // %g keeps six significant digits.
            const double want = double(n) / double(d);
            ASSERT_NEAR(want, got, std::fabs(want) * 5e-6) << nu << "/" << de << " gave \"" << text << "\"";
        }
    }
}

}  // namespace
