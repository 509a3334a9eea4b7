// The actors' tick on small maps built in code: the order of the update, the view margin, the ground
// walker, the frame animator, the behaviours of the kinds, the touch on the hero, damage and deaths.

#include "world/ActorUpdate.h"
#include "ActorWorldFixture.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;
using romp::SoundId;

// ---- the update ---------------------------------------------------------------------------------

TEST(ActorUpdateOrder, PendingJoinsFirstNewActorsWaitAndInactiveOnesGo) {
    ActorWorld w(floorLevel());
    w.hero.x = 300.0f; // to the right of everything
    w.hero.y = 26.0f;
    Actor skeleton = catalogueActor(ActorKind::Skeleton, 100.0f, 28.0f);
    skeleton.timer = 109; // throws this tick
    skeleton.flashTicks = 3;
    w.add(skeleton);
    Actor dead = catalogueActor(ActorKind::Saw, 10.0f, 10.0f);
    dead.active = false;
    w.add(dead);
    w.add(catalogueActor(ActorKind::Saw, 200.0f, 40.0f));
    w.set.spawnScorePopup(100, 50.0f, 20.0f);

    w.tick();
    ASSERT_EQ(w.set.actors.size(), 3u) << "the inactive saw is removed, the pop-up joined at the end";
    // With the inactive saw gone, the live saw moves up from index 2 to 1 and the order of the
    // others is kept.
    EXPECT_EQ(w.actor(0).kind, ActorKind::Skeleton);
    EXPECT_EQ(w.actor(1).kind, ActorKind::Saw);
    EXPECT_EQ(w.actor(2).kind, ActorKind::ScorePopup);
    EXPECT_FLOAT_EQ(w.actor(2).y, 20.0f - 0.7f) << "a joining actor acts on the tick it joins";
    EXPECT_EQ(w.actor(2).life, 35);

    const Actor& s = w.actor(0);
    EXPECT_FLOAT_EQ(s.prevX, 100.0f);
    EXPECT_FLOAT_EQ(s.prevY, 28.0f);
    // The step comes before the turn: it still walks left, to 99.05, and only then faces the hero
    // on its right.
    EXPECT_FLOAT_EQ(s.x, 100.0f - 0.95f);
    EXPECT_EQ(s.flashTicks, 2);
    EXPECT_EQ(s.timer, 0);
    EXPECT_EQ(s.dir, 1) << "it turned to face the hero to throw";

    ASSERT_EQ(w.set.pending.size(), 1u) << "the bone waits for the next tick";
    const Actor& bone = w.set.pending[0];
    EXPECT_EQ(bone.kind, ActorKind::EnemyMissile);
    EXPECT_EQ(bone.name, "bone1");
    EXPECT_EQ(bone.nameRight, "bone1");
    // The bone starts from the position after the step, 99.05 + 8 = 107.05, and 8 pixels below the
    // skeleton's top. Its positive vx follows the new direction, not the one the skeleton walked
    // in.
    EXPECT_FLOAT_EQ(bone.x, 100.0f - 0.95f + 8.0f);
    EXPECT_FLOAT_EQ(bone.y, 36.0f);
    EXPECT_FLOAT_EQ(bone.vx, 2.5f);
    EXPECT_FLOAT_EQ(bone.vy, -2.6f);
    EXPECT_EQ(bone.life, 120);

    w.tick();
    EXPECT_TRUE(w.set.pending.empty());
    // Three actors survived the first tick and the bone joins behind them.
    ASSERT_EQ(w.set.actors.size(), 4u);
    EXPECT_EQ(w.actor(3).kind, ActorKind::EnemyMissile);
}

TEST(ActorUpdateView, EnemiesActOnlyWithinNinetySixPixelsOfTheView) {
    // The camera at (200, 100): a zombie (18 x 34) acts while x+18 >= 104, x <= 616, y+34 >= 4, y <= 396.
    struct Case {
        float x, y;
        bool acts;
    };
    // Pairs half a pixel apart, one on each limit and one beyond it. On the left 86 + 18 = 104 is
    // exactly 200 - 96 and still acts, while 85.5 + 18 = 103.5 does not. The upper limits, 616 and
    // 396, are the camera position plus a view of 320 x 200 plus 96.
    const Case cases[] = {
        {86.0f, 200.0f, true},  {85.5f, 200.0f, false},  {616.0f, 200.0f, true}, {616.5f, 200.0f, false},
        {300.0f, -30.0f, true}, {300.0f, -30.5f, false}, {300.0f, 396.0f, true}, {300.0f, 396.5f, false},
    };
    for (const Case& c : cases) {
        ActorWorld w(emptyLevel(50, 40));
        w.cameraX = 200;
        w.cameraY = 100;
        Actor z = catalogueActor(ActorKind::Zombie, c.x, c.y);
        z.timer = 5;
        w.add(z);
        w.add(catalogueActor(ActorKind::Saw, 2000.0f, 2000.0f)); // far away, moves anyway
        // Spawned before the platform is added, yet found at index 3 afterwards: pending actors
        // join behind those already in `actors`. At x 700 it lies beyond the limit of 616 and must
        // fly all the same.
        w.set.spawnMissile("hat", "hat", 700.0f, 300.0f, 2.8f, 0.0f, 110);
        Actor platform = catalogueActor(ActorKind::HorizontalPlatform, 750.0f, 500.0f);
        w.add(platform);
        w.tick();
        const Actor& after = w.actor(0);
        EXPECT_EQ(after.x != c.x, c.acts) << c.x << "," << c.y;
        // The level has no floor, so a zombie that acts picks up falling speed in its first tick.
        // One out of view keeps vy at 0 and would hang in the air until the camera comes near.
        EXPECT_EQ(after.vy != 0.0f, c.acts) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(after.prevX, c.x) << "the tick's start position is noted even out of view";
        EXPECT_FLOAT_EQ(w.actor(1).x, 2000.0f - 1.5f);
        EXPECT_FLOAT_EQ(w.actor(2).x, 751.0f);
        EXPECT_FLOAT_EQ(w.actor(3).x, 702.8f);
    }
}

// ---- the ground walker --------------------------------------------------------------------------

