// Every actor kind's own numbers, seen in play: one row per kind gives how far it moves in a tick,
// the tick its frame first changes, the tick of its first missile and the tick and velocity of its
// first leap, each measured by ticking the kind alone on a floor. A changed speed, frame rate, throw
// period or leap in the kinds' table fails its kind's row here.

#include "world/ActorBehaviours.h"
#include "ActorWorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;

struct Measured {
    std::optional<double> step; // |x change| from tick 2 to tick 3; none for kinds on a curve
    int firstFrame = 0;         // the tick the frame first changes; 0: not within the run
    int firstMissile = 0;       // the tick the first enemy missile is made; 0: none
    int firstLeap = 0;          // the tick it first moves up faster than 1 pixel a tick; 0: never
    float leapVy = 0.0f;        // its velocity after that tick
};

constexpr int kRunTicks = 200;
constexpr float kHeroX = 500.0f; // right of every actor, out of reach, not targetable

// One kind alone on the floor of a 40 x 8 map (top at y = 64), its left edge at x = 300, facing
// right, with a four-frame sprite, in view; the hero's centre level with the actor's.
Measured measure(ActorKind kind) {
    romp::Level level = floorLevel();
    addSprite(level, "thing", 4);
    ActorWorld w(level);
    Actor a = catalogueActor(kind, 300.0f, 0.0f);
    a.y = static_cast<float>(64 - a.h);
    a.homeY = a.y;
    a.prevY = a.y;
    a.dir = 1;
    if (kind != ActorKind::Decoration) a.life = 1000; // a placed decoration has none and cycles
    w.add(a);
    w.cameraX = 250; // the view holds every walker for the whole run
    w.hero.x = kHeroX;
    w.hero.y = static_cast<float>(romp::actorCentreY(a) - romp::kPlayerHeight / 2);

    Measured m;
    float x2 = 0.0f;
    for (int t = 1; t <= kRunTicks; ++t) {
        w.tick();
        if (w.set.actors.empty() || w.actor(0).kind != kind) break; // a bomb bursts on the floor
        const Actor& now = w.actor(0);
        if (t == 2) x2 = now.x;
        if (t == 3) m.step = std::fabs(double(now.x) - x2);
        if (m.firstFrame == 0 && now.frame != 0) m.firstFrame = t;
        if (m.firstMissile == 0)
            for (const Actor& p : w.set.pending)
                if (p.kind == ActorKind::EnemyMissile) m.firstMissile = t;
        if (m.firstLeap == 0 && now.vy < -1.0f) {
            m.firstLeap = t;
            m.leapVy = now.vy;
        }
    }
    return m;
}

TEST(KindNumbers, EachKindMovesAnimatesThrowsAndLeapsByItsOwnNumbers) {
    const std::optional<double> curve; // moves on a curve: no steady step
    const struct {
        ActorKind kind;
        std::optional<double> step;
        int firstFrame, firstMissile, firstLeap;
        float leapVy;
    } rows[] = {
        {ActorKind::HorizontalPlatform, 1.0, 6, 0, 0, 0.0f}, // at the catalogue's velocity
        {ActorKind::VerticalPlatform, 0.0, 6, 0, 0, 0.0f},
        {ActorKind::Cloud, 0.25, 0, 0, 0, 0.0f},
        {ActorKind::Mouse, 1.3, 5, 0, 0, 0.0f},
        {ActorKind::ExtraLife, 0.0, 6, 0, 0, 0.0f},
        {ActorKind::FreedDog, 0.0, 6, 0, 1, -3.2f}, // bounces off the floor
        {ActorKind::FreedCat, 0.0, 6, 0, 1, -3.2f},
        {ActorKind::CheckpointFlag, 0.0, 6, 0, 0, 0.0f},
        {ActorKind::ScorePopup, 0.0, 0, 0, 0, 0.0f},
        {ActorKind::Decoration, 0.0, 1, 0, 0, 0.0f}, // its own timer: every tick
        {ActorKind::PlayerShot, 0.0, 0, 0, 0, 0.0f}, // only a piercing rock animates (below)
        {ActorKind::PlayerBomb, 0.0, 4, 0, 0, 0.0f},
        {ActorKind::EnemyMissile, 0.0, 4, 0, 0, 0.0f},
        {ActorKind::Zombie, 0.75, 7, 0, 0, 0.0f},
        {ActorKind::Hand, 1.45, 4, 0, 0, 0.0f},
        {ActorKind::Skeleton, 0.95, 6, 110, 0, 0.0f},
        {ActorKind::Snake, 0.0, 8, 0, 0, 0.0f},
        {ActorKind::HoppingTeeth, 1.3, 4, 0, 35, -4.2f},
        {ActorKind::Vulture, 1.6, 5, 0, 0, 0.0f},
        {ActorKind::Crusher, 0.0, 6, 0, 0, 0.0f},
        {ActorKind::HatThrower, 1.1, 6, 130, 0, 0.0f},
        {ActorKind::Saw, 1.5, 3, 0, 0, 0.0f},
        {ActorKind::SwampMonster, 0.65, 7, 120, 0, 0.0f},
        {ActorKind::PelletShooter, 0.0, 8, 100, 0, 0.0f},
        {ActorKind::Jumper, 1.0, 5, 0, 45, -5.0f},
        {ActorKind::HomingFlyer, 1.15, 5, 0, 0, 0.0f},
        {ActorKind::Witch, curve, 5, 95, 0, 0.0f},
        {ActorKind::Dragon, 0.0, 8, 90, 0, 0.0f},
        {ActorKind::Horse, 2.1, 4, 0, 0, 0.0f},
        {ActorKind::Cyclops, 1.25, 6, 75, 110, -5.6f},
        {ActorKind::GenericWalker, 0.95, 6, 0, 0, 0.0f},
        {ActorKind::Flyer, curve, 5, 0, 0, 0.0f},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(romp::kActorKindCount)) << "one row per kind";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(static_cast<std::size_t>(r.kind), i) << "rows in kind order";
        const Measured m = measure(r.kind);
        const std::string what = "kind " + std::to_string(static_cast<int>(r.kind));
        if (r.step) {
            ASSERT_TRUE(m.step.has_value()) << what;
            EXPECT_NEAR(*m.step, *r.step, 1e-4) << what;
        }
        EXPECT_EQ(m.firstFrame, r.firstFrame) << what;
        EXPECT_EQ(m.firstMissile, r.firstMissile) << what;
        EXPECT_EQ(m.firstLeap, r.firstLeap) << what;
        EXPECT_FLOAT_EQ(m.leapVy, r.leapVy) << what;
    }
}

TEST(KindNumbers, APiercingRockSwitchesBetweenItsTwoFramesEveryFourTicks) {
    ActorWorld w(emptyLevel(40, 8));
    Actor rock = catalogueActor(ActorKind::PlayerShot, 100.0f, 40.0f, "rock");
    rock.pierce = true;
    rock.life = 100;
    rock.frame = 5;
    w.add(rock);
    for (int t = 1; t <= 12; ++t) {
        w.tick();
        EXPECT_EQ(w.actor(0).frame, (t / 4) % 2 == 0 ? 5 : 6) << "tick " << t; // every 4 ticks
    }
}

} // namespace
