/*
 * Checks how a stored fraction becomes text, through FormatExposure for exposure times and
 * FormatDecimal for plain numbers. Both take a Rational whose unsigned 32-bit halves are read as
 * signed, so negative inputs are built as bit patterns. Tables fix the exact text of chosen
 * fractions, and wider sweeps check the form of the text at the boundaries and its agreement with
 * printf.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "shellext/tipfields.h"

namespace {

using nef::Rational;
using shellext::FormatDecimal;
using shellext::FormatExposure;

constexpr uint32_t kMin = 0x80000000u;  // INT32_MIN as stored
constexpr uint32_t kMax = 0x7FFFFFFFu;

// Subtracting from unsigned zero wraps by definition, giving the two's complement pattern: Neg(1)
// is 0xFFFFFFFF. It also holds for kMin, which gives itself.
uint32_t Neg(uint32_t v) { return 0u - v; }

// Shared by the tables of both formatters; the halves are bit patterns, not magnitudes.
struct Case {
    uint32_t numerator;
    uint32_t denominator;
    const char* text;
};

// Fractions are not simply reduced: 10/2500 gives 1/250 and 3/10 is rounded to 1/3, yet 300/1000
// stays as stored. Tenths are written as decimals, also after rounding: 31 / 3 is about 10.3, so
// 3/31 becomes 1/10 and then "0.1".
TEST(FormatExposure, Table) {
    const Case cases[] = {
        {1, 250, "1/250"},
        {10, 2500, "1/250"},
        {3, 10, "1/3"},
        {4, 10, "0.4"},
        {1, 10, "0.1"},
        {7, 10, "0.7"},
        {2, 3, "2/3"},
        {300, 1000, "300/1000"},
        {30, 1, "30"},
        {25, 10, "2.5"},
        {100, 10, "10"},
        {13, 5, "13/5"},
        {Neg(1), 250, "-1/250"},
        // Zero on either side, and signs.
        {0, 250, "0"},
        {250, 0, "0"},
        {1, Neg(250), "-1/250"},
        {Neg(1), Neg(250), "1/250"},
        {Neg(25), 10, "-2.5"},
        // Rounded to 1/q when d / n is close enough to d / (n + 1).
        {3, 31, "0.1"},
        {10, 1251, "1/125"},
        // The extremes of signed 32 bits: no overflow in the magnitude of
        // INT32_MIN or in n + 1.
        {kMin, 1, "-2147483648"},
        {1, kMin, "-1/2147483648"},
        {kMin, kMin, "1"},
        {kMin, Neg(1), "2147483648"},
        {kMax, kMin, "-2147483647/2147483648"},
        {kMax - 1, kMax, "2147483646/2147483647"},
        {1, kMax, "1/2147483647"},
        {kMax, 10, "214748364.7"},
    };
    for (const Case& c : cases) {
        // Prints the stored unsigned values, so Neg(1) shows up as 4294967295.
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        EXPECT_EQ(FormatExposure(Rational{c.numerator, c.denominator}), c.text);
    }
}

// "-"? digits, then nothing, ".d" with d not 0, or "/" digits.
bool WellFormed(const std::string& t) {
    size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    size_t start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    // No digit at all: refuses "" and a lone "-".
    if (i == start) return false;
    if (i == t.size()) return true;
    // Exactly one decimal: "2.5" passes, "2.0" and "2.55" do not. The length is compared first,
    // which keeps t[i + 1] inside the text.
    if (t[i] == '.') return i + 2 == t.size() && t[i + 1] >= '1' && t[i + 1] <= '9';
    if (t[i] != '/') return false;
    // Steps over the slash and remembers where the digits must start, so that "1/" is refused
    // below.
    size_t denominator = ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    return i == t.size() && i > denominator;
}

// Every pair of boundary values (run under the sanitizers, any overflow
// stops the test).
TEST(FormatExposure, BoundaryValuesGiveWellFormedText) {
    // 15 values make 225 pairs, zero denominators among them.
    const uint32_t values[] = {0, 1, 2, 3, 9, 10, 11, 100, kMax - 1, kMax, kMin, kMin + 1, Neg(10), Neg(2), Neg(1)};
    for (uint32_t n : values)
        for (uint32_t d : values) {
            std::string t = FormatExposure(Rational{n, d});
            EXPECT_TRUE(WellFormed(t)) << n << "/" << d << " gave " << t;
            // Only asked to be non-empty, since %g text may have an exponent, which WellFormed
            // would refuse.
            EXPECT_FALSE(FormatDecimal(Rational{n, d}).empty()) << n << "/" << d;
        }
}

// Six significant digits without trailing zeros: 500/10 is "50", and INT32_MIN needs an exponent.
TEST(FormatDecimal, Table) {
    const Case cases[] = {
        {56, 10, "5.6"},
        {500, 10, "50"},
        {185, 10, "18.5"},
        {28, 10, "2.8"},
        {1, 3, "0.333333"},
        {Neg(45), 10, "-4.5"},
        {Neg(1), Neg(2), "0.5"},
        {kMin, 1, "-2.14748e+09"},
        {0, 7, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        EXPECT_EQ(FormatDecimal(Rational{c.numerator, c.denominator}), c.text);
    }
}

// Whichever way a quotient is formatted, the text is printf's %g of it.
TEST(FormatDecimal, IsPrintfsShortestForm) {
    // The values straddle the point where %g turns to an exponent: 999999 stays as it is, 1000000
    // becomes 1e+06. Small quotients do so too, such as 1/100000 as 1e-05.
    const int32_t numerators[] = {1, 2, 3, 5, 7, 10, 18, 28, 35, 45, 56, 63, 71, 80, 95, 100, 220, 500, 999, 1000,
                                  12345, 99999, 100000, 123456, 999999, 1000000, 1234567, 2147483647};
    const int32_t denominators[] = {1, 2, 3, 4, 7, 8, 10, 16, 100, 1000, 10000, 100000, 1000000, 3000000, 2147483647};
    for (int32_t n : numerators)
        for (int32_t d : denominators)
            for (int sign : {1, -1}) {
                char want[32];
                std::snprintf(want, sizeof want, "%g", double(sign * int64_t(n)) / double(d));
                // sign * n stays within int32_t because the largest numerator is 2147483647;
                // INT32_MIN in this list would not fit once negated.
                const Rational r{uint32_t(sign * n), uint32_t(d)};
                EXPECT_EQ(FormatDecimal(r), want) << sign * int64_t(n) << "/" << d;
            }
}

// The exact text is left open, but 5/0 and -5/0 must differ, so the sign has to survive.
// FormatExposure, by contrast, gives "0" for 250/0.
TEST(FormatDecimal, ZeroDenominatorStillGivesText) {
    EXPECT_FALSE(FormatDecimal(Rational{5, 0}).empty());
    EXPECT_FALSE(FormatDecimal(Rational{Neg(5), 0}).empty());
    EXPECT_FALSE(FormatDecimal(Rational{0, 0}).empty());
    EXPECT_NE(FormatDecimal(Rational{5, 0}), FormatDecimal(Rational{Neg(5), 0}));
}

}  // namespace