TEST(GroundWalker, FallsAPixelAtATimeAndLandsOnTheFloor) {
    ActorWorld w(floorLevel());
    w.cameraX = 0;
    w.add(catalogueActor(ActorKind::Mouse, 100.0f, 20.0f)); // 24 x 32, careful at 1.3
    struct Row {
        float y, vy;
    };
    // vy grows by 0.28; y is round(y + vy) until the bottom (y + 32) meets the floor at 64.
    const Row rows[] = {{20, 0.28f}, {21, 0.56f}, {22, 0.84f}, {23, 1.12f}, {24, 1.40f},
                        {26, 1.68f}, {28, 1.96f}, {30, 2.24f}, {32, 0.0f},  {32, 0.0f}};
    int tick = 0;
    // The steps that are not plain: on tick 6 round(24 + 1.68) gives 26, so the fall starts to
    // skip pixels. On tick 9 vy is 2.52 and round(32.52) = 33 would sink into the floor, so y
    // stops at 32 and vy is cleared. Tick 10 adds gravity again and is stopped at once, which
    // leaves both values unchanged.
    for (const Row& r : rows) {
        w.tick();
        ++tick;
        const Actor& m = w.actor(0);
        EXPECT_FLOAT_EQ(m.y, r.y) << "tick " << tick;
        EXPECT_NEAR(m.vy, r.vy, 1e-5) << "tick " << tick;
        // It walks left at 1.3 during the fall as well as on the floor. Only y is rounded to whole
        // pixels; x keeps its fraction, and the tolerance covers the error of the repeated sums.
        EXPECT_NEAR(m.x, 100.0f - 1.3f * static_cast<float>(tick), 1e-4) << "tick " << tick;
        EXPECT_NEAR(m.vx, -1.3f, 1e-6);
    }
}

TEST(GroundWalker, RisesUntilTheCeilingStopsIt) {
    romp::Level level = floorLevel();
    fillRow(level, 1, 0, 39, cell::kSolidBottom); // a ceiling whose underside is at y = 32
    ActorWorld w(level);
    Actor teeth = catalogueActor(ActorKind::HoppingTeeth, 100.0f, 40.0f); // 18 x 16, not careful
    teeth.vy = -5.0f;
    w.add(teeth);
    w.tick(); // vy -4.72: from 40 toward round(35.28) = 35
    EXPECT_FLOAT_EQ(w.actor(0).y, 35.0f);
    EXPECT_NEAR(w.actor(0).vy, -4.72f, 1e-5);
    w.tick(); // vy -4.44: from 35 toward 31, stopped at 32
    EXPECT_FLOAT_EQ(w.actor(0).y, 32.0f);
    // Meeting the ceiling clears vy, so the fall begins from rest on the next tick.
    EXPECT_FLOAT_EQ(w.actor(0).vy, 0.0f);
}

TEST(GroundWalker, TurnsBackAtAWallWithoutMoving) {
    romp::Level level = floorLevel();
    // The wall fills column 0 down to the floor, so its right face is at x = 16 over the whole
    // height of the mouse.
    for (int row = 0; row < 4; ++row) bg(level, 0, row) |= cell::kSolidRight;
    ActorWorld w(level);
    w.add(catalogueActor(ActorKind::Mouse, 17.0f, 32.0f));
    w.tick(); // 17 - 1.3 rounds to 16, against the wall's right face
    // The blocked step is dropped completely, not shortened to the pixel that was left. Turning
    // therefore costs one tick, and the first step back, to 18.3, comes on the next.
    EXPECT_FLOAT_EQ(w.actor(0).x, 17.0f);
    EXPECT_EQ(w.actor(0).dir, 1);
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, 18.3f);

    // The right edge of the map is a wall too.
    ActorWorld edge(floorLevel());
    // One pixel short of the edge: the step to 616.3 rounds to 616, where the right side of the
    // mouse reaches 640, the width of the map.
    Actor m = catalogueActor(ActorKind::Mouse, 640.0f - 24.0f - 1.0f, 32.0f);
    m.dir = 1;
    // With the camera at 0 enemies act only up to x = 416, and the mouse at 615 would not move at
    // all.
    edge.cameraX = 400;
    edge.add(m);
    edge.tick();
    EXPECT_FLOAT_EQ(edge.actor(0).x, 615.0f);
    EXPECT_EQ(edge.actor(0).dir, -1);
}

TEST(GroundWalker, CarefulWalkerTurnsAtASheerEdgeButTakesASlope) {
    struct Case {
        const char* what;
        ActorKind kind;
        // The feet are at y = 64, the top of row 4. A slope in row 4 therefore lies just below
        // foot level and one in row 3 just above it; both count as ground to walk on.
        int slopeRow; // row of a slope cell in column 5, -1 for none
        float xAfterThirdTick;
        int dirAfterThirdTick;
    };
    // The floor ends with column 4 (x 79). Facing right from x = 50 at 1.3: the third step would put
    // the look-ahead point at round(53.9) + 24 + 2 = 80, over column 5.
    const Case cases[] = {
        {"sheer edge", ActorKind::Mouse, -1, 52.6f, -1},
        {"slope going down ahead", ActorKind::Mouse, 4, 53.9f, 1},
        {"slope rising ahead", ActorKind::Mouse, 3, 53.9f, 1},
        {"not careful", ActorKind::HoppingTeeth, -1, 53.9f, 1},
    };
    for (const Case& c : cases) {
        romp::Level level = emptyLevel(10, 8);
        fillRow(level, 4, 0, 4);
        if (c.slopeRow >= 0) bg(level, 5, c.slopeRow) |= cell::kSlope;
        ActorWorld w(level);
        Actor a = catalogueActor(c.kind, 50.0f, 64.0f - 32.0f);
        // Gives both kinds the same box, so that one look-ahead sum serves all cases. With its own
        // height of 16 the hopping teeth would start with their feet at 48, in the air, and not on
        // the floor.
        a.h = 32;
        a.w = 24;
        a.dir = 1;
        w.add(a);
        // Two steps lead to 51.3 and 52.6. The look-ahead point is then round(52.6) + 24 + 2 = 79,
        // the last pixel of column 4, so nobody turns yet.
        w.tick();
        w.tick();
        EXPECT_NEAR(w.actor(0).x, 52.6f, 1e-4) << c.what;
        w.tick();
        // The mouse that turns stays at 52.6: as at a wall, the step that would have crossed the
        // edge is not taken.
        EXPECT_NEAR(w.actor(0).x, c.xAfterThirdTick, 1e-4) << c.what;
        EXPECT_EQ(w.actor(0).dir, c.dirAfterThirdTick) << c.what;
    }
}

// ---- the frame animator -------------------------------------------------------------------------

