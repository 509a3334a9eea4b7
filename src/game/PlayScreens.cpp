// The screens of a level in play: the played level with its overlays, hot keys and world step, and
// the demo that plays a level by itself.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "input/TickInput.h"

#include <cstdlib>
#include <utility>

namespace romp {

Controls playControls(const TickInput& input) {
    Controls c;
    c.left = input.isHeld(Action::Left);
    c.right = input.isHeld(Action::Right);
    c.up = input.isHeld(Action::Up);
    c.down = input.isHeld(Action::Down);
    c.jumpHeld = input.isHeld(Action::Jump);
    c.jumpPressed = input.isPressed(Action::Jump);
    c.firePressed = input.isPressed(Action::Fire);
    c.specialPressed = input.isPressed(Action::Special);
    return c;
}

void PlayScreen::tick(GameEngine& engine, const TickInput& input) {
    if (engine.overlay_ != Overlay::None) {
        engine.tickOverlay(input); // the world stands still
        return;
    }
    if (input.isPressed(Action::Status)) {
        engine.openStatus();
        return;
    }
    if (input.isPressed(Action::Pause) || input.isPressed(Action::Back)) {
        engine.openPauseMenu();
        return;
    }
    if (tickHotKeys(engine, input.lastScancode)) return;
    engine.worldStep(playControls(input));
}

void PlayScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    engine.drawWorld(frame);
    engine.drawHud(frame);
}

// The quick save and restore keys (the world steps as usual after them), then the cheats.
bool PlayScreen::tickHotKeys(GameEngine& engine, std::int32_t scancode) {
    tickSaveKeys(engine, scancode);
    return tickCheatKeys(engine, scancode);
}

void DemoScreen::start(GameEngine& engine) {
    const Episode& episode = engine.episode_;
    if (episode.demoFiles.empty()) return;
    // The counter's magnitude picks the file; worked in 64 bits so that no value overflows.
    const std::int64_t k = std::llabs(std::int64_t{counter});
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
    const auto i = static_cast<std::size_t>(k % static_cast<std::int64_t>(episode.demoFiles.size()));

    std::optional<std::vector<std::uint8_t>> bytes = engine.archive_.read(kDemoEntryKind, episode.demoFiles[i]);
    if (!bytes || bytes->empty()) return; // the next tick tries the next file

    data = std::move(*bytes);
    position = 0;
    engine.stats_.resetForNewGame(kSkillMedium);
    if (episode.levels.empty()) return;
    const auto level = static_cast<std::int32_t>(i % episode.levels.size());
    if (engine.startLevel(level)) engine.enterState(GameState::Demo, GameEngine::StateEntry::Over);
}

void DemoScreen::tick(GameEngine& engine, const TickInput& input) {
    // No hot keys and no overlays in a demo.
    if (anyKeyOrButton(input)) {
        engine.setState(GameState::TitleMenu);
        return;
    }
    if (position >= data.size()) {
        engine.setState(GameState::Title);
        return;
    }
    const std::uint8_t previous = position > 0 ? data[position - 1] : 0;
    const Controls c = decodeDemoByte(data[position], previous);
    position += 1;
    engine.worldStep(c);
}

void DemoScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    engine.drawWorld(frame);
    engine.drawHud(frame); // with the demo banner
}

} // namespace romp
