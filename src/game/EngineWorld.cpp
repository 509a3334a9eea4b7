// The world step and the camera that follows the hero.

#include "game/GameEngine.h"

#include "world/ActorUpdate.h"
#include "world/WorldEvent.h"
#include "world/WorldRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace romp {
namespace {

constexpr std::int32_t kCameraHeroOffsetX = 153; // puts the hero's centre near the view's centre
constexpr std::int32_t kCameraHeroOffsetY = 81;
constexpr std::int64_t kCameraFollowThresholdX = 12; // beyond this the camera closes a quarter of the distance
constexpr std::int64_t kCameraFollowThresholdY = 10;
constexpr std::int64_t kCameraMaxStep = 6; // pixels per step at most

constexpr const char* kVictoryTitle = "VICTORY!";
constexpr const char* kVictoryText = "You defeated the Cyclops!";

// A coordinate held to the 32-bit range before it is converted, so that no value is undefined.
std::int64_t clampToInt32(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo)) return std::numeric_limits<std::int32_t>::min(); // also NaN
    if (v > hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(v);
}

// round() with halves away from zero; trunc toward zero.
std::int64_t roundPixel(float v) { return clampToInt32(std::round(static_cast<double>(v))); }
std::int32_t truncPixel(float v) { return static_cast<std::int32_t>(clampToInt32(static_cast<double>(v))); }

// One axis of the follow: a quarter of the distance (toward zero) limited to 6 beyond the
// threshold, else one pixel toward the target.
std::int64_t followAxis(std::int64_t camera, std::int64_t target, std::int64_t threshold) {
    const std::int64_t d = target - camera;
    if (d > threshold || d < -threshold)
        return camera + std::clamp<std::int64_t>(d / 4, -kCameraMaxStep, kCameraMaxStep);
    if (d > 0) return camera + 1;
    if (d < 0) return camera - 1;
    return camera;
}

} // namespace

void GameEngine::followCamera(bool snap) {
    const std::int64_t w = worldLevel.level.widthPixels;
    const std::int64_t h = worldLevel.level.heightPixels;
    const std::int64_t maxX = w > kViewWidth ? w - kViewWidth : 0;
    const std::int64_t maxY = h > kViewHeight ? h - kViewHeight : 0;
    const std::int64_t tx = std::clamp<std::int64_t>(roundPixel(player.x) - kCameraHeroOffsetX, 0, maxX);
    const std::int64_t ty =
        std::clamp<std::int64_t>(roundPixel(player.y) + player.lookOffset - kCameraHeroOffsetY, 0, maxY);
    std::int64_t x = tx;
    std::int64_t y = ty;
    if (!snap) {
        x = std::clamp<std::int64_t>(followAxis(cameraX, tx, kCameraFollowThresholdX), 0, maxX);
        y = std::clamp<std::int64_t>(followAxis(cameraY, ty, kCameraFollowThresholdY), 0, maxY);
    }
    cameraX = static_cast<std::int32_t>(x);
    cameraY = static_cast<std::int32_t>(y);
}

void GameEngine::worldStep(const Controls& controls) {
    if (state != GameState::Playing && state != GameState::Demo) return;
    const bool demo = state == GameState::Demo;

    stateTicks += 1;
    stats.levelTicks += 1;
    if (message.ticks > 0) message.ticks -= 1;

    WorldEventList events;
    player.update(controls, worldLevel, actors, stats, audio, randomState, events);

    HeroView hero;
    hero.x = player.x;
    hero.y = player.y;
    hero.w = kPlayerWidth;
    hero.h = kPlayerHeight;
    hero.targetable = player.alive && !player.dying && !player.exiting;
    ActorReport report;
    actors.update(worldLevel, stats, hero, cameraX, cameraY, audio, randomState, events, report);

    if (report.heroHit) player.hurt(report.damage, report.direction, stats, audio, randomState);

    handleEvents(events, WorldRulesContext{player, actors, stats, message, audio, randomState});

    followCamera(false);

    // The boss's defeat ends the episode 120 steps later, whatever levels follow.
    if (report.bossDefeated) {
        victoryTicks = kVictoryTicks;
        showMessage(kVictoryTitle, kVictoryText, kVictoryTicks);
    } else if (victoryTicks > 0) {
        victoryTicks -= 1;
        if (victoryTicks <= 0) {
            setState(GameState::EpisodeEnd);
            return;
        }
    }

    if (!player.exiting && !player.dying &&
        worldLevel.atExit(truncPixel(player.x), truncPixel(player.y), kPlayerWidth, kPlayerHeight, stats))
        player.startExit(audio);

    if (player.exitDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (std::int64_t{stats.levelIndex} + 1 < static_cast<std::int64_t>(episode.levels.size())) {
            setState(GameState::LevelComplete);
        } else {
            setState(GameState::EpisodeEnd);
        }
    } else if (player.deathDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (stats.lives > 1) {
            stats.lives -= 1;
            stats.health = stats.maxHealth;
            stats.weapon = 0; // rocks
            stats.ammo = 0;
            player.reset(worldLevel, stats);
            followCamera(true);
        } else {
            stats.lives = 0;
            setState(GameState::GameOver);
        }
    }
}

} // namespace romp