TEST(FrameAnimator, AdvancesEveryNTicksOnlyWithTwoFramesOrMore) {
    struct Case {
        int leftFrames, rightFrames; // 0: no such sprite
        int dir;
        std::vector<int> frames; // after ticks 1, 2, ...
    };
    const Case cases[] = {
        {3, 0, -1, {0, 0, 1, 1, 1, 2, 2, 2, 0}}, // a saw animates every 3 ticks
        {1, 0, -1, {0, 0, 0, 0, 0, 0}},          // one frame: never
        {0, 0, -1, {0, 0, 0, 0, 0, 0}},          // no sprite: never
        {1, 2, 1, {0, 0, 1, 1, 1, 0}},           // facing right: the right sprite counts
        {2, 1, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        romp::Level level = emptyLevel(40, 8);
        if (c.leftFrames > 0) addSprite(level, "sawl", c.leftFrames);
        if (c.rightFrames > 0) addSprite(level, "sawr", c.rightFrames);
        ActorWorld w(level);
        // The left and right sprites get different names and frame counts, which shows that the
        // direction decides whose count is used. In the last case the left sprite has two frames,
        // but the saw faces right, where there is only one, and it stands still.
        Actor saw = catalogueActor(ActorKind::Saw, 100.0f, 20.0f, "sawl");
        saw.nameRight = "sawr";
        saw.dir = c.dir;
        w.add(saw);
        for (std::size_t t = 0; t < c.frames.size(); ++t) {
            w.tick();
            EXPECT_EQ(w.actor(0).frame, c.frames[t]) << c.leftFrames << "/" << c.rightFrames << " tick " << t + 1;
        }
        // Picks the cases that never animate. A case that merely wraps back to frame 0 at its end
        // already showed frame 1 on the third tick. In the still cases the tick counter must stay
        // at 0 and not build up unused.
        if (c.frames.back() == 0 && c.frames[2] == 0) {
            EXPECT_EQ(w.actor(0).animTicks, 0);
        }
    }
}

TEST(FrameAnimator, ZombieCountsEightFramesEverySevenTicksWhateverItsSprite) {
    for (int frames : {0, 2}) {
        romp::Level level = floorLevel();
        if (frames > 0) addSprite(level, "zb_l", frames);
        ActorWorld w(level);
        w.add(catalogueActor(ActorKind::Zombie, 300.0f, 30.0f, "zb_l"));
        // Runs one tick past a full cycle: frame 1 comes on tick 7, frame 7 on tick 49, and tick
        // 56 returns to 0. The count of eight holds even with a sprite of two frames or none, so
        // the frame number can be larger than the sprite's frame count.
        for (int t = 1; t <= 57; ++t) {
            w.tick();
            ASSERT_EQ(w.actor(0).frame, (t / 7) % 8) << frames << " frames, tick " << t;
        }
    }
}

// ---- behaviours of the kinds that always act ----------------------------------------------------

TEST(ActorBehaviour, PlatformsTurnBeyondTheirRangeOrAtTiles) {
    ActorWorld w(emptyLevel(40, 20));
    w.add(catalogueActor(ActorKind::HorizontalPlatform, 100.0f, 50.0f)); // vx 1.0
    for (int t = 1; t <= 64; ++t) w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, 164.0f);
    EXPECT_FLOAT_EQ(w.actor(0).vx, 1.0f) << "64 pixels away is still in range";
    // It moves first and tests the range afterwards, so it overshoots to 65 pixels from home
    // before vx changes sign.
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, 165.0f);
    EXPECT_FLOAT_EQ(w.actor(0).vx, -1.0f);
    // Back at exactly 64 pixels, which is in range, so the direction does not flip a second time
    // and the platform cannot get stuck at its limit.
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, 164.0f);

    // A vertical platform (32 x 12) going down turns when its bottom meets a floor.
    romp::Level level = floorLevel();
    ActorWorld v(level);
    v.add(catalogueActor(ActorKind::VerticalPlatform, 100.0f, 40.0f)); // vy 1.0
    // Eleven ticks bring it to y = 51 with its bottom at 63, one pixel above the floor.
    for (int t = 1; t <= 11; ++t) v.tick();
    EXPECT_FLOAT_EQ(v.actor(0).vy, 1.0f);
    v.tick(); // y 52: bottom at 64
    EXPECT_FLOAT_EQ(v.actor(0).y, 52.0f);
    EXPECT_FLOAT_EQ(v.actor(0).vy, -1.0f);
    v.tick();
    EXPECT_FLOAT_EQ(v.actor(0).y, 51.0f);
}

TEST(ActorBehaviour, CloudWrapsOnceItPassesTheMapWidth) {
    ActorWorld w(emptyLevel(10, 5));                        // 160 pixels wide
    w.add(catalogueActor(ActorKind::Cloud, 159.5f, 10.0f)); // vx 0.25
    w.tick();
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, 160.0f) << "at the width it has not passed it";
    // The third step reaches 160.25, which is past the width. The cloud is then put at exactly
    // -32; the quarter pixel it went too far is not carried over.
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).x, -32.0f);
}

TEST(ActorBehaviour, ExtraLifeIsCollectedByATargetableHero) {
    struct Case {
        bool targetable;
        float heroX;
        std::int32_t lives;
        bool collected;
        std::int32_t livesAfter;
    };
    // Nine lives are the most the hero can hold. At nine the item is still used up and still gives
    // its points, pop-up and sound; only the count stays the same.
    const Case cases[] = {
        {true, 90.0f, 3, true, 4},
        {true, 90.0f, 9, true, 9},
        {false, 90.0f, 3, false, 3},
        {true, 86.0f, 3, false, 3}, // the hero's right edge 100 meets the life's left edge: no overlap
    };
    for (const Case& c : cases) {
        SoundLog log;
        ActorWorld w(emptyLevel(20, 10));
        w.audio = &log.audio;
        w.stats.lives = c.lives;
        // The hero is 14 x 38, so at x = 90 his right edge is at 104, four pixels into the item at
        // 100.
        w.hero = {c.heroX, 40.0f, 14, 38, c.targetable};
        w.add(catalogueActor(ActorKind::ExtraLife, 100.0f, 50.0f, "score1up"));
        w.tick();
        EXPECT_EQ(w.set.actors.empty(), c.collected);
        EXPECT_EQ(w.stats.lives, c.livesAfter);
        EXPECT_EQ(w.stats.score, c.collected ? 1000 : 0);
        if (c.collected) {
            ASSERT_EQ(w.set.pending.size(), 1u);
            EXPECT_EQ(w.set.pending[0].kind, ActorKind::ScorePopup);
            EXPECT_EQ(w.set.pending[0].points, 1000);
            EXPECT_FLOAT_EQ(w.set.pending[0].x, 100.0f);
            EXPECT_FLOAT_EQ(w.set.pending[0].y, 50.0f);
            EXPECT_EQ(log.played(), (Sounds{{SoundId::OneUp, 9}}));
        } else {
            EXPECT_TRUE(w.set.pending.empty());
            EXPECT_TRUE(log.played().empty());
        }
    }
}

