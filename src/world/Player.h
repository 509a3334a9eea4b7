#pragma once
// The hero: a 14 x 38 box moved once per tick by that tick's controls. Its reset at level start and
// after a lost life, the tick (ladders, running with inertia, skids, crouching, looking up and down,
// variable-height jumps, gravity, riding platforms, throwing, pixel-exact movement against the
// tiles, falling out of the map), being hit, reaching the exit, and the pose it shows.
//
// All speeds are pixels per tick, accelerations pixels per tick per tick.

#include "level/Level.h"
#include "world/ActorSet.h"
#include "world/Controls.h"
#include "world/GameStats.h"
#include "world/WorldEvent.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

class AudioSystem;

inline constexpr std::int32_t kPlayerWidth = 14; // the hero's box
inline constexpr std::int32_t kPlayerHeight = 38;

inline constexpr std::int32_t kPlayerStartInvulnerable = 40; // ticks of protection after a reset
inline constexpr std::int32_t kPlayerHurtInvulnerable = 80;  // ticks of protection after a hit
inline constexpr std::int32_t kPlayerDyingTicks = 90;        // length of the death animation
inline constexpr std::int32_t kPlayerExitTicks = 75;         // length of the exit animation
inline constexpr std::int32_t kLookOffsetLimit = 44;         // the view moves at most this far up or down
inline constexpr std::int32_t kFallOutDamage = 99;           // falling out of the bottom of the map
inline constexpr std::int32_t kHeavyDamage = 50;             // a hit this strong ignores protection

struct Player {
    float x = 0.0f; // top-left corner of the box, level pixels
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    std::int32_t facing = 1; // -1 left, +1 right
    bool onGround = false;   // standing on a floor, slope or platform
    bool climbing = false;   // on a ladder
    bool crouching = false;
    bool skidding = false;              // sliding after a fast run was released
    std::int32_t runTicks = 0;          // ticks spent accelerating on the ground; starts the skid
    std::int32_t jumpHoldTicks = 0;     // ticks of extra lift left while jump is held
    std::int32_t shootTicks = 0;        // ticks of the throwing pose left
    std::int32_t fireCooldown = 0;      // ticks until the next throw
    std::int32_t bumpTicks = 0;         // ticks of the bump pose after running into a wall
    std::int32_t invulnerableTicks = 0; // ticks of protection left (the hero blinks)
    std::int32_t lookTicks = 0;         // ticks of standing still with up or down held
    std::int32_t lookOffset = 0;        // vertical view offset, -44..+44
    std::int32_t walkFrame = 0;         // 0 standing, 1..6 walking
    std::int32_t walkFrameTicks = 0;    // ticks on the current walking frame
    bool alive = false;                 // enemies can touch the hero
    bool dying = false;                 // the death animation runs
    bool deathDone = false;             // the death animation has ended
    std::int32_t dyingTicks = 0;        // ticks of the death animation left
    bool exiting = false;               // the exit animation runs
    bool exitDone = false;              // the exit animation has ended
    std::int32_t exitTicks = 0;         // ticks of the exit animation left

    // Every field cleared, facing right, 40 ticks of protection, alive; placed at the level's saved
    // checkpoint, else at the map's first "main_r" or "main_l" placement (the latter facing left),
    // else at (64, 64).
    void reset(const WorldLevel& world);

    // One tick. `audio` may be null (silence); events of touched tiles go to `events`.
    void update(const Controls& controls, WorldLevel& world, ActorSet& actors, GameStats& stats, AudioSystem* audio,
                std::uint32_t& randomState, WorldEventList& events);

    // A hit of `damage` pushing the hero toward `direction` (-1, +1; 0 means away from where it faces).
    // Ignored while dying or exiting, in god mode, and for damage below 50 while protected.
    void hurt(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
              std::uint32_t& randomState);

    // The hero has reached an unlocked exit: the exit animation starts (not while dying or exiting).
    void startExit(AudioSystem* audio);

    // The sprite and frame the hero shows this tick; false when nothing is drawn (it blinks, or the
    // map lacks the sprite).
    bool drawnFrame(const Level& level, const SpriteSet*& sprite, std::size_t& frame) const;

private:
    // The hit itself, once it is known to land.
    void takeHit(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
                 std::uint32_t& randomState);
};

} // namespace romp
