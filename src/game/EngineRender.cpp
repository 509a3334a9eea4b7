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
    // Play and the demo draw the played level; every other screen draws over the backdrop.
    if (state != GameState::Playing && state != GameState::Demo) drawBackdrop(frame);
    switch (state) {
    case GameState::Logo:
        screens.logo.draw(*this, frame);
        break;
    case GameState::Intro:
        screens.intro.draw(*this, frame);
        break;
    case GameState::Title:
        screens.title.draw(*this, frame);
        break;
    case GameState::TitleMenu:
        screens.titleMenu.draw(*this, frame);
        break;
    case GameState::ChooseSkill:
        screens.chooseSkill.draw(*this, frame);
        break;
    case GameState::Playing:
        screens.playing.draw(*this, frame);
        break;
    case GameState::Demo:
        screens.demo.draw(*this, frame);
        break;
    case GameState::LevelComplete:
        screens.levelComplete.draw(*this, frame);
        break;
    case GameState::EpisodeEnd:
        screens.episodeEnd.draw(*this, frame);
        break;
    case GameState::GameOver:
        screens.gameOver.draw(*this, frame);
        break;
    case GameState::HighScores:
        screens.highScores.draw(*this, frame);
        break;
    case GameState::TextViewer:
        screens.textViewer.draw(*this, frame);
        break;
    }
    // The overlays open over the title menu and over play only.
    if (state == GameState::TitleMenu || state == GameState::Playing || state == GameState::Demo) drawOverlay(frame);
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

void GameEngine::drawWorld(FrameBuffer& frame) const {
    const Level& map = world.level.level;
    frame.setPalette(map.palette);
    drawTileMap(frame, map, world.cameraX, world.cameraY, kViewHeight);
    drawActors(frame, map, world.actors, world.cameraX, world.cameraY);
    drawPlayer(frame, map, world.player, world.cameraX, world.cameraY);
}

void GameEngine::drawOverlay(FrameBuffer& frame) const {
    switch (overlay) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        overlays.status.draw(*this, frame);
        break;
    case Overlay::PauseMenu:
        overlays.pauseMenu.draw(*this, frame);
        break;
    case Overlay::SlotDialog:
        overlays.slotDialog.draw(*this, frame);
        break;
    case Overlay::ControlsConfig:
        overlays.controls.draw(*this, frame);
        break;
    }
}

} // namespace romp
