// Names of parameterised cases: the name GoogleTest shows for each case,
// and the way a failing case's parameter is printed (by that name, not its
// bytes). A case is a struct with a name field, InOrder<Case> for tables
// run in both byte orders, or a byte order alone.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"

namespace testsupport {

inline const char* OrderName(fixtures::ByteOrder o) { return o == fixtures::ByteOrder::Big ? "MM" : "II"; }

inline std::string CaseName(fixtures::ByteOrder o) { return OrderName(o); }

template <class Case>
auto CaseName(const Case& c) -> decltype(std::string(c.name)) {
    return c.name;
}

template <class Case>
auto CaseName(const Case& c) -> decltype(std::string(c.c.name) + OrderName(c.order)) {
    return std::string(c.c.name) + OrderName(c.order);
}

// A case of a table that runs in both byte orders.
template <class Case>
struct InOrder {
    Case c;
    fixtures::ByteOrder order;
};

template <class Case>
void PrintTo(const InOrder<Case>& p, std::ostream* os) {
    *os << CaseName(p);
}

// Every case of the table, big-endian and then little-endian.
template <class Case, size_t N>
std::vector<InOrder<Case>> InBothOrders(const Case (&cases)[N]) {
    std::vector<InOrder<Case>> out;
    for (const Case& c : cases)
        for (fixtures::ByteOrder o : {fixtures::ByteOrder::Big, fixtures::ByteOrder::Little}) out.push_back({c, o});
    return out;
}

// The name generator of INSTANTIATE_TEST_SUITE_P.
struct ByName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return CaseName(info.param);
    }
};

}  // namespace testsupport

// Prints a case by its name; put it beside the case's struct.
#define PM_PRINT_BY_NAME(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << testsupport::CaseName(c); }
