// The ticks of play and of the demo, and the input of the overlays opened over play or the menu.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "input/TickInput.h"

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

void GameEngine::tickPlaying(const TickInput& input) {
    if (overlay != Overlay::None) {
        tickOverlay(input); // the world stands still
        return;
    }
    if (input.isPressed(Action::Status)) {
        overlay = Overlay::StatusScreen;
        return;
    }
    if (input.isPressed(Action::Pause) || input.isPressed(Action::Back)) {
        menuCursor = 0;
        overlay = Overlay::PauseMenu;
        return;
    }
    if (tickPlayHotKeys(input)) return;
    worldStep(playControls(input));
}

void GameEngine::tickDemo(const TickInput& input) {
    // No hot keys and no overlays in a demo.
    if (anyKeyOrButton(input)) {
        setState(GameState::TitleMenu);
        return;
    }
    if (demoPosition >= demoData.size()) {
        setState(GameState::Title);
        return;
    }
    const std::uint8_t previous = demoPosition > 0 ? demoData[demoPosition - 1] : 0;
    const Controls c = decodeDemoByte(demoData[demoPosition], previous);
    demoPosition += 1;
    worldStep(c);
}

// The quick save and restore keys (the world steps as usual after them), then the cheats.
bool GameEngine::tickPlayHotKeys(const TickInput& input) {
    tickSaveKeys(input.lastScancode);
    return tickCheatKeys(input.lastScancode);
}

void GameEngine::tickOverlay(const TickInput& input) {
    switch (overlay) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        tickStatusScreen(input);
        break;
    case Overlay::PauseMenu:
        tickPauseMenu(input);
        break;
    case Overlay::ControlsConfig:
        tickControlsOverlay(input);
        break;
    case Overlay::SlotDialog:
        tickSlotDialog(input);
        break;
    }
}

} // namespace romp
