/*
 * Runs thumb and tip over many files at once. Folder arguments are first expanded into a flat file
 * list, and from then on an index into that list identifies a file: its output name, its error
 * text, its success flag and its tip sit at the same index in parallel vectors. EachFile spreads
 * the work over threads, while a mutex serialises the progress bar and the error lines, which come
 * out in list order. Thumbnails are written by the workers themselves, whereas tips are collected
 * and printed after the threads have joined.
 */
#include "tools/batch.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include "shellext/tipfields.h"
#include "tools/image_file.h"
#include "tools/output_file.h"
#include "tools/picture.h"
#include "tools/tiplines.h"

namespace tool {
namespace {

namespace fs = std::filesystem;

bool IsNefName(const fs::path& p) {
    std::string ext = p.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char from 0x80 up can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".nef";
}

// The error_code overload returns false for a missing path instead of throwing, so CollectFiles
// keeps such a name as a file and it fails later with its own error line.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// "[#####.....] 37/120" on one terminal line, redrawn in place; error lines
// go above it. Off, it draws nothing and error lines are plain.
class Progress {
public:
    // A total of 0 switches the bar off, which also keeps Draw from dividing by zero.
    Progress(std::ostream& err, size_t total, bool on) : err_(err), total_(total), on_(on && total > 0) { Draw(); }

    void Step() {
        ++done_;
        Draw();
    }

    // Wipes the bar, prints the text in its place and draws the bar again on the line below.
    void Line(const std::string& text) {
        if (on_) err_ << "\r\033[K";
        err_ << text << '\n';
        Draw();
    }

    void Finish() {
        if (on_) err_ << "\r\033[K" << std::flush;
    }

private:
    void Draw() {
        if (!on_) return;
        constexpr size_t kWidth = 30;
        // Rounds down: 37 of 120 files give 37 * 30 / 120 = 9 marks. done_ must not pass total_,
        // or kWidth - filled would wrap round.
        const size_t filled = done_ * kWidth / total_;
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << done_ << '/'
             << total_ << std::flush;
    }

    std::ostream& err_;
    size_t total_;
    bool on_;
    size_t done_ = 0;
};

// Hands results on in input order, whatever order they finish in.
class InOrder {
public:
    explicit InOrder(size_t count) : finished_(count, 0) {}

