#pragma once
// Every actor of the level being played: those made from the map's placements at level start and
// those the game makes while it runs (effects, missiles, pop-ups, flags, freed pets, rising zombies,
// the hero's shots).

#include "level/Level.h"
#include "world/Actor.h"
#include "world/GameStats.h"
#include "world/WorldLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace romp {

class AudioSystem;
struct ActorReport;
struct HeroView;

inline constexpr std::int32_t kEffectLife = 24;    // ticks an effect lives at most (it plays once)
inline constexpr double kPopupRise = -0.7;         // score pop-up velocity, pixels per tick upward
inline constexpr std::int32_t kPopupLife = 36;     // ticks a score pop-up is shown
inline constexpr double kFlagRise = -0.8;          // checkpoint flag velocity while it rises
inline constexpr double kFlagRiseHeight = 28.0;    // pixels the checkpoint flag rises
inline constexpr double kFreedPetVx = -2.2;        // a freed pet leaps away up and to the left
inline constexpr double kFreedPetVy = -3.6;        //
inline constexpr std::int32_t kFreedPetLife = 150; // ticks a freed pet stays on screen

// The frame of the "score" sprite that shows `amount`.
std::int32_t scorePopupFrame(std::int32_t amount);

struct ActorSet {
    std::vector<Actor> actors;  // live actors in creation order
    std::vector<Actor> pending; // made during the current tick; join `actors` at the next update

    // Empties both lists, then makes one actor per placement of the map, in file order, straight
    // into `actors`, with the hit points of `skill`.
    void spawnFromPlacements(const WorldLevel& world, std::int32_t skill);
    void spawnFromPlacements(const Level& level, std::int32_t skill);

    // Everything below goes to `pending`. Positions and speeds are taken in double and rounded to
    // float as they are stored (world/WorldArithmetic.h).
    void spawnEffect(const std::string& spriteName, double x, double y, std::int32_t ticksPerFrame);
    void spawnMissile(const std::string& leftName, const std::string& rightName, double x, double y, double vx,
                      double vy, std::int32_t life);
    void spawnScorePopup(std::int32_t amount, double x, double y);
    void spawnCheckpointFlag(double x, double y);
    void spawnFreedPet(bool dog, double x, double y);
    void spawnRisingZombie(double x, double y, std::int32_t skill);

    // The hero's shots of `weapon` thrown from (x, y): horizontal `direction` -1, 0 or +1, aimed up or
    // not. They go to `pending`, and the actor update of the same tick lets them fly at once.
    void spawnPlayerShot(std::int32_t weapon, double x, double y, std::int32_t direction, bool aimUp);

    // The actors' tick, after the hero has moved: pending actors join, every active actor runs its
    // kind's behaviour (enemies only near the view), the hero's shots hit actors, an enemy touching
    // the hero is reported, and inactive actors are removed. `audio` may be null (silence).
    void update(WorldLevel& world, GameStats& stats, const HeroView& hero, std::int32_t cameraX, std::int32_t cameraY,
                AudioSystem* audio, std::uint32_t& randomState, WorldEventList& events, ActorReport& report);

    // Hurts one actor by `amount`: a hit sound while it survives; else it dies with its score,
    // pop-up, effect and kill sound, and a boss scatters explosions and is reported defeated.
    void damage(Actor& actor, std::int32_t amount, GameStats& stats, AudioSystem* audio, std::uint32_t& randomState,
                ActorReport& report);

    // Active actors of `actors` that are the hero's shots or bombs.
    std::int32_t playerShotCount() const;
    // The first active boss of `actors`, or null.
    const Actor* boss() const;
    Actor* boss();
};

// The sprite an actor shows: `nameRight` when it faces right (dir >= 0) and that name is not empty,
// else `name`; when that sprite is missing or has no frames, `name`; null when that fails too.
const SpriteSet* actorSprite(const Level& level, const Actor& actor);

} // namespace romp
