// The overlays' dispatch, and the screens whose drawing is not built yet.
//
// The front-end screens are drawn in FrontEndScreens.cpp and TitleMenu.cpp, the HUD in Hud.cpp, the
// status screen and the pause menu in PauseMenu.cpp, the slot dialog in SaveSlots.cpp, the
// high-score table in HighScoreScreen.cpp, the text viewer in TextViewer.cpp, the controls overlay
// in ControlsOverlay.cpp.

#include "game/GameEngine.h"

namespace romp {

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
        drawControlsOverlay(frame);
        break;
    }
}

} // namespace romp
