// The overlays' dispatch, and the screens whose drawing is not built yet.
//
// The front-end screens are drawn in FrontEndScreens.cpp and TitleMenu.cpp, the HUD in Hud.cpp, the
// status screen and the pause menu in PauseMenu.cpp, the slot dialog in SaveSlots.cpp. The
// high-score table, the text viewer and the controls overlay draw nothing yet: those states show
// their backdrop alone.

#include "game/GameEngine.h"

namespace romp {

void GameEngine::drawHighScoresScreen(FrameBuffer&) const {}
void GameEngine::drawTextViewerScreen(FrameBuffer&) const {}

void GameEngine::drawOverlay(FrameBuffer& frame) const {
    switch (overlay) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        drawStatusScreen(frame);
        break;
    case Overlay::PauseMenu:
        drawPauseMenu(frame);
        break;
    case Overlay::SlotDialog:
        drawSlotDialog(frame);
        break;
    case Overlay::ControlsConfig:
        break;
    }
}

} // namespace romp
