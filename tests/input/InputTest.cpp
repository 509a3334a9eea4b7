#include "input/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using romp::Action;
using romp::Input;
using romp::Settings;

namespace {

// A keyboard snapshot as SDL_GetKeyboardState gives it.
struct Keyboard {
    std::vector<std::uint8_t> keys = std::vector<std::uint8_t>(SDL_NUM_SCANCODES, 0);
    void down(SDL_Scancode k) { keys[k] = 1; }
    void up(SDL_Scancode k) { keys[k] = 0; }
};

SDL_Event keyEvent(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The US layout's key code for the keys these tests press.
SDL_Keycode usSymbol(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return SDLK_a + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return SDLK_1 + (code - SDL_SCANCODE_1);
    switch (code) {
    case SDL_SCANCODE_0:
        return SDLK_0;
    case SDL_SCANCODE_SPACE:
        return SDLK_SPACE;
    case SDL_SCANCODE_SLASH:
        return SDLK_SLASH;
    case SDL_SCANCODE_RETURN:
        return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return SDLK_ESCAPE;
    default:
        return SDL_SCANCODE_TO_KEYCODE(code);
    }
}

SDL_Event key(SDL_Scancode code, Uint16 mod = KMOD_NONE) { return keyEvent(code, usSymbol(code), mod); }

SDL_Event buttonEvent(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = SDL_PRESSED;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = romp::defaultSettings();
        input.open(&settings);
    }
    void frame() {
        input.beginFrame();
        input.update(kb.keys.data(), static_cast<int>(kb.keys.size()));
    }
    Settings settings;
    Input input;
    Keyboard kb;
};

} // namespace

TEST(InputNew, StartsZeroedWithNoButton) {
    const Input input;
    EXPECT_EQ(input.settings, nullptr);
    EXPECT_EQ(input.lastButton, -1);
    EXPECT_EQ(input.lastScancode, 0);
    EXPECT_EQ(input.typedChar, 0);
    EXPECT_FALSE(input.anyPressed());
    EXPECT_FALSE(input.rebindPending);
}

TEST_F(InputTest, SharedKeyHoldsEveryActionBoundToIt) {
    kb.down(SDL_SCANCODE_SPACE);
    frame();
    EXPECT_TRUE(input.isHeld(Action::Special));
    EXPECT_TRUE(input.isHeld(Action::Confirm));
    EXPECT_FALSE(input.isHeld(Action::Jump));
    kb.up(SDL_SCANCODE_SPACE);
    kb.down(SDL_SCANCODE_ESCAPE);
    frame();
    EXPECT_TRUE(input.isHeld(Action::Pause));
    EXPECT_TRUE(input.isHeld(Action::Back));
    EXPECT_TRUE(input.isReleased(Action::Special));
    EXPECT_FALSE(input.isHeld(Action::Special));
}

TEST_F(InputTest, PressedOnlyInTheFirstFrame) {
    kb.down(SDL_SCANCODE_LEFT);
    frame();
    EXPECT_TRUE(input.isPressed(Action::Left));
    EXPECT_TRUE(input.anyPressed());
    // A second update in the same frame (after the first tick) still reports the press...
    input.update(kb.keys.data(), static_cast<int>(kb.keys.size()));
    EXPECT_TRUE(input.isPressed(Action::Left));
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_TRUE(input.isHeld(Action::Left));
        EXPECT_FALSE(input.isPressed(Action::Left));
        EXPECT_FALSE(input.anyPressed());
    }
    kb.up(SDL_SCANCODE_LEFT);
    frame();
    EXPECT_TRUE(input.isReleased(Action::Left));
    frame();
    EXPECT_FALSE(input.isReleased(Action::Left));
}

