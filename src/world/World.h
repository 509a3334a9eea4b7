#pragma once
// The played world as one thing: the level with its state, the actors, the hero, the random state,
// the camera and the count-down after the boss's defeat, moved one step at a time. Lives, game over
// and every state change stay with the game, which reads what a step reports.

#include "audio/SoundCatalogue.h"
#include "level/Level.h"
#include "world/ActorSet.h"
#include "world/Controls.h"
#include "world/GameStats.h"
#include "world/MessageBox.h"
#include "world/Player.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

class AudioSystem;

inline constexpr std::uint32_t kRandomSeed = 0x1993BA5E; // the world's random state at construction
inline constexpr std::int32_t kVictoryTicks = 120;       // world steps from the boss's defeat to the episode end

// What one world step ended with; at most one of the three holds.
struct WorldStepResult {
    bool victoryOver = false; // the count-down after the boss's defeat ran out: the episode ends
    bool exitDone = false;    // the hero's exit animation has ended: the level is won
    bool deathDone = false;   // the hero's death animation has ended: a life is lost
};

struct World {
    WorldLevel level;
    ActorSet actors;
    Player player;
    std::uint32_t randomState = kRandomSeed; // never reseeded: new games and demos continue it
    std::int32_t cameraX = 0;                // top-left corner of the 320 x 200 view, map pixels
    std::int32_t cameraY = 0;
    std::int32_t victoryTicks = 0; // count-down after the boss's defeat

    // The world's share of a level start: the level takes the map and its number, the actors are
    // spawned with the hit points of `skill`, the hero is placed and the camera snaps to it.
    void start(const Level& map, std::int32_t number, std::int32_t skill);

    // One step: the level's time and the message's count-down, the hero with `controls`, the
    // actors, a hit on the hero, the step's events, the camera, the boss's count-down and the exit.
    // `audio` may be null (silence).
    WorldStepResult step(const Controls& controls, GameStats& stats, MessageBox& message, AudioSystem* audio);

    // A lost life: the hero back at its start or the saved checkpoint, the camera snapped to it.
    void respawn();

    // Moves the camera toward the hero; with `snap` it jumps there.
    void followCamera(bool snap);
};

} // namespace romp