TEST(ActorBehaviour, FreedPetBouncesOnTheFloorAndVanishesAfterItsLife) {
    ActorWorld w(floorLevel());
    w.set.spawnFreedPet(true, 200.0f, 47.5f);
    // Replaces the upward speed of -3.6 the pet is made with, so that it meets the floor on its
    // first tick: vy becomes 0.5, y goes from 47.5 to 48 and the bottom, 16 lower, is at 64.
    // Landing then sets vy to -3.2, the next hop.
    w.set.pending[0].vy = 0.3f; // + 0.2 gravity: lands with its bottom on the floor at 64
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).y, 48.0f);
    EXPECT_FLOAT_EQ(w.actor(0).x, 200.0f - 2.2f);
    EXPECT_FLOAT_EQ(w.actor(0).vy, -3.2f);
    EXPECT_EQ(w.actor(0).life, 149);
    // After 149 ticks one tick of life is left and the pet must still be in the list.
    for (int t = 2; t <= 149; ++t) w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u);
    w.tick();
    EXPECT_TRUE(w.set.actors.empty()) << "gone on its 150th tick";
}

TEST(ActorBehaviour, FlagRisesTwentyEightPixelsAndPopupsAndEffectsExpire) {
    ActorWorld w(emptyLevel(20, 20));
    w.set.spawnCheckpointFlag(50.0f, 100.0f);
    w.set.spawnScorePopup(500, 10.0f, 100.0f);
    // The sprite goes into the world's own copy of the level, which is the one the tick reads. The
    // effect needs it: its end depends on the number of frames.
    addSprite(w.world.level, "puff", 3);
    w.set.spawnEffect("puff", 30.0f, 30.0f, 2);
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).y, 99.2f);
    EXPECT_FLOAT_EQ(w.actor(1).y, 99.3f);
    EXPECT_EQ(w.actor(2).frame, 0);
    w.tick();
    EXPECT_EQ(w.actor(2).frame, 1);
    // With two ticks for each frame, frame 1 appears on tick 2 and frame 2 on tick 4, so frame 2
    // is still up on tick 5.
    for (int t = 3; t <= 5; ++t) w.tick();
    ASSERT_EQ(w.set.actors.size(), 3u);
    EXPECT_EQ(w.actor(2).frame, 2);
    w.tick(); // the effect's third frame has been shown for two ticks: it ends
    ASSERT_EQ(w.set.actors.size(), 2u);
    // Up to tick 35 the flag and the pop-up remain, the pop-up with one tick of life left.
    for (int t = 7; t <= 35; ++t) w.tick();
    ASSERT_EQ(w.set.actors.size(), 2u);
    w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u) << "the pop-up lives 36 ticks";
    // At 0.8 a tick the 28 pixels take 35 ticks. Rounding in the sums can leave y just above 72
    // and allow one more step, so the checks accept a stop anywhere less than one step past 72.
    // What must hold exactly is that the flag no longer moves.
    for (int t = 37; t <= 40; ++t) w.tick();
    const float top = w.actor(0).y;
    EXPECT_LE(top, 72.0f);
    EXPECT_GT(top, 72.0f - 0.8f);
    w.tick();
    EXPECT_EQ(w.actor(0).y, top) << "the flag stops at its top";
}

TEST(ActorBehaviour, PlacedDecorationCyclesItsFrames) {
    romp::Level level = emptyLevel(20, 20);
    addSprite(level, "main_stars", 3);
    ActorWorld w(level);
    w.add(catalogueActor(ActorKind::Decoration, 10.0f, 10.0f, "main_stars")); // timer 0: every tick
    // After frame 2 it returns to 0 and stays in the list, unlike the effect in the test before,
    // which ends with its last frame.
    const int expected[] = {1, 2, 0, 1};
    for (int f : expected) {
        w.tick();
        EXPECT_EQ(w.actor(0).frame, f);
    }
}

// ---- enemies ------------------------------------------------------------------------------------

TEST(EnemyBehaviour, ThrowersAimTheirMissiles) {
    struct Case {
        ActorKind kind;
        float heroX; // the hero's left edge; its centre is 7 pixels right
        int ticks;   // the tick that throws
        const char* left;
        const char* right;
        float dx, dy; // start relative to the thrower's position after the tick
        float vx, vy;
        std::int32_t life;
    };
    // Every thrower stands at x = 300 on the floor; walkers move before they throw.
    const Case cases[] = {
        {ActorKind::HatThrower, 400.0f, 130, "hat", "hat", 8, 4, 2.8f, 0.0f, 110},
        {ActorKind::HatThrower, 100.0f, 130, "hat", "hat", 8, 4, -2.8f, 0.0f, 110},
        {ActorKind::SwampMonster, 400.0f, 120, "swamp_scum_l", "swamp_scum_r", 8, 12, 2.4f, -0.4f, 110},
        {ActorKind::PelletShooter, 400.0f, 100, "pellet_h", "pellet_h", 8, 12, 2.7f, 0.0f, 120},
        {ActorKind::PelletShooter, 100.0f, 100, "pellet_h", "pellet_h", 8, 12, -2.7f, 0.0f, 120},
        {ActorKind::Dragon, 293.0f, 90, "drag_fire", "drag_fire", 40, 12, 3.2f, 0.0f, 110},
        {ActorKind::Dragon, 292.0f, 90, "drag_fire", "drag_fire", -8, 12, -3.2f, 0.0f, 110},
    };
    // The two dragon cases sit on either side of the left-right decision. A hero at 293 has his
    // centre at 300, level with the dragon's x, and counts as right: the fire starts 40 pixels in
    // from the dragon's x. At 292 the centre is 299 and the fire starts 8 pixels to the left of
    // it.
    for (const Case& c : cases) {
        ActorWorld w(floorLevel());
        w.hero.x = c.heroX;
        w.hero.y = 0.0f;
        const auto& info = romp::actorKindInfo(c.kind);
        // The top is 64 minus the kind's height, so every thrower starts with its feet on the
        // floor and no ticks go into falling.
        w.add(catalogueActor(c.kind, 300.0f, static_cast<float>(64 - info.h)));
        // Stops one tick short, so that the checks fix the exact tick of the throw and not just
        // that one happens.
        for (int t = 1; t < c.ticks; ++t) w.tick();
        ASSERT_TRUE(w.set.pending.empty()) << static_cast<int>(c.kind);
        w.tick();
        ASSERT_EQ(w.set.pending.size(), 1u) << static_cast<int>(c.kind);
        const Actor& thrower = w.actor(0);
        const Actor& m = w.set.pending[0];
        EXPECT_EQ(m.name, c.left);
        EXPECT_EQ(m.nameRight, c.right);
        // Measured from where the thrower stands now, since a walker has moved a long way from x =
        // 300 by this time.
        EXPECT_FLOAT_EQ(m.x, thrower.x + c.dx) << static_cast<int>(c.kind);
        EXPECT_FLOAT_EQ(m.y, thrower.y + c.dy);
        EXPECT_FLOAT_EQ(m.vx, c.vx) << static_cast<int>(c.kind) << " hero " << c.heroX;
        EXPECT_FLOAT_EQ(m.vy, c.vy);
        EXPECT_EQ(m.life, c.life);
        EXPECT_TRUE(m.harmful);
        // The counter starts again with the throw, which gives the same wait before the next one.
        EXPECT_EQ(thrower.timer, 0);
    }
}

