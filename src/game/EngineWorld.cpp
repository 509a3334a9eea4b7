// The world step: hero, actors, hits, events, camera, victory, exit and death.

#include "game/GameEngine.h"

#include "world/ActorUpdate.h"
#include "world/Camera.h"
#include "world/WorldArithmetic.h"
#include "world/WorldEvent.h"
#include "world/WorldRules.h"

namespace romp {
namespace {

constexpr const char* kVictoryTitle = "VICTORY!";
constexpr const char* kVictoryText = "You defeated the Cyclops!";

} // namespace

void GameEngine::followCamera(bool snap) { romp::followCamera(cameraX, cameraY, worldLevel, player, snap); }

void GameEngine::worldStep(const Controls& controls) {
    if (state != GameState::Playing && state != GameState::Demo) return;
    const bool demo = state == GameState::Demo;

    stateTicks += 1;
    worldLevel.levelTicks += 1;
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

    handleEvents(events, WorldRulesContext{worldLevel, player, actors, stats, message, audio, randomState});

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
        worldLevel.atExit(worldmath::truncToInt(player.x), worldmath::truncToInt(player.y), kPlayerWidth,
                          kPlayerHeight))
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
            player.reset(worldLevel);
            followCamera(true);
        } else {
            stats.lives = 0;
            setState(GameState::GameOver);
        }
    }
}

} // namespace romp
