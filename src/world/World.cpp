/*
 * Ties level, actors, hero and camera together, at a level's start and then once per step. In a
 * step the hero moves first; the actors get a snapshot of its box and answer with a report, and
 * the tile events gathered by both are applied after that. Hero and actors share one random state,
 * so the order of these calls matters to a replay.
 */
#include "world/World.h"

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

void World::start(const Level& map, std::int32_t number, std::int32_t skill) {
    // The level comes first because spawning and the hero's reset are given it, and the camera
    // last because it follows the hero.
    level.prepare(map, number);
    actors.spawnFromPlacements(level, skill);
    player.reset(level);
    followCamera(true);
}

WorldStepResult World::step(const Controls& controls, GameStats& stats, MessageBox& message, AudioSystem* audio) {
    level.levelTicks += 1;
    if (message.ticks > 0) message.ticks -= 1;

    WorldEventList events;
    player.update(controls, level, actors, stats, audio, randomState, events);

    HeroView hero;
    hero.x = player.x;
    hero.y = player.y;
    hero.w = kPlayerWidth;
    hero.h = kPlayerHeight;
    hero.targetable = player.alive && !player.dying && !player.exiting;
    ActorReport report;
    // The camera is still where the last step left it, since it moves only after the events.
    actors.update(level, stats, hero, cameraX, cameraY, audio, randomState, events, report);

    if (report.heroHit) player.hurt(report.damage, report.direction, stats, audio, randomState);

    handleEvents(events, WorldRulesContext{level, player, actors, stats, message, audio, randomState});

    followCamera(false);

    // The boss's defeat ends the episode 120 steps later, whatever levels follow.
    WorldStepResult result;
    if (report.bossDefeated) {
        victoryTicks = kVictoryTicks;
        message.show(kVictoryTitle, kVictoryText, kVictoryTicks);
    } else if (victoryTicks > 0) {
        // The count first drops in the step after the defeat and runs out on the 120th; returning
        // early leaves exitDone and deathDone false.
        victoryTicks -= 1;
        if (victoryTicks <= 0) {
            result.victoryOver = true;
            return result;
        }
    }

    if (!player.exiting && !player.dying &&
        level.atExit(worldmath::truncToInt(player.x), worldmath::truncToInt(player.y), kPlayerWidth, kPlayerHeight))
        player.startExit(audio);

    result.exitDone = player.exitDone;
    result.deathDone = !player.exitDone && player.deathDone;
    return result;
}

void World::respawn() {
    player.reset(level);
    followCamera(true);
}

void World::followCamera(bool snap) { romp::followCamera(cameraX, cameraY, level, player, snap); }

} // namespace romp
