// The front-end screens' own texts and panels, the HUD over play and the overlays, each drawn after
// the backdrop (or the played level).
//
// Not built yet: every function here draws nothing, so each state shows its backdrop (or the level)
// alone. They are the places where the screens' texts, the HUD, the message box and the overlays
// are drawn.

#include "game/GameEngine.h"

namespace romp {

void GameEngine::drawLogoScreen(FrameBuffer&) const {}
void GameEngine::drawIntroScreen(FrameBuffer&) const {}
void GameEngine::drawTitleScreen(FrameBuffer&) const {}
void GameEngine::drawTitleMenuScreen(FrameBuffer&) const {}
void GameEngine::drawSkillScreen(FrameBuffer&) const {}
void GameEngine::drawLevelCompleteScreen(FrameBuffer&) const {}
void GameEngine::drawEpisodeEndScreen(FrameBuffer&) const {}
void GameEngine::drawGameOverScreen(FrameBuffer&) const {}
void GameEngine::drawHighScoresScreen(FrameBuffer&) const {}
void GameEngine::drawTextViewerScreen(FrameBuffer&) const {}
void GameEngine::drawHud(FrameBuffer&) const {}
void GameEngine::drawOverlay(FrameBuffer& frame) const {
    switch (overlay) {
    case Overlay::SlotDialog:
        drawSlotDialog(frame);
        break;
    case Overlay::None:
    case Overlay::StatusScreen:
    case Overlay::PauseMenu:
    case Overlay::ControlsConfig:
        break;
    }
}

} // namespace romp