TEST(EnemyBehaviour, WitchCastsTowardTheHeroEveryNinetyFiveTicks) {
    SoundLog log;
    ActorWorld w(emptyLevel(60, 30));
    w.audio = &log.audio;
    w.hero.x = 400.0f;
    w.hero.y = 300.0f;
    w.add(catalogueActor(ActorKind::Witch, 300.0f, 200.0f));
    for (int t = 1; t < 95; ++t) w.tick();
    EXPECT_TRUE(w.set.pending.empty());
    w.tick();
    const Actor& witch = w.actor(0);
    // The position is worked out from home and the tick count, not summed step by step. At tick 95
    // the sine of 2.375 is about 0.694 and the cosine of 3.8 about -0.791, which puts the witch
    // near (359, 174.7).
    EXPECT_NEAR(witch.x, 300.0f + 85.0f * std::sin(0.025f * 95.0f), 1e-3);
    EXPECT_NEAR(witch.y, 200.0f + 32.0f * std::cos(0.04f * 95.0f), 1e-3);
    EXPECT_EQ(witch.dir, 1);
    ASSERT_EQ(w.set.pending.size(), 1u);
    const Actor& zap = w.set.pending[0];
    // The aim runs from the witch's own x and y to the hero's centre, not from the point where the
    // zap starts. Here dx is about 48, dy 144.3 and the distance 152.1, so the speed of 3 splits
    // into roughly 0.95 across and 2.85 down.
    const float dx = 407.0f - witch.x;
    const float dy = 319.0f - witch.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    EXPECT_EQ(zap.name, "witch_zap");
    EXPECT_FLOAT_EQ(zap.x, witch.x + 8.0f);
    EXPECT_FLOAT_EQ(zap.y, witch.y + 14.0f);
    EXPECT_NEAR(zap.vx, 3.0f * dx / d, 1e-5);
    EXPECT_NEAR(zap.vy, 3.0f * dy / d, 1e-5);
    EXPECT_EQ(zap.life, 130);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Witch, 6}}));
}

TEST(EnemyBehaviour, SnakeHissesAtNinetyOnlyWhenTheHeroIsNear) {
    for (float heroX : {400.0f, 414.0f}) { // centres 407 and 421: 107 and 121 from the snake's x
        SoundLog log;
        ActorWorld w(floorLevel());
        w.audio = &log.audio;
        w.hero.x = heroX;
        w.add(catalogueActor(ActorKind::Snake, 300.0f, 44.0f));
        for (int t = 1; t <= 89; ++t) w.tick();
        EXPECT_TRUE(log.played().empty());
        w.tick();
        EXPECT_EQ(log.played().size(), heroX < 410.0f ? 1u : 0u) << heroX;
        // The timer goes on after the hiss up to 140 and returns to 0 on tick 141. That happens
        // whether or not the hero was near.
        for (int t = 91; t <= 140; ++t) w.tick();
        EXPECT_EQ(w.actor(0).timer, 140);
        w.tick();
        EXPECT_EQ(w.actor(0).timer, 0);
        EXPECT_FLOAT_EQ(w.actor(0).x, 300.0f) << "it does not move";
        EXPECT_EQ(w.actor(0).dir, 1);
    }
}

TEST(EnemyBehaviour, CrusherFallsOnlyWhenTheHeroIsBelowAndNear) {
    struct Case {
        float heroX, heroY;
        bool falls;
    };
    // The crusher (24 x 24) rests at (100, 100): centre x 112. The hero's centre is (x+7, y+19).
    const Case cases[] = {
        {112.0f - 7.0f + 35.5f, 100.0f, true}, {112.0f - 7.0f + 36.0f, 100.0f, false},
        {112.0f - 7.0f - 35.5f, 100.0f, true}, {112.0f - 7.0f, 100.0f - 19.0f, false},
        {112.0f - 7.0f, 100.0f - 18.5f, true},
    };
    // Both limits are strict. Sideways the centres must be less than 36 pixels apart: 35.5 starts
    // the fall, 36 does not. Downward the hero's centre must be below the crusher's top at 100: a
    // centre at exactly 100 does not count, 100.5 does.
    for (const Case& c : cases) {
        ActorWorld w(emptyLevel(40, 30));
        w.hero.x = c.heroX;
        w.hero.y = c.heroY;
        w.add(catalogueActor(ActorKind::Crusher, 100.0f, 100.0f));
        w.tick();
        EXPECT_EQ(w.actor(0).phase, c.falls ? 1 : 0) << c.heroX << "," << c.heroY;
        EXPECT_FLOAT_EQ(w.actor(0).vy, c.falls ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(w.actor(0).y, 100.0f) << "the fall starts on the next tick";
    }
}

TEST(EnemyBehaviour, CrusherDropsAtMostOneHundredTwentyRestsAndRises) {
    SoundLog log;
    ActorWorld w(emptyLevel(40, 30)); // no floor below
    w.audio = &log.audio;
    // The hero cannot be targeted here, and the crusher falls for him all the same; being below
    // and near is enough.
    w.hero = {105.0f, 200.0f, 14, 38, false};
    w.add(catalogueActor(ActorKind::Crusher, 100.0f, 100.0f));
    w.tick();
    ASSERT_EQ(w.actor(0).phase, 1);
    float y = 100.0f;
    float vy = 0.5f;
    int ticks = 0;
    // The tick limit ends the loop if the crusher never leaves its falling phase, and the checks
    // after it then fail.
    while (w.actor(0).phase == 1 && ticks < 100) {
        w.tick();
        ++ticks;
        // The speed grows before the move, so the first step is 0.95 and not 0.5. The cap of 6 is
        // reached on the 13th step, at y = 147.1.
        vy = std::min(vy + 0.45f, 6.0f);
        y += vy;
        ASSERT_FLOAT_EQ(w.actor(0).y, y) << ticks;
    }
    // From 147.1 the steps are 6 pixels: 219.1 is 119.1 below home and still falling, and the next
    // step stops at 225.1. The crusher rests where it got to; it is not pulled back to 220.
    EXPECT_GT(y, 220.0f);
    EXPECT_LE(y - vy, 220.0f) << "it stops on the first tick past 120 pixels";
    EXPECT_EQ(w.actor(0).phase, 2);
    EXPECT_EQ(w.actor(0).timer, 30);
    EXPECT_FLOAT_EQ(w.actor(0).vy, 0.0f);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Thump2, 6}}));
    for (int t = 1; t <= 29; ++t) w.tick();
    EXPECT_EQ(w.actor(0).phase, 2);
    // The 30th tick of rest only changes the phase. The rise of one pixel a tick begins on the
    // tick after.
    w.tick();
    EXPECT_EQ(w.actor(0).phase, 3);
    EXPECT_FLOAT_EQ(w.actor(0).y, y);
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).y, y - 1.0f);
    for (int t = 0; t < 200 && w.actor(0).phase == 3; ++t) w.tick();
    EXPECT_EQ(w.actor(0).phase, 0);
    // From 225.1, steps of one pixel would pass 100.1 and then 99.1. The exact 100 shows that the
    // last step ends at home, so the crusher does not drift from fall to fall.
    EXPECT_FLOAT_EQ(w.actor(0).y, 100.0f);

    // Landing on a floor ends the fall there: the falling box is tested at its truncated position,
    // which passes 100.95, 102.35, 104.2, 106.5, 109.25, 112.45, 116.1, 120.2: the bottom of that
    // last one lies on a floor at 144. A floor at 160 is passed over (135.2, then 141.1).
    for (int row : {9, 10}) {
        romp::Level level = emptyLevel(40, 30);
        fillRow(level, row, 0, 39);
        ActorWorld f(level);
        f.hero = {105.0f, 200.0f, 14, 38, false};
        f.add(catalogueActor(ActorKind::Crusher, 100.0f, 100.0f));
        // One tick to notice the hero and eight to fall, which leads to 120.2.
        for (int t = 0; t < 9; ++t) f.tick();
        EXPECT_EQ(f.actor(0).phase, row == 9 ? 2 : 1) << row;
        EXPECT_NEAR(f.actor(0).y, 120.2f, 1e-4);
        // Four more ticks. Over the floor at 144 the crusher is resting; over the one at 160 it
        // still falls, with the bottom of its truncated box at 159 on one tick and 165 on the
        // next.
        for (int t = 0; t < 4; ++t) f.tick();
        EXPECT_EQ(f.actor(0).phase, row == 9 ? 2 : 1) << row;
        if (row == 10) {
            EXPECT_NEAR(f.actor(0).y, 141.1f, 1e-4);
        }
    }
}

