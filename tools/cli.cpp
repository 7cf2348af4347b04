/*
 * Turns the argument list into an exit status. Main parses into an Arguments value, and Run then
 * picks the one-file or the batch form of the command from it. ParseArguments settles that choice
 * and checks that the options suit the command, so the Run functions rely on its result and don't
 * repeat most checks. Failures are printed as one line starting with "pixmoor: ", with status 2
 * for bad arguments and 1 for work that failed.
 */
#include "tools/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <ostream>
#include <utility>

#include "imaging/resample.h"
#include "nef/tiff.h"
#include "shellext/tipfields.h"
#include "tools/batch.h"
#include "tools/image_file.h"
#include "tools/output_file.h"
#include "tools/picture.h"
#include "tools/tiplines.h"

namespace tool {
namespace {

// Strictly decimal, no sign, no trailing text.
bool ParseSize(const std::string& text, int32_t& size) {
    // Nine digits reach at most 999999999, which fits in int32_t, so the loop below can't
    // overflow. Leading zeros are accepted: "0160" gives 160.
    if (text.empty() || text.size() > 9) return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    size = value;
    return true;
}

Command CommandNamed(const std::string& name) {
    if (name == "thumb") return Command::Thumb;
    if (name == "preview") return Command::Preview;
    if (name == "tip") return Command::Tip;
    return Command::None;
}


// Returns the exit status as well, so that callers can print and leave in one statement.
int Fail(std::ostream& err, const std::string& message) {
    err << "pixmoor: " << message << '\n';
    return kExitFailed;
}

// Shared end of thumb and preview. The format is worked out again from the path because Arguments
// doesn't carry it.
int WritePicture(const Arguments& args, const imaging::BgrView& picture, std::ostream& err) {
    ImageFormat format;
    if (!FormatFromPath(args.output, format)) return Fail(err, args.output + ": unknown output type");
    OutputFile output(args.output);
    std::string error;
    // The short circuit stops at the first failing step, whose reason is left in error. Without a
    // successful Commit nothing appears under the output name, and the destructor of output clears
    // away the temporary file.
    if (!output.Open(error) || !WriteImage(output.file(), format, picture, error) ||
        !output.Commit(error))
        return Fail(err, args.output + ": " + error);
    return kExitOk;
}

int RunThumb(const Arguments& args, std::ostream& err) {
    imaging::DecodedImage thumbnail;
    std::string error;
    if (!MakeThumbnail(args.input, args.size, thumbnail, error)) return Fail(err, args.input + ": " + error);
    return WritePicture(args, thumbnail.View(), err);
}

int RunPreview(const Arguments& args, std::ostream& err) {
    Preview preview;
    std::string error;
    if (!MakePreview(args.input, preview, error)) return Fail(err, args.input + ": " + error);
    return WritePicture(args, preview.View(), err);
}

int RunTip(const Arguments& args, std::ostream& out, std::ostream& err) {
    shellext::TipFields fields;
    if (!shellext::ExtractTipFields(args.input.c_str(), fields))
        return Fail(err, args.input + ": " + WhyNoResult(args.input, nef::LoadFailure::NotTiff));

    // Field values go through Printable with false and the whole tip text with true, the same
    // flags the batch code uses for file names and for tip text.
    for (const auto& line : TipFieldList(fields)) out << line.first << ": " << Printable(*line.second, false) << '\n';
    out << '\n' << Printable(DefaultTipText(fields), true) << '\n';
    // A full disk or closed pipe may show only when the buffer is written, so the stream is
    // flushed before its state decides the status.
    out.flush();
    return out ? kExitOk : Fail(err, "cannot write the tip");
}

// Copies the parsed arguments into BatchOptions. workers keeps its default of 0, one thread per
// core, and for tip the folder and size stay unset and unused.
int RunBatch(const Arguments& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    options.inputs = args.inputs;
    options.outputFolder = args.output;
    options.size = args.size;
    options.json = args.json;
    // Looks at stderr, where the bar is drawn, so sending standard output to a file keeps the bar
    // while redirecting stderr removes it.
    options.progress = isatty(fileno(stderr)) != 0;
    const bool allMade = args.command == Command::Thumb ? RunThumbBatch(options, err) : RunTipBatch(options, out, err);
    return allMade ? kExitOk : kExitFailed;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that can't be examined
// counts as no folder.
bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void PrintUsage(std::ostream& out) {
    out << "Usage:\n"
           "  pixmoor thumb FILE --size N -o OUT   thumbnail fitted into an N by N box (1 to 32767)\n"
           "  pixmoor preview FILE -o OUT          the largest picture, cut to its crop\n"
           "  pixmoor tip FILE                     the info tip's fields and its text\n"
           "  pixmoor thumb --size N -o FOLDER FILES_OR_FOLDERS...\n"
           "                                       thumbnails of many files into FOLDER (PNG)\n"
           "  pixmoor tip [--json] FILES_OR_FOLDERS...\n"
           "                                       one tip line per file, or a JSON array\n"
           "  pixmoor --help                       this text\n"
           "\n"
           "FILE is a NEF (or any TIFF-structured) file. OUT ends in .png or .bmp; it is\n"
           "written completely or not at all. Thumbnails of up to 160 pixels come from the\n"
           "file's smallest picture, larger ones from its largest. The tip text is the one\n"
           "the default settings give.\n"
           "\n"
           "Given several files, or folders (their .nef files, at any depth), thumb and\n"
           "tip work on all cores, draw a progress bar when stderr is a terminal, report\n"
           "each file that gives nothing in one line and go on.\n"
           "\n"
           "Exit status: 0 done, 1 a file gave no result or an output could not be written,\n"
           "2 bad arguments.\n";
}

// Works in stages: help, the command word, the options and inputs in any order, the choice between
// one-file and batch form, and last the checks that need that choice. The first problem found sets
// error and ends parsing, and parsed may then be partly filled. The file system is consulted too,
// since a path that is a folder changes the form.
bool ParseArguments(const std::vector<std::string>& args, Arguments& parsed, std::string& error) {
    parsed = Arguments{};
    // Help is looked for before anything else, so it works without a command and beside otherwise
    // bad arguments.
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            parsed.command = Command::Help;
            return true;
        }
    }
    if (args.empty()) {
        error = "no command given (try pixmoor --help)";
        return false;
    }
    parsed.command = CommandNamed(args[0]);
    if (parsed.command == Command::None) {
        error = "unknown command '" + args[0] + "' (try pixmoor --help)";
        return false;
    }

