/*
 * Runs the preview window from the command line to the end of the message loop. RunGlimpser loads
 * the strings, registers the class, builds the canvas, then creates the window and its two
 * buttons, in that order, because later steps use what earlier ones left in the shared Viewer.
 * From then on WindowProc handles the messages: buttons and keys lead to TurnCanvas, which
 * replaces the bitmap that Paint copies to the screen. Closing goes through PostQuitMessage, which
 * ends the loop.
 */
#include "viewer/win32/window.h"

#include <windowsx.h>

#include <string>

#include "viewer/canvas_geometry.h"
#include "viewer/command_line.h"
#include "viewer/keys.h"
#include "viewer/layout.h"
#include "viewer/placement.h"
#include "viewer/win32/bitmap_button.h"
#include "viewer/win32/canvas.h"
#include "viewer/win32/resource.h"
#include "win32/dib.h"
#include "win32/gdi_objects.h"

namespace viewer {

namespace {

// Process-wide state: one window, one thread.
struct Viewer {
    HINSTANCE instance = nullptr;
    std::wstring path;  // UTF-16, as the command line holds it
    // kNameBytes counts wchar_t here, as the array length and as the limit given to LoadStringW.
    wchar_t title[kNameBytes] = {};
    wchar_t className[kNameBytes] = {};
    win32::Brush background;
    win32::Bitmap canvas;
    BitmapButton rotateRight;
    BitmapButton rotateLeft;
};

// Built on the first call and kept until the process exits. WindowProc gets no pointer to the
// state, so it comes here for it.
Viewer& TheViewer() {
    static Viewer viewer;
    return viewer;
}

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

void Paint(HWND window) {
    Viewer& v = TheViewer();
    win32::PaintDc dc(window);
    if (!dc) return;
    const SIZE client = ClientSize(window);
    // Worked out anew at each paint, so the canvas follows the window's size; the buttons keep the
    // places Create gave them.
    const Point origin = CanvasOrigin(client.cx, client.cy);
    if (v.canvas) {
        win32::MemoryDc memory(dc.get());
        win32::Selection selected(memory.get(), v.canvas.get());
        BitBlt(dc.get(), origin.x, origin.y, Layout::canvasSize, Layout::canvasSize, memory.get(), 0, 0, SRCCOPY);
    }
    // Over the canvas where the two meet.
    v.rotateRight.Draw(dc.get());
    v.rotateLeft.Draw(dc.get());
}

// Each turn starts from the canvas as last turned, not from the file, so two clockwise turns make
// a half turn. The frame and background turn with the picture. Without a canvas rotateCanvas gives
// null and nothing changes.
void TurnCanvas(HWND window, Turn turn) {
    Viewer& v = TheViewer();
    win32::WindowDc dc(window);
    HBITMAP turned = rotateCanvas(dc.get(), v.canvas.get(), turn);
    if (!turned) return;  // the canvas stays as it was
    v.canvas.reset(turned);
    // FALSE skips erasing the background, which would flicker before the new canvas covers the old
    // one.
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer& v = TheViewer();
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kTurnClockwise: TurnCanvas(window, Turn::Clockwise); return 0;
                case kTurnCounterClockwise: TurnCanvas(window, Turn::CounterClockwise); return 0;
                // Sends WM_DESTROY, whose case below posts the quit message.
                case kClose: DestroyWindow(window); return 0;
                default: break;
            }
            break;
        case WM_KEYDOWN:
            switch (ActionForKey(uint32_t(wParam))) {
                case KeyAction::Close: PostQuitMessage(0); return 0;  // as a click on the picture
                case KeyAction::TurnClockwise: TurnCanvas(window, Turn::Clockwise); return 0;
                case KeyAction::TurnCounterClockwise: TurnCanvas(window, Turn::CounterClockwise); return 0;
                case KeyAction::None: break;
            }
            break;
        case WM_MOUSEMOVE:
            // Both buttons hear of each move, so the one the pointer has just left can drop its
            // hover image.
            v.rotateRight.MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            v.rotateLeft.MouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONDOWN: {
            const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // ButtonDown takes no position: what it presses rests on the moves reported earlier,
            // while the test below uses the click's own coordinates.
            v.rotateRight.ButtonDown();
            v.rotateLeft.ButtonDown();
            // A click on a button turns the picture, also where the button
            // row lies over the canvas; anywhere else on the canvas it closes.
            const bool onButton = v.rotateRight.Contains(x, y) || v.rotateLeft.Contains(x, y);
            const SIZE client = ClientSize(window);
            if (!onButton && InCanvasSquare(Point{x, y}, client.cx, client.cy)) PostQuitMessage(0);
            return 0;
        }
        case WM_LBUTTONUP:
            // A button that was pressed sends WM_COMMAND from inside this call, so WindowProc is
            // entered again and the turn is finished before the next line runs.
            v.rotateRight.ButtonUp();
            v.rotateLeft.ButtonUp();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    // Also takes WM_CLOSE, which by default destroys the window and so reaches WM_DESTROY above.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Needs instance and className filled in. The brush made here also paints the canvas background,
// so this runs before buildPreviewCanvas.
void RegisterWindowClass(Viewer& v) {
    v.background.reset(CreateSolidBrush(RGB(kBackground.r, kBackground.g, kBackground.b)));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = v.instance;
    windowClass.hIcon = LoadIconW(v.instance, MAKEINTRESOURCEW(IDI_GLIMPSER));
    windowClass.hIconSm = windowClass.hIcon;
    // IDC_ARROW is a resource number, spelt for the A functions without UNICODE.
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(LOWORD(reinterpret_cast<ULONG_PTR>(IDC_ARROW))));
    windowClass.hbrBackground = v.background.get();
    windowClass.lpszClassName = v.className;
    RegisterClassExW(&windowClass);  // a failure shows when the window cannot be made
}

// Centred on the pointer, inside the work area of the nearest monitor.
ScreenRect WindowPlace() {
    POINT pointer{};
    GetCursorPos(&pointer);
    const ScreenRect wanted = WantedWindow(Point{pointer.x, pointer.y});
    const RECT wantedRect{wanted.left, wanted.top, wanted.right, wanted.bottom};
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set beforehand.
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&wantedRect, MONITOR_DEFAULTTONEAREST), &monitor)) return wanted;
    const RECT& work = monitor.rcWork;
    return clampToWorkArea(wanted, ScreenRect{work.left, work.top, work.right, work.bottom});
}

}  // namespace

