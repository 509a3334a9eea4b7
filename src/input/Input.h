#pragma once
// The keyboard and any number of game controllers turned into the eleven logical actions each tick:
// held, pressed and released, plus the last key, button and printable character for menus and text
// entry, the program-wide display toggles, the quit request and the rebinding step of the controls
// screen. The keyboard is read as a whole snapshot per update; events are used only for edges that
// must not be missed (presses, device arrival and removal, window close).

#include "input/TickInput.h"
#include "settings/KeyNames.h"
#include "settings/Settings.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace romp {

// The devices behind the tick's input: what they give is the `TickInput` part, which the engine
// reads.
class Input : public TickInput {
public:
    Input() = default;
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Attaches the settings (read live), enables controller events and opens every controller present.
    bool open(Settings* settings);

    // Starts a frame of input: remembers what is held and clears the per-frame facts and requests.
    void beginFrame();

    void handleEvent(const SDL_Event& event);

    // One key press with no modifier held and no character typed: the key-press rules up to the
    // rebinding step (last key, display toggles, a pending key binding), as a driver without a
    // keyboard gives them.
    void pressKey(std::int32_t scancode);

    // Recomputes held, pressed and released from SDL's keyboard state and the open controllers.
    void update();
    // The same from a given keyboard snapshot of `count` scancodes (as SDL_GetKeyboardState gives).
    void update(const std::uint8_t* keyboard, int count);

    // The next key press becomes the binding of `action` (in `keys2` when `secondary`); Escape, or
    // the controller button bound to Back, cancels.
    void beginKeyRebind(Action action, bool secondary);
    // The next controller button press becomes the binding of `action`.
    void beginButtonRebind(Action action);
    // The rebinding the engine asked for: a key binding of the first key, or a button binding.
    void beginRebind(const RebindRequest& request);

    void closeControllers();

    Settings* settings = nullptr; // not owned
    std::vector<SDL_GameController*> controllers;
    bool quitRequested = false; // the window was closed; never cleared
    bool toggleFullscreenRequested = false;
    bool toggleScaleModeRequested = false;
    bool toggleAspectRequested = false;
    bool rebindController = false;
    bool rebindSecondary = false;
    Action rebindAction = Action::Left;

private:
    void openController(int deviceIndex);
    void removeController(SDL_JoystickID instance);
    void keyDown(const SDL_KeyboardEvent& key);
    // Rules 1 to 5 of a key press; true when one of the toggles or the binding took the key.
    bool keyPress(std::int32_t code, bool alt);
    void buttonDown(const SDL_ControllerButtonEvent& button);
};

} // namespace romp