TEST_F(InputTest, SecondaryKeysAndRightHandModifiers) {
    kb.down(SDL_SCANCODE_D);
    frame();
    EXPECT_TRUE(input.isHeld(Action::Right));
    kb.up(SDL_SCANCODE_D);
    // Right Ctrl jumps and right Alt fires even when the bindings say otherwise.
    settings.keys[romp::actionIndex(Action::Jump)] = SDL_SCANCODE_Q;
    settings.keys2[romp::actionIndex(Action::Jump)] = SDL_SCANCODE_E;
    kb.down(SDL_SCANCODE_RCTRL);
    kb.down(SDL_SCANCODE_RALT);
    frame();
    EXPECT_TRUE(input.isHeld(Action::Jump));
    EXPECT_TRUE(input.isHeld(Action::Fire));
    // ...but only when the snapshot reaches that far.
    input.beginFrame();
    input.update(kb.keys.data(), SDL_SCANCODE_RCTRL);
    EXPECT_FALSE(input.isHeld(Action::Jump));
    EXPECT_FALSE(input.isHeld(Action::Fire));
}

TEST_F(InputTest, BindingsAreReadLive) {
    kb.down(SDL_SCANCODE_K);
    frame();
    EXPECT_FALSE(input.isHeld(Action::Fire));
    settings.keys2[romp::actionIndex(Action::Fire)] = SDL_SCANCODE_K;
    frame();
    EXPECT_TRUE(input.isPressed(Action::Fire));
}

TEST_F(InputTest, WithoutSettingsNothingIsHeldButKeysStillCount) {
    Input bare;
    Keyboard kb2;
    kb2.down(SDL_SCANCODE_SPACE);
    kb2.down(SDL_SCANCODE_RCTRL);
    bare.beginFrame();
    bare.handleEvent(key(SDL_SCANCODE_F11));
    bare.update(kb2.keys.data(), static_cast<int>(kb2.keys.size()));
    EXPECT_FALSE(bare.anyPressed());
    EXPECT_FALSE(bare.isHeld(Action::Jump));
    EXPECT_TRUE(bare.toggleFullscreenRequested);
    EXPECT_EQ(bare.lastScancode, SDL_SCANCODE_F11);
    bare.beginKeyRebind(Action::Jump, false);
    bare.handleEvent(key(SDL_SCANCODE_Q));
    EXPECT_EQ(bare.typedChar, 'q');
}

TEST_F(InputTest, TogglesAndTypedCharacters) {
    struct Case {
        SDL_Scancode code;
        Uint16 mod;
        bool fullscreen, scale, aspect;
        char typed;
    };
    // clang-format off
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, KMOD_LALT,  true,  false, false, 0},
        {SDL_SCANCODE_RETURN, KMOD_RALT,  true,  false, false, 0},
        {SDL_SCANCODE_RETURN, KMOD_NONE,  false, false, false, 0},   // 13 is not printable
        {SDL_SCANCODE_F11,    KMOD_NONE,  true,  false, false, 0},
        {SDL_SCANCODE_F9,     KMOD_NONE,  false, true,  false, 0},
        {SDL_SCANCODE_F10,    KMOD_NONE,  false, false, true,  0},
        {SDL_SCANCODE_A,      KMOD_LSHIFT, false, false, false, 'A'},
        {SDL_SCANCODE_A,      KMOD_RSHIFT, false, false, false, 'A'},
        {SDL_SCANCODE_A,      KMOD_NONE,  false, false, false, 'a'},
        {SDL_SCANCODE_1,      KMOD_LSHIFT, false, false, false, '1'}, // only letters are upper-cased
        {SDL_SCANCODE_SPACE,  KMOD_NONE,  false, false, false, ' '},
        {SDL_SCANCODE_SLASH,  KMOD_NONE,  false, false, false, '/'},
        {SDL_SCANCODE_A,      KMOD_LALT,  false, false, false, 'a'},
        {SDL_SCANCODE_LEFT,   KMOD_NONE,  false, false, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        input.beginFrame();
        input.handleEvent(key(c.code, c.mod));
        EXPECT_EQ(input.lastScancode, c.code) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(input.toggleFullscreenRequested, c.fullscreen) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(input.toggleScaleModeRequested, c.scale) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(input.toggleAspectRequested, c.aspect) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(input.typedChar, c.typed) << SDL_GetScancodeName(c.code);
    }
    // The typed character follows the layout's key code, not the scancode.
    input.beginFrame();
    input.handleEvent(keyEvent(SDL_SCANCODE_Q, SDLK_a, KMOD_SHIFT));
    EXPECT_EQ(input.typedChar, 'A');
    // beginFrame clears the facts of the previous frame.
    input.handleEvent(key(SDL_SCANCODE_F9));
    input.beginFrame();
    EXPECT_EQ(input.lastScancode, 0);
    EXPECT_EQ(input.typedChar, 0);
    EXPECT_FALSE(input.toggleScaleModeRequested);
}