    // Reports the unbroken run of finished items starting at next_. If items finish as 2, 0, 1,
    // the first call reports nothing, the second reports 0 and the third reports 1 and 2. There is
    // no lock here, so calls must not overlap; EachFile makes them from the serialised done
    // callback.
    template <typename Report>
    void Finished(size_t i, Report report) {
        finished_[i] = 1;
        for (; next_ < finished_.size() && finished_[next_]; ++next_) report(next_);
    }

private:
    std::vector<char> finished_;
    size_t next_ = 0;
};

// work(i) for every i below count on up to `workers` threads (0: one per
// core), done(i) after each, one at a time and never concurrently with
// another done.
template <typename Work, typename Done>
void ForEachParallel(size_t count, unsigned workers, Work work, Done done) {
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of one.
    unsigned n = workers ? workers : std::max(1u, std::thread::hardware_concurrency());
    n = unsigned(std::min<size_t>(n, count));
    std::atomic<size_t> next{0};
    std::mutex doneLock;
    auto loop = [&] {
        // The atomic increment hands each index to exactly one thread, so slow files don't hold up
        // a fixed share of the list.
        for (size_t i = next++; i < count; i = next++) {
            work(i);
            // Work runs outside the lock and only done is serialised. The mutex also makes what
            // work(i) stored visible to whichever thread later reports item i.
            std::lock_guard<std::mutex> hold(doneLock);
            done(i);
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread runs the loop too; with one worker no thread is
    // created.
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(loop);
    loop();
    for (std::thread& t : threads) t.join();
}

// One file's thumbnail written as PNG; false with the reason.
bool ThumbToFile(const std::string& input, int32_t size, const std::string& output, std::string& error) {
    // Runs on worker threads, where an escaping exception would end the process, so exceptions
    // become error text for this one file.
    try {
        imaging::DecodedImage thumbnail;
        if (!MakeThumbnail(input, size, thumbnail, error)) return false;
        OutputFile file(output);
        // Commit has to come last, as it renames the temporary file to the output name. On an
        // earlier failure the OutputFile destructor removes the temporary file.
        if (!file.Open(error) || !WriteImage(file.file(), ImageFormat::Png, thumbnail.View(), error) ||
            !file.Commit(error)) {
            error = output + ": " + error;
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = std::string("unexpected error: ") + e.what();
    }
    return false;
}

std::string JsonObject(const std::string& file, const shellext::TipFields& fields) {
    std::string s = "  {\"file\": " + JsonString(file);
    for (const auto& field : TipFieldList(fields)) s += ", \"" + std::string(field.first) + "\": " + JsonString(*field.second);
    return s + "}";
}

// The tip text on one line.
std::string TipLine(const shellext::TipFields& fields) {
    std::string text = Printable(DefaultTipText(fields), true);
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        // Empty lines are dropped, so "a\n\nb" becomes "a; b".
        if (end > start) line += (line.empty() ? "" : "; ") + text.substr(start, end - start);
        start = end + 1;
    }
    return line;
}

// work(i) for every file on all cores, with the progress bar and, in the
// files' order, one line for each that failed (work returns false and says
// why in errors[i]). True for each file that worked.
template <typename Work>
std::vector<char> EachFile(const std::vector<std::string>& files, const BatchOptions& options, std::ostream& err,
                           Work work) {
    std::vector<std::string> errors(files.size());
    // Holds char and not bool: vector<bool> packs its elements into shared bytes, and threads
    // writing neighbouring ones would race.
    std::vector<char> ok(files.size(), 0);
    Progress progress(err, files.size(), options.progress);
    InOrder order(files.size());
    ForEachParallel(
        files.size(), options.workers, [&](size_t i) { ok[i] = work(i, errors[i]); },
        [&](size_t i) {
            // k can differ from i: finishing one file may release the lines of later files that
            // were done earlier.
            order.Finished(i, [&](size_t k) {
                if (!ok[k]) progress.Line("pixmoor: " + files[k] + ": " + errors[k]);
            });
            progress.Step();
        });
    progress.Finish();
    return ok;
}

// True for an empty list too, so a folder without .nef files counts as success.
bool All(const std::vector<char>& ok) {
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

}  // namespace

std::vector<std::string> CollectFiles(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
        if (!IsFolder(a)) {
            files.push_back(a);
            continue;
        }
        std::vector<std::string> found;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(a, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            // Kept apart from ec, so an entry whose type can't be read is passed over without
            // ending the walk.
            std::error_code typeError;
            if (it->is_regular_file(typeError) && IsNefName(it->path())) found.push_back(it->path().string());
        }
        // Directory iteration has no specified order. Sorting each folder's files by themselves
        // keeps the arguments in the order given.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

std::vector<std::string> OutputNames(const std::vector<std::string>& inputs, const std::string& folder,
                                     const std::string& extension) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& input : inputs) {
        const std::string stem = fs::path(input).stem().string();
        std::string name = stem;
        // insert reports whether the name was new, so the loop runs until one is free: three
        // inputs with the stem x give x, x-2 and x-3.
        for (int k = 2; !taken.insert(name).second; ++k) name = stem + "-" + std::to_string(k);
        names.push_back((fs::path(folder) / (name + extension)).string());
    }
    return names;
}

bool RunThumbBatch(const BatchOptions& options, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(options.outputFolder, ec);
    // The folder check decides, not ec, so a folder that already exists is fine.
    if (!IsFolder(options.outputFolder)) {
        err << "pixmoor: " << options.outputFolder << ": cannot make the folder" << (ec ? ": " + ec.message() : "")
            << '\n';
        return false;
    }
    const std::vector<std::string> files = CollectFiles(options.inputs);
    // Names are fixed before any thread starts, because each depends on those given out before it.
    const std::vector<std::string> outputs = OutputNames(files, options.outputFolder, ".png");
    return All(EachFile(files, options, err, [&](size_t i, std::string& error) {
        return ThumbToFile(files[i], options.size, outputs[i], error);
    }));
}

bool RunTipBatch(const BatchOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> files = CollectFiles(options.inputs);
    std::vector<shellext::TipFields> tips(files.size());
    const std::vector<char> ok = EachFile(files, options, err, [&](size_t i, std::string& error) {
        try {
            if (shellext::ExtractTipFields(files[i].c_str(), tips[i])) return true;
            error = WhyNoResult(files[i], nef::LoadFailure::NotTiff);
        } catch (const std::bad_alloc&) {
            error = "out of memory";
        }
        return false;
    });

    // In the order the files were named, whichever finished first.
    if (options.json) out << "[\n";
    bool first = true;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!ok[i]) continue;
        if (options.json) {
            // The comma goes before each object except the first, so skipped files leave no stray
            // separator; with no results the output is "[", a line break and "]".
            out << (first ? "" : ",\n") << JsonObject(files[i], tips[i]);
        } else {
            out << Printable(files[i], false) << ": " << TipLine(tips[i]) << '\n';
        }
        first = false;
    }
    if (options.json) out << (first ? "" : "\n") << "]\n";
    // Flushing brings out write errors that buffering would hide from the check below.
    out.flush();
    if (!out) {
        err << "pixmoor: cannot write the tips\n";
        return false;
    }
    return All(ok);
}

std::string JsonString(const std::string& bytes) {
    std::string s = "\"";
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(u));
            s += hex;
        } else {
            s += c;
        }
    }
    return s + "\"";
}

}  // namespace tool
