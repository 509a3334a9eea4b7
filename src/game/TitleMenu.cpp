// The title menu: its eight items, the cursor and what each item does.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <string>

namespace romp {
namespace {

constexpr std::int32_t kTitleMenuItems = 8;
constexpr const char* kTitleMenuText[kTitleMenuItems] = {"New Game",   "Restore Game",   "High Scores",
                                                         "Story",      "Instructions",   "Controls & Gamepad",
                                                         "View Intro", "Quit to Windows"};

// A choice: Confirm, Jump or Fire, or the controller's Start.
bool choicePressed(const TickInput& input) {
    return input.isPressed(Action::Confirm) || input.isPressed(Action::Jump) || input.isPressed(Action::Fire) ||
           padStartPressed(input);
}

} // namespace

void GameEngine::tickTitleMenu(const TickInput& input) {
    if (overlay != Overlay::None) {
        tickOverlay(input);
        return;
    }
    tickMenuInput(input);
}

void GameEngine::tickMenuInput(const TickInput& input) {
    if (input.isPressed(Action::Up)) {
        menuCursor = (menuCursor + kTitleMenuItems - 1) % kTitleMenuItems;
        playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Down)) {
        menuCursor = (menuCursor + 1) % kTitleMenuItems;
        playSound(SoundId::Tick, 3);
    }
    if (!choicePressed(input)) return;
    playSound(SoundId::Slishot1, 5);
    switch (menuCursor) {
    case 0:
        setState(GameState::ChooseSkill);
        break;
    case 1:
        openSlotDialog(false);
        break;
    case 2:
        setState(GameState::HighScores);
        break;
    case 3:
        openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
        break;
    case 4:
        openTextViewer("INSTRUCTIONS", "instr.txt", GameState::TitleMenu);
        break;
    case 5:
        controlsCursor = 0; // the column choice stays as it was last set
        overlay = Overlay::ControlsConfig;
        break;
    case 6:
        setState(GameState::Intro);
        break;
    case 7:
        quitRequested = true;
        break;
    default:
        break;
    }
}

void GameEngine::drawTitleMenuScreen(FrameBuffer& frame) const {
    drawPanel(frame, 42, 20, 236, 160, "{14}GHOUL ROMP!  v2.1");
    for (std::int32_t i = 0; i < kTitleMenuItems; ++i) {
        const int y = 38 + 15 * i;
        if (i == menuCursor) {
            fillRect(frame, 50, y - 2, 220, 12, 1);
            drawText(frame, 60, y, std::string("{14}> ") + kTitleMenuText[i], 14, -1);
        } else {
            drawText(frame, 60, y, std::string("  ") + kTitleMenuText[i], 15, -1);
        }
    }
    drawTextCentred(frame, 164, "{7}F11:Full  F9:Scale  F10:4:3", 7, -1);
}

} // namespace romp