TEST_F(InputTest, RepeatsAreIgnored) {
    input.beginFrame();
    input.handleEvent(keyEvent(SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, 1));
    input.handleEvent(keyEvent(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, 1));
    EXPECT_FALSE(input.toggleFullscreenRequested);
    EXPECT_EQ(input.lastScancode, 0);
    EXPECT_EQ(input.typedChar, 0);
    input.beginKeyRebind(Action::Fire, false);
    input.handleEvent(keyEvent(SDL_SCANCODE_B, SDLK_b, KMOD_NONE, 1));
    EXPECT_TRUE(input.rebindPending);
}

TEST_F(InputTest, QuitIsNeverCleared) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input.handleEvent(quit);
    input.beginFrame();
    frame();
    EXPECT_TRUE(input.quitRequested);
}

TEST_F(InputTest, KeyRebinding) {
    // Primary and secondary keys; the key that binds is not typed.
    input.beginKeyRebind(Action::Jump, false);
    input.handleEvent(key(SDL_SCANCODE_Q));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Jump)], SDL_SCANCODE_Q);
    EXPECT_EQ(input.typedChar, 0);
    EXPECT_EQ(input.lastScancode, SDL_SCANCODE_Q);
    input.beginKeyRebind(Action::Fire, true);
    input.handleEvent(key(SDL_SCANCODE_K));
    EXPECT_EQ(settings.keys2[romp::actionIndex(Action::Fire)], SDL_SCANCODE_K);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Fire)], SDL_SCANCODE_LALT);

    // The toggles are never bound and leave the binding pending.
    input.beginKeyRebind(Action::Up, false);
    for (SDL_Scancode toggle : {SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11}) {
        input.handleEvent(key(toggle));
        EXPECT_TRUE(input.rebindPending);
    }
    input.handleEvent(key(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(input.rebindPending);
    EXPECT_TRUE(input.toggleScaleModeRequested);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Up)], SDL_SCANCODE_UP);
    // Escape cancels and binds nothing.
    input.handleEvent(key(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Up)], SDL_SCANCODE_UP);
    // Plain Enter binds.
    input.beginKeyRebind(Action::Up, false);
    input.handleEvent(key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Up)], SDL_SCANCODE_RETURN);
    // A controller button does not take a key binding.
    input.beginKeyRebind(Action::Down, false);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_TRUE(input.rebindPending);
    EXPECT_EQ(input.lastButton, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(settings.padButtons[romp::actionIndex(Action::Down)], SDL_CONTROLLER_BUTTON_DPAD_DOWN);
}

TEST_F(InputTest, KeysTheSettingsFileCannotHoldAreRefused) {
    // The non-US backslash has no name, the non-US hash is named "#" (a comment in the file): the
    // binding refuses them, says so for that frame and keeps waiting; they are not typed either.
    EXPECT_FALSE(romp::keyCanBeStored(SDL_SCANCODE_NONUSBACKSLASH));
    EXPECT_FALSE(romp::keyCanBeStored(SDL_SCANCODE_NONUSHASH));
    EXPECT_FALSE(romp::keyCanBeStored(0));
    EXPECT_TRUE(romp::keyCanBeStored(SDL_SCANCODE_BACKSLASH));
    input.beginKeyRebind(Action::Jump, false);
    for (SDL_Scancode refused : {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_NONUSHASH}) {
        input.beginFrame();
        input.handleEvent(key(refused));
        EXPECT_TRUE(input.rebindPending);
        EXPECT_TRUE(input.rebindRefused);
        EXPECT_EQ(input.typedChar, 0);
        EXPECT_EQ(input.lastScancode, refused);
    }
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Jump)], romp::kDefaultKeys[romp::actionIndex(Action::Jump)]);
    input.beginFrame();
    EXPECT_FALSE(input.rebindRefused);

    // A key press without SDL follows the same rules: toggles, then the binding; nothing is typed.
    input.pressKey(SDL_SCANCODE_F9);
    EXPECT_TRUE(input.toggleScaleModeRequested);
    EXPECT_TRUE(input.rebindPending);
    input.pressKey(romp::keyFromName("backspace"));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Jump)], SDL_SCANCODE_BACKSPACE);
    input.pressKey(SDL_SCANCODE_A);
    EXPECT_EQ(input.lastScancode, SDL_SCANCODE_A);
    EXPECT_EQ(input.typedChar, 0);
    EXPECT_EQ(romp::keyName(SDL_SCANCODE_A), "A");
    EXPECT_EQ(romp::padButtonName(-1), "");
    EXPECT_EQ(romp::keyFromName("NoSuchKey"), 0);
}

