/*
 * Runs both dialogs through one shared window procedure. Each run function keeps a DialogState on
 * its own stack and passes its address to the dialog, which stores it in its window data at
 * initialisation and reads it back for each command. The pointer stays valid because the dialog is
 * modal: the call returns only once the dialog has ended. Callers see UTF-8, the controls UTF-16.
 */
#include "installer/win32/dialogs.h"

#include <shlobj.h>

#include "installer/dialogids.h"
#include "installer/messages.h"
#include "win32/widetext.h"

namespace installer::win32edge {

namespace {

using ::win32::WideToUtf8;
using ::win32::Utf8ToWide;

struct DialogState {
    std::wstring text;
    bool folder;  // dialog 101
};

std::wstring controlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthW(control);
    // One extra element holds the terminating null: for 8 characters the buffer is 9, and the
    // resize to the count copied drops it again.
    std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
    int got = GetWindowTextW(control, &text[0], int(text.size()));
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

void browse(HWND dialog, DialogState& state) {
    wchar_t chosen[MAX_PATH] = L"";
    std::wstring title = Utf8ToWide(text::kBrowseTitle);
    BROWSEINFOW info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = chosen;
    info.lpszTitle = title.c_str();
    LPITEMIDLIST list = SHBrowseForFolderW(&info);
    if (!list) return;
    // Fails for a shell item without a file system path; the text typed so far then stays.
    if (SHGetPathFromIDListW(list, chosen)) {
        state.text = chosen;
        SetDlgItemTextW(dialog, IDC_TEXT, chosen);
    }
    // The shell allocates the item list and leaves freeing it to the caller.
    CoTaskMemFree(list);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SendDlgItemMessageW(dialog, IDC_TEXT, EM_SETLIMITTEXT, 0, 0);
        SetDlgItemTextW(dialog, IDC_TEXT, state->text.c_str());
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Still null for a command that arrives before WM_INITDIALOG has stored the state.
    if (!state) return 0;
    switch (LOWORD(wParam)) {
        case IDOK:
            if (state->folder) state->text = controlText(dialog, IDC_TEXT);
            EndDialog(dialog, IDOK);
            break;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            break;
        case IDC_AGREE:
            if (!state->folder) EndDialog(dialog, IDC_AGREE);
            break;
        case IDC_BROWSE:
            if (state->folder) browse(dialog, *state);
            break;
    }
    return 0;
}

// An edit control breaks lines at CR LF only: bare line feeds get their CR.
std::string withCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while an existing "\r\n" is left alone.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

INT_PTR runFolderDialog(HMODULE module, std::string& folder) {
    DialogState state{Utf8ToWide(folder), true};
    INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_FOLDER), nullptr, dialogProc,
                                     reinterpret_cast<LPARAM>(&state));
    // After a cancel the caller's folder is unchanged, even if browsing had already replaced
    // state.text.
    if (result == IDOK) folder = WideToUtf8(state.text);
    return result;
}

INT_PTR runAgreementDialog(HMODULE module, const std::string& text) {
    DialogState state{Utf8ToWide(withCarriageReturns(text)), false};
    return DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_AGREEMENT), nullptr, dialogProc,
                           reinterpret_cast<LPARAM>(&state));
}

}  // namespace installer::win32edge