int RunGlimpser(HINSTANCE instance, const wchar_t* commandLine, int show) {
    Viewer& v = TheViewer();
    v.instance = instance;
    // A line too long names no file: the window opens with the empty
    // canvas, never with a shortened path.
    const PathKind kind = PathFromCommandLine(ArgumentsOf(commandLine), v.path);
    LoadStringW(instance, IDS_TITLE, v.title, int(kNameBytes));
    LoadStringW(instance, IDS_CLASS_NAME, v.className, int(kNameBytes));
    RegisterWindowClass(v);
    // Just this kind ends the run without a window; the others go on with the path as it was left.
    if (kind == PathKind::Empty) return 0;

    // Made before the window, so the first WM_PAINT already finds it. If it is null, Paint draws
    // the buttons alone.
    v.canvas.reset(buildPreviewCanvas(v.path, Layout::canvasSize, Layout::canvasSize, v.background.get()));

    const ScreenRect place = WindowPlace();
    HWND window = CreateWindowExW(0, v.className, v.title, WS_OVERLAPPEDWINDOW, place.left, place.top,
                                  Layout::windowWidth, Layout::windowHeight, nullptr, nullptr, instance, nullptr);
    if (!window) return 0;

    // The outer size is fixed but the frame's share of it is not, so the buttons are placed by the
    // client area measured from the real window, which is still hidden.
    const SIZE client = ClientSize(window);
    const ButtonPlaces buttons = PlaceButtons(client.cx, client.cy);
    v.rotateRight.Create(buttons.rotateRight.x, buttons.rotateRight.y, Layout::buttonWidth, Layout::buttonHeight,
                         IDB_ROTATE_RIGHT_NORMAL, IDB_ROTATE_RIGHT_HOVER, IDB_ROTATE_RIGHT_PRESSED, window,
                         kTurnClockwise);
    v.rotateLeft.Create(buttons.rotateLeft.x, buttons.rotateLeft.y, Layout::buttonWidth, Layout::buttonHeight,
                        IDB_ROTATE_LEFT_NORMAL, IDB_ROTATE_LEFT_HOVER, IDB_ROTATE_LEFT_PRESSED, window,
                        kTurnCounterClockwise);
    ShowWindow(window, show);
    // Started by a verb, the window must answer the keys at once.
    SetForegroundWindow(window);
    SetFocus(window);
    // Paints now instead of waiting for the loop to find the queue empty.
    UpdateWindow(window);

    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // Released here because the static Viewer would otherwise hold the bitmaps until the process
    // exits.
    v.canvas.reset();
    v.rotateRight.Destroy();
    v.rotateLeft.Destroy();
    return 0;
}

}  // namespace viewer
