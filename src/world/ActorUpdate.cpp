#include "world/ActorUpdate.h"

#include "audio/AudioSystem.h"
#include "world/ActorBehaviours.h"
#include "world/ActorSet.h"
#include "world/Random.h"
#include "world/Weapons.h"

#include <algorithm>
#include <string>

namespace romp {

namespace {

// The touch between an enemy and the hero: both boxes shrunk.
constexpr double kTouchInset = 2.0;       // the enemy's box, on every side
constexpr std::int32_t kTouchMinSize = 4; // the enemy's shrunk box is never smaller
constexpr double kHeroTouchInsetX = 2.0;  // the hero's box: (x+2, y+4, 10, 32)
constexpr double kHeroTouchInsetY = 4.0;
constexpr double kHeroTouchWidth = 10.0;
constexpr double kHeroTouchHeight = 32.0;

// Deaths.
constexpr std::int32_t kDeathEffectTicks = 3;
constexpr std::int32_t kBossExplosions = 6;
constexpr std::int32_t kBossExplosionTicks = 4;
constexpr std::uint32_t kBossScatterX = 40; // explosions land within this box from the boss's corner
constexpr std::uint32_t kBossScatterY = 48;

// The first active harmful actor touching the hero hurts it; a missile that touches is used up.
void touchHero(ActorSet& set, const HeroView& hero, ActorReport& report) {
    // While the hero cannot be targeted, missiles pass through without being used up.
    if (!hero.targetable) return;
    for (Actor& a : set.actors) {
        // An actor killed by a shot earlier in this tick is already inactive and can no longer
        // hurt the hero.
        if (!a.active || !a.harmful) continue;
        // Two pixels go from each side: a width of 24 becomes 20. A width of 6 would become 2 and
        // is raised to 4.
        const std::int32_t w = std::max(kTouchMinSize, a.w - 4);
        const std::int32_t h = std::max(kTouchMinSize, a.h - 4);
        if (!boxesOverlap(double(a.x) + kTouchInset, double(a.y) + kTouchInset, w, h, double(hero.x) + kHeroTouchInsetX,
                          double(hero.y) + kHeroTouchInsetY, kHeroTouchWidth, kHeroTouchHeight))
            continue;
        report.heroHit = true;
        report.damage = 1;
        // Points from the enemy toward the hero, with +1 when the centres are level.
        report.direction = hero.centreX() >= actorCentreX(a) ? 1 : -1;
        if (a.kind == ActorKind::EnemyMissile) a.active = false;
        // Actors later in the list are not examined, so a second missile touching in the same tick
        // survives.
        return;
    }
}

} // namespace

void playWorldSound(AudioSystem* audio, SoundId id, std::int32_t priority) {
    if (audio != nullptr) audio->playSound(id, priority);
}

void ActorSet::update(WorldLevel& world, GameStats& stats, const HeroView& hero, std::int32_t cameraX,
                      std::int32_t cameraY, AudioSystem* audio, std::uint32_t& randomState, WorldEventList& events,
                      ActorReport& report) {
    // 1. What was made during the last tick joins now.
    for (Actor& a : pending) actors.push_back(std::move(a));
    pending.clear();

    // 2. Every active actor by its kind; anything made now waits in `pending`.
    const BehaviourContext context{*this, world, stats, hero, audio, randomState, events, report};
    for (std::size_t i = 0; i < actors.size(); ++i) {
        Actor& a = actors[i];
        if (!a.active) continue;
        a.prevX = a.x;
        a.prevY = a.y;
        if (a.flashTicks > 0) a.flashTicks -= 1;
        if (actsOnlyInView(a.kind) && !actorInView(a, cameraX, cameraY)) continue;
        runBehaviour(a, context);
    }

    // 3. The hero's shots against the actors.
    hitActorsWithShots(*this, stats, audio, randomState, report);

    // 4. At most one enemy touch per tick.
    touchHero(*this, hero, report);

    // 5. The dead and expired go.
    std::erase_if(actors, [](const Actor& a) { return !a.active; });
}

void ActorSet::damage(Actor& actor, std::int32_t amount, GameStats& stats, AudioSystem* audio,
                      std::uint32_t& randomState, ActorReport& report) {
    // The actor must still be active: nothing here checks for an earlier death, and a second call
    // would award the score again.
    actor.hp -= amount;
    actor.flashTicks = kHitFlashTicks;

    const bool skeleton = actor.kind == ActorKind::Skeleton;
    const bool cyclops = actor.kind == ActorKind::Cyclops;
    if (actor.hp > 0) {
        if (skeleton)
            playWorldSound(audio, SoundId::SkelHit, 5);
        else if (cyclops)
            playWorldSound(audio, SoundId::Cyclops, 8);
        else
            playWorldSound(audio, SoundId::Bonk, 5);
        return;
    }

    // Copies: the spawns below must not read through a reference into a list that may grow.
    const Actor dead = actor;
    // The actor keeps its slot until the end of the update, so references and positions in the
    // list stay valid for the caller.
    actor.active = false;
    bool extraLife = false;
    // The flag decides the sound below, so the score has to be added before a sound is chosen.
    stats.addScore(dead.points, &extraLife);
    spawnScorePopup(dead.points, actorCentreX(dead), dead.y);
    spawnEffect(dead.boss ? "explode" : "splat", actorCentreX(dead), actorCentreY(dead), kDeathEffectTicks);

    if (extraLife) {
        // The extra-life fanfare replaces every kill sound.
        playWorldSound(audio, SoundId::OneUp, 10);
    } else if (skeleton) {
        playWorldSound(audio, SoundId::SkelDie, 7);
    } else if (cyclops) {
        playWorldSound(audio, SoundId::Explo2, 10);
        playWorldSound(audio, SoundId::Awesome2, 10);
    } else {
        static constexpr SoundId kSplats[3] = {SoundId::Splat1, SoundId::Splat4, SoundId::Splat5};
        // This branch alone draws a random number for its sound, so changing which kills reach it
        // shifts later random results.
        playWorldSound(audio, kSplats[randomDraw(randomState) % 3], 6);
    }

    if (!dead.boss) return;
    report.bossDefeated = true;
    for (std::int32_t i = 0; i < kBossExplosions; ++i) {
        // The returned value is ignored and the state itself is read after each draw. The first
        // draw sets the height and the second the horizontal offset, so swapping them changes the
        // scatter.
        randomDraw(randomState);
        const std::uint32_t a = randomState;
        randomDraw(randomState);
        const std::uint32_t b = randomState;
        // Dropping the low 8 bits before the remainder gives offsets of 0 to 39 across and 0 to 47
        // down from the boss's top left corner.
        spawnEffect("explode", double(dead.x) + (b >> 8) % kBossScatterX, double(dead.y) + (a >> 8) % kBossScatterY,
                    kBossExplosionTicks);
    }
}

} // namespace romp
