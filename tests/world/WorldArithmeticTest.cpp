// The world's arithmetic convention pinned with exact values worked out independently (double
// expressions rounded to float only where a field stores them), the order in which actors made
// during a tick start to act, and random draws that do not depend on whether there is sound.

#include "ActorWorldFixture.h"
#include "world/Player.h"
#include "world/Random.h"
#include "world/Weapons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;
using romp::Controls;
using romp::Player;

// One hero and its actors in one world, ticked in the order of the world step: the hero, then the
// actors.
struct StepWorld {
    romp::WorldLevel world;
    romp::ActorSet set;
    romp::GameStats stats;
    Player hero;
    std::uint32_t randomState = 0;
    romp::WorldEventList events;
    romp::ActorReport report;

    explicit StepWorld(const romp::Level& level) {
        world.prepare(level, 5);
        world.exitUnlocked = true;
        hero.reset(world);
        hero.invulnerableTicks = 0;
    }

    void step(const Controls& c) {
        events.clear();
        report = {};
        hero.update(c, world, set, stats, nullptr, randomState, events);
        const romp::HeroView view{hero.x, hero.y, romp::kPlayerWidth, romp::kPlayerHeight, true};
        set.update(world, stats, view, 0, 0, nullptr, randomState, events, report);
    }
};

Controls right(bool jump = false) {
    Controls c;
    c.right = true;
    c.jumpHeld = jump;
    c.jumpPressed = jump;
    return c;
}

TEST(WorldArithmetic, HeroSpeedsAreSummedInDoubleAndStoredAsFloat) {
    // A tick on the ground (0.24) then one in the air (0.16): in double 0.24f + 0.16 rounds up to
    // 0x1.99999ap-2; summed in float it would be 0x1.999998p-2.
    {
        romp::Level level = emptyLevel(30, 10);
        fillRow(level, 8, 0, 29);
        StepWorld w(level);
        w.hero.x = 100.0f;
        w.hero.y = 90.0f;
        w.hero.onGround = true;
        w.step(right(true));
        EXPECT_EQ(w.hero.vx, 0.24f);
        EXPECT_FALSE(w.hero.onGround);
        w.step(right());
        EXPECT_EQ(w.hero.vx, 0x1.99999ap-2f);
    }
    // A tick of air acceleration then friction: 0.16f - 0.12 in double is 0x1.47ae12p-5 (in float,
    // 0x1.47ae14p-5).
    {
        StepWorld w(emptyLevel(30, 40));
        w.hero.x = 100.0f;
        w.hero.y = 20.0f;
        w.step(right());
        EXPECT_EQ(w.hero.vx, 0.16f);
        w.step(Controls{});
        EXPECT_EQ(w.hero.vx, 0x1.47ae12p-5f);
    }
}

TEST(WorldArithmetic, TheHerosCentreIsNotRoundedToFloat) {
    // x + 7 for x = 0x1.fdfffep+9 is 1026.99994 in double; in float it would round up to 1027 and the
    // snake at 1027 would turn right.
    struct Case {
        float heroX;
        std::int32_t dir;
    };
    const Case cases[] = {{0x1.fdfffep+9f, -1}, {1020.0f, 1}};
    for (const Case& c : cases) {
        ActorWorld w(emptyLevel(80, 20));
        w.cameraX = 900;
        w.hero.x = c.heroX;
        w.hero.y = 100.0f;
        Actor snake = catalogueActor(ActorKind::Snake, 1027.0f, 100.0f);
        snake.dir = -c.dir;
        w.add(snake);
        w.tick();
        EXPECT_EQ(w.actor(0).dir, c.dir) << c.heroX;
    }
}

TEST(WorldArithmetic, HalfAnActorsWidthIsIntegerDivision) {
    // A crusher 25 wide at x = 100 has its centre at 112, so a hero centred at 112.25 is pushed right.
    {
        ActorWorld w(emptyLevel(40, 20));
        w.hero = {105.25f, 100.0f, 14, 38, true};
        Actor a = catalogueActor(ActorKind::Crusher, 100.0f, 110.0f);
        a.w = 25;
        a.phase = 5; // no phase of its own: it stays where it is
        w.add(a);
        w.tick();
        ASSERT_TRUE(w.report.heroHit);
        EXPECT_EQ(w.report.direction, 1);
    }
    // Killed, an actor 25 x 33 leaves its pop-up and splat at x + 12 and y + 16.
    {
        ActorWorld w(emptyLevel(40, 20));
        Actor a = catalogueActor(ActorKind::Zombie, 100.0f, 60.0f);
        a.w = 25;
        a.h = 33;
        const std::size_t i = w.add(a);
        w.set.damage(w.actor(i), 5, w.stats, nullptr, w.randomState, w.report);
        ASSERT_EQ(w.set.pending.size(), 2u);
        EXPECT_EQ(w.set.pending[0].x, 112.0f);
        EXPECT_EQ(w.set.pending[0].y, 60.0f);
        EXPECT_EQ(w.set.pending[1].x, 112.0f);
        EXPECT_EQ(w.set.pending[1].y, 76.0f);
    }
}

