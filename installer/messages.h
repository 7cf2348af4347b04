// Every text the installer shows, in one place: formats take up to two
// "%s" arguments and are filled by showError / formatMessage.
#pragma once

namespace installer::text {

// Both arguments share one title of Limits::titleChars, 64 with the terminator: the fixed parts
// take 11 characters, which leaves 52 for the two together.
constexpr const char kErrorTitle[] = "%s - %s Install";
// The same spelling stands as the default of InstallData::productName; the two literals are
// separate, so a change belongs in both.
constexpr const char kDefaultProduct[] = "Nestlow";

constexpr const char kEntryPointCalled[] = "EntryPoint called\n%s";
constexpr const char kNoInstallData[] = "Couldn't read the installation data";
constexpr const char kNoChanges[] = "There are not changes available for %s.";
// The rules listed here are those usableName checks, so a change there needs a new wording here.
constexpr const char kUnusableName[] =
    "The name '%s' in the installation data can't be a folder name: no control characters, no \\ / : * ? \" < > |, "
    "not . or .., and no dot or blank at its end.";
constexpr const char kDialogFailed[] = "The '%s' dialog can't be shown.";

// Takes text, while InstallData keeps a minimum as major * 100 + minor: a number such as 400 has
// to be turned into text before it is filled in.
constexpr const char kWindowsRequired[] = "Windows %s or newer is required.";
constexpr const char kNotAuthorized[] = "User is not authorized to install software.";
constexpr const char kLicenseMissing[] = "The license file is missing, the software can not be installed.";
constexpr const char kFolderNotCreated[] = "The installation folder '%s' can't be created.";
// Product first, then the folder; both are plain strings, so swapped arguments would still
// compile.
constexpr const char kAlreadyInstalled[] =
    "%s is already installed in '%s'. Remove it there first, or install it into that folder again.";
constexpr const char kThroughLink[] =
    "'%s' is a link to another place: the installation writes nothing through it. Remove the link, or choose "
    "another folder.";
// The 260 is written out and has to follow Limits::pathChars. It counts the terminator, so
// fitsPath accepts at most 259 characters.
constexpr const char kFolderTooLong[] =
    "The installation folder '%s' is too long: with the names of the files to install it must stay "
    "below 260 characters. Please choose a shorter folder.";
constexpr const char kErrorMoving[] = "Error moving %s";
constexpr const char kNotReplaced[] =
    "'%s' is in use and can't be replaced, not even at the next restart: the file that was there stays.";
// The first name is the file already there, the second the name it is kept under, with
// kKeptSuffix. The wording relies on a box that offers Yes and No.
constexpr const char kOverwriteQuestion[] =
    "The folder already holds a file '%s' that is not part of an earlier installation.\n"
    "Yes keeps it beside, as '%s', and puts it back at the removal; No cancels the installation.";
constexpr const char kBackupNotMade[] = "The file '%s' can't be kept beside as '%s'; nothing has been changed.";
constexpr const char kKeyNotCreated[] = "The registry key '%s' can't be created.";
constexpr const char kValueNotWritten[] = "The value '%s' of the key '%s' can't be written.";
// Has the two places a failureFormat of callServerExport needs: the library's name, then the
// system's text on a line of its own. kUnableToRemove keeps the same order.
constexpr const char kUnableToSetup[] = "Unable to setup '%s'\n%s";
// The minute is Limits::selfRegisterMillis, 60000 milliseconds, put in words; both change
// together.
constexpr const char kRunFailed[] = "The program did not start, or did not end within a minute.";
constexpr const char kRunExitCode[] = "The program ended with the exit code %s.";
constexpr const char kUninstallListNotWritten[] = "The uninstall data '%s' can't be written.";
constexpr const char kRestartQuestion[] =
    "A system restart is required to complete the installation.\nDo you want to restart the system now?";
constexpr const char kInstalled[] = "%s was succesfully installed.";
// The first place takes a whole message, the second a list, so the length grows with the list and
// counts against Limits::messageChars.
constexpr const char kNotCopied[] =
    "%s\n\nThese entries of the folders to install were not copied, because their names begin with a dot or they "
    "are links:\n%s";

constexpr const char kCantOpen[] = "Can't open '%s'";
constexpr const char kCantWrite[] = "Can't write '%s'";

constexpr const char kNoUninstallData[] = "Couldn't read the uninstall data";
constexpr const char kNotAuthorizedToRemove[] =
    "User is not authorized to remove software: %s stays installed. Run the removal as an administrator.";
constexpr const char kKeyNotDeleted[] = "The registry key '%s' can't be deleted.";
constexpr const char kUnableToRemove[] = "Unable to remove the registration of '%s'\n%s";
constexpr const char kNothingListed[] =
    "The uninstall data '%s' lists nothing, yet %s is installed: nothing has been removed.";
constexpr const char kNotDeletedAtRestart[] =
    "These files can't be deleted, nor scheduled for deletion at the next restart; they stay:\n%s";
constexpr const char kNotRestored[] =
    "Some of the values the installation changed can't be written back; they are kept in '%s'.";
constexpr const char kSkippedLines[] =
    "%s\n\nThese entries were left alone, because they lie outside what the installation made:\n%s";
constexpr const char kFoldersStay[] =
    "%s\n\nThese folders stay, because they hold what the installation did not make:\n%s";
constexpr const char kRemovedAfterRestart[] = "A reboot of your compter is needed to complete the removal of %s.";
constexpr const char kRemoved[] = "%s has been removed.";

constexpr const char kBrowseTitle[] = "Locate the Installation Directory";

}  // namespace installer::text
