// The pixmoor command line: thumb, preview and tip.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tool {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,    // the file gave no result, or the output could not be written
    kExitUsage = 2,     // bad arguments
};

enum class Command { None, Help, Thumb, Preview, Tip };

struct Arguments {
    Command command = Command::None;
    std::string input;                // the one input of the one-file forms
    std::vector<std::string> inputs;  // every input named
    std::string output;
    int32_t size = 0;
    bool batch = false;  // thumb or tip over many files or folders
    bool json = false;   // tip: JSON
};

// Parses everything after the program name. False with a one-line reason.
bool ParseArguments(const std::vector<std::string>& args, Arguments& parsed, std::string& error);

void PrintUsage(std::ostream& out);

// Runs a parsed command; failures go to err as one line each.
int Run(const Arguments& args, std::ostream& out, std::ostream& err);

// The whole program, with every exception turned into an error line.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tool
