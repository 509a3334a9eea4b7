#pragma once
// Each actor kind's behaviour, run once per tick by the actors' update: platforms, clouds, pickups,
// freed pets, flags, pop-ups, effects, the hero's shots and the enemies' missiles, and the enemies.
// The numbers every kind moves, animates and attacks by are one table, `kindMotion`.

#include "world/Actor.h"
#include "world/ActorUpdate.h"
#include "world/GameStats.h"
#include "world/WorldEvent.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

class AudioSystem;
struct ActorSet;

// A kind's own numbers. A kind that has no use for a column holds 0 there.
struct KindMotion {
    ActorKind kind;
    double speed;              // pixels per tick it walks, slides or flies (the homing flyer: across)
    std::int32_t frameTicks;   // ticks per frame of its animation
    std::int32_t missileEvery; // ticks from one missile (or cast) to the next
    std::int32_t leapEvery;    // ticks on the floor from one leap to the next
    double leapSpeed;          // the leap's upward velocity
};

// The row of `kind`.
const KindMotion& kindMotion(ActorKind kind);

// Whether the kind acts only while it is near the view (the enemies).
bool actsOnlyInView(ActorKind kind);

// Everything one behaviour may touch.
struct BehaviourContext {
    ActorSet& set;
    WorldLevel& world;
    GameStats& stats;
    const HeroView& hero;
    AudioSystem* audio;
    std::uint32_t& randomState;
    WorldEventList& events;
    ActorReport& report;
};

// One tick of the actor's kind.
void runBehaviour(Actor& a, const BehaviourContext& c);

} // namespace romp