TEST(EnemyBehaviour, CyclopsWalksFasterBelowHalfItsHitPoints) {
    struct Case {
        std::int32_t hp;
        float speed;
    };
    // The change comes at half and not only below it: 9 of 18 hit points already give 1.8, while
    // 10 still give 1.25.
    const Case cases[] = {{18, 1.25f}, {10, 1.25f}, {9, 1.8f}, {1, 1.8f}};
    for (const Case& c : cases) {
        ActorWorld w(emptyLevel(40, 30));
        Actor cyc = catalogueActor(ActorKind::Cyclops, 300.0f, 100.0f);
        // The cases are chosen around a maximum of 18; if the catalogue changes it, the test stops
        // here and does not fail on the speeds.
        ASSERT_EQ(cyc.maxHp, 18);
        cyc.hp = c.hp;
        w.add(cyc);
        w.tick();
        EXPECT_FLOAT_EQ(w.actor(0).vx, -c.speed) << c.hp;
        EXPECT_FLOAT_EQ(w.actor(0).x, 300.0f - c.speed) << c.hp;
    }
}

TEST(EnemyBehaviour, CyclopsJumpsOnTheFloorAndThrowsHorns) {
    SoundLog log;
    ActorWorld w(floorLevel());
    w.audio = &log.audio;
    w.hero.x = 500.0f;
    // The height of 54 puts its feet on the floor at 64. It starts out walking left, away from the
    // hero, so the later turn can be seen.
    w.add(catalogueActor(ActorKind::Cyclops, 300.0f, 10.0f)); // 40 x 54, standing at y = 10
    for (int t = 1; t <= 74; ++t) w.tick();
    EXPECT_TRUE(w.set.pending.empty());
    w.tick(); // 75: a horn, toward the hero on the right, from its right edge
    ASSERT_EQ(w.set.pending.size(), 1u);
    EXPECT_EQ(w.set.pending[0].name, "cyc_horn_l");
    EXPECT_EQ(w.set.pending[0].nameRight, "cyc_horn_r");
    // The horn leaves from the side nearer the hero, although the cyclops still faces and walks
    // the other way.
    EXPECT_FLOAT_EQ(w.set.pending[0].x, w.actor(0).x + 40.0f);
    EXPECT_FLOAT_EQ(w.set.pending[0].y, 28.0f);
    EXPECT_FLOAT_EQ(w.set.pending[0].vx, 3.4f);
    EXPECT_FLOAT_EQ(w.set.pending[0].vy, -0.5f);
    EXPECT_EQ(w.set.pending[0].life, 140);
    EXPECT_EQ(w.actor(0).dir, -1) << "throwing does not turn it";
    for (int t = 76; t <= 89; ++t) w.tick();
    EXPECT_EQ(w.actor(0).dir, -1);
    w.tick(); // 90: it turns to the hero
    EXPECT_EQ(w.actor(0).dir, 1);
    for (int t = 91; t <= 109; ++t) w.tick();
    EXPECT_TRUE(log.played().empty());
    w.tick(); // 110: on the floor, it jumps
    // The jump only sets the speed on this tick; y changes on the following one.
    EXPECT_FLOAT_EQ(w.actor(0).vy, -5.6f);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Cyclops, 8}}));
    w.tick();
    EXPECT_LT(w.actor(0).y, 10.0f);
}

TEST(EnemyBehaviour, JumperLeapsTowardTheHeroAfterFortyFiveTicksOnTheFloor) {
    ActorWorld w(floorLevel());
    w.hero.x = 100.0f;
    Actor jumper = catalogueActor(ActorKind::Jumper, 300.0f, 36.0f); // 20 x 28
    // Faces away from the hero at first, so the leap has to turn it round.
    jumper.dir = 1;
    w.add(jumper);
    // Standing at 36 + 28 = 64 it is on the floor from the first tick, so each tick counts and the
    // 45th is the leap.
    for (int t = 1; t <= 44; ++t) w.tick();
    EXPECT_EQ(w.actor(0).timer, 44);
    EXPECT_FLOAT_EQ(w.actor(0).vy, 0.0f);
    w.tick();
    EXPECT_EQ(w.actor(0).timer, 0);
    EXPECT_FLOAT_EQ(w.actor(0).vy, -5.0f);
    EXPECT_EQ(w.actor(0).dir, -1);
    w.tick(); // vy -4.72: up from 36 toward round(31.28)
    EXPECT_FLOAT_EQ(w.actor(0).y, 31.0f);
    EXPECT_NEAR(w.actor(0).vy, -4.72f, 1e-5);
}

