#include "installer/win32/dialogs.h"

#include <shlobj.h>

#include "installer/dialogids.h"
#include "installer/messages.h"

namespace installer::win32edge {

namespace {

struct DialogState {
    std::string text;
    bool folder;  // dialog 101
};

std::string controlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthA(control);
    std::string text(size_t(length > 0 ? length : 0) + 1, '\0');
    int got = GetWindowTextA(control, &text[0], int(text.size()));
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

void browse(HWND dialog, DialogState& state) {
    char chosen[MAX_PATH] = "";
    BROWSEINFOA info = {};
    info.hwndOwner = dialog;
    info.pszDisplayName = chosen;
    info.lpszTitle = text::kBrowseTitle;
    LPITEMIDLIST list = SHBrowseForFolderA(&info);
    if (!list) return;
    if (SHGetPathFromIDListA(list, chosen)) {
        state.text = chosen;
        SetDlgItemTextA(dialog, IDC_TEXT, chosen);
    }
    CoTaskMemFree(list);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<DialogState*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SendDlgItemMessageA(dialog, IDC_TEXT, EM_SETLIMITTEXT, 0, 0);
        SetDlgItemTextA(dialog, IDC_TEXT, state->text.c_str());
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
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
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

INT_PTR runFolderDialog(HMODULE module, std::string& folder) {
    DialogState state{folder, true};
    INT_PTR result = DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_FOLDER), nullptr, dialogProc,
                                     reinterpret_cast<LPARAM>(&state));
    if (result == IDOK) folder = state.text;
    return result;
}

INT_PTR runAgreementDialog(HMODULE module, const std::string& text) {
    DialogState state{withCarriageReturns(text), false};
    return DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_AGREEMENT), nullptr, dialogProc,
                           reinterpret_cast<LPARAM>(&state));
}

}  // namespace installer::win32edge
