// The applet's Wine tests; "--write-tip NEF OUT" is the fresh process that
// the round trip starts.
#include <gtest/gtest.h>

#include <string>

#include "roundtrip.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-tip") return cpltest::WriteTip(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