TEST(EnemyBehaviour, HomingFlyerAndFlyersFollowTheirPaths) {
    ActorWorld w(emptyLevel(60, 30));
    w.hero.x = 400.0f - 7.0f; // centre (400, 219)
    w.hero.y = 200.0f;
    w.add(catalogueActor(ActorKind::HomingFlyer, 86.0f, 201.0f)); // 28 x 36: centre (100, 219)
    w.add(catalogueActor(ActorKind::Flyer, 300.0f, 100.0f));
    w.add(catalogueActor(ActorKind::Vulture, 300.0f, 100.0f));
    w.tick();
    // Both centres are at height 219, so the whole speed of 1.15 goes into x and y does not
    // change.
    EXPECT_FLOAT_EQ(w.actor(0).x, 86.0f + 1.15f);
    EXPECT_FLOAT_EQ(w.actor(0).y, 201.0f);
    EXPECT_EQ(w.actor(0).dir, 1);
    // Flyer and vulture are tested after one tick, where the angle is one step of 0.04, 0.06 or
    // 0.07. The flyer circles its home in both directions; the vulture moves steadily sideways,
    // 1.6 a tick, and only its height swings.
    EXPECT_NEAR(w.actor(1).x, 300.0f + 56.0f * std::sin(0.04f), 1e-4);
    EXPECT_NEAR(w.actor(1).y, 100.0f + 20.0f * std::cos(0.06f), 1e-4);
    EXPECT_NEAR(w.actor(2).x, 300.0f - 1.6f, 1e-4);
    EXPECT_NEAR(w.actor(2).y, 100.0f + 26.0f * std::sin(0.07f), 1e-4);
    for (int t = 2; t <= 74; ++t) w.tick();
    EXPECT_EQ(w.actor(2).dir, -1);
    // Tick 74 was at 118.4 pixels from home and had not turned. Tick 75 comes to 120, where
    // rounding in the sums could tip the result, so the direction is looked at only after the tick
    // that follows.
    w.tick();
    w.tick(); // by 76 x 1.6 = 121.6 pixels from home it has turned
    EXPECT_EQ(w.actor(2).dir, 1);
}

// ---- the touch ----------------------------------------------------------------------------------

TEST(ActorTouch, OneHitPerTickFromTheFirstHarmfulActor) {
    ActorWorld w(emptyLevel(40, 20));
    w.hero = {100.0f, 100.0f, 14, 38, true};
    // Crushers (24 x 24) in no phase of their own stay where they are; both overlap the hero.
    Actor right = catalogueActor(ActorKind::Crusher, 105.0f, 110.0f); // centre 117 > hero centre 107
    Actor left = catalogueActor(ActorKind::Crusher, 85.0f, 110.0f);
    right.phase = 5;
    left.phase = 5;
    w.add(right);
    w.add(left);
    w.tick();
    EXPECT_TRUE(w.report.heroHit);
    // Both crushers overlap the hero, yet the damage is 1: the first one in list order decides the
    // damage and the direction, and the second adds nothing.
    EXPECT_EQ(w.report.damage, 1);
    EXPECT_EQ(w.report.direction, -1) << "from the first actor, right of the hero's centre";
    EXPECT_EQ(w.set.actors.size(), 2u) << "harmful enemies stay";

    w.hero.targetable = false;
    w.tick();
    // The previous tick reported a hit, so each tick must begin with a clean report.
    EXPECT_FALSE(w.report.heroHit);

    // The shrunk boxes: the enemy's (x+2, ..., w-4) against the hero's (x+2, y+4, 10, 32).
    struct Case {
        float x, y;
        bool hits;
    };
    const Case cases[] = {
        {100.0f + 10.0f, 110.0f, false},                         // its box from 112 meets the hero's end at 112
        {100.0f + 9.5f, 110.0f, true},   {80.0f, 110.0f, false}, // its box ends at 102, where the hero's starts
        {80.5f, 110.0f, true},           {100.0f, 100.0f + 34.0f, false}, {100.0f, 100.0f + 33.5f, true},
        {100.0f, 82.0f, false},          {100.0f, 82.5f, true},
    };
    // The rows with x = 100 test the height. The hero's box runs from 104 to 136. A crusher at 134
    // has its box start at 136, and one at 82 has it end at 82 + 2 + 20 = 104; both only touch.
    // Half a pixel closer overlaps.
    for (const Case& c : cases) {
        ActorWorld t(emptyLevel(40, 20));
        t.hero = {100.0f, 100.0f, 14, 38, true};
        Actor a = catalogueActor(ActorKind::Crusher, c.x, c.y);
        a.phase = 5;
        t.add(a);
        t.tick();
        EXPECT_EQ(t.report.heroHit, c.hits) << c.x << "," << c.y;
        if (c.hits) {
            // The hero is pushed away from the crusher's middle. At x = 80.5 that is 92.5, left of
            // his centre at 107, so he goes right; at 109.5 it is 121.5 and he goes left.
            EXPECT_EQ(t.report.direction, c.x + 12.0f <= 107.0f ? 1 : -1);
        }
    }
}

TEST(ActorTouch, AMissileThatTouchesIsUsedUp) {
    ActorWorld w(emptyLevel(40, 20));
    w.hero = {100.0f, 100.0f, 14, 38, true};
    w.set.spawnMissile("hat", "hat", 97.0f, 110.0f, 2.8f, 0.0f, 110); // flies to 99.8 first
    w.tick();
    EXPECT_TRUE(w.report.heroHit);
    EXPECT_EQ(w.report.direction, 1) << "hero centre 107 >= missile centre 104.8";
    // The missile is removed within the tick in which it hits, so it cannot hit again on the next.
    EXPECT_TRUE(w.set.actors.empty());
}

// ---- damage -------------------------------------------------------------------------------------

