/*
 * Runs the settings dialog modally and moves values between its controls and the registry.
 * RunSettingsDialog passes the address of an empty slot as the dialog parameter, and WM_INITDIALOG
 * stores it in the window and fills the slot. The settings list reaches the controls through small
 * adapters around window handles, loading when the dialog opens and saving on OK. The slot is
 * emptied when the dialog closes.
 */
#include "cpl/win32/settingsdialog.h"

#include <memory>
#include <string>
#include <vector>

#include "cpl/resource.h"
#include "cpl/settings.h"
#include "shellext/settings.h"
#include "win32/handles.h"
#include "win32/registry.h"
#include "win32/systemmessage.h"
#include "win32/widetext.h"

namespace cpl {

namespace {

class WindowControl : public control {
public:
    explicit WindowControl(HWND window) : window_(window) {}

    int checkState() const override { return int(SendMessageA(window_, BM_GETCHECK, 0, 0)); }
    void setCheckState(int state) override { SendMessageA(window_, BM_SETCHECK, WPARAM(state), 0); }
    std::string text(size_t maxChars) const override {
        // One extra byte, because GetWindowTextA counts the terminating zero: for maxChars 11 the
        // buffer holds 12 and at most 11 characters come back.
        std::vector<char> buffer(maxChars + 1, '\0');
        const int length = GetWindowTextA(window_, buffer.data(), int(buffer.size()));
        return std::string(buffer.data(), length > 0 ? size_t(length) : 0);
    }
    void setText(const std::string& text) override { SetWindowTextA(window_, text.c_str()); }

private:
    HWND window_;
};

class WindowDialog : public dialog {
public:
    explicit WindowDialog(HWND window) : window_(window) {}

    // Each call makes a new adapter that the caller owns; an id the dialog lacks gives null.
    std::unique_ptr<control> find(int controlId) override {
        HWND item = GetDlgItem(window_, controlId);
        if (!item) return nullptr;
        return std::make_unique<WindowControl>(item);
    }

private:
    HWND window_;
};

// What one open dialog holds. RunSettingsDialog owns it and hands the
// dialog its address, which the dialog keeps in DWLP_USER.
struct OpenSettings {
    // Members are built in declaration order, so controls must stay ahead of list, whose
    // constructor takes it.
    explicit OpenSettings(HWND window) : controls(window), list(shellext::kSettingsKey, controls) {}
    WindowDialog controls;
    settingList list;
};
using SettingsSlot = std::unique_ptr<OpenSettings>;

// Null until WM_INITDIALOG has stored the address, since messages can arrive before it.
SettingsSlot* SlotOf(HWND window) { return reinterpret_cast<SettingsSlot*>(GetWindowLongPtrA(window, DWLP_USER)); }

// Empties the slot but leaves its address in the window, so a second call, as from WM_DESTROY
// after Close, does nothing.
void Release(HWND window) {
    if (SettingsSlot* slot = SlotOf(window)) slot->reset();
}

constexpr char kDialogTitle[] = "Pixmoor Settings";

void ReportSaveFailure(HWND window, const SaveResult& result) {
    // An empty valueName means the key itself failed, before any value was written.
    std::string text = result.valueName.empty()
                           ? "The settings could not be saved: the settings key could not be created."
                           : "The setting \"" + result.valueName + "\" could not be saved.";
    std::wstring reason = win32::SystemMessage(result.error);
    // Error 5 without a system text would read "Error 5."
    if (reason.empty()) reason = L"Error " + std::to_wstring(result.error) + L".";
    // The system's text comes in UTF-16: the box shows it as the system has it.
    const std::wstring box = win32::AnsiToWide(text) + L"\n\n" + reason;
    MessageBoxW(window, box.c_str(), win32::AnsiToWide(kDialogTitle).c_str(), MB_OK | MB_ICONERROR);
}

void Close(HWND window, WPARAM command) {
    Release(window);
    // EndDialog only marks the dialog as finished; the window is destroyed after this procedure
    // returns.
    EndDialog(window, INT_PTR(command));
}

INT_PTR CALLBACK SettingsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may pass through the system code that calls this procedure.
    try {
        switch (message) {
            case WM_INITDIALOG: {
                // Must come first: SlotOf reads what is stored here.
                SetWindowLongPtrA(window, DWLP_USER, lParam);
                SettingsSlot* slot = SlotOf(window);
                if (!slot) break;
                *slot = std::make_unique<OpenSettings>(window);
                AddDialogSettings((*slot)->list);
                win32::SystemRegistry store;
                (*slot)->list.loadAll(store);
                break;
            }
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) {
                    SettingsSlot* slot = SlotOf(window);
                    if (slot && *slot) {
                        win32::SystemRegistry store;
                        const SaveResult saved = (*slot)->list.saveAll(store);
                        // A dialog that closed here would look as if it had saved.
                        if (!saved.ok()) {
                            ReportSaveFailure(window, saved);
                            // Leaves the dialog open with its list intact, so the user can try
                            // again or cancel.
                            break;
                        }
                    }
                    Close(window, wParam);
                } else if (LOWORD(wParam) == IDCANCEL) {
                    Close(window, wParam);
                }
                break;
            case WM_DESTROY:
                Release(window);
                break;
        }
    } catch (...) {
        // Out of memory: the dialog cannot work, and nothing has been saved.
        Release(window);
        EndDialog(window, IDCANCEL);
    }
    return 0;
}

}  // namespace

void RunSettingsDialog(HINSTANCE module, HWND owner) {
    // Lives on this stack frame, which is enough because DialogBoxParamA returns only after the
    // dialog has ended.
    SettingsSlot settings;
    DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_SETTINGS), owner, SettingsProc, reinterpret_cast<LPARAM>(&settings));
}

}  // namespace cpl