    bool haveSize = false, haveOutput = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            parsed.json = true;
            continue;
        }
        const bool takesValue = a == "--size" || a == "-o" || a == "--output";
        // Checked before either branch below steps to the next argument, which keeps args[++i]
        // inside the list.
        if (takesValue && i + 1 >= args.size()) {
            error = "option " + a + " needs a value";
            return false;
        }
        if (a == "--size") {
            // ParseSize lets 0 and numbers above the box limit through, so the range is checked
            // here. i has already moved on when the message is built, so args[i] is the rejected
            // value.
            if (!ParseSize(args[++i], parsed.size) || parsed.size < 1 || parsed.size > nef::kMaxBox) {
                error = "size must be a number from 1 to " + std::to_string(nef::kMaxBox) + ": '" + args[i] + "'";
                return false;
            }
            haveSize = true;
        } else if (a == "-o" || a == "--output") {
            // The value is taken as it stands, even if it begins with a dash. When the option is
            // repeated the last one counts.
            parsed.output = args[++i];
            // A single "-" is not an option and falls through to the inputs.
            haveOutput = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            parsed.inputs.push_back(a);
        }
    }

    if (parsed.inputs.empty()) {
        error = "no input file given";
        return false;
    }
    parsed.input = parsed.inputs.front();
    // One folder is enough to count as several, since it may hold many files.
    const bool several = parsed.inputs.size() > 1 ||
                         std::any_of(parsed.inputs.begin(), parsed.inputs.end(), IsFolder);
    // For thumb an existing folder as output also selects the batch form, even with one input
    // file: "-o thumbs" then writes a PNG named after the input into thumbs.
    if (parsed.command == Command::Thumb) parsed.batch = several || (haveOutput && IsFolder(parsed.output));
    // JSON output exists only in the batch form, so --json selects it for a single file too and
    // gives an array of one object.
    if (parsed.command == Command::Tip) parsed.batch = several || parsed.json;
    if (parsed.json && parsed.command != Command::Tip) {
        error = "only tip takes --json";
        return false;
    }
    // In practice this stops preview, the one command that never sets batch; thumb and tip with
    // two inputs have set it above.
    if (!parsed.batch && parsed.inputs.size() > 1) {
        error = "more than one input file: '" + parsed.inputs[1] + "'";
        return false;
    }
    const bool wantsOutput = parsed.command != Command::Tip;
    if (wantsOutput && !haveOutput) {
        error = "no output file given (-o OUT)";
        return false;
    }
    if (!wantsOutput && haveOutput) {
        error = "tip prints to standard output and takes no -o";
        return false;
    }
    if (parsed.command == Command::Thumb && !haveSize) {
        error = "no thumbnail size given (--size N)";
        return false;
    }
    if (parsed.command != Command::Thumb && haveSize) {
        error = "only thumb takes --size";
        return false;
    }
    ImageFormat format;
    if (parsed.batch && wantsOutput) {
        // A name such as out.png that isn't an existing folder is probably meant as a file, so it
        // is refused before a folder of that name gets created. An existing folder with such a
        // name is accepted.
        if (FormatFromPath(parsed.output, format) && !IsFolder(parsed.output)) {
            error = "with several files -o names a folder: '" + parsed.output + "'";
            return false;
        }
        return true;
    }
    if (wantsOutput && !FormatFromPath(parsed.output, format)) {
        error = "output must end in .png or .bmp: '" + parsed.output + "'";
        return false;
    }
    return true;
}

int Run(const Arguments& args, std::ostream& out, std::ostream& err) {
    switch (args.command) {
    case Command::Help:
        PrintUsage(out);
        return kExitOk;
    case Command::Thumb:
        return args.batch ? RunBatch(args, out, err) : RunThumb(args, err);
    case Command::Preview:
        return RunPreview(args, err);
    case Command::Tip:
        return args.batch ? RunBatch(args, out, err) : RunTip(args, out, err);
    case Command::None:
        break;
    }
    // ParseArguments refuses a missing or unknown command, so this is reached only when Run is
    // called with default Arguments.
    err << "pixmoor: no command given\n";
    return kExitUsage;
}

// The last stop for exceptions: whatever escapes parsing or a command becomes one error line and
// status 1. The specific handlers stand before std::exception, which would otherwise catch
// bad_alloc first and give a vaguer message.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        Arguments parsed;
        std::string error;
        if (!ParseArguments(args, parsed, error)) {
            err << "pixmoor: " << error << '\n';
            return kExitUsage;
        }
        return Run(parsed, out, err);
    } catch (const nef::OutOfMemory& e) {
        return Fail(err, e.what());
    } catch (const std::bad_alloc&) {
        return Fail(err, "out of memory");
    } catch (const std::exception& e) {
        return Fail(err, std::string("unexpected error: ") + e.what());
    } catch (...) {
        return Fail(err, "unexpected error");
    }
}

}  // namespace tool
