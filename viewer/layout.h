// Every fixed number of Glimpser's window, in one place.
#pragma once
#include <cstdint>

namespace viewer {

struct Colour {
    uint8_t r = 0, g = 0, b = 0;
};
constexpr bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
constexpr bool operator!=(Colour a, Colour b) { return !(a == b); }

struct Layout {
    // The canvas is square, so it keeps its size under a quarter turn; the
    // picture box leaves one pixel on each side for the frame.
    static constexpr int32_t canvasSize = 512;
    static constexpr int32_t pictureBox = canvasSize - 2;

    // The window, frame and caption included, opens centred on the pointer
    // (one pixel more below it than above: 591 is odd).
    static constexpr int32_t windowWidth = 560;
    static constexpr int32_t windowHeight = 591;
    static constexpr int32_t leftOfPointer = 280;
    static constexpr int32_t abovePointer = 295;

    static constexpr int32_t buttonWidth = 24;
    static constexpr int32_t buttonHeight = 22;
    // Distance of the buttons' top edge from the bottom of the first client area.
    static constexpr int32_t buttonRowFromBottom = 22;
};

// Canvas background, window background and the rest colour of the buttons.
constexpr Colour kBackground{238, 242, 251};

// Command identifiers the window answers.
enum Command : uint32_t {
    kTurnClockwise = 1,
    kTurnCounterClockwise = 2,
    kClose = 105,
};

// The longest path: what the wide file functions open (the "\\?\" form).
// A longer command line is refused rather than cut to some other file's
// name.
constexpr uint32_t kPathChars = 32767;
// Title and class name buffers.
constexpr uint32_t kNameBytes = 100;

}  // namespace viewer
