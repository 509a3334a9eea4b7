#pragma once
// The movement shared by the actors: box overlap and centres, the view an enemy acts in, the floor
// test, the frame animator and the ground walker. Arithmetic as in world/WorldArithmetic.h.

#include "level/Level.h"
#include "world/Actor.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

// How far outside the 320 x 200 view an enemy still acts, on every side.
inline constexpr std::int32_t kViewMargin = 96;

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

// Every `n` ticks the next frame modulo `frames`.
void countFrames(Actor& a, std::int32_t n, std::int32_t frames);

// The frame animator: every `n` ticks the next frame of the sprite the actor shows, wrapping at its
// frame count. Nothing happens unless that sprite has at least two frames.
void animateActor(Actor& a, const Level& level, std::int32_t n);

// The ground walker at `speed` pixels per tick: gravity, landing on slopes and floors, turning at
// walls and, for a careful walker, at sheer edges.
void walkOnGround(Actor& a, const WorldLevel& world, double speed, bool careful);

} // namespace romp
