// Drawing the engine's state: the backdrop of the front-end screens or the played level, then the
// state's own screen, the HUD and any open overlay, each dispatched here to its own drawing.

#include "game/GameEngine.h"

#include "game/WorldRender.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string_view>

namespace romp {
namespace {

// Draws one frame from the engine's state without changing the engine. After the clear, play and
// demo draw the level with its actors, hero and HUD, while the other states draw the backdrop with
// its animated placements and then their own screen. Both paths take the palette from the map they
// draw and shift it by the same camera. An open overlay goes on last, so it covers what lies
// beneath.
constexpr std::uint32_t kBackdropTicksPerFrame = 7; // animation speed of the backdrop's placements

// The skill screen draws its own cursors; the backdrop leaves these placements out there.
constexpr std::string_view kSkillCursorArm = "cursor_arm";
constexpr std::string_view kSkillCursorCrosshair = "cursor_xhair";

} // namespace

void GameEngine::render(FrameBuffer& frame) const {
    frame.fadeLevel = static_cast<std::uint8_t>(std::clamp(fade_, 0, 255));
    frame.clear(0);
    // Play and the demo draw the played level; every other screen draws over the backdrop.
    if (state_ != GameState::Playing && state_ != GameState::Demo) drawBackdrop(frame);
    switch (state_) {
    case GameState::Logo:
        screens_.logo.draw(*this, frame);
        break;
    case GameState::Intro:
        screens_.intro.draw(*this, frame);
        break;
    case GameState::Title:
        screens_.title.draw(*this, frame);
        break;
    case GameState::TitleMenu:
        screens_.titleMenu.draw(*this, frame);
        break;
    case GameState::ChooseSkill:
        screens_.chooseSkill.draw(*this, frame);
        break;
    case GameState::Playing:
        screens_.playing.draw(*this, frame);
        break;
    case GameState::Demo:
        screens_.demo.draw(*this, frame);
        break;
    case GameState::LevelComplete:
        screens_.levelComplete.draw(*this, frame);
        break;
    case GameState::EpisodeEnd:
        screens_.episodeEnd.draw(*this, frame);
        break;
    case GameState::GameOver:
        screens_.gameOver.draw(*this, frame);
        break;
    case GameState::HighScores:
        screens_.highScores.draw(*this, frame);
        break;
    case GameState::TextViewer:
        screens_.textViewer.draw(*this, frame);
        break;
    }
    // The overlays open over the title menu and over play only.
    if (state_ == GameState::TitleMenu || state_ == GameState::Playing || state_ == GameState::Demo) drawOverlay(frame);
}

void GameEngine::drawBackdrop(FrameBuffer& frame) const {
    if (!backdrop_) return;
    const Level& map = *backdrop_;
    frame.setPalette(map.palette);
    drawTileMap(frame, map, world_.cameraX, world_.cameraY, kViewHeight);
    const bool skillScreen = state_ == GameState::ChooseSkill;
    for (const ActorPlacement& p : map.placements) {
        if (skillScreen && (p.spriteName == kSkillCursorArm || p.spriteName == kSkillCursorCrosshair)) continue;
        const SpriteSet* set = map.findSprite(p.spriteName);
        if (!set || set->frames.empty()) continue;
        const std::size_t index = (stateTicks_ / kBackdropTicksPerFrame) % set->frames.size();
        drawSprite(frame, set->frame(index), p.x - world_.cameraX, p.y - world_.cameraY, true, -1, kViewHeight);
    }
}

void GameEngine::drawWorld(FrameBuffer& frame) const {
    const Level& map = world_.level.level;
    frame.setPalette(map.palette);
    drawTileMap(frame, map, world_.cameraX, world_.cameraY, kViewHeight);
    drawActors(frame, map, world_.actors, world_.cameraX, world_.cameraY);
    drawPlayer(frame, map, world_.player, world_.cameraX, world_.cameraY);
}

void GameEngine::drawOverlay(FrameBuffer& frame) const {
    switch (overlay_) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        overlays_.status.draw(*this, frame);
        break;
    case Overlay::PauseMenu:
        overlays_.pauseMenu.draw(*this, frame);
        break;
    case Overlay::SlotDialog:
        overlays_.slotDialog.draw(*this, frame);
        break;
    case Overlay::ControlsConfig:
        overlays_.controls.draw(*this, frame);
        break;
    }
}

} // namespace romp
