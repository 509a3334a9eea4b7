// Drawing the engine's state: the backdrop of the front-end screens or the played level, then the
// state's own screen, the HUD and any open overlay, each dispatched here to its own drawing.

#include "game/GameEngine.h"

#include "game/WorldRender.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string_view>

namespace romp {
namespace {

constexpr std::uint32_t kBackdropTicksPerFrame = 7; // animation speed of the backdrop's placements

// The skill screen draws its own cursors; the backdrop leaves these placements out there.
constexpr std::string_view kSkillCursorArm = "cursor_arm";
constexpr std::string_view kSkillCursorCrosshair = "cursor_xhair";

} // namespace

void GameEngine::render(FrameBuffer& frame) const {
    frame.fadeLevel = static_cast<std::uint8_t>(std::clamp(fade, 0, 255));
    frame.clear(0);
    if (state == GameState::Playing || state == GameState::Demo) {
        drawPlay(frame);
    } else {
        drawBackdrop(frame);
        drawScreen(frame);
        if (state != GameState::TitleMenu) return;
    }
    if (overlay != Overlay::None) drawOverlay(frame);
}

void GameEngine::drawBackdrop(FrameBuffer& frame) const {
    if (!backdrop) return;
    const Level& map = *backdrop;
    frame.setPalette(map.palette);
    drawTileMap(frame, map, world.cameraX, world.cameraY, kViewHeight);
    const bool skillScreen = state == GameState::ChooseSkill;
    for (const ActorPlacement& p : map.placements) {
        if (skillScreen && (p.spriteName == kSkillCursorArm || p.spriteName == kSkillCursorCrosshair)) continue;
        const SpriteSet* set = map.findSprite(p.spriteName);
        if (!set || set->frames.empty()) continue;
        const std::size_t index = (stateTicks / kBackdropTicksPerFrame) % set->frames.size();
        drawSprite(frame, set->frame(index), p.x - world.cameraX, p.y - world.cameraY, true, -1, kViewHeight);
    }
}

void GameEngine::drawPlay(FrameBuffer& frame) const {
    const Level& map = world.level.level;
    frame.setPalette(map.palette);
    drawTileMap(frame, map, world.cameraX, world.cameraY, kViewHeight);
    drawActors(frame, map, world.actors, world.cameraX, world.cameraY);
    drawPlayer(frame, map, world.player, world.cameraX, world.cameraY);
    drawHud(frame);
}

void GameEngine::drawScreen(FrameBuffer& frame) const {
    switch (state) {
    case GameState::Logo:
        drawLogoScreen(frame);
        break;
    case GameState::Intro:
        drawIntroScreen(frame);
        break;
    case GameState::Title:
        drawTitleScreen(frame);
        break;
    case GameState::TitleMenu:
        drawTitleMenuScreen(frame);
        break;
    case GameState::ChooseSkill:
        drawSkillScreen(frame);
        break;
    case GameState::LevelComplete:
        drawLevelCompleteScreen(frame);
        break;
    case GameState::EpisodeEnd:
        drawEpisodeEndScreen(frame);
        break;
    case GameState::GameOver:
        drawGameOverScreen(frame);
        break;
    case GameState::HighScores:
        drawHighScoresScreen(frame);
        break;
    case GameState::TextViewer:
        drawTextViewerScreen(frame);
        break;
    case GameState::Playing:
    case GameState::Demo:
        break;
    }
}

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
