#include "input/Input.h"

#include <algorithm>

namespace romp {

namespace {

// Trigger travel (of 0..32767) beyond which a trigger counts as pulled.
constexpr int kTriggerThreshold = 10000;

// Printable ASCII: the characters text entry accepts.
constexpr SDL_Keycode kFirstPrintable = 32, kLastPrintable = 126;

void set(ActionFlags& flags, Action a) { flags[actionIndex(a)] = true; }

// A scancode of 0 or less means no key. The bounds are tested before the array is read, so a count
// of 0 also covers a null keyboard.
bool isDown(const std::uint8_t* keyboard, int count, std::int32_t scancode) {
    return scancode > 0 && scancode < count && keyboard[scancode] != 0;
}

} // namespace

static_assert(kRightCtrlScancode == SDL_SCANCODE_RCTRL && kRightAltScancode == SDL_SCANCODE_RALT &&
              kEscapeScancode == SDL_SCANCODE_ESCAPE && kRightShoulderButton == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
              kPadButtonCount == SDL_CONTROLLER_BUTTON_MAX && kScancodeCount == SDL_NUM_SCANCODES);
static_assert(scancodeOf(HotKey::QuickSave) == SDL_SCANCODE_F2 && scancodeOf(HotKey::QuickRestore) == SDL_SCANCODE_F3 &&
              scancodeOf(HotKey::GodMode) == SDL_SCANCODE_F6 && scancodeOf(HotKey::NextLevel) == SDL_SCANCODE_F7 &&
              scancodeOf(HotKey::NextWeapon) == SDL_SCANCODE_F8 && scancodeOf(HotKey::ScaleMode) == SDL_SCANCODE_F9 &&
              scancodeOf(HotKey::Aspect) == SDL_SCANCODE_F10 && scancodeOf(HotKey::Fullscreen) == SDL_SCANCODE_F11 &&
              scancodeOf(HotKey::Screenshot) == SDL_SCANCODE_F12);

Input::~Input() { closeControllers(); }

// Keeps the pointer without copying, so the settings must outlive their use here. Finding no
// controller is not a failure, as one can be added later through an event.
bool Input::open(Settings* s) {
    settings = s;
    SDL_GameControllerEventState(SDL_ENABLE);
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_IsGameController(i)) openController(i);
    }
    return true;
}

void Input::beginFrame() {
    // Must happen before update refills held; otherwise a key kept down would count as pressed
    // again each frame. A waiting rebind and quitRequested are left to carry over.
    previous = held;
    toggleFullscreenRequested = false;
    toggleScaleModeRequested = false;
    toggleAspectRequested = false;
    lastScancode = 0;
    lastButton = -1;
    typedChar = 0;
    rebindRefused = false;
    rebindTookKey = false;
    rebindEndKey = 0;
    rebindEndButton = -1;
}

void Input::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_KEYDOWN:
        // Automatic key repeats are dropped, so holding a key neither types nor binds more than
        // once.
        if (event.key.repeat == 0) keyDown(event.key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        buttonDown(event.cbutton);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // SDL gives a device index in the added event but an instance id in the removed one, hence
        // the different parameters of the two methods.
        openController(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        removeController(event.cdevice.which);
        break;
    default:
        break;
    }
}

bool Input::keyPress(std::int32_t code, bool alt) {
    lastScancode = code;
    // The display toggles come first, so they can never be bound.
    if ((alt && code == SDL_SCANCODE_RETURN) || code == scancodeOf(HotKey::Fullscreen)) {
        toggleFullscreenRequested = true;
    } else if (code == scancodeOf(HotKey::ScaleMode)) {
        toggleScaleModeRequested = true;
    } else if (code == scancodeOf(HotKey::Aspect)) {
        toggleAspectRequested = true;
    } else if (rebindPending && !rebindController && settings) {
        // Escape cancels a key binding instead of becoming one. A key the settings file could not
        // hold would be lost at the next start: it is refused and the binding keeps waiting.
        const auto a = actionIndex(rebindAction);
        rebindTookKey = true;
        if (code != SDL_SCANCODE_ESCAPE && !keyCanBeStored(code)) {
            rebindRefused = true;
            return true;
        }
        if (code != SDL_SCANCODE_ESCAPE && a < kActionCount)
            (rebindSecondary ? settings->keys2 : settings->keys)[a] = code;
        rebindPending = false;
        rebindEndKey = code;
    } else if (rebindPending && rebindController && settings &&
               (code == SDL_SCANCODE_ESCAPE || keyHoldsAction(*settings, code, Action::Back))) {
        // Escape and Back's keys cancel a controller binding, as the controller's Back cancels a key
        // binding, so that a player without a controller is never left waiting for a button.
        rebindTookKey = true;
        rebindPending = false;
        rebindEndKey = code;
    } else {
        return false;
    }
    return true;
}

void Input::pressKey(std::int32_t scancode) { keyPress(scancode, false); }

