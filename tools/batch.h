// Many files at once: thumbnails into a folder and tips as lines or JSON,
// on all cores, with a progress bar on a terminal.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace tool {

// The files named: each argument that is not a folder as it is, and the
// .nef files (any case) under each folder, in name order.
std::vector<std::string> CollectFiles(const std::vector<std::string>& arguments);

// Output names in folder, one per input: the input's name with extension,
// made unique with "-2", "-3" ... where two inputs share a name.
std::vector<std::string> OutputNames(const std::vector<std::string>& inputs, const std::string& folder,
                                     const std::string& extension);

struct BatchOptions {
    std::vector<std::string> inputs;  // files and folders
    std::string outputFolder;        // thumb: created when missing
    int32_t size = 0;                // thumb: the box
    bool json = false;               // tip: one JSON array instead of lines
    unsigned workers = 0;            // 0: one per core
    bool progress = false;           // draw a progress bar on err
};

// Thumbnails of every file into the folder as PNG. One line on err per file
// that gives none; true when every file gave one.
bool RunThumbBatch(const BatchOptions& options, std::ostream& err);

// The tip of every file on out, one line each ("FILE: line; line; ..."), or
// a JSON array of objects with the eight fields. One line on err per file
// that gives none; true when every file gave one.
bool RunTipBatch(const BatchOptions& options, std::ostream& out, std::ostream& err);

// JSON string text for bytes: quotes, backslashes and control characters
// escaped; bytes from 0x80 up, which are not UTF-8 here, as \u00XX.
std::string JsonString(const std::string& bytes);

}  // namespace tool
