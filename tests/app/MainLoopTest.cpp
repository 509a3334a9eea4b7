// The main loop's passes driven with hand-made clocks, events and keyboard states; no SDL start.

#include "app/MainLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using romp::Action;
using romp::DisplayToggle;
using romp::FrameClock;
using romp::MainLoop;

namespace {

constexpr std::int64_t kMs = 1'000'000; // nanoseconds

// What one tick saw of the input.
struct Seen {
    bool jumpHeld, jumpPressed, jumpReleased;
    std::int32_t lastScancode;
    char typedChar;
};

SDL_Event keyDown(SDL_Scancode code, SDL_Keycode sym, std::uint8_t repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.repeat = repeat;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event buttonDown(std::uint8_t button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    return e;
}

struct LoopFixture : ::testing::Test {
    romp::Settings settings = romp::defaultSettings();
    romp::Input input;
    MainLoop loop{&settings, &input, 0};
    std::array<std::uint8_t, SDL_NUM_SCANCODES> keys{};
    std::vector<Seen> ticks;
    std::vector<DisplayToggle> toggled;
    int frames = 0;
    bool engineQuits = false;
    romp::PassHooks hooks;
    std::int64_t now = 0;

    LoopFixture() {
        input.settings = &settings;
        hooks.quitRequested = [this] { return engineQuits; };
        hooks.toggled = [this](DisplayToggle t) { toggled.push_back(t); };
        hooks.tick = [this](const romp::TickInput& in) {
            ticks.push_back({in.isHeld(Action::Jump), in.isPressed(Action::Jump), in.isReleased(Action::Jump),
                             in.lastScancode, in.typedChar});
        };
        hooks.frame = [this] { ++frames; };
        loop.start(now);
    }

    // A pass `ms` milliseconds after the previous one.
    romp::PassResult pass(std::int64_t ms, std::vector<SDL_Event> events = {}) {
        now += ms * kMs;
        return loop.runPass(now, events, keys, hooks);
    }
    void holdJump(bool down) { keys[settings.keys[romp::actionIndex(Action::Jump)]] = down ? 1 : 0; }
};

} // namespace

TEST(FrameClock, ClampAndCatchUp) {
    struct Case {
        double elapsedSeconds;
        int ticks;
        double leftOver;
    };
    const Case cases[] = {
        {0.010, 0, 0.010},
        {0.017, 1, 0.017 - FrameClock::kTickSeconds},
        {0.050, 3, 0.050 - 3 * FrameClock::kTickSeconds},
        {2.0, 4, 0.1 - 4 * FrameClock::kTickSeconds}, // a stall pays out 0.1 s at most
    };
    for (const Case& c : cases) {
        FrameClock clock;
        clock.start(1000);
        clock.advance(1000 + static_cast<std::int64_t>(c.elapsedSeconds * 1e9));
        int ticks = 0;
        while (ticks < FrameClock::kMaxTicksPerPass && clock.takeTick()) ++ticks;
        EXPECT_EQ(ticks, c.ticks) << c.elapsedSeconds;
        EXPECT_NEAR(clock.accumulator, c.leftOver, 1e-12) << c.elapsedSeconds;
    }
}

TEST_F(LoopFixture, StallRunsFourTicksAndKeepsTheRest) {
    const auto r = pass(2000);
    EXPECT_EQ(r.ticks, 4);
    EXPECT_EQ(frames, 1);
    EXPECT_NEAR(loop.clock.accumulator, 0.1 - 4.0 / 60.0, 1e-12);
    // The rest (1/30 s) is paid out by later passes.
    EXPECT_EQ(pass(10).ticks, 2);
    EXPECT_EQ(pass(0).ticks, 0);
    EXPECT_EQ(frames, 2); // a pass without a tick draws nothing
}

TEST_F(LoopFixture, EdgesWaitThroughPassesWithoutTicks) {
    pass(17); // one tick, nothing held
    holdJump(true);
    EXPECT_EQ(pass(5, {keyDown(SDL_SCANCODE_Q, SDLK_q)}).ticks, 0);
    EXPECT_EQ(pass(5).ticks, 0);
    EXPECT_EQ(pass(30).ticks, 2);
    ASSERT_EQ(ticks.size(), 3u);
    // The press, the key and the character reach the first tick after them, and only that one.
    EXPECT_TRUE(ticks[1].jumpPressed);
    EXPECT_EQ(ticks[1].lastScancode, SDL_SCANCODE_Q);
    EXPECT_EQ(ticks[1].typedChar, 'q');
    EXPECT_TRUE(ticks[2].jumpHeld);
    EXPECT_FALSE(ticks[2].jumpPressed);
    EXPECT_EQ(ticks[2].lastScancode, 0);
    EXPECT_EQ(ticks[2].typedChar, 0);

    holdJump(false);
    EXPECT_EQ(pass(1).ticks, 0);
    EXPECT_EQ(pass(16).ticks, 1);
    EXPECT_EQ(pass(17).ticks, 1);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_TRUE(ticks[3].jumpReleased);
    EXPECT_FALSE(ticks[4].jumpReleased);
}

TEST_F(LoopFixture, KeyTappedBetweenTicksIsPressedAndReleased) {
    pass(17);
    const auto jumpKey = static_cast<SDL_Scancode>(settings.keys[romp::actionIndex(Action::Jump)]);
    // Down and up again before the next tick: the keyboard shows it up, the event says it went down.
    EXPECT_EQ(pass(5, {keyDown(jumpKey, SDLK_LCTRL)}).ticks, 0);
    EXPECT_EQ(pass(30).ticks, 2);
    EXPECT_EQ(pass(17).ticks, 1);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_TRUE(ticks[1].jumpPressed);
    EXPECT_TRUE(ticks[2].jumpReleased);
    EXPECT_FALSE(ticks[3].jumpPressed || ticks[3].jumpReleased || ticks[3].jumpHeld);
}

TEST_F(LoopFixture, ButtonTappedBetweenTicksIsPressedAndReleased) {
    pass(17);
    const auto jumpButton = static_cast<std::uint8_t>(settings.padButtons[romp::actionIndex(Action::Jump)]);
    // No controller shows it down any more, the event says it went down.
    EXPECT_EQ(pass(5, {buttonDown(jumpButton)}).ticks, 0);
    EXPECT_EQ(pass(30).ticks, 2);
    EXPECT_EQ(pass(17).ticks, 1);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_TRUE(ticks[1].jumpHeld && ticks[1].jumpPressed);
    EXPECT_TRUE(ticks[2].jumpReleased);
    EXPECT_FALSE(ticks[3].jumpPressed || ticks[3].jumpReleased || ticks[3].jumpHeld);

    // The right shoulder is Special whatever the bindings.
    std::vector<bool> special;
    hooks.tick = [&](const romp::TickInput& in) { special.push_back(in.isPressed(Action::Special)); };
    pass(5, {buttonDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)});
    pass(30);
    EXPECT_EQ(special, (std::vector<bool>{true, false}));
}