TEST(WorldArithmetic, TheWalkersNextXIsRoundedFromDouble) {
    // x = 0x1.3c6666p+5 plus 0.95f is 40.4999992 in double, which rounds to 40; rounded to float first
    // it would be 40.5 and round to 41. A box 23 wide at 40 does not reach the wall at x = 64.
    romp::Level level = floorLevel();
    bg(level, 4, 2) |= cell::kSolidLeft;
    bg(level, 4, 3) |= cell::kSolidLeft;
    ActorWorld w(level);
    Actor a = catalogueActor(ActorKind::GenericWalker, 0x1.3c6666p+5f, 32.0f);
    a.w = 23;
    a.h = 32;
    a.dir = 1;
    w.add(a);
    w.tick();
    EXPECT_EQ(w.actor(0).dir, 1) << "no wall at round(x + vx) + w = 63";
    EXPECT_EQ(w.actor(0).x, 40.5f) << "the step is stored as float";
    EXPECT_EQ(w.actor(0).y, 32.0f);
}

TEST(WorldArithmetic, FlightPathsUseDoubleSinesCosinesAndRoots) {
    ActorWorld w(emptyLevel(60, 30));
    w.hero.x = 393.0f;
    w.hero.y = 250.0f;
    w.add(catalogueActor(ActorKind::Vulture, 300.0f, 100.0f));
    w.add(catalogueActor(ActorKind::Flyer, 300.0f, 100.0f));
    w.add(catalogueActor(ActorKind::HomingFlyer, 86.3f, 201.7f));
    w.tick();
    EXPECT_EQ(w.actor(0).x, 298.4f);
    EXPECT_EQ(w.actor(0).y, 0x1.974628p+6f); // 100 + 26 sin 0.07
    EXPECT_EQ(w.actor(1).x, 0x1.2e3d4ap+8f); // 300 + 56 sin 0.04
    EXPECT_EQ(w.actor(1).y, 0x1.dfdb26p+6f); // 100 + 20 cos 0.06
    EXPECT_EQ(w.actor(2).x, 0x1.5dbd30p+6f);
    EXPECT_EQ(w.actor(2).y, 0x1.93b132p+7f);

    // The witch on its 95th tick, and the zap it casts at the hero's centre (407, 319).
    ActorWorld v(emptyLevel(60, 30));
    v.hero.x = 400.0f;
    v.hero.y = 300.0f;
    v.add(catalogueActor(ActorKind::Witch, 300.0f, 200.0f));
    for (int t = 1; t <= 95; ++t) v.tick();
    EXPECT_EQ(v.actor(0).x, 0x1.66f696p+8f);
    EXPECT_EQ(v.actor(0).y, 0x1.5d60c8p+7f);
    ASSERT_EQ(v.set.pending.size(), 1u);
    const Actor& zap = v.set.pending[0];
    EXPECT_EQ(zap.x, 0x1.6ef696p+8f);
    EXPECT_EQ(zap.y, 0x1.7960c8p+7f);
    EXPECT_EQ(zap.vx, 0x1.e51e2ep-1f);
    EXPECT_EQ(zap.vy, 0x1.6c5852p+1f);
}

TEST(WorldArithmetic, ShotSpeedsAndBombGravityInDouble) {
    romp::ActorSet set;
    set.spawnPlayerShot(romp::kWeaponSpread, 40.0f, 60.0f, -1, false);
    set.spawnPlayerShot(romp::kWeaponSpread, 40.0f, 60.0f, 0, true);
    set.spawnPlayerShot(romp::kWeaponPower, 40.0f, 60.0f, 1, false);
    ASSERT_EQ(set.pending.size(), 7u);
    EXPECT_EQ(set.pending[1].vx, -0x1.43d70ap+2f); // 0.92 x -5.5
    EXPECT_EQ(set.pending[4].vy, -0x1.b9999ap+2f); // -5.5 - 1.4
    EXPECT_EQ(set.pending[5].vy, -0x1.066666p+2f); // -5.5 + 1.4
    EXPECT_EQ(set.pending[6].vx, 0x1.94ccccp+2f);  // 1.15 x 5.5

    // A bomb lobbed from rest: on its 16th tick vy is 0x1.47afa2p-6 (summed in float, 0x1.47afa0p-6).
    ActorWorld w(emptyLevel(40, 40));
    w.set.spawnPlayerShot(romp::kWeaponBombs, 100.0f, 150.0f, 0, true);
    for (int t = 1; t <= 16; ++t) w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u);
    EXPECT_EQ(w.actor(0).vy, 0x1.47afa2p-6f);
    EXPECT_EQ(w.actor(0).y, 0x1.efae16p+6f);
}

