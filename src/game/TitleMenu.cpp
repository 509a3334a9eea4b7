// The title menu: its eight items, the cursor and what each item does; the overlays it opens run
// over it.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <string>

namespace romp {
namespace {

// The cursor is the only link between this table and the switch in `tick`, so the order of the
// texts must match the case numbers there.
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

void TitleMenuScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.titlePicture);
    engine.world_.cameraX = 0;
    // The picture is loaded first because this test depends on it; with no backdrop the vertical
    // camera keeps the value it had.
    if (engine.backdrop_) engine.world_.cameraY = engine.maxScrollY();
    engine.playMusic(engine.episode_.titleMusic, true);
}

void TitleMenuScreen::tick(GameEngine& engine, const TickInput& input) {
    // An open overlay takes the whole tick, so the press that closes it cannot also move the
    // cursor or choose an item.
    if (engine.overlay_ != Overlay::None) {
        engine.tickOverlay(input);
        return;
    }
    if (input.isPressed(Action::Up)) {
        // The item count is added before the modulo because -1 % 8 is -1 in C++: from item 0, (0 +
        // 8 - 1) % 8 gives 7, the last item.
        cursor = (cursor + kTitleMenuItems - 1) % kTitleMenuItems;
        engine.playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Down)) {
        cursor = (cursor + 1) % kTitleMenuItems;
        engine.playSound(SoundId::Tick, 3);
    }
    // The cursor has already moved by now, so a choice pressed in the same tick as Up or Down acts
    // on the newly marked item.
    if (!choicePressed(input)) return;
    engine.playSound(SoundId::Slishot1, 5);
    switch (cursor) {
    case 0:
        engine.setState(GameState::ChooseSkill);
        break;
    case 1:
        engine.openSlotDialog(false);
        break;
    case 2:
        engine.setState(GameState::HighScores);
        break;
    case 3:
        engine.openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
        break;
    case 4:
        engine.openTextViewer("INSTRUCTIONS", "instr.txt", GameState::TitleMenu);
        break;
    case 5:
        engine.openControls();
        break;
    case 6:
        engine.setState(GameState::Intro);
        break;
    case 7:
        // Only raises a flag; the tick still ends normally.
        engine.quitRequested_ = true;
        break;
    default:
        break;
    }
}

void TitleMenuScreen::draw(const GameEngine&, FrameBuffer& frame) const {
    drawPanel(frame, 42, 20, 236, 160, "{14}GHOUL ROMP!  v2.1");
    for (std::int32_t i = 0; i < kTitleMenuItems; ++i) {
        // Rows run from 38 to 38 + 15 * 7 = 143, which keeps the last one clear of the key hints
        // at 164.
        const int y = 38 + 15 * i;
        if (i == cursor) {
            fillRect(frame, 50, y - 2, 220, 12, 1);
            drawText(frame, 60, y, std::string("{14}> ") + kTitleMenuText[i], 14, -1);
        } else {
            // Two spaces stand in for the "> " marker of the chosen row.
            drawText(frame, 60, y, std::string("  ") + kTitleMenuText[i], 15, -1);
        }
    }
    drawTextCentred(frame, 164, "{7}F11:Full  F9:Scale  F10:4:3", 7, -1);
}

} // namespace romp
