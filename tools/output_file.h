// An output file that appears under its name only once it is complete: the
// data goes to a temporary file in the same folder, which is renamed over the
// target on Commit and removed otherwise.
#pragma once
#include <cstdio>
#include <string>
#include <utility>

namespace tool {

class OutputFile {
public:
    explicit OutputFile(std::string path) : path(std::move(path)) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; on failure error says why.
    bool Open(std::string& error);
    FILE* file() const { return stream; }

    // Flushes, closes and renames into place.
    bool Commit(std::string& error);

private:
    void Discard();

    std::string path;
    std::string tempPath;
    FILE* stream = nullptr;
};

}  // namespace tool