TEST(WorldCounters, ReachingZeroMeansZeroOrBelow) {
    // Counters already at 0 or below when they are counted down end their phase or life on that
    // tick instead of running on below zero.
    ActorWorld w(emptyLevel(40, 20));
    Actor crusher = catalogueActor(ActorKind::Crusher, 100.0f, 100.0f);
    crusher.phase = 2;
    crusher.timer = 0;
    w.hero.targetable = false;
    w.add(crusher);
    Actor popup = catalogueActor(ActorKind::ScorePopup, 10.0f, 10.0f);
    popup.life = 0;
    w.add(popup);
    Actor pet = catalogueActor(ActorKind::FreedDog, 10.0f, 10.0f);
    pet.life = -3;
    w.add(pet);
    Actor missile = catalogueActor(ActorKind::EnemyMissile, 300.0f, 10.0f);
    missile.life = 0;
    w.add(missile);
    w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u) << "the pop-up, the pet and the missile are gone";
    EXPECT_EQ(w.actor(0).phase, 3) << "the crusher rises";
}

TEST(WorldTickOrder, TheHerosShotsAndSkidSmokeActOnTheTickTheyAreMade) {
    romp::Level level = emptyLevel(30, 10);
    fillRow(level, 8, 0, 29);
    StepWorld w(level);
    w.hero.x = 100.0f;
    w.hero.y = 90.0f;
    w.hero.onGround = true;
    Controls fire;
    fire.firePressed = true;
    w.step(fire);
    ASSERT_EQ(w.set.actors.size(), 1u);
    EXPECT_TRUE(w.set.pending.empty());
    EXPECT_EQ(w.set.actors[0].kind, ActorKind::PlayerShot);
    EXPECT_EQ(w.set.actors[0].x, 114.0f + 5.5f) << "it flew on the tick it was thrown";
    EXPECT_EQ(w.set.actors[0].life, 89);

    // A skid: its smoke has counted a tick of its first frame by the end of the step.
    StepWorld s(level);
    s.hero.x = 100.0f;
    s.hero.y = 90.0f;
    s.hero.onGround = true;
    s.hero.vx = 2.65f;
    s.hero.runTicks = 46;
    s.step(Controls{});
    ASSERT_TRUE(s.hero.skidding);
    ASSERT_EQ(s.set.actors.size(), 1u);
    EXPECT_EQ(s.set.actors[0].name, "smoke1");
    EXPECT_EQ(s.set.actors[0].animTicks, 1);

    // What the actor update itself makes (the rock's puff when its life runs out) waits a tick.
    w.set.actors[0].life = 1;
    w.step(Controls{});
    EXPECT_TRUE(w.set.actors.empty());
    ASSERT_EQ(w.set.pending.size(), 1u);
    EXPECT_EQ(w.set.pending[0].name, "smoke1");
    EXPECT_EQ(w.set.pending[0].animTicks, 0);
}

TEST(WorldRandom, DrawsAreTheSameWithAndWithoutSound) {
    // Kills: one draw for the splat; none when the kill gave an extra life or for the skeleton;
    // for the Cyclops only the twelve of its six explosions.
    struct Case {
        ActorKind kind;
        std::int32_t scoreBefore;
        int draws;
    };
    const Case cases[] = {
        {ActorKind::Zombie, 0, 1},
        {ActorKind::Zombie, 19800, 0},
        {ActorKind::Skeleton, 0, 0},
        {ActorKind::Cyclops, 0, 12},
    };
    for (const Case& c : cases) {
        std::uint32_t expected = 77;
        for (int i = 0; i < c.draws; ++i) romp::randomDraw(expected);
        for (const bool sound : {false, true}) {
            SoundLog log;
            ActorWorld w(emptyLevel(40, 20));
            w.stats.score = c.scoreBefore;
            w.randomState = 77;
            const std::size_t i = w.add(catalogueActor(c.kind, 100.0f, 60.0f));
            w.set.damage(w.actor(i), 100, w.stats, sound ? &log.audio : nullptr, w.randomState, w.report);
            EXPECT_EQ(w.randomState, expected) << static_cast<int>(c.kind) << " sound " << sound;
        }
    }

    // The hero's hurt sound: one draw whether or not there is sound.
    for (const bool sound : {false, true}) {
        SoundLog log;
        StepWorld w(emptyLevel(30, 10));
        w.randomState = 77;
        w.hero.hurt(1, 1, w.stats, sound ? &log.audio : nullptr, w.randomState);
        std::uint32_t expected = 77;
        romp::randomDraw(expected);
        EXPECT_EQ(w.randomState, expected) << "sound " << sound;
        EXPECT_EQ(log.played().empty(), !sound);
    }
}

} // namespace
