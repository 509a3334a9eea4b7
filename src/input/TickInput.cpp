/*
 * Turns held flags into press and release edges, and matches key and button codes against the
 * bindings; the edges are right only if `previous` was filled before `setHeld` runs.
 */
#include "input/TickInput.h"

#include <algorithm>

namespace romp {

bool TickInput::anyPressed() const {
    return std::any_of(pressed.begin(), pressed.end(), [](bool p) { return p; });
}

void setHeld(TickInput& input, const ActionFlags& held) {
    input.held = held;
    for (std::size_t a = 0; a < kActionCount; ++a) {
        input.pressed[a] = held[a] && !input.previous[a];
        input.released[a] = input.previous[a] && !held[a];
    }
}

bool keyHoldsAction(const Settings& settings, std::int32_t scancode, Action action) {
    const auto a = actionIndex(action);
    // Scancode 0 means no key, so it must not match a binding slot that holds 0.
    if (scancode <= 0 || a >= kActionCount) return false;
    if (settings.keys[a] == scancode || settings.keys2[a] == scancode) return true;
    return (scancode == kRightCtrlScancode && action == Action::Jump) ||
           (scancode == kRightAltScancode && action == Action::Fire);
}

bool buttonHoldsAction(const Settings& settings, std::int32_t button, Action action) {
    const auto a = actionIndex(action);
    // Button 0 is a real button, so here only negative numbers mean none.
    if (button < 0 || button >= kPadButtonCount || a >= kActionCount) return false;
    return settings.padButtons[a] == button || (button == kRightShoulderButton && action == Action::Special);
}

} // namespace romp