TEST_F(InputTest, ButtonRebinding) {
    // Escape and Back's keys cancel a pending button binding, so a player without a controller is
    // never stuck; the binding is left as it was.
    for (const SDL_Scancode cancel : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE}) {
        input.beginButtonRebind(Action::Fire);
        input.handleEvent(key(cancel));
        EXPECT_FALSE(input.rebindPending) << cancel;
        EXPECT_TRUE(input.rebindTookKey);
        EXPECT_EQ(input.lastScancode, cancel);
        EXPECT_EQ(settings.padButtons, romp::kDefaultPadButtons);
        input.beginFrame();
    }
    // A key rebound to Back cancels too; Escape still does.
    settings.keys[romp::actionIndex(Action::Back)] = SDL_SCANCODE_Q;
    input.beginButtonRebind(Action::Fire);
    input.handleEvent(key(SDL_SCANCODE_Q));
    EXPECT_FALSE(input.rebindPending);
    settings.keys[romp::actionIndex(Action::Back)] = SDL_SCANCODE_ESCAPE;
    input.beginFrame();

    // Other keys are just key presses.
    input.beginButtonRebind(Action::Fire);
    input.handleEvent(key(SDL_SCANCODE_M));
    EXPECT_TRUE(input.rebindPending);
    EXPECT_EQ(input.typedChar, 'm');
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Fire)], SDL_SCANCODE_LALT);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.padButtons[romp::actionIndex(Action::Fire)], SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(input.lastButton, SDL_CONTROLLER_BUTTON_Y);
    input.beginFrame();
    EXPECT_EQ(input.lastButton, -1);
}

// Controllers: real SDL game controllers, made as virtual joysticks, arriving and leaving through
// SDL's own device events.
class ControllerTest : public InputTest {
protected:
    static void SetUpTestSuite() { initialised = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
    static void TearDownTestSuite() {
        if (initialised) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void SetUp() override {
        if (!initialised) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
        InputTest::SetUp();
    }
    void TearDown() override {
        input.closeControllers();
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        pumpInto(nullptr);
    }
    // Attaches a virtual controller and returns its device index, or -1.
    int attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        return SDL_JoystickAttachVirtualEx(&desc);
    }
    // Delivers pending SDL events to `to` (or drops them).
    static void pumpInto(Input* to) {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (to) to->handleEvent(e);
        }
    }
    SDL_Joystick* joystickOf(int listIndex) { return SDL_GameControllerGetJoystick(input.controllers.at(listIndex)); }
    // Sets a controller axis to `value` as the controller reports it. Triggers report 0..32767 for
    // the joystick's whole travel, so their raw value is searched for the exact reading.
    void setAxis(int listIndex, SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Joystick* joy = joystickOf(listIndex);
        const bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const int base = trigger ? 2 * value - 32768 : value;
        for (int raw = std::max(-32768, base - 2); raw <= std::min(32767, base + 2); ++raw) {
            ASSERT_EQ(SDL_JoystickSetVirtualAxis(joy, axis, static_cast<Sint16>(raw)), 0) << SDL_GetError();
            SDL_GameControllerUpdate();
            if (SDL_GameControllerGetAxis(input.controllers.at(listIndex), axis) == value) return;
        }
        FAIL() << "axis " << axis << " cannot read " << value;
    }
    void restAxes(int listIndex) {
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) setAxis(listIndex, static_cast<SDL_GameControllerAxis>(a), 0);
    }
    void setButton(int listIndex, SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystickOf(listIndex), b, down ? 1 : 0), 0) << SDL_GetError();
    }
    void padFrame() {
        SDL_GameControllerUpdate();
        frame();
    }
    static inline bool initialised = false;
};