TEST_F(LoopFixture, EveryKeyAndButtonReachesItsOwnTick) {
    // Three keys, a repeat and a button arrive together: one fact per tick, in order.
    pass(5, {keyDown(SDL_SCANCODE_A, SDLK_a), keyDown(SDL_SCANCODE_B, SDLK_b), keyDown(SDL_SCANCODE_B, SDLK_b, 1),
             buttonDown(3), keyDown(SDL_SCANCODE_C, SDLK_c)});
    EXPECT_EQ(pass(50).ticks, 3); // 55 ms in all
    EXPECT_EQ(pass(17).ticks, 1);
    EXPECT_EQ(pass(17).ticks, 1);
    ASSERT_EQ(ticks.size(), 5u);
    const char typed[] = {'a', 'b', 0, 'c', 0};
    const std::int32_t codes[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, 0, SDL_SCANCODE_C, 0};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].typedChar, typed[i]) << i;
        EXPECT_EQ(ticks[i].lastScancode, codes[i]) << i;
    }
    EXPECT_TRUE(loop.pendingEvents.empty());
    EXPECT_EQ(input.lastButton, -1);
}

TEST_F(LoopFixture, ButtonReachesOneTick) {
    std::vector<std::int32_t> buttons;
    hooks.tick = [&](const romp::TickInput& in) { buttons.push_back(in.lastButton); };
    pass(5, {buttonDown(3)});
    pass(5);
    pass(45); // three ticks
    EXPECT_EQ(buttons, (std::vector<std::int32_t>{3, -1, -1}));
}

