/*
 * Translates a virtual-key code into an action and keeps no state; the caller carries the action
 * out.
 */
#include "viewer/keys.h"

namespace viewer {

KeyAction ActionForKey(uint32_t virtualKey) {
    switch (virtualKey) {
        case kKeyEscape: return KeyAction::Close;
        case kKeyRight: return KeyAction::TurnClockwise;
        case kKeyLeft: return KeyAction::TurnCounterClockwise;
        default: return KeyAction::None;
    }
}

}  // namespace viewer