TEST_F(ControllerTest, StickDeadZoneTriggersAndButtons) {
    pumpInto(nullptr);
    ASSERT_GE(attach(), 0) << SDL_GetError();
    pumpInto(&input);
    ASSERT_EQ(input.controllers.size(), 1u);
    restAxes(0);

    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 value;
        Action action; // Action count = nothing expected
        bool held;
    };
    // clang-format off
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, -8000, Action::Left, false},  // exactly at the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, -8001, Action::Left, true},
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, Action::Right, false},
        {SDL_CONTROLLER_AXIS_LEFTX, 8001, Action::Right, true},
        {SDL_CONTROLLER_AXIS_LEFTY, -8001, Action::Up, true},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, Action::Down, true},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10000, Action::Fire, false},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 10001, Action::Fire, true},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 10000, Action::Special, false},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 10001, Action::Special, true},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, Action::Left, false},       // the right stick moves nothing
    };
    // clang-format on
    for (const Case& c : cases) {
        setAxis(0, c.axis, c.value);
        padFrame();
        EXPECT_EQ(input.isHeld(c.action), c.held) << "axis " << c.axis << " at " << c.value;
        int heldCount = 0;
        for (bool h : input.held) heldCount += h;
        EXPECT_EQ(heldCount, c.held ? 1 : 0) << "axis " << c.axis << " at " << c.value;
        setAxis(0, c.axis, 0);
    }

    // A wider dead zone from the settings applies at once.
    settings.stickDeadzone = 20000;
    setAxis(0, SDL_CONTROLLER_AXIS_LEFTX, -15000);
    padFrame();
    EXPECT_FALSE(input.isHeld(Action::Left));
    setAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);

    // Bound buttons, shared bindings, and the right shoulder as Special.
    setButton(0, SDL_CONTROLLER_BUTTON_A, true);
    padFrame();
    EXPECT_TRUE(input.isPressed(Action::Jump));
    EXPECT_TRUE(input.isPressed(Action::Confirm));
    setButton(0, SDL_CONTROLLER_BUTTON_A, false);
    setButton(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    padFrame();
    EXPECT_TRUE(input.isHeld(Action::Special));
    EXPECT_TRUE(input.isReleased(Action::Jump));
    // An unbound button holds nothing.
    settings.padButtons[romp::actionIndex(Action::Pause)] = -1;
    setButton(0, SDL_CONTROLLER_BUTTON_START, true);
    padFrame();
    EXPECT_FALSE(input.isHeld(Action::Pause));
}

TEST_F(ControllerTest, DevicesCombineAndUnplug) {
    pumpInto(nullptr);
    ASSERT_GE(attach(), 0) << SDL_GetError();
    ASSERT_GE(attach(), 0) << SDL_GetError();
    pumpInto(&input);
    ASSERT_EQ(input.controllers.size(), 2u);
    restAxes(0);
    restAxes(1);
    const SDL_JoystickID second = SDL_JoystickInstanceID(joystickOf(1));

    // Each device adds what it holds; neither clears the other's or the keyboard's actions.
    kb.down(SDL_SCANCODE_LEFT);
    setAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);
    setButton(1, SDL_CONTROLLER_BUTTON_X, true);
    padFrame();
    EXPECT_TRUE(input.isHeld(Action::Left));
    EXPECT_TRUE(input.isHeld(Action::Fire));
    kb.up(SDL_SCANCODE_LEFT);

    // Unplug the first: until its removal arrives it is skipped as detached, then it is closed,
    // and the second keeps working.
    setButton(0, SDL_CONTROLLER_BUTTON_B, true);
    padFrame();
    EXPECT_TRUE(input.isHeld(Action::Back));
    SDL_JoystickDetachVirtual(0);
    padFrame();
    EXPECT_FALSE(input.isHeld(Action::Back));
    EXPECT_EQ(input.controllers.size(), 2u);
    pumpInto(&input);
    ASSERT_EQ(input.controllers.size(), 1u);
    EXPECT_EQ(SDL_JoystickInstanceID(joystickOf(0)), second);
    padFrame();
    EXPECT_TRUE(input.isHeld(Action::Fire));
    EXPECT_FALSE(input.isHeld(Action::Left));
}