TEST(ActorDamage, HitSoundsWhileItLives) {
    struct Case {
        ActorKind kind;
        SoundId sound;
        std::int32_t priority;
    };
    const Case cases[] = {{ActorKind::Skeleton, SoundId::SkelHit, 5},
                          {ActorKind::Cyclops, SoundId::Cyclops, 8},
                          {ActorKind::Zombie, SoundId::Bonk, 5}};
    for (const Case& c : cases) {
        SoundLog log;
        ActorWorld w(emptyLevel(40, 20));
        Actor a = catalogueActor(c.kind, 100.0f, 100.0f);
        // Three hit points for every kind, so that a hit of 2 leaves each of them alive whatever
        // the catalogue gives it.
        a.hp = 3;
        const std::size_t i = w.add(a);
        // Called directly and not through a tick, so whatever the damage creates can be read from
        // `pending` before it joins.
        w.set.damage(w.actor(i), 2, w.stats, &log.audio, w.randomState, w.report);
        EXPECT_EQ(w.actor(i).hp, 1);
        EXPECT_EQ(w.actor(i).flashTicks, 6);
        EXPECT_TRUE(w.actor(i).active);
        EXPECT_EQ(log.played(), (Sounds{{c.sound, c.priority}}));
        EXPECT_EQ(w.stats.score, 0);
        EXPECT_TRUE(w.set.pending.empty());
        // The generator is left alone by a hit that does not kill; a draw here would shift every
        // later random result.
        EXPECT_EQ(w.randomState, 0u);
    }
}

TEST(ActorDamage, KillGivesScorePopupEffectAndKillSound) {
    struct Case {
        ActorKind kind;
        std::int32_t scoreBefore;
        std::uint32_t random;
        Sounds sounds;
        bool draws;
    };
    // From state 0 the draw is 3960563, 2 modulo 3: the third splat. From state 1 the draw is
    // (1664525 + 1013904223) >> 8 = 3967065, 0 modulo 3.
    const Case cases[] = {
        {ActorKind::Zombie, 0, 0, {{SoundId::Splat5, 6}}, true},
        {ActorKind::Zombie, 0, 1, {{SoundId::Splat1, 6}}, true},
        {ActorKind::Skeleton, 0, 0, {{SoundId::SkelDie, 7}}, false},
        {ActorKind::Zombie, 19800, 0, {{SoundId::OneUp, 10}}, false}, // 250 points cross 20000
    };
    // In the last case 19800 + 250 = 20050 passes 20000. The extra-life sound then takes the place
    // of the splat sound, and because no splat has to be chosen, nothing is drawn from the
    // generator.
    for (const Case& c : cases) {
        SoundLog log;
        ActorWorld w(emptyLevel(40, 20));
        w.stats.score = c.scoreBefore;
        w.randomState = c.random;
        const std::size_t i = w.add(catalogueActor(c.kind, 100.0f, 60.0f));
        w.set.damage(w.actor(i), 5, w.stats, &log.audio, w.randomState, w.report);
        // This reference stays valid because the pop-up and the splat go to `pending`, and
        // `actors` is not resized.
        const Actor& a = w.actor(i);
        EXPECT_FALSE(a.active);
        EXPECT_EQ(w.stats.score, c.scoreBefore + a.points);
        EXPECT_EQ(log.played(), c.sounds) << static_cast<int>(c.kind);
        EXPECT_EQ(w.randomState != c.random, c.draws);
        ASSERT_EQ(w.set.pending.size(), 2u);
        const Actor& popup = w.set.pending[0];
        EXPECT_EQ(popup.kind, ActorKind::ScorePopup);
        EXPECT_EQ(popup.points, a.points);
        // The pop-up starts at the middle of the top edge and the splat at the centre of the box.
        // For the zombie, 18 x 34 at (100, 60), these are (109, 60) and (109, 77).
        EXPECT_FLOAT_EQ(popup.x, 100.0f + static_cast<float>(a.w) / 2.0f);
        EXPECT_FLOAT_EQ(popup.y, 60.0f);
        const Actor& splat = w.set.pending[1];
        EXPECT_EQ(splat.name, "splat");
        EXPECT_EQ(splat.timer, 3);
        EXPECT_FLOAT_EQ(splat.x, 100.0f + static_cast<float>(a.w) / 2.0f);
        EXPECT_FLOAT_EQ(splat.y, 60.0f + static_cast<float>(a.h) / 2.0f);
        EXPECT_FALSE(w.report.bossDefeated);
    }
}

TEST(ActorDamage, BossDeathScattersSixExplosionsAndIsReported) {
    SoundLog log;
    ActorWorld w(emptyLevel(40, 20));
    w.randomState = 12345;
    const std::size_t i = w.add(catalogueActor(ActorKind::Cyclops, 200.0f, 50.0f));
    w.set.damage(w.actor(i), 100, w.stats, &log.audio, w.randomState, w.report);
    EXPECT_TRUE(w.report.bossDefeated);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Explo2, 10}, {SoundId::Awesome2, 10}}));
    EXPECT_EQ(w.stats.score, 10000);
    // The score pop-up, one explosion at the centre of the 40 x 54 box, (200 + 20, 50 + 27), and
    // six scattered ones.
    ASSERT_EQ(w.set.pending.size(), 8u);
    EXPECT_EQ(w.set.pending[1].name, "explode");
    EXPECT_FLOAT_EQ(w.set.pending[1].x, 220.0f);
    EXPECT_FLOAT_EQ(w.set.pending[1].y, 77.0f);
    EXPECT_EQ(w.set.pending[1].timer, 3);

    // Each explosion takes two steps of the generator: the first gives y, the second x.
    std::uint32_t state = 12345;
    for (std::size_t k = 2; k < 8; ++k) {
        // The same generator step worked out by hand; the unsigned product wraps at 32 bits, and
        // the comparison relies on that.
        state = state * 1664525u + 1013904223u;
        const std::uint32_t a = state;
        state = state * 1664525u + 1013904223u;
        const std::uint32_t b = state;
        const Actor& e = w.set.pending[k];
        EXPECT_EQ(e.name, "explode");
        EXPECT_EQ(e.timer, 4);
        // The draw drops its low 8 bits before the remainder. The results lie 0 to 39 pixels from
        // the left side and 0 to 47 from the top, so each explosion starts inside the boss's box.
        EXPECT_FLOAT_EQ(e.x, 200.0f + static_cast<float>((b >> 8) % 40)) << k;
        EXPECT_FLOAT_EQ(e.y, 50.0f + static_cast<float>((a >> 8) % 48)) << k;
    }
    // Exactly twelve steps have been taken, two for each scattered explosion. The boss's death
    // sounds draw nothing, unlike the choice of splat for a zombie.
    EXPECT_EQ(w.randomState, state);
}

TEST(ActorDamage, NoAudioMeansSilenceButTheSameDraws) {
    ActorWorld w(emptyLevel(40, 20));
    const std::size_t i = w.add(catalogueActor(ActorKind::Zombie, 100.0f, 60.0f));
    w.set.damage(w.actor(i), 5, w.stats, nullptr, w.randomState, w.report);
    EXPECT_FALSE(w.actor(i).active);
    // One step from state 0 gives just the added constant. The splat is drawn even though nothing
    // can play it, so a game without sound runs through the same random numbers as one with it.
    EXPECT_EQ(w.randomState, 1013904223u);
}

} // namespace
