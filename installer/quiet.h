// Quiet installation and removal: no window at all. The procedures run as
// they do for a user; their questions and dialogs are answered here, as a
// user accepting every default would answer them, and every text a box
// would have shown goes into a transcript for the log. The outcome is an
// exit code: 0 done, 3010 done once the system restarts, any other value
// the failure whose box came first.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "installer/context.h"

namespace installer {

enum : unsigned long {
    kExitDone = 0,
    kExitRestartNeeded = 3010,      // ERROR_SUCCESS_REBOOT_REQUIRED
    kExitFailed = 1603,             // ERROR_INSTALL_FAILURE: a failure the table does not name
    kExitNoMessage = 1627,          // ERROR_FUNCTION_FAILED: a step failed without saying why
    kExitBadSwitches = 87,          // ERROR_INVALID_PARAMETER
    kExitNoSetupFolder = 3,         // ERROR_PATH_NOT_FOUND
    kExitNoInstaller = 2,           // ERROR_FILE_NOT_FOUND: Nestlow.dll missing or damaged
};

struct ExitCodeRow {
    const char* format;  // the error box's format, from messages.h
    unsigned long code;
};

// Every error box of the install and removal procedures with its exit code.
const std::vector<ExitCodeRow>& exitCodeTable();
unsigned long exitCodeOf(const char* errorFormat);
// One line that says what an exit code means, for the log.
std::string exitCodeMeaning(unsigned long code);

class QuietAnswers {
public:
    // folder: the folder dialog's answer (setup's /dir); empty keeps the
    // folder the dialog offers.
    explicit QuietAnswers(std::string folder = {}) : folder_(std::move(folder)) {}

    // The greeting and the information boxes: OK. The question whether to
    // keep a file of the user's beside: Yes. Any other question: No, so a
    // quiet run never starts a restart or does what nobody asked for.
    int messageBox(const std::string& text, const std::string& caption, Box kind);
    int agreementDialog(const std::string& text);
    int folderDialog(std::string& folder);

    bool restartNeeded() const { return restartNeeded_; }
    const std::vector<std::string>& transcript() const { return transcript_; }
    void note(const std::string& line) { transcript_.push_back(line); }

private:
    std::string folder_;
    bool restartNeeded_ = false;
    std::vector<std::string> transcript_;
};

// A platform whose user is a QuietAnswers: everything else is Base's.
template <class Base>
class QuietPlatform : public Base {
public:
    template <class... Args>
    explicit QuietPlatform(QuietAnswers& answers, Args&&... args) : Base(std::forward<Args>(args)...), answers_(answers) {}

    int messageBox(const std::string& text, const std::string& caption, Box kind) override {
        return answers_.messageBox(text, caption, kind);
    }
    int agreementDialog(const std::string& text) override { return answers_.agreementDialog(text); }
    int folderDialog(std::string& folder) override { return answers_.folderDialog(folder); }

private:
    QuietAnswers& answers_;
};

// The exports' procedures run quietly: the context's platform must answer
// through `answers`. The exit code's meaning ends the transcript.
unsigned long installQuietly(Context& context, QuietAnswers& answers, const std::vector<std::string>& files);
unsigned long uninstallQuietly(Context& context, QuietAnswers& answers, const std::string& commandLine);

// One run's entry of setup.log: a heading, the transcript indented, the exit code.
std::string logEntry(const std::string& heading, const std::vector<std::string>& transcript);

}  // namespace installer