TEST_F(ControllerTest, ReportedAgainIsNotOpenedTwice) {
    pumpInto(nullptr);
    const int index = attach();
    ASSERT_GE(index, 0) << SDL_GetError();
    // open() finds the controller already present, and SDL then reports it as added as well.
    Input fresh;
    fresh.open(&settings);
    ASSERT_EQ(fresh.controllers.size(), 1u);
    pumpInto(&fresh);
    EXPECT_EQ(fresh.controllers.size(), 1u);
    SDL_Event again{};
    again.type = SDL_CONTROLLERDEVICEADDED;
    again.cdevice.which = index;
    fresh.handleEvent(again);
    EXPECT_EQ(fresh.controllers.size(), 1u);
    // A removal for an unknown instance changes nothing.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 12345;
    fresh.handleEvent(removed);
    EXPECT_EQ(fresh.controllers.size(), 1u);
    fresh.closeControllers();
    EXPECT_TRUE(fresh.controllers.empty());
    // A device index that does not exist fails to open and is skipped.
    again.cdevice.which = 99;
    fresh.handleEvent(again);
    EXPECT_TRUE(fresh.controllers.empty());
}

// The key that ends a key binding (bound or Escape) and the button that ends a button binding are
// kept for the frame; a refused key or a key during a button binding ends nothing.
TEST_F(InputTest, TheKeyOrButtonThatEndsABindingIsKeptForTheFrame) {
    input.beginKeyRebind(Action::Jump, false);
    input.handleEvent(key(SDL_SCANCODE_NONUSBACKSLASH));
    EXPECT_EQ(input.rebindEndKey, 0);
    input.handleEvent(key(SDL_SCANCODE_Q));
    EXPECT_EQ(input.rebindEndKey, SDL_SCANCODE_Q);
    input.beginFrame();
    EXPECT_EQ(input.rebindEndKey, 0);
    input.beginKeyRebind(Action::Jump, false);
    input.handleEvent(key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(input.rebindEndKey, SDL_SCANCODE_ESCAPE);
    input.beginFrame();
    input.handleEvent(key(SDL_SCANCODE_W)); // no binding waiting
    EXPECT_EQ(input.rebindEndKey, 0);

    input.beginButtonRebind(Action::Fire);
    input.handleEvent(key(SDL_SCANCODE_M));
    EXPECT_EQ(input.rebindEndKey, 0);
    EXPECT_EQ(input.rebindEndButton, -1);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_Y));
    EXPECT_EQ(input.rebindEndButton, SDL_CONTROLLER_BUTTON_Y);
    input.beginFrame();
    EXPECT_EQ(input.rebindEndButton, -1);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_X)); // no binding waiting
    EXPECT_EQ(input.rebindEndButton, -1);
    // Escape that cancels a button binding ends it too.
    input.beginButtonRebind(Action::Fire);
    input.handleEvent(key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(input.rebindEndKey, SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(input.rebindEndButton, -1);
    input.beginFrame();

    // The button bound to Back cancels a key binding, as Escape does; other buttons leave it waiting.
    const Settings before = settings;
    input.beginKeyRebind(Action::Left, false);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(input.rebindPending);
    EXPECT_EQ(input.rebindEndButton, -1);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_B));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(input.rebindEndButton, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(settings, before);
    settings.padButtons[romp::actionIndex(Action::Back)] = SDL_CONTROLLER_BUTTON_X;
    input.beginKeyRebind(Action::Left, false);
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_B));
    EXPECT_TRUE(input.rebindPending); // Back is read from the bindings live
    input.handleEvent(buttonEvent(SDL_CONTROLLER_BUTTON_X));
    EXPECT_FALSE(input.rebindPending);
}

