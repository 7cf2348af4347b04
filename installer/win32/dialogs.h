// Dialogs 101 (installation folder, with its browse button) and 102 (the
// agreement), loaded from the installer's own module, without an owner.
#pragma once
#include <windows.h>

#include <string>

namespace installer::win32edge {

// The dialog's result: IDOK or IDCANCEL for 101, IDC_AGREE, IDOK or
// IDCANCEL for 102. For 101 the folder goes in and, on OK, comes out as
// typed, whatever its length (the procedures judge it).
INT_PTR runFolderDialog(HMODULE module, std::string& folder);
INT_PTR runAgreementDialog(HMODULE module, const std::string& text);

}  // namespace installer::win32edge
