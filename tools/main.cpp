/*
 * Passes the arguments after the program name to tool::Main, with a fallback if copying them
 * fails.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    try {
        args.assign(argv + 1, argv + argc);
    } catch (...) {
        std::cerr << "pixmoor: out of memory\n";
        return tool::kExitFailed;
    }
    return tool::Main(args, std::cout, std::cerr);
}
