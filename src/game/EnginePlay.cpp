// The ticks of play and of the demo, and the input of the overlays opened over play or the menu.

#include "game/GameEngine.h"

#include "input/Input.h"

namespace romp {

void GameEngine::tickPlaying(const Input& input) {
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
    Controls c;
    c.left = input.isHeld(Action::Left);
    c.right = input.isHeld(Action::Right);
    c.up = input.isHeld(Action::Up);
    c.down = input.isHeld(Action::Down);
    c.jumpHeld = input.isHeld(Action::Jump);
    c.jumpPressed = input.isPressed(Action::Jump);
    c.firePressed = input.isPressed(Action::Fire);
    c.specialPressed = input.isPressed(Action::Special);
    worldStep(c);
}

void GameEngine::tickDemo(const Input& input) {
    // No hot keys and no overlays in a demo.
    if (input.anyPressed()) {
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

// The quick save and restore keys let the world step as usual; the cheats are not built yet.
bool GameEngine::tickPlayHotKeys(const Input& input) {
    tickSaveKeys(input.lastScancode);
    return false;
}

void GameEngine::tickOverlay(const Input& input) {
    // The overlay to go back to when a dialog opened from the pause menu closes.
    const Overlay parent = state == GameState::Playing ? Overlay::PauseMenu : Overlay::None;
    switch (overlay) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        if (input.isPressed(Action::Status) || input.isPressed(Action::Back) || input.isPressed(Action::Confirm) ||
            input.isPressed(Action::Pause))
            overlay = Overlay::None;
        break;
    case Overlay::PauseMenu:
        // Moving and closing; the items' actions belong to the pause menu's own screen.
        if (input.isPressed(Action::Up)) {
            menuCursor = (menuCursor + 9) % 10;
            playSound(SoundId::Tick, 3);
        } else if (input.isPressed(Action::Down)) {
            menuCursor = (menuCursor + 1) % 10;
            playSound(SoundId::Tick, 3);
        } else if (input.isPressed(Action::Back) || input.isPressed(Action::Pause)) {
            overlay = Overlay::None;
        }
        break;
    case Overlay::ControlsConfig:
        // Leaving; the rows and rebinding belong to the controls screen.
        if (!input.rebindPending && input.isPressed(Action::Back)) {
            overlay = parent;
            settingsChanged = true;
        }
        break;
    case Overlay::SlotDialog:
        tickSlotDialog(input);
        break;
    }
}

} // namespace romp