// keyHoldsAction agrees with the keyboard part of update for every key and action, with a key bound
// twice and the right-hand modifiers; buttonHoldsAction follows the button bindings.
TEST_F(InputTest, KeyAndButtonHoldTheActionsUpdateGivesThem) {
    settings.keys2[romp::actionIndex(Action::Status)] = SDL_SCANCODE_SPACE; // Space: Special, Confirm, Status
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        kb.keys.assign(SDL_NUM_SCANCODES, 0);
        kb.keys[static_cast<std::size_t>(code)] = 1;
        frame();
        for (std::size_t a = 0; a < romp::kActionCount; ++a)
            ASSERT_EQ(romp::keyHoldsAction(settings, code, static_cast<Action>(a)), input.held[a]) << code << " " << a;
    }
    EXPECT_FALSE(romp::keyHoldsAction(settings, -3, Action::Left));
    settings.keys[0] = 0;
    EXPECT_FALSE(romp::keyHoldsAction(settings, 0, Action::Left));

    struct Case {
        int button;
        Action action;
        bool holds;
    };
    settings.padButtons[romp::actionIndex(Action::Up)] = -1;
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Action::Jump, true},
        {SDL_CONTROLLER_BUTTON_A, Action::Confirm, true},
        {SDL_CONTROLLER_BUTTON_A, Action::Back, false},
        {SDL_CONTROLLER_BUTTON_B, Action::Back, true},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Action::Special, true},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Action::Fire, false},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Action::Up, false}, // unbound
        {-1, Action::Up, false},
        {SDL_CONTROLLER_BUTTON_MAX, Action::Up, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(romp::buttonHoldsAction(settings, c.button, c.action), c.holds)
            << c.button << " " << romp::actionIndex(c.action);
}

// A key the rebinding accepts is one the settings file gives back as the same key, for every key: a
// name shared with another key (the second Return key) would come back as that other key.
TEST(InputKeys, KeysThatCanBeStoredComeBackFromTheSettingsFile) {
    EXPECT_FALSE(romp::keyCanBeStored(SDL_SCANCODE_RETURN2));
    EXPECT_TRUE(romp::keyCanBeStored(SDL_SCANCODE_RETURN));
    int storable = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        for (const bool secondary : {false, true}) {
            Settings written = romp::defaultSettings();
            (secondary ? written.keys2 : written.keys)[romp::actionIndex(Action::Fire)] = code;
            Settings read = romp::defaultSettings();
            romp::applySettingsText(read, romp::formatSettings(written));
            if (code == 0) continue; // "none" is left out of the file
            EXPECT_EQ(romp::keyCanBeStored(code), read == written) << code << " " << romp::keyName(code);
        }
        storable += romp::keyCanBeStored(code);
    }
    EXPECT_GT(storable, 200);
}

// The tick's input without SDL: held states set against the tick before make every edge, and the
// hot keys are named by the scancodes the keyboard gives.
TEST(TickInput, HeldStatesMakeTheEdges) {
    romp::TickInput t;
    const auto jump = romp::actionIndex(romp::Action::Jump);
    const auto fire = romp::actionIndex(romp::Action::Fire);
    t.previous[fire] = true;
    romp::ActionFlags held{};
    held[jump] = true;
    romp::setHeld(t, held);
    EXPECT_TRUE(t.isHeld(romp::Action::Jump) && t.isPressed(romp::Action::Jump) && !t.isReleased(romp::Action::Jump));
    EXPECT_TRUE(!t.isHeld(romp::Action::Fire) && !t.isPressed(romp::Action::Fire) && t.isReleased(romp::Action::Fire));
    EXPECT_TRUE(t.anyPressed());
    // Held on: no press.
    t.previous = t.held;
    romp::setHeld(t, held);
    EXPECT_TRUE(t.isHeld(romp::Action::Jump) && !t.isPressed(romp::Action::Jump));
    EXPECT_FALSE(t.anyPressed());

    t.lastScancode = SDL_SCANCODE_F12;
    EXPECT_TRUE(t.hotKey(romp::HotKey::Screenshot));
    EXPECT_FALSE(t.hotKey(romp::HotKey::QuickSave));
}
