#pragma once
// The controller's own way through the front end, read from the tick's last controller button so
// that the keyboard keeps exactly its bound actions: any button counts where a screen waits for any
// key, and Start confirms a menu choice as A does.

#include "input/TickInput.h"

#include <cstdint>

namespace romp {

inline constexpr std::int32_t kPadButtonStart = 6; // SDL's number of the Start button

// Whether a controller button went down this tick.
inline bool padButtonPressed(const TickInput& input) { return input.lastButton >= 0; }

// Whether Start went down this tick.
inline bool padStartPressed(const TickInput& input) { return input.lastButton == kPadButtonStart; }

// Any action pressed, or any controller button (also one bound to no action).
inline bool anyKeyOrButton(const TickInput& input) { return input.anyPressed() || padButtonPressed(input); }

} // namespace romp