void Input::keyDown(const SDL_KeyboardEvent& key) {
    if (keyPress(static_cast<std::int32_t>(key.keysym.scancode), (key.keysym.mod & KMOD_ALT) != 0)) return;
    if (key.keysym.sym >= kFirstPrintable && key.keysym.sym <= kLastPrintable) {
        char c = static_cast<char>(key.keysym.sym);
        // SDL's key code ignores Shift, so letters are raised here: 'a' becomes 'A', while Shift+1
        // still types '1'.
        if ((key.keysym.mod & KMOD_SHIFT) != 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        typedChar = c;
    }
}

void Input::buttonDown(const SDL_ControllerButtonEvent& button) {
    lastButton = button.button;
    if (rebindPending && rebindController && settings) {
        const auto a = actionIndex(rebindAction);
        // Replaces the action's single button; other actions already using that button keep it.
        if (a < kActionCount) settings->padButtons[a] = button.button;
        rebindPending = false;
        rebindEndButton = button.button;
    } else if (rebindPending && settings && buttonHoldsAction(*settings, button.button, Action::Back)) {
        // The controller's Back button cancels a key binding, as Escape does on the keyboard, so
        // that a player with a controller alone is never left waiting for a key.
        rebindPending = false;
        rebindEndButton = button.button;
    }
}

void Input::update() {
    int count = 0;
    const std::uint8_t* keyboard = SDL_GetKeyboardState(&count);
    update(keyboard, keyboard ? count : 0);
}

void Input::update(const std::uint8_t* keyboard, int count) {
    ActionFlags now{}; // held this tick
    if (settings) {
        if (!keyboard) count = 0;
        for (std::size_t a = 0; a < kActionCount; ++a) {
            if (isDown(keyboard, count, settings->keys[a]) || isDown(keyboard, count, settings->keys2[a])) {
                now[a] = true;
            }
        }
        // The right-hand Control and Alt keys always jump and fire, whatever the bindings.
        if (isDown(keyboard, count, SDL_SCANCODE_RCTRL)) set(now, Action::Jump);
        if (isDown(keyboard, count, SDL_SCANCODE_RALT)) set(now, Action::Fire);

        // Controllers can only add held actions, never clear what another device holds.
        const int d = settings->stickDeadzone;
        for (SDL_GameController* pad : controllers) {
            if (!SDL_GameControllerGetAttached(pad)) continue;
            for (std::size_t a = 0; a < kActionCount; ++a) {
                const std::int32_t b = settings->padButtons[a];
                if (b <= SDL_CONTROLLER_BUTTON_INVALID || b >= SDL_CONTROLLER_BUTTON_MAX) continue;
                if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b))) now[a] = true;
            }
            const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
            const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
            if (x < -d) set(now, Action::Left);
            if (x > d) set(now, Action::Right);
            if (y < -d) set(now, Action::Up);
            if (y > d) set(now, Action::Down);
            if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerThreshold) {
                set(now, Action::Fire);
            }
            if (SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerThreshold ||
                SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) {
                set(now, Action::Special);
            }
        }
    }
    setHeld(*this, now);
}

// Overwrites a rebind that is still waiting. The display toggles do not end the wait, since
// keyPress handles them first.
void Input::beginKeyRebind(Action action, bool secondary) {
    rebindPending = true;
    rebindController = false;
    rebindSecondary = secondary;
    rebindAction = action;
}

void Input::beginRebind(const RebindRequest& request) {
    if (request.controller)
        beginButtonRebind(request.action);
    else
        beginKeyRebind(request.action, false);
}

// Only a controller button ends this wait: keyPress skips controller rebinds, so keys, Escape
// included, keep their ordinary meaning.
void Input::beginButtonRebind(Action action) {
    rebindPending = true;
    rebindController = true;
    rebindSecondary = false;
    rebindAction = action;
}

void Input::closeControllers() {
    for (SDL_GameController* pad : controllers) SDL_GameControllerClose(pad);
    // Emptying the list keeps a later call, such as the destructor's, from closing a handle twice.
    controllers.clear();
}

void Input::openController(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Compares instance ids because device indices shift as controllers come and go. SDL counts
    // opens of one controller, so closing the duplicate leaves the listed handle open.
    const bool listed = std::any_of(controllers.begin(), controllers.end(), [id](SDL_GameController* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id;
    });
    // Controllers present at start-up are reported again as added devices: keep one handle each.
    if (listed)
        SDL_GameControllerClose(pad);
    else
        controllers.push_back(pad);
}

void Input::removeController(SDL_JoystickID instance) {
    const auto it = std::find_if(controllers.begin(), controllers.end(), [instance](SDL_GameController* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == instance;
    });
    // A controller that was never opened or is already gone has no entry, and its event is
    // ignored.
    if (it == controllers.end()) return;
    // The handle is closed while the iterator still points at it; erase would invalidate it.
    SDL_GameControllerClose(*it);
    controllers.erase(it);
}

} // namespace romp
