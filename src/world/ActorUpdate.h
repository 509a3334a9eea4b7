#pragma once
// The actors' tick: what they see of the hero, what they report back to the world step, the two
// shared movement routines (the ground walker and the frame animator), each kind's behaviour and
// the sounds of hits and kills. `ActorSet::update` and `ActorSet::damage` are defined here.

#include "audio/SoundCatalogue.h"
#include "level/Level.h"
#include "world/Actor.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

class AudioSystem;

inline constexpr std::int32_t kHeroWidth = 14; // the hero's box
inline constexpr std::int32_t kHeroHeight = 38;

// How far outside the 320 x 200 view an enemy still acts, on every side.
inline constexpr std::int32_t kViewMargin = 96;
inline constexpr std::int32_t kHitFlashTicks = 6; // white flash after a hit

// What the actors see of the hero.
struct HeroView {
    float x = 0.0f; // top-left corner of the hero's box
    float y = 0.0f;
    std::int32_t w = kHeroWidth;
    std::int32_t h = kHeroHeight;
    bool targetable = false; // alive, not dying and not exiting

    // The centre, in double: x + w/2 and y + h/2 (integer halves of the box).
    double centreX() const { return double(x) + w / 2; }
    double centreY() const { return double(y) + h / 2; }
};

// What one actor update hands back to the world step.
struct ActorReport {
    bool heroHit = false;
    std::int32_t damage = 0;
    std::int32_t direction = 0; // +1 pushes the hero right, -1 left
    bool bossDefeated = false;

    bool operator==(const ActorReport&) const = default;
};

// Starts a sound when there is an audio system; without one the world is silent.
void playWorldSound(AudioSystem* audio, SoundId id, std::int32_t priority);

// Two boxes overlap when each starts strictly before the other ends, on both axes.
bool boxesOverlap(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh);

// The actor's centre, in double: its left edge plus half its width, its top plus half its height,
// the halves in integer division (an actor 25 wide has its centre at x + 12).
double actorCentreX(const Actor& a);
double actorCentreY(const Actor& a);

// Whether the actor lies within the view widened by 96 pixels on every side.
bool actorInView(const Actor& a, std::int32_t cameraX, std::int32_t cameraY);

// The actor's box at its truncated position, as the edge-contact tests take it.
bool actorStandsOnFloor(const WorldLevel& world, const Actor& a);

// The frame animator: every `n` ticks the next frame of the sprite the actor shows, wrapping at its
// frame count. Nothing happens unless that sprite has at least two frames.
void animateActor(Actor& a, const Level& level, std::int32_t n);

// The ground walker at `speed` pixels per tick: gravity, landing on slopes and floors, turning at
// walls and, for a careful walker, at sheer edges. Arithmetic as in world/WorldArithmetic.h.
void walkOnGround(Actor& a, const WorldLevel& world, double speed, bool careful);

} // namespace romp
