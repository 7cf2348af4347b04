// Every text the installer shows, in one place: formats take up to two
// "%s" arguments and are filled by showError / formatMessage.
#pragma once

namespace installer::text {

constexpr const char kErrorTitle[] = "%s - %s Install";
constexpr const char kDefaultProduct[] = "Nestlow";

constexpr const char kEntryPointCalled[] = "EntryPoint called\n%s";
constexpr const char kNoInstallData[] = "Couldn't read the installation data";
constexpr const char kNoChanges[] = "There are not changes available for %s.";

constexpr const char kWindowsRequired[] = "Windows %s or newer is required.";
constexpr const char kNotAuthorized[] = "User is not authorized to install software.";
constexpr const char kLicenseMissing[] = "The license file is missing, the software can not be installed.";
constexpr const char kFolderNotCreated[] = "The installation folder '%s' can't be created.";
constexpr const char kFolderTooLong[] =
    "The installation folder '%s' is too long: with the names of the files to install it must stay "
    "below 260 characters. Please choose a shorter folder.";
constexpr const char kErrorMoving[] = "Error moving %s";
constexpr const char kUnableToSetup[] = "Unable to setup '%s'\n%s";
constexpr const char kUninstallListNotWritten[] = "The uninstall data '%s' can't be written.";
constexpr const char kRestartQuestion[] =
    "A system restart is required to complete the installation.\nDo you want to restart the system now?";
constexpr const char kInstalled[] = "%s was succesfully installed.";

constexpr const char kCantOpen[] = "Can't open '%s'";
constexpr const char kCantWrite[] = "Can't write '%s'";

constexpr const char kNoUninstallData[] = "Couldn't read the uninstall data";
constexpr const char kRemovedAfterRestart[] = "A reboot of your compter is needed to complete the removal of %s.";
constexpr const char kRemoved[] = "%s has been removed.";

constexpr const char kBrowseTitle[] = "Locate the Installation Directory";

}  // namespace installer::text
