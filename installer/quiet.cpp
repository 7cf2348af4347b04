/*
 * Runs the install and uninstall procedures without a user and turns their outcome into an exit
 * code. While a procedure runs, its boxes and dialogs land in a QuietAnswers, which picks an
 * answer, adds the text to the transcript and remembers whether a restart is due. Afterwards
 * finish weighs the context's first error, the procedure's result and that restart flag, and notes
 * the code's meaning as the last entry. logEntry then lays out a transcript as indented text.
 */
#include "installer/quiet.h"

#include <cstring>

#include "installer/dialogids.h"
#include "installer/entry.h"
#include "installer/messages.h"

namespace installer {

namespace {

// A text made from a format: it begins with the format's words up to its
// first argument.
bool madeFrom(const std::string& text, const char* format) {
    // Only "%s" counts as an argument here. For "Replace %s?" the first 8 characters must match
    // and the rest is free; a format that began with "%s" would match every text.
    const char* argument = strstr(format, "%s");
    size_t fixed = argument ? size_t(argument - format) : strlen(format);
    if (text.compare(0, fixed, format, fixed) != 0) return false;
    // A box may carry a note after a blank line (the entries not copied).
    return argument || text.size() == fixed || text.compare(fixed, 2, "\n\n") == 0;
}

// The first error wins even when the procedure returned true, and a restart counts only for a run
// without errors.
unsigned long finish(Context& context, QuietAnswers& answers, bool ok) {
    unsigned long code;
    if (context.firstError) code = exitCodeOf(context.firstError);
    else if (!ok) code = kExitNoMessage;
    else code = answers.restartNeeded() ? kExitRestartNeeded : kExitDone;
    answers.note(exitCodeMeaning(code));
    return code;
}

}  // namespace

// Win32 error codes, the nearest in meaning, so that deployment tools that
// know them say something sensible; the log says exactly what happened.
const std::vector<ExitCodeRow>& exitCodeTable() {
    // Several formats share a code, such as 1013, so a code alone doesn't lead back to one box.
    static const std::vector<ExitCodeRow> table = {
        {text::kNoInstallData, 1610},            // ERROR_BAD_CONFIGURATION
        {text::kUnusableName, 1620},             // ERROR_INSTALL_PACKAGE_INVALID
        {text::kWindowsRequired, 1150},          // ERROR_OLD_WIN_VERSION
        {text::kNotAuthorized, 5},               // ERROR_ACCESS_DENIED
        {text::kLicenseMissing, 1612},           // ERROR_INSTALL_SOURCE_ABSENT
        {text::kFolderNotCreated, 82},           // ERROR_CANNOT_MAKE
        {text::kFolderTooLong, 206},             // ERROR_FILENAME_EXCED_RANGE
        {text::kErrorMoving, 1603},              // ERROR_INSTALL_FAILURE
        {text::kNotReplaced, 32},                // ERROR_SHARING_VIOLATION
        {text::kBackupNotMade, 183},             // ERROR_ALREADY_EXISTS
        {text::kKeyNotCreated, 1013},            // ERROR_CANTWRITE
        {text::kValueNotWritten, 1013},
        {text::kUnableToSetup, 1114},            // ERROR_DLL_INIT_FAILED
        {text::kUninstallListNotWritten, 29},    // ERROR_WRITE_FAULT
        {text::kCantWrite, 29},
        {text::kCantOpen, 110},                  // ERROR_OPEN_FAILED
        {text::kDialogFailed, 1603},
        {text::kNoUninstallData, 1605},          // ERROR_UNKNOWN_PRODUCT
        {text::kNotAuthorizedToRemove, 5},
        {text::kKeyNotDeleted, 1013},
        {text::kNotRestored, 1013},
        {text::kNotDeletedAtRestart, 32},
        {text::kAlreadyInstalled, 1638},         // ERROR_PRODUCT_VERSION: installed elsewhere
        {text::kUnableToRemove, 1114},
        {text::kNothingListed, 1605},
    };
    return table;
}

// Compares the pointer first, then the characters, so an equal format stored at another address
// still finds its row.
unsigned long exitCodeOf(const char* errorFormat) {
    for (const ExitCodeRow& row : exitCodeTable())
        if (row.format == errorFormat || strcmp(row.format, errorFormat) == 0) return row.code;
    return kExitFailed;
}

std::string exitCodeMeaning(unsigned long code) {
    std::string number = "Exit code " + std::to_string(code) + ": ";
    if (code == kExitDone) return number + "done.";
    if (code == kExitRestartNeeded) return number + "done; a restart of the system finishes it.";
    return number + "failed, for the reason above.";
}

int QuietAnswers::messageBox(const std::string& text, const std::string&, Box kind) {
    if (kind == Box::Error) {
        note("Error: " + text);
        return kIdOk;
    }
    // Checked before the kinds part ways, so a question and an information box both set the flag.
    // It is never cleared: one such text makes an otherwise successful run end with 3010.
    if (madeFrom(text, text::kRestartQuestion) || madeFrom(text, text::kRemovedAfterRestart)) restartNeeded_ = true;
    if (kind != Box::YesNoQuestion) {
        note(text);
        return kIdOk;
    }
    int answer = madeFrom(text, text::kOverwriteQuestion) ? kIdYes : kIdNo;
    note(text + (answer == kIdYes ? "\nAnswered: Yes" : "\nAnswered: No"));
    return answer;
}

int QuietAnswers::agreementDialog(const std::string&) {
    note("The license agreement is accepted.");
    return IDC_AGREE;
}

int QuietAnswers::folderDialog(std::string& folder) {
    // Replaced before the note, so the log names the folder really answered.
    if (!folder_.empty()) folder = folder_;
    note("Installation folder: " + folder);
    return kIdOk;
}

// The procedure is an argument of finish, so it has ended before finish reads the first error and
// the restart flag.
unsigned long installQuietly(Context& context, QuietAnswers& answers, const std::vector<std::string>& files) {
    return finish(context, answers, install(context, files));
}

unsigned long uninstallQuietly(Context& context, QuietAnswers& answers, const std::string& commandLine) {
    return finish(context, answers, uninstall(context, commandLine));
}

std::string logEntry(const std::string& heading, const std::vector<std::string>& transcript) {
    std::string out = heading + "\n";
    for (const std::string& entry : transcript) {
        out += "  ";
        // Keeps the indent across line breaks inside an entry: "a\r\nb" becomes "  a", then "  b".
        for (char c : entry) {
            if (c == '\r') continue;
            out += c;
            if (c == '\n') out += "  ";
        }
        out += "\n";
    }
    return out;
}

}  // namespace installer
