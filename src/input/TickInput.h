#pragma once
// What one tick is given as input, as plain data: the eleven actions held, pressed and released
// (and held the tick before), the tick's last key, controller button and typed character, and the
// rebinding step the input layer took in it. The SDL side (`Input`) fills it from the devices; the
// engine, `romp-dat drive` and the tests read or build it without SDL.

#include "settings/KeyNames.h"
#include "settings/Settings.h"

#include <array>
#include <cstdint>

namespace romp {

using ActionFlags = std::array<bool, kActionCount>;

// The keys the game acts on by themselves, whatever the bindings, by scancode.
enum class HotKey : std::int32_t {
    QuickSave = 59,    // F2
    QuickRestore = 60, // F3
    GodMode = 63,      // F6, a cheat of play
    NextLevel = 64,    // F7, a cheat of play
    NextWeapon = 65,   // F8, a cheat of play
    ScaleMode = 66,    // F9, the display's scale mode
    Aspect = 67,       // F10, the display's aspect
    Fullscreen = 68,   // F11 (and Alt with Return), fullscreen
    Screenshot = 69,   // F12
};

constexpr std::int32_t scancodeOf(HotKey key) { return static_cast<std::int32_t>(key); }

// The keys and the controller button that always hold an action, whatever the bindings.
inline constexpr std::int32_t kRightCtrlScancode = 228;  // Jump
inline constexpr std::int32_t kRightAltScancode = 230;   // Fire
inline constexpr std::int32_t kRightShoulderButton = 10; // Special
inline constexpr std::int32_t kEscapeScancode = 41;      // cancels a key binding

// A rebinding the controls screen asks of the input layer: the next key press (or, for
// `controller`, the next controller button press) becomes the first binding of `action`.
struct RebindRequest {
    Action action = Action::Left;
    bool controller = false;
};

struct TickInput {
    ActionFlags held{};
    ActionFlags pressed{};         // held now, not in the tick before
    ActionFlags released{};        // held in the tick before, not now
    ActionFlags previous{};        // held in the tick before
    std::int32_t lastScancode = 0; // the tick's last key press; 0 = none
    std::int32_t lastButton = -1;  // the tick's last controller button press; -1 = none
    char typedChar = 0;            // the tick's printable character; 0 = none
    // The rebinding step of the tick.
    bool rebindPending = false;        // a binding waits for its key or button
    bool rebindRefused = false;        // a pending key binding refused a key it cannot store
    bool rebindTookKey = false;        // a pending key binding took a key (bound, refused or cancelled)
    std::int32_t rebindEndKey = 0;     // the key that ended a key binding (bound or Escape); 0 = none
    std::int32_t rebindEndButton = -1; // the button that ended a binding (bound, or Back); -1 = none

    bool isHeld(Action a) const { return get(held, a); }
    bool isPressed(Action a) const { return get(pressed, a); }
    bool isReleased(Action a) const { return get(released, a); }
    bool anyPressed() const;
    // Whether the tick's last key is `key`.
    bool hotKey(HotKey key) const { return lastScancode == scancodeOf(key); }

private:
    static bool get(const ActionFlags& flags, Action a) {
        const auto i = actionIndex(a);
        return i < kActionCount && flags[i];
    }
};

// Sets `held`, and `pressed` and `released` from it and the input's `previous`: the one rule by
// which every edge of an action is made.
void setHeld(TickInput& input, const ActionFlags& held);

// Whether the key, or the controller button, holds `action` under the bindings of `settings`, as
// the input layer counts it (the right-hand Control and Alt keys, the right shoulder button).
bool keyHoldsAction(const Settings& settings, std::int32_t scancode, Action action);
bool buttonHoldsAction(const Settings& settings, std::int32_t button, Action action);

} // namespace romp
