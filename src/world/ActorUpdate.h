#pragma once
// The actors' tick: what they see of the hero, what they report back to the world step, the order of
// the update (behaviours in world/ActorBehaviours.h, shared movement in world/ActorMotion.h), the
// touch on the hero, and hits and kills with their sounds. `ActorSet::update` and
// `ActorSet::damage` are defined here.

#include "audio/SoundCatalogue.h"
#include "world/Actor.h"
#include "world/ActorMotion.h"
#include "world/Player.h"

#include <cstdint>

namespace romp {

class AudioSystem;

inline constexpr std::int32_t kHitFlashTicks = 6; // white flash after a hit

// What the actors see of the hero.
struct HeroView {
    float x = 0.0f; // top-left corner of the hero's box
    float y = 0.0f;
    std::int32_t w = kPlayerWidth; // the hero's box
    std::int32_t h = kPlayerHeight;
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

} // namespace romp
