#pragma once
// The fixed-rate main loop, one pass at a time: real time gathered into ticks of 1/60 s, the input
// handed over to the ticks, the display toggles, and whether the pass draws a frame. It makes no
// SDL calls of its own: the desktop loop runs passes back to back (sleeping 1 ms after a pass that
// ran no tick); a loop driven by someone else's frame callback can run one pass per callback.

#include "input/Input.h"
#include "settings/Settings.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace romp {

// Unspent real time, paid out in ticks.
class FrameClock {
public:
    static constexpr double kTickSeconds = 1.0 / 60.0;
    static constexpr double kMaxElapsedSeconds = 0.1; // per pass: a stall never floods the ticks
    static constexpr int kMaxTicksPerPass = 4;        // what a pass may catch up

    void start(std::int64_t nowNanoseconds) { previousNanoseconds = nowNanoseconds; }
    // Adds the time since the previous call, at most 0.1 s.
    void advance(std::int64_t nowNanoseconds);
    // True, and one tick's length spent, when the accumulator holds at least one tick.
    bool takeTick();

    double accumulator = 0.0; // seconds
    std::int64_t previousNanoseconds = 0;
};

enum class DisplayToggle : std::uint8_t { Fullscreen, ScaleMode, Aspect };

// The settings change a toggle stands for: fullscreen and aspect flip, the scale mode swaps.
void applyDisplayToggle(Settings& settings, DisplayToggle toggle);

// What a pass asks of the program around it. Every hook must be set.
struct PassHooks {
    std::function<bool()> quitRequested;        // the engine asks to end
    std::function<void(DisplayToggle)> toggled; // after the settings changed: apply and save them
    std::function<void(const TickInput&)> tick; // one tick of the engine with the tick's input
    std::function<void()> frame;                // after the ticks: settings changes, render, present
};

struct PassResult {
    int ticks = 0;           // ticks run in the pass; with none the desktop loop sleeps 1 ms
    bool keepRunning = true; // false: the loop ends (quit, or the smoke-frame count reached)
};

class MainLoop {
public:
    MainLoop(Settings* settings, Input* input, std::int32_t smokeFrames)
        : settings(settings), input(input), smokeFrames(smokeFrames) {}

    void start(std::int64_t nowNanoseconds);

    // One pass. `events` are the events that arrived since the previous pass, `keyboard` the
    // keyboard's state now (one byte per scancode, as SDL keeps it).
    //
    // Every edge, key, button and typed character reaches exactly one tick: the input is started
    // afresh only after a tick has seen it, so a pass without a tick keeps what arrived for the
    // next one, and an event that would overwrite a key, button or character no tick has seen yet
    // waits in `pendingEvents` for a later tick. A key or controller button pressed and let go again
    // before any tick saw it counts as held for the next tick, so its press and release still reach
    // one tick each.
    // Display toggles are acted on once each, when their event is handed over.
    PassResult runPass(std::int64_t nowNanoseconds, std::span<const SDL_Event> events,
                       std::span<const std::uint8_t> keyboard, const PassHooks& hooks);

    Settings* settings = nullptr; // not owned
    Input* input = nullptr;       // not owned
    std::int32_t smokeFrames = 0; // 0: unlimited
    FrameClock clock;
    std::deque<SDL_Event> pendingEvents;    // arrived, not yet handed to the input
    bool unseenFact = false;                // the input holds a key, button or character no tick saw
    std::vector<std::uint8_t> keysDown;     // by scancode: pressed (by event) since the last tick
    std::uint32_t buttonsDown = 0;          // by controller button number: pressed (by event) since the last tick
    std::vector<std::uint8_t> keyboardSeen; // the keyboard state handed to the input
    std::int32_t presentedFrames = 0;

private:
    void handOverEvents();
    void updateInput(std::span<const std::uint8_t> keyboard);
    void actOnToggles(const PassHooks& hooks);
};

// True for the events that leave a per-tick fact in the input: a key pressed (not a repeat) and a
// controller button pressed.
bool carriesTickFact(const SDL_Event& event);

} // namespace romp
