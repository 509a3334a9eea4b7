#include "app/MainLoop.h"

#include <algorithm>

namespace romp {

static_assert(SDL_CONTROLLER_BUTTON_MAX <= 32, "one bit per controller button in MainLoop::buttonsDown");

void FrameClock::advance(std::int64_t nowNanoseconds) {
    const double elapsed = static_cast<double>(nowNanoseconds - previousNanoseconds) / 1e9;
    accumulator += std::min(elapsed, kMaxElapsedSeconds);
    previousNanoseconds = nowNanoseconds;
}

bool FrameClock::takeTick() {
    if (accumulator < kTickSeconds) return false;
    accumulator -= kTickSeconds;
    return true;
}

void applyDisplayToggle(Settings& settings, DisplayToggle toggle) {
    switch (toggle) {
    case DisplayToggle::Fullscreen:
        settings.fullscreen = !settings.fullscreen;
        break;
    case DisplayToggle::ScaleMode:
        settings.scaleMode = settings.scaleMode == ScaleMode::Integer ? ScaleMode::Fit : ScaleMode::Integer;
        break;
    case DisplayToggle::Aspect:
        settings.aspect43 = !settings.aspect43;
        break;
    }
}

bool carriesTickFact(const SDL_Event& event) {
    return (event.type == SDL_KEYDOWN && event.key.repeat == 0) || event.type == SDL_CONTROLLERBUTTONDOWN;
}

void MainLoop::start(std::int64_t nowNanoseconds) {
    clock.start(nowNanoseconds);
    input->beginFrame();
    unseenFact = false;
    keysDown.clear();
    buttonsDown = 0;
}

void MainLoop::handOverEvents() {
    while (!pendingEvents.empty()) {
        const SDL_Event& event = pendingEvents.front();
        const bool fact = carriesTickFact(event);
        // One key or button per tick: the next one waits until a tick has seen this one.
        if (fact && unseenFact) break;
        input->handleEvent(event);
        unseenFact = unseenFact || fact;
        if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
            const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
            if (code < SDL_NUM_SCANCODES) {
                keysDown.resize(SDL_NUM_SCANCODES);
                keysDown[code] = 1;
            }
        }
        if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
            buttonsDown |= 1u << event.cbutton.button;
        pendingEvents.pop_front();
    }
}

void MainLoop::updateInput(std::span<const std::uint8_t> keyboard) {
    // The keyboard as it is now, with the keys pressed since the last tick held down.
    keyboardSeen.assign(keyboard.begin(), keyboard.end());
    if (keyboardSeen.size() < keysDown.size()) keyboardSeen.resize(keysDown.size(), 0);
    for (std::size_t i = 0; i < keysDown.size(); ++i)
        if (keysDown[i]) keyboardSeen[i] = 1;
    input->update(keyboardSeen.data(), static_cast<int>(keyboardSeen.size()));

    // Controllers are read as they are now, too: an action whose button went down since the last
    // tick is held for this one, as the input would have seen it had the button still been down.
    if (buttonsDown == 0 || input->settings == nullptr) return;
    const auto wentDown = [&](std::int32_t button) {
        return button > SDL_CONTROLLER_BUTTON_INVALID && button < SDL_CONTROLLER_BUTTON_MAX &&
               (buttonsDown >> button & 1u) != 0;
    };
    ActionFlags held = input->held;
    for (std::size_t a = 0; a < kActionCount; ++a)
        if (wentDown(input->settings->padButtons[a])) held[a] = true;
    // The right shoulder button always counts as Special, whatever the bindings.
    if (wentDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)) held[actionIndex(Action::Special)] = true;
    setHeld(*input, held);
}

void MainLoop::actOnToggles(const PassHooks& hooks) {
    // Each request is cleared as it is acted on: the input is not started afresh in a pass
    // without a tick, so a request left standing would be acted on again in the next pass.
    const struct {
        bool Input::*request;
        DisplayToggle toggle;
    } toggles[] = {{&Input::toggleFullscreenRequested, DisplayToggle::Fullscreen},
                   {&Input::toggleScaleModeRequested, DisplayToggle::ScaleMode},
                   {&Input::toggleAspectRequested, DisplayToggle::Aspect}};
    for (const auto& t : toggles) {
        if (!(input->*t.request)) continue;
        input->*t.request = false;
        applyDisplayToggle(*settings, t.toggle);
        hooks.toggled(t.toggle);
    }
}

PassResult MainLoop::runPass(std::int64_t nowNanoseconds, std::span<const SDL_Event> events,
                             std::span<const std::uint8_t> keyboard, const PassHooks& hooks) {
    PassResult result;
    clock.advance(nowNanoseconds);

    pendingEvents.insert(pendingEvents.end(), events.begin(), events.end());
    handOverEvents();
    updateInput(keyboard);

    if (input->quitRequested || hooks.quitRequested()) {
        result.keepRunning = false;
        return result;
    }
    actOnToggles(hooks);

    while (result.ticks < FrameClock::kMaxTicksPerPass && clock.takeTick()) {
        if (result.ticks > 0) {
            // A later tick of the pass: the first took the edges, so this one sees the held state
            // and whatever waiting event it can take.
            handOverEvents();
            updateInput(keyboard);
            actOnToggles(hooks);
        }
        hooks.tick(*input);
        input->beginFrame();
        unseenFact = false;
        keysDown.clear();
        buttonsDown = 0;
        ++result.ticks;
    }
    if (result.ticks == 0) return result;

    hooks.frame();
    ++presentedFrames;
    if (smokeFrames > 0 && presentedFrames >= smokeFrames) result.keepRunning = false;
    return result;
}

} // namespace romp