TEST_F(LoopFixture, EachToggleIsActedOnOnce) {
    const auto scale = settings.scaleMode;
    // Asked in a pass without a tick: acted on there, not again in the next passes.
    pass(1, {keyDown(SDL_SCANCODE_F9, SDLK_F9)});
    pass(1);
    pass(20);
    EXPECT_EQ(toggled, std::vector<DisplayToggle>{DisplayToggle::ScaleMode});
    EXPECT_NE(settings.scaleMode, scale);

    // Twice in one pass: the second is handed over with a later tick, and the mode is back.
    toggled.clear();
    const auto once = settings.scaleMode;
    pass(40, {keyDown(SDL_SCANCODE_F9, SDLK_F9), keyDown(SDL_SCANCODE_F9, SDLK_F9)});
    EXPECT_EQ(toggled, (std::vector<DisplayToggle>{DisplayToggle::ScaleMode, DisplayToggle::ScaleMode}));
    EXPECT_EQ(settings.scaleMode, once);

    toggled.clear();
    const bool fullscreen = settings.fullscreen, aspect = settings.aspect43;
    SDL_Event altEnter = keyDown(SDL_SCANCODE_RETURN, SDLK_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    pass(50, {keyDown(SDL_SCANCODE_F10, SDLK_F10), altEnter, keyDown(SDL_SCANCODE_F11, SDLK_F11)});
    pass(50);
    EXPECT_EQ(toggled, (std::vector<DisplayToggle>{DisplayToggle::Aspect, DisplayToggle::Fullscreen,
                                                   DisplayToggle::Fullscreen}));
    EXPECT_EQ(settings.aspect43, !aspect);
    EXPECT_EQ(settings.fullscreen, fullscreen);
}

TEST_F(LoopFixture, QuitEndsThePassBeforeAnyTick) {
    EXPECT_TRUE(pass(20).keepRunning);
    engineQuits = true;
    const auto r = pass(20);
    EXPECT_FALSE(r.keepRunning);
    EXPECT_EQ(r.ticks, 0);
    EXPECT_EQ(ticks.size(), 1u);

    engineQuits = false;
    SDL_Event close{};
    close.type = SDL_QUIT;
    EXPECT_FALSE(pass(20, {close}).keepRunning);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(LoopFixture, SmokeFramesCountPresentedFramesOnly) {
    loop.smokeFrames = 2;
    EXPECT_TRUE(pass(17).keepRunning);
    EXPECT_TRUE(pass(1).keepRunning); // no tick, no frame
    const auto r = pass(17);
    EXPECT_EQ(r.ticks, 1);
    EXPECT_FALSE(r.keepRunning);
    EXPECT_EQ(frames, 2);
}

TEST(DisplayToggles, FlipTheirSetting) {
    romp::Settings s = romp::defaultSettings();
    romp::applyDisplayToggle(s, DisplayToggle::ScaleMode);
    EXPECT_EQ(s.scaleMode, romp::ScaleMode::Fit);
    romp::applyDisplayToggle(s, DisplayToggle::ScaleMode);
    EXPECT_EQ(s.scaleMode, romp::ScaleMode::Integer);
    romp::applyDisplayToggle(s, DisplayToggle::Aspect);
    EXPECT_FALSE(s.aspect43);
    romp::applyDisplayToggle(s, DisplayToggle::Fullscreen);
    EXPECT_TRUE(s.fullscreen);
}
