// The hero on small maps built in code, tick by tick: reset, running and friction, skids, crouching,
// looking, jumps and ceilings, walls, stepping down, ladders, platforms, throwing, falling out of the
// map, hits, the exit, touched tiles and the frame drawn.

#include "world/Player.h"
#include "ActorWorldFixture.h"
#include "world/Random.h"
#include "world/Weapons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;
using romp::Controls;
using romp::Player;
using romp::SoundId;

// Drives a hero through single updates on small hand-made maps and compares the state left behind
// with numbers worked out by hand. Most tests build a HeroWorld, put the hero somewhere with
// place, feed it controls through tick or runTable, and then read its fields, the sound log, the
// pending actors or the events. State carries over from tick to tick, so each expected value
// depends on the ticks before it. The reset and drawing tests use a bare Player instead, and some
// hit and exit tests call the hero's methods directly between ticks.
constexpr float kNear = 1e-3f;

// Controls of one tick.
Controls held(bool left, bool right, bool up, bool down) {
    Controls c;
    c.left = left;
    c.right = right;
    c.up = up;
    c.down = down;
    return c;
}
const Controls kIdle{};
const Controls kRight = held(false, true, false, false);
const Controls kLeft = held(true, false, false, false);
const Controls kUp = held(false, false, true, false);
const Controls kDown = held(false, false, false, true);
// A jump starts on the tick with jumpPressed; the later ticks pass false, so they only keep the
// button down. This way a held jump stretches the rise but does not start another jump on landing.
Controls withJump(Controls c, bool pressed = true) {
    c.jumpHeld = true;
    c.jumpPressed = pressed;
    return c;
}
Controls withFire(Controls c) {
    c.firePressed = true;
    return c;
}

// The floor of the tests: row 8 has a solid top, so a hero standing on it has y = 128 - 38 = 90.
constexpr float kFloorY = 90.0f;

// Row 8 is the only solid row, so h must be at least 9. The rows above are open air, and a hero
// that gets below the row meets nothing more.
romp::Level floorLevel(std::uint16_t w = 30, std::uint16_t h = 10) {
    romp::Level level = emptyLevel(w, h);
    fillRow(level, 8, 0, w - 1);
    return level;
}

// One hero in one world, ticked as the world step does it.
struct HeroWorld {
    romp::WorldLevel world;
    romp::ActorSet set;
    romp::GameStats stats;
    Player hero;
    // Starting from 0 makes the random draws repeatable, which the hit tests rely on when they
    // name the exact sound and the state after it.
    std::uint32_t randomState = 0;
    romp::WorldEventList events;
    // With null the hero runs silently. A test that checks sounds points this at the audio of a
    // SoundLog declared before the HeroWorld, so that the log outlives it.
    romp::AudioSystem* audio = nullptr;

    explicit HeroWorld(const romp::Level& level, std::int32_t number = 5) {
        world.prepare(level, number);
        // The world has to be prepared first, because reset reads the start position from it.
        hero.reset(world);
        // The reset grants 40 ticks of protection, which would swallow weak hits and make the hero
        // blink; the tests start without it.
        hero.invulnerableTicks = 0;
    }

    // Only the position and the ground flag change. Speed, facing and timers stay as the ticks
    // before left them, so a test that places the hero a second time must set the speed itself
    // where it matters.
    void place(float x, float y, bool onGround) {
        hero.x = x;
        hero.y = y;
        hero.onGround = onGround;
    }

    void tick(const Controls& c) {
        // Events are cleared for each tick, so a test sees those of the last tick alone. The
        // pending actors are not cleared and are not moved into set.actors either: shots and smoke
        // pile up there, do not fly, and do not count towards the shot limit.
        events.clear();
        hero.update(c, world, set, stats, audio, randomState, events);
    }
};

// One row of a tick table: the controls of the tick and the hero after it.
struct TickRow {
    Controls controls;
    float x;
    float y;
    float vx;
    float vy;
    bool onGround;
};

// Plays the rows in order without a reset, so the positions in a table are absolute and build on
// each other, and a second call goes on where the first one ended. The speed is changed before the
// move: from x = 100 at rest, one tick of 0.24 already gives x = 100.24.
void runTable(HeroWorld& w, const std::vector<TickRow>& rows) {
    int t = 0;
    for (const TickRow& r : rows) {
        ++t;
        w.tick(r.controls);
        // Names the row, counted from 1, in each failure message. The checks don't abort, so one
        // wrong tick usually makes the following rows fail too; the first one reported is the one
        // to look at.
        SCOPED_TRACE("tick " + std::to_string(t));
        EXPECT_NEAR(w.hero.x, r.x, kNear);
        EXPECT_NEAR(w.hero.y, r.y, kNear);
        EXPECT_NEAR(w.hero.vx, r.vx, kNear);
        EXPECT_NEAR(w.hero.vy, r.vy, kNear);
        EXPECT_EQ(w.hero.onGround, r.onGround);
    }
}

// ---- reset ----------------------------------------------------------------------------------------

romp::ActorPlacement placement(const std::string& name, std::int16_t x, std::int16_t y) {
    romp::ActorPlacement p;
    p.spriteName = name;
    p.x = x;
    p.y = y;
    return p;
}

TEST(PlayerReset, CheckpointThenFirstStartPlacementThenDefault) {
    romp::Level level = emptyLevel(20, 10);
    // The skeleton is passed over because it is no start, and MAIN_L wins over main_r because it
    // comes first in the list. The capitals show that the case of the name does not matter.
    level.placements = {placement("skeleton", 5, 6), placement("MAIN_L", 40, 50), placement("main_r", 70, 80)};
    romp::WorldLevel world;
    world.prepare(level, 5);
    romp::GameStats stats;

    Player p;
    // These fields are made dirty on purpose, so the checks after the reset show that it clears
    // leftovers of an earlier life rather than finding fresh defaults.
    p.vx = 3.0f;
    p.dying = true;
    p.deathDone = true;
    p.lookOffset = 30;
    p.walkFrame = 4;
    p.reset(world);
    EXPECT_FLOAT_EQ(p.x, 40.0f);
    EXPECT_FLOAT_EQ(p.y, 50.0f);
    EXPECT_EQ(p.facing, -1) << "the start placement faces left";
    EXPECT_EQ(p.invulnerableTicks, 40);
    EXPECT_TRUE(p.alive);
    EXPECT_FALSE(p.dying);
    EXPECT_FALSE(p.deathDone);
    EXPECT_EQ(p.vx, 0.0f);
    EXPECT_EQ(p.lookOffset, 0);
    EXPECT_EQ(p.walkFrame, 0);
    EXPECT_FALSE(p.onGround);

    // The placements are still in the level, so this shows that a saved checkpoint goes before
    // them.
    world.checkpointSaved = true;
    world.checkpointX = 300;
    world.checkpointY = 12;
    p.reset(world);
    EXPECT_FLOAT_EQ(p.x, 300.0f);
    EXPECT_FLOAT_EQ(p.y, 12.0f);
    EXPECT_EQ(p.facing, 1) << "a checkpoint restart faces right";

    // The name has to match as a whole: main_rx merely begins like a start name, so the hero falls
    // back to the default position (64, 64), facing right.
    level.placements = {placement("main_rx", 1, 2)};
    world.prepare(level, 5);
    world.checkpointSaved = false;
    p.reset(world);
    EXPECT_FLOAT_EQ(p.x, 64.0f);
    EXPECT_FLOAT_EQ(p.y, 64.0f);
    EXPECT_EQ(p.facing, 1);
}

// ---- running ----------------------------------------------------------------------------------------

TEST(PlayerRun, AcceleratesToTheRunSpeedAndWalkAnimates) {
    HeroWorld w(floorLevel());
    w.place(100.0f, kFloorY, true);
    // Each tick adds 0.24 to the speed. The first tick stays at 0.24, just under the quarter pixel
    // that counts as walking, so the five counted ticks are the second to the sixth.
    runTable(w, {
                    {kRight, 100.24f, kFloorY, 0.24f, 0.0f, true},
                    {kRight, 100.72f, kFloorY, 0.48f, 0.0f, true},
                    {kRight, 101.44f, kFloorY, 0.72f, 0.0f, true},
                    {kRight, 102.40f, kFloorY, 0.96f, 0.0f, true},
                    {kRight, 103.60f, kFloorY, 1.20f, 0.0f, true},
                    {kRight, 105.04f, kFloorY, 1.44f, 0.0f, true},
                });
    EXPECT_EQ(w.hero.walkFrame, 1) << "the fifth tick above a quarter pixel per tick advances the frame";
    EXPECT_EQ(w.hero.walkFrameTicks, 0);
    // Twelve ticks of 0.24 would give 2.88. After eleven the speed is 2.64, so the limit of 2.65
    // cuts in only on the last one.
    for (int t = 0; t < 6; ++t) w.tick(kRight);
    EXPECT_NEAR(w.hero.vx, 2.65f, kNear) << "capped";
    EXPECT_EQ(w.hero.runTicks, 12);
    EXPECT_EQ(w.hero.facing, 1);

    // Released: friction 0.12 per tick, no skid after a short run.
    w.tick(kIdle);
    EXPECT_NEAR(w.hero.vx, 2.53f, kNear);
    EXPECT_FALSE(w.hero.skidding);
    // 2.53 / 0.12 takes 22 more ticks to reach zero, so 30 are enough. Friction stops at zero and
    // does not push the hero the other way.
    for (int t = 0; t < 30; ++t) w.tick(kIdle);
    EXPECT_EQ(w.hero.vx, 0.0f);
    EXPECT_EQ(w.hero.runTicks, 0);
    EXPECT_EQ(w.hero.walkFrame, 0);

    // Both directions at once slow the hero like none, and keep the facing.
    w.hero.vx = -1.0f;
    w.tick(held(true, true, false, false));
    EXPECT_NEAR(w.hero.vx, -0.88f, kNear);
    EXPECT_EQ(w.hero.facing, 1);
}

TEST(PlayerRun, InTheAirAccelerationIsLower) {
    // The map has no floor, so nothing ends the fall. Steering gains 0.16 per tick instead of
    // 0.24, and gravity adds 0.27 to vy before the move: 20 + 0.27 = 20.27, then + 0.54 = 20.81.
    HeroWorld w(emptyLevel(30, 40));
    w.place(100.0f, 20.0f, false);
    runTable(w, {
                    {kLeft, 99.84f, 20.27f, -0.16f, 0.27f, false},
                    {kLeft, 99.52f, 20.81f, -0.32f, 0.54f, false},
                });
    EXPECT_EQ(w.hero.facing, -1);
    EXPECT_EQ(w.hero.runTicks, 0) << "only running on the ground counts";
}

TEST(PlayerRun, ALongFastRunReleasedSkidsWithSmoke) {
    SoundLog log;
    HeroWorld w(floorLevel());
    w.audio = &log.audio;
    w.place(32.0f, kFloorY, true);
    // Fifty ticks reach top speed and count as a long run, while the twelve of the first run test
    // were too few for a skid. The hero covers about 119 pixels, well inside the map of 480.
    for (int t = 0; t < 50; ++t) w.tick(kRight);
    ASSERT_EQ(w.hero.runTicks, 50);
    // The smoke is placed from the position before the release tick moves the hero, so it has to
    // be noted here.
    const float xBefore = w.hero.x;
    // Dropped so that the size checked below counts only what the skid itself adds.
    w.set.pending.clear();

    w.tick(kIdle);
    EXPECT_TRUE(w.hero.skidding);
    EXPECT_EQ(w.hero.runTicks, 0);
    EXPECT_NEAR(w.hero.vx, 2.53f, kNear);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Skid, 4}}));
    ASSERT_EQ(w.set.pending.size(), 1u);
    const Actor& smoke = w.set.pending[0];
    EXPECT_EQ(smoke.kind, ActorKind::Decoration);
    EXPECT_EQ(smoke.name, "smoke1");
    EXPECT_FLOAT_EQ(smoke.x, xBefore + 12.0f);
    EXPECT_FLOAT_EQ(smoke.y, kFloorY + 30.0f);
    EXPECT_EQ(smoke.timer, 3);
    EXPECT_EQ(w.hero.walkFrame, 0) << "no walking frames while skidding";

    // The skid lasts until the hero stands: 2.65 / 0.12 rounds up to 23 ticks in all.
    for (int t = 2; t <= 22; ++t) {
        w.tick(kIdle);
        ASSERT_TRUE(w.hero.skidding) << t;
    }
    w.tick(kIdle);
    EXPECT_EQ(w.hero.vx, 0.0f);
    EXPECT_FALSE(w.hero.skidding);
    EXPECT_EQ(w.set.pending.size(), 1u) << "one puff per skid";
}

TEST(PlayerRun, CrouchingStopsAccelerationAndSlidesToAStop) {
    HeroWorld w(floorLevel());
    w.place(100.0f, kFloorY, true);
    w.hero.vx = 0.3f;
    // Down alone gives only friction: 0.30 - 0.12 = 0.18. With right held as well the hero
    // accelerates as usual, 0.18 + 0.24 = 0.42. At 0.06 less than one step of friction is left, so
    // the speed becomes exactly zero instead of turning negative.
    runTable(w, {
                    {kDown, 100.18f, kFloorY, 0.18f, 0.0f, true},
                    {held(false, true, false, true), 100.60f, kFloorY, 0.42f, 0.0f, true},
                    {kDown, 100.90f, kFloorY, 0.30f, 0.0f, true},
                    {kDown, 101.08f, kFloorY, 0.18f, 0.0f, true},
                    {kDown, 101.14f, kFloorY, 0.06f, 0.0f, true},
                    {kDown, 101.14f, kFloorY, 0.0f, 0.0f, true},
                });
    EXPECT_TRUE(w.hero.crouching);
    w.tick(held(false, true, false, true));
    EXPECT_FALSE(w.hero.crouching) << "a direction held with down does not crouch";
}

TEST(PlayerLook, UpOrDownHeldStillMovesTheViewAfter22Ticks) {
    HeroWorld w(floorLevel());
    w.place(100.0f, kFloorY, true);
    // There is no ladder here, so up does nothing but look. The 22 ticks are a pure delay, and the
    // view first moves on the 23rd.
    for (int t = 1; t <= 22; ++t) w.tick(kUp);
    EXPECT_EQ(w.hero.lookTicks, 22);
    EXPECT_EQ(w.hero.lookOffset, 0);
    w.tick(kUp);
    EXPECT_EQ(w.hero.lookOffset, -2);
    // The view moves 2 pixels per tick and stops at 44, which takes 22 steps, so 30 ticks are more
    // than enough to reach the limit.
    for (int t = 0; t < 30; ++t) w.tick(kUp);
    EXPECT_EQ(w.hero.lookOffset, -44);
    w.tick(held(false, false, true, true));
    EXPECT_EQ(w.hero.lookOffset, -44) << "up wins over down";
    // Changing from up to down needs no new wait, as lookTicks keeps its count while either is
    // held; the view moves back by 2 at once.
    w.tick(kDown);
    EXPECT_EQ(w.hero.lookOffset, -42);
    // Letting go brings the view back by 3 per tick, faster than it went out: -42, -39 and so on.
    // The last step lands on 0 and does not overshoot.
    w.tick(kIdle);
    EXPECT_EQ(w.hero.lookTicks, 0);
    EXPECT_EQ(w.hero.lookOffset, -39);
    for (int t = 0; t < 12; ++t) w.tick(kIdle);
    EXPECT_EQ(w.hero.lookOffset, -3);
    w.tick(kIdle);
    EXPECT_EQ(w.hero.lookOffset, 0);

    // 22 ticks of delay and 22 steps of 2 make 44 ticks, so 60 leave the view resting at its lower
    // limit.
    for (int t = 0; t < 60; ++t) w.tick(kDown);
    EXPECT_EQ(w.hero.lookOffset, 44);
    w.tick(held(true, false, false, true));
    EXPECT_EQ(w.hero.lookOffset, 41) << "walking returns the view";
    EXPECT_EQ(w.hero.lookTicks, 0);
}

// ---- jumping and falling ----------------------------------------------------------------------------

TEST(PlayerJump, HeldJumpLiftsForElevenTicksAndLandsBack) {
    SoundLog log;
    HeroWorld w(floorLevel(30, 12));
    w.audio = &log.audio;
    w.place(100.0f, kFloorY, true);
    // While the button is held, each tick takes 0.19 off the speed against the 0.27 of gravity, so
    // the rise slows by only 0.08 per tick: -4.68, -4.60, -4.52. The first tick leaves a hold
    // count of 11 and each held tick uses one, which makes 9 after the third.
    runTable(w, {
                    {withJump(kIdle), 100.0f, 85.32f, 0.0f, -4.68f, false},
                    {withJump(kIdle, false), 100.0f, 80.72f, 0.0f, -4.60f, false},
                    {withJump(kIdle, false), 100.0f, 76.20f, 0.0f, -4.52f, false},
                });
    EXPECT_EQ(w.hero.jumpHoldTicks, 9);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Jump, 5}}));
    float peak = w.hero.y;
    // Long enough for the whole arc and some standing after it. The button stays down all the
    // time, so ending at rest on the floor also shows that holding it does not jump again.
    for (int t = 0; t < 80; ++t) {
        w.tick(withJump(kIdle, false));
        peak = std::min(peak, w.hero.y);
    }
    // The first tick and the eleven held ones rise 12 * (4.68 + 3.80) / 2 = 50.88 pixels. Fourteen
    // more ticks under full gravity, from 3.53 down to 0.02, add 24.85, and together that is
    // 75.73.
    EXPECT_NEAR(peak, 90.0f - 75.73f, 0.01f);
    EXPECT_FLOAT_EQ(w.hero.y, kFloorY);
    EXPECT_TRUE(w.hero.onGround);
    EXPECT_EQ(w.hero.vy, 0.0f);
}

TEST(PlayerJump, ATapJumpsLower) {
    HeroWorld w(floorLevel(30, 12));
    w.place(100.0f, kFloorY, true);
    w.tick(withJump(kIdle));
    float peak = w.hero.y;
    for (int t = 0; t < 60; ++t) {
        // Releasing the button drops the remaining hold ticks at once, so full gravity applies
        // from the second tick: -4.68, -4.41 and so on for 18 rising ticks, 42.93 pixels in all.
        w.tick(kIdle);
        EXPECT_EQ(w.hero.jumpHoldTicks, 0);
        peak = std::min(peak, w.hero.y);
    }
    EXPECT_NEAR(peak, 90.0f - 42.93f, 0.01f);
    EXPECT_FLOAT_EQ(w.hero.y, kFloorY);
    EXPECT_TRUE(w.hero.onGround);
}

TEST(PlayerJump, ACeilingStopsTheRiseAtItsFace) {
    romp::Level level = floorLevel();
    fillRow(level, 3, 0, 29, romp::cell::kSolidBottom); // underside at y = 64
    HeroWorld w(level);
    w.place(100.0f, kFloorY, true);
    // The sixth tick would reach 67.40 - 4.28 = 63.12, above the face at 64, so the hero is set to
    // 64 and its speed to zero. The hold ends there as well: the seventh tick gains the full 0.27
    // although jump is still down, so the hero does not stick to the ceiling.
    runTable(w, {
                    {withJump(kIdle), 100.0f, 85.32f, 0.0f, -4.68f, false},
                    {withJump(kIdle, false), 100.0f, 80.72f, 0.0f, -4.60f, false},
                    {withJump(kIdle, false), 100.0f, 76.20f, 0.0f, -4.52f, false},
                    {withJump(kIdle, false), 100.0f, 71.76f, 0.0f, -4.44f, false},
                    {withJump(kIdle, false), 100.0f, 67.40f, 0.0f, -4.36f, false},
                    {withJump(kIdle, false), 100.0f, 64.0f, 0.0f, 0.0f, false},
                    {withJump(kIdle, false), 100.0f, 64.27f, 0.0f, 0.27f, false},
                });
    EXPECT_EQ(w.hero.jumpHoldTicks, 0);
}

TEST(PlayerJump, ARiseEndingWithinHalfAPixelPastACeilingStopsOnTheNextTick) {
    romp::Level level = floorLevel();
    fillRow(level, 3, 0, 29, romp::cell::kSolidBottom); // underside at y = 64
    HeroWorld w(level);
    w.place(100.0f, 68.2f, false);
    // Gravity is added first, so the tick moves by -4.77 + 0.27 = -4.5 and ends at 63.7, which
    // rounds to 64.
    w.hero.vy = -4.77f;
    runTable(w, {
                    {kIdle, 100.0f, 63.7f, 0.0f, -4.5f, false}, // the target rounds to the face: not tested
                    {kIdle, 100.0f, 64.0f, 0.0f, 0.0f, false},
                });
}

TEST(PlayerJump, TakenOnTheTickTheHeroRunsOffALedgeButNotTheNext) {
    romp::Level level = emptyLevel(30, 12);
    fillRow(level, 8, 0, 9); // the floor ends at x = 160
    // Each pass gets its own world. At x = 158 the middle of the hero, 7 pixels further, is
    // already beyond the floor's end at 160, so one tick is enough to lose the ground. The jump
    // goes by the ground flag left by the tick before, which is why it still works on the first
    // tick and not on the second.
    for (bool late : {false, true}) {
        HeroWorld w(level);
        w.place(158.0f, kFloorY, true);
        w.hero.vx = 2.65f;
        if (late) {
            w.tick(kRight);
            EXPECT_FALSE(w.hero.onGround);
            EXPECT_NEAR(w.hero.y, kFloorY + 0.27f, kNear);
        }
        w.tick(withJump(kRight));
        EXPECT_EQ(w.hero.vy < 0.0f, !late) << late;
    }
}

TEST(PlayerFall, StepsDownUpToSixPixelsAndUpToFour) {
    struct Case {
        float y;
        bool wasOnGround;
        float yAfter;
        bool onGround;
    };
    // A hero on the ground is put onto the floor if its feet are at most 6 pixels above it or 4
    // pixels inside it. Otherwise the first tick of a fall adds 0.27, as in 83 + 0.27 = 83.27. The
    // last row repeats the height of the first one without the ground flag, and that alone makes
    // it fall.
    const std::vector<Case> cases = {
        {84.0f, true, 90.0f, true},    // 6 above the floor
        {83.0f, true, 83.27f, false},  // 7 above: a fall starts
        {86.5f, true, 90.0f, true},    //
        {94.0f, true, 90.0f, true},    // 4 into the floor: stepped up
        {95.0f, true, 95.27f, false},  // 5 into it: not
        {84.0f, false, 84.27f, false}, // in the air there is no stepping down
    };
    for (const Case& c : cases) {
        HeroWorld w(floorLevel());
        w.place(100.0f, c.y, c.wasOnGround);
        w.tick(kIdle);
        EXPECT_NEAR(w.hero.y, c.yAfter, kNear) << c.y << " " << c.wasOnGround;
        EXPECT_EQ(w.hero.onGround, c.onGround) << c.y << " " << c.wasOnGround;
    }
}

TEST(PlayerFall, AFastFallLandsOnTheFloorItCrosses) {
    HeroWorld w(floorLevel());
    w.place(100.0f, 80.0f, false);
    // The first tick would make 5.77, which is capped at 5.6. The second would take the feet from
    // 123.6 to 129.2, past the floor at 128, so the hero lands on it. Being 4.4 pixels above the
    // floor after the first tick does not pull it down, since it is in the air.
    w.hero.vy = 5.5f;
    runTable(w, {
                    {kIdle, 100.0f, 85.6f, 0.0f, 5.6f, false},
                    {kIdle, 100.0f, kFloorY, 0.0f, 0.0f, true},
                });
}

TEST(PlayerFall, FollowsASlopeDownhillOntoTheFloorBelow) {
    romp::Level level = floorLevel();
    // Column 10 loses its floor too, so the hero can only be held up by the slope cell in the row
    // above.
    for (int c = 0; c <= 10; ++c) bg(level, c, 8) = 0; // only columns 11.. keep the floor of row 8
    bg(level, 10, 7) |= romp::cell::kSlope;            // falling to the right: 113 at its left, 128 at its right
    // The foreground cell picks entry 1 of the attribute table, and the next line gives that entry
    // its shape. The slope bit of the background cell and this shape are both set for the slope.
    fg(level, 10, 7) = 1;
    level.foregroundTilesLow.attributes[1] = romp::cell::kShapeFall;
    HeroWorld w(level);
    w.place(161.0f, 83.0f, true); // the foot at x = 168 stands on 121
    w.hero.vx = 1.76f;
    // The foot is the rounded x plus 7, and the ground under it is 113 plus its distance from 160.
    // At x = 163 the foot is at 170, the ground at 123 and y = 123 - 38 = 85. At 167.72 it rounds
    // to 168, the foot is at 175 and y is 90, level with the floor that carries the hero on from
    // column 11.
    runTable(w, {
                    {kRight, 163.0f, 85.0f, 2.0f, 0.0f, true},
                    {kRight, 165.24f, 87.0f, 2.24f, 0.0f, true},
                    {kRight, 167.72f, 90.0f, 2.48f, 0.0f, true},
                    {kRight, 170.37f, 90.0f, 2.65f, 0.0f, true},
                });
}

// ---- walls ------------------------------------------------------------------------------------------

romp::Level wallLevel() {
    romp::Level level = floorLevel();
    // The wall ends above the floor row, which stays as it was. The hero is 14 pixels wide, so it
    // stops at x = 192 - 14 = 178.
    for (int row = 0; row < 8; ++row) bg(level, 12, row) |= romp::cell::kSolidLeft; // face at x = 192
    return level;
}

TEST(PlayerWall, AFastRunBumpsASlowOneStopsSilently) {
    {
        SoundLog log;
        HeroWorld w(wallLevel());
        w.audio = &log.audio;
        w.place(150.1f, kFloorY, true);
        w.hero.vx = 2.65f;
        // Ten ticks at the full 2.65 cover 26.5 pixels and end at 176.6, with the right edge at
        // 190.6. The next tick would pass the face, so the hit comes at top speed.
        for (int t = 1; t <= 10; ++t) w.tick(kRight);
        EXPECT_NEAR(w.hero.x, 176.6f, kNear);
        EXPECT_TRUE(log.played().empty());
        w.tick(kRight);
        EXPECT_FLOAT_EQ(w.hero.x, 178.0f) << "stopped against the face";
        EXPECT_EQ(w.hero.vx, 0.0f);
        EXPECT_EQ(w.hero.bumpTicks, 12);
        EXPECT_EQ(log.played(), (Sounds{{SoundId::Bonk, 4}}));
        // Pushing on against the wall starts from zero speed, too slow for another bump, so the
        // count just runs down and no second sound is played.
        w.tick(kRight);
        EXPECT_FLOAT_EQ(w.hero.x, 178.0f);
        EXPECT_EQ(w.hero.vx, 0.0f);
        EXPECT_EQ(w.hero.bumpTicks, 11);
        EXPECT_EQ(log.played().size(), 1u);
    }
    {
        SoundLog log;
        HeroWorld w(wallLevel());
        w.audio = &log.audio;
        w.place(174.0f, kFloorY, true);
        // The last tick runs into the wall at 1.20 + 0.24 = 1.44. This stops the hero like any
        // wall, but is too slow for the bump pose and its sound.
        runTable(w, {
                        {kRight, 174.24f, kFloorY, 0.24f, 0.0f, true},
                        {kRight, 174.72f, kFloorY, 0.48f, 0.0f, true},
                        {kRight, 175.44f, kFloorY, 0.72f, 0.0f, true},
                        {kRight, 176.40f, kFloorY, 0.96f, 0.0f, true},
                        {kRight, 177.60f, kFloorY, 1.20f, 0.0f, true},
                        {kRight, 178.0f, kFloorY, 0.0f, 0.0f, true},
                    });
        EXPECT_EQ(w.hero.bumpTicks, 0);
        EXPECT_TRUE(log.played().empty());
    }
}

TEST(PlayerWall, TheMapEdgesAreWallsAndTheBoxIsClamped) {
    HeroWorld w(floorLevel(20, 10));
    w.place(1.0f, kFloorY, true);
    w.hero.vx = -2.5f;
    // The speed is capped at -2.65, which would lead to x = -1.65; the hero is set to 0 and
    // stopped.
    w.tick(kLeft);
    EXPECT_FLOAT_EQ(w.hero.x, 0.0f);
    EXPECT_EQ(w.hero.vx, 0.0f);
    w.place(320.0f - 14.0f - 1.0f, kFloorY, true);
    w.hero.vx = 2.5f;
    // From 305 the move would reach 307.65. The limit is the map width less the hero's own, 320 -
    // 14 = 306.
    w.tick(kRight);
    EXPECT_FLOAT_EQ(w.hero.x, 306.0f);
    EXPECT_EQ(w.hero.vx, 0.0f);
}

// ---- ladders ----------------------------------------------------------------------------------------

romp::Level ladderLevel() {
    romp::Level level = floorLevel(30, 12);
    for (int row = 3; row <= 7; ++row) bg(level, 5, row) |= romp::cell::kClimbable; // x 80..95, y 48..127
    return level;
}

TEST(PlayerLadder, GrabClimbJumpOff) {
    SoundLog log;
    HeroWorld w(ladderLevel());
    w.audio = &log.audio;
    w.place(78.0f, kFloorY, true);
    w.hero.vx = 1.0f;
    // The middle of the hero, 78 + 7 = 85, lies in the ladder column 80 to 95. It is moved so that
    // this middle sits at 88, which gives x = 81, and the first climbing step of 1.85 follows in
    // the same tick.
    w.tick(kUp);
    EXPECT_TRUE(w.hero.climbing);
    EXPECT_FLOAT_EQ(w.hero.x, 81.0f) << "centred on the ladder column";
    EXPECT_NEAR(w.hero.y, 88.15f, kNear);
    EXPECT_EQ(w.hero.vx, 0.0f);
    EXPECT_FALSE(w.hero.onGround);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Vine, 4}}));

    // On the ladder the position is moved directly, by 1 pixel sideways and 1.85 up or down, so
    // both speeds stay zero and gravity does not act. Up and down together cancel each other,
    // unlike when looking, where up wins.
    runTable(w, {
                    {held(true, false, true, false), 80.0f, 86.30f, 0.0f, 0.0f, false},
                    {kRight, 81.0f, 86.30f, 0.0f, 0.0f, false},
                    {kDown, 81.0f, 88.15f, 0.0f, 0.0f, false},
                    {held(false, false, true, true), 81.0f, 88.15f, 0.0f, 0.0f, false},
                });
    EXPECT_EQ(w.hero.facing, 1);
    EXPECT_TRUE(w.hero.climbing);

    // The leap is weaker than one from the floor: -4.455 against -4.95 before gravity, and 5 hold
    // ticks instead of 11.
    w.tick(withJump(kIdle));
    EXPECT_FALSE(w.hero.climbing);
    EXPECT_NEAR(w.hero.vy, -4.455f, kNear);
    EXPECT_NEAR(w.hero.y, 88.15f, kNear) << "the leap starts on the next tick";
    EXPECT_EQ(w.hero.jumpHoldTicks, 5);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Vine, 4}, {SoundId::Jump, 5}}));

    // The hero still overlaps the ladder here. Without the need for up or down it would be caught
    // again at once and could not jump off.
    w.tick(withJump(kIdle, false));
    EXPECT_FALSE(w.hero.climbing) << "no grab without up or down";
    EXPECT_NEAR(w.hero.vy, -4.455f - 0.19f + 0.27f, kNear);
    EXPECT_NEAR(w.hero.y, 88.15f - 4.375f, kNear);
    EXPECT_EQ(w.hero.jumpHoldTicks, 4);
}

TEST(PlayerLadder, ClimbingPastTheTopLetsGo) {
    HeroWorld w(ladderLevel());
    w.place(81.0f, kFloorY, true);
    // After 38 ticks y is 90 - 70.3 = 19.7. The top of the hero is then far above the ladder's top
    // at 48, but its lower part still holds on; one more step to 17.85 lets go.
    for (int t = 1; t <= 38; ++t) {
        w.tick(kUp);
        ASSERT_TRUE(w.hero.climbing) << t;
    }
    w.tick(kUp);
    EXPECT_NEAR(w.hero.y, 90.0f - 39 * 1.85f, 0.01f);
    EXPECT_FALSE(w.hero.climbing) << "neither chest nor knees on the ladder";
}

TEST(PlayerLadder, DownGrabsOnlyInTheAir) {
    HeroWorld w(ladderLevel());
    w.place(78.0f, kFloorY, true);
    w.tick(kDown);
    EXPECT_FALSE(w.hero.climbing);
    EXPECT_TRUE(w.hero.crouching);
    // Lifted into the air beside the same ladder, the same button now grabs it, and the hero
    // climbs down 1.85 in that very tick.
    w.place(78.0f, 60.0f, false);
    w.tick(kDown);
    EXPECT_TRUE(w.hero.climbing);
    EXPECT_FLOAT_EQ(w.hero.x, 81.0f);
    EXPECT_NEAR(w.hero.y, 61.85f, kNear);
}

// ---- platforms --------------------------------------------------------------------------------------

TEST(PlayerPlatform, CarriedByTheLastMoveOfAPlatformUnderTheFeet) {
    HeroWorld w(emptyLevel(30, 20));
    Actor plat = makeActor(ActorKind::HorizontalPlatform, "plat", 102.0f, 122.0f);
    plat.platform = true;
    plat.w = 32;
    plat.h = 8;
    // No actor step runs in this test, so the platform's move is written by hand: prevX and prevY
    // are where it was, x and y where it is now. The hero's feet match the old height of 120 and
    // it is shifted by the difference, (2, 2).
    plat.prevX = 100.0f; // it moved 2 right and 2 down on its last tick
    plat.prevY = 120.0f;
    w.set.actors.push_back(plat);
    w.place(105.0f, 82.0f, false); // feet at 120
    runTable(w, {{kIdle, 107.0f, 84.0f, 0.0f, 0.0f, true}});

    // This reference points into the vector, so nothing may be added to set.actors while it is in
    // use.
    romp::Actor& a = w.set.actors[0];
    // The old position has to be stored before each move. If it were not, the hero would be
    // carried by the sum of several moves instead of the last one.
    a.prevX = a.x;
    a.prevY = a.y;
    a.y += 2.0f;
    runTable(w, {{kIdle, 107.0f, 86.0f, 0.0f, 0.0f, true}});
    a.prevX = a.x;
    a.prevY = a.y;
    a.x -= 1.5f;
    runTable(w, {{kIdle, 105.5f, 86.0f, 0.0f, 0.0f, true}});

    // A jump from the platform leaves it; a hero beside it falls.
    w.tick(withJump(kIdle));
    EXPECT_LT(w.hero.vy, 0.0f);
    EXPECT_FALSE(w.hero.onGround);
    w.tick(withJump(kIdle, false));
    EXPECT_LT(w.hero.y, 86.0f);

    // The feet, at 86 + 38 = 124, are level with the platform, so only the sideways gap keeps it
    // from carrying the hero.
    w.place(86.0f, 86.0f, false); // right edge at 100, not past the platform's narrowed left at 102
    // place leaves the speed of the jump before in effect, so it is cleared to get a fall from
    // rest.
    w.hero.vy = 0.0f;
    w.tick(kIdle);
    EXPECT_NEAR(w.hero.vy, 0.27f, kNear);
    EXPECT_FALSE(w.hero.onGround);
    a.platform = false;
    // The same spot on which the hero was carried above, so the cleared platform flag is the only
    // difference.
    w.place(105.5f, 86.0f, false);
    w.tick(kIdle);
    EXPECT_FALSE(w.hero.onGround) << "only platforms carry";
}

// ---- throwing ---------------------------------------------------------------------------------------

TEST(PlayerFire, ShotsStartAheadAndAimByTheControls) {
    SoundLog log;
    HeroWorld w(floorLevel());
    w.audio = &log.audio;
    w.place(100.0f, kFloorY, true);
    w.tick(withFire(kIdle));
    ASSERT_EQ(w.set.pending.size(), 1u);
    EXPECT_EQ(w.set.pending[0].kind, ActorKind::PlayerShot);
    EXPECT_FLOAT_EQ(w.set.pending[0].x, 114.0f);
    EXPECT_FLOAT_EQ(w.set.pending[0].y, 102.0f);
    EXPECT_FLOAT_EQ(w.set.pending[0].vx, 5.5f);
    EXPECT_FLOAT_EQ(w.set.pending[0].vy, 0.0f);
    EXPECT_EQ(w.hero.shootTicks, 12);
    EXPECT_EQ(w.hero.fireCooldown, 9);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Slishot1, 5}}));

    // Fire is pressed on each of these ticks and refused. The cooldown of 9 is down to 1 after
    // them; the next tick brings it to 0 before it looks at the buttons, so the throw succeeds on
    // the ninth tick after the first.
    for (int t = 1; t <= 8; ++t) w.tick(withFire(kIdle));
    EXPECT_EQ(w.set.pending.size(), 1u) << "nine ticks between throws";
    EXPECT_EQ(w.hero.fireCooldown, 1);
    Controls special = kUp;
    // The special button throws as well, and it is under the same cooldown.
    special.specialPressed = true;
    w.tick(special);
    ASSERT_EQ(w.set.pending.size(), 2u);
    EXPECT_FLOAT_EQ(w.set.pending[1].vx, 0.0f) << "up alone throws straight up";
    EXPECT_FLOAT_EQ(w.set.pending[1].vy, -5.5f);

    // Cleared by hand to skip the wait. There are no live shots in set.actors, so the pending ones
    // don't use up the limit, and the fourth throw below works with rocks too.
    w.hero.fireCooldown = 0;
    w.tick(withFire(held(true, false, true, false)));
    ASSERT_EQ(w.set.pending.size(), 3u);
    EXPECT_FLOAT_EQ(w.set.pending[2].vx, -5.5f) << "up with left throws left";
    EXPECT_FLOAT_EQ(w.set.pending[2].vy, 0.0f);
    // The hero has already moved when this is checked, so its speed is taken off again to get the
    // x at the time of the throw. A shot to the left starts 6 pixels left of that.
    EXPECT_NEAR(w.set.pending[2].x, w.hero.x - w.hero.vx - 6.0f, kNear) << "from before the move";

    w.hero.fireCooldown = 0;
    w.hero.vx = 0.0f;
    w.tick(withFire(kDown));
    ASSERT_EQ(w.set.pending.size(), 4u);
    EXPECT_FLOAT_EQ(w.set.pending[3].y, kFloorY + 22.0f) << "crouching throws low";
}

TEST(PlayerFire, AmmunitionRunsOutAndTheShotLimitHolds) {
    SoundLog log;
    HeroWorld w(floorLevel());
    w.audio = &log.audio;
    w.place(100.0f, kFloorY, true);
    w.stats.weapon = romp::kWeaponPower;
    // Two charges show both cases: the first throw only lowers the count, the second brings it to
    // 0 and changes the weapon after the shot has been made.
    w.stats.ammo = 2;
    w.tick(withFire(kIdle));
    EXPECT_EQ(w.stats.ammo, 1);
    EXPECT_EQ(w.stats.weapon, romp::kWeaponPower);
    w.hero.fireCooldown = 0;
    w.tick(withFire(kIdle));
    EXPECT_EQ(w.stats.ammo, 0);
    EXPECT_EQ(w.stats.weapon, romp::kWeaponRocks) << "the last charge returns the hero to rocks";
    ASSERT_EQ(w.set.pending.size(), 2u);
    EXPECT_TRUE(w.set.pending[1].blast) << "the last charge still throws the weapon";
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Slishot3, 5}, {SoundId::Slishot3, 5}}));

    struct Case {
        std::uint8_t weapon;
        int live;
        bool thrown;
    };
    // One case just below and one at the limit for each weapon: 3 live shots for rocks and 9 for
    // the spread weapon.
    for (const Case& c : {Case{romp::kWeaponRocks, 2, true}, Case{romp::kWeaponRocks, 3, false},
                          Case{romp::kWeaponSpread, 8, true}, Case{romp::kWeaponSpread, 9, false}}) {
        HeroWorld v(floorLevel());
        v.place(100.0f, kFloorY, true);
        v.stats.weapon = c.weapon;
        v.stats.ammo = 10;
        for (int i = 0; i < c.live; ++i) v.set.actors.push_back(makeActor(ActorKind::PlayerShot, "rock", 0.0f, 0.0f));
        // An inactive shot must not count. With 2 live rocks it would be the third and would
        // wrongly block the throw.
        Actor spent = makeActor(ActorKind::PlayerShot, "rock", 0.0f, 0.0f);
        spent.active = false;
        v.set.actors.push_back(spent);
        v.tick(withFire(kIdle));
        EXPECT_EQ(!v.set.pending.empty(), c.thrown) << int{c.weapon} << " " << c.live;
        // A refused throw starts no cooldown, so the hero can throw as soon as a shot is gone.
        EXPECT_EQ(v.hero.fireCooldown, c.thrown ? 9 : 0);
    }
}

// ---- falling out, hits, death and the exit ------------------------------------------------------------

TEST(PlayerHurt, FallingOutOfTheMapIsAHitFor99) {
    // The hit takes 99, so 100 is the one health here that survives, with 1 left.
    for (std::int32_t health : {3, 6, 9, 100}) {
        SoundLog log;
        HeroWorld w(emptyLevel(20, 10)); // 160 pixels high: lost below y = 176
        w.audio = &log.audio;
        w.stats.health = health;
        w.place(100.0f, 170.0f, false);
        // With gravity this is capped at 5.6 again, so the first tick ends at 175.6, just short of
        // the limit, and the second at 181.2 counts as lost.
        w.hero.vy = 5.6f;
        // Protection is running on purpose: a hit this strong lands in spite of it.
        w.hero.invulnerableTicks = 30;
        w.tick(kIdle);
        EXPECT_NEAR(w.hero.y, 175.6f, kNear);
        EXPECT_TRUE(w.hero.alive);
        w.tick(kIdle);
        EXPECT_EQ(w.stats.health, std::max(0, health - 99));
        if (health <= 99) {
            EXPECT_FALSE(w.hero.alive);
            EXPECT_TRUE(w.hero.dying);
            EXPECT_EQ(w.hero.dyingTicks, 90);
            EXPECT_FLOAT_EQ(w.hero.vy, -4.2f);
            EXPECT_EQ(log.played(), (Sounds{{SoundId::Death, 10}}));
        } else {
            EXPECT_TRUE(w.hero.alive);
            EXPECT_EQ(w.hero.invulnerableTicks, 80);
            EXPECT_FLOAT_EQ(w.hero.vx, -2.1f) << "pushed against its facing";
            EXPECT_FLOAT_EQ(w.hero.vy, -3.0f);
        }
    }
    HeroWorld w(emptyLevel(20, 10));
    w.stats.godMode = true;
    w.place(100.0f, 170.0f, false);
    w.hero.vy = 5.6f;
    for (int t = 0; t < 20; ++t) w.tick(kIdle);
    EXPECT_TRUE(w.hero.alive);
    EXPECT_EQ(w.stats.health, 6);
    EXPECT_NEAR(w.hero.y, 170.0f + 20 * 5.6f, 0.01f) << "in god mode the hero keeps falling";
}

TEST(PlayerHurt, ProtectionGodModeAndTheHurtSound) {
    struct Case {
        std::int32_t damage;
        std::int32_t direction;
        std::int32_t invulnerable;
        bool god;
        std::int32_t healthAfter;
        float vx;
    };
    // Protection stops damage below 50 and lets 50 and more through, so 49 and 50 mark the border.
    // A hit that lands throws the hero in the given direction at 2.1, or against its facing if the
    // direction is 0. The hero starts with 6 health and faces right.
    const std::vector<Case> cases = {
        {1, 1, 10, false, 6, 0.0f},  // protected
        {49, 1, 1, false, 6, 0.0f},  //
        {50, 1, 10, false, 0, 0.0f}, // lands, and kills
        {1, 1, 0, false, 5, 2.1f},   //
        {2, -1, 0, false, 4, -2.1f}, //
        {1, 0, 0, false, 5, -2.1f},  // no direction: away from the facing
        {100, 1, 0, true, 6, 0.0f},  // god mode
    };
    for (const Case& c : cases) {
        SoundLog log;
        HeroWorld w(floorLevel());
        w.audio = &log.audio;
        w.place(100.0f, kFloorY, true);
        // Set so that the checks can tell the outcomes apart: a hit that lands throws the hero off
        // the ladder, one that is refused leaves it there.
        w.hero.climbing = true;
        w.hero.invulnerableTicks = c.invulnerable;
        w.stats.godMode = c.god;
        w.hero.hurt(c.damage, c.direction, w.stats, w.audio, w.randomState);
        const bool landed = !c.god && (c.damage >= 50 || c.invulnerable == 0);
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(w.stats.health, c.healthAfter);
        if (!landed) {
            EXPECT_TRUE(w.hero.climbing);
            // A refused hit must not use up a random number, or the draws after it would shift.
            EXPECT_EQ(w.randomState, 0u);
            EXPECT_TRUE(log.played().empty());
        } else if (w.stats.health > 0) {
            EXPECT_FALSE(w.hero.climbing);
            EXPECT_FALSE(w.hero.onGround);
            EXPECT_FLOAT_EQ(w.hero.vx, c.vx);
            EXPECT_FLOAT_EQ(w.hero.vy, -3.0f);
            EXPECT_EQ(w.hero.invulnerableTicks, 80);
            // The first draw from state 0 is 3960563, which is 2 modulo 3: the third sound.
            EXPECT_EQ(w.randomState, 1013904223u);
            EXPECT_EQ(log.played(), (Sounds{{SoundId::Aahh, 8}}));
        } else {
            EXPECT_TRUE(w.hero.dying);
            EXPECT_EQ(log.played(), (Sounds{{SoundId::Death, 10}}));
        }
    }

    // The three sounds in order by the draw.
    std::uint32_t state = 0;
    std::vector<SoundId> expected;
    for (int i = 0; i < 6; ++i) {
        // The draw is made on a copy, which gives both the sound to expect and the state after it.
        // Comparing that state with the world's shows that a hit draws exactly one number.
        std::uint32_t copy = state;
        static constexpr SoundId kOrder[3] = {SoundId::Whoa, SoundId::Ouch, SoundId::Aahh};
        expected.push_back(kOrder[romp::randomDraw(copy) % 3]);
        SoundLog log;
        HeroWorld w(floorLevel());
        w.audio = &log.audio;
        // More health than one hit takes, because a deadly hit would play the death sound instead
        // of one of these three.
        w.stats.health = 50;
        w.randomState = state;
        w.hero.hurt(1, 1, w.stats, w.audio, w.randomState);
        EXPECT_EQ(w.randomState, copy);
        EXPECT_EQ(log.played(), (Sounds{{expected.back(), 8}}));
        state = copy;
    }
    // If all six draws gave the same sound, the loop above would say little about the order, so
    // this makes sure they differ.
    EXPECT_NE(std::count(expected.begin(), expected.end(), expected.front()), 6);
}

TEST(PlayerHurt, TheDeathAnimationRunsNinetyTicks) {
    HeroWorld w(floorLevel());
    w.place(100.0f, kFloorY, true);
    w.stats.health = 1;
    // Null audio is accepted here, and the death starts without a sound.
    w.hero.hurt(1, 1, w.stats, nullptr, w.randomState);
    ASSERT_TRUE(w.hero.dying);
    // The controls have no effect now. The speed starts at -4.2 and gains 0.25 per tick, less than
    // the 0.27 of a normal fall: -3.95, then -3.70, so y has risen by 7.65. The ground flag just
    // keeps its old value.
    runTable(w, {
                    {kRight, 100.0f, kFloorY - 3.95f, 0.0f, -3.95f, true},
                    {withJump(kRight), 100.0f, kFloorY - 7.65f, 0.0f, -3.70f, true},
                });
    // Two ticks have run in the table and one follows the loop, which makes 90. The final speed of
    // 5.5 also shows that the floor did not stop the falling hero, since landing would set it to
    // zero.
    for (int t = 3; t < 90; ++t) {
        w.tick(kIdle);
        ASSERT_FALSE(w.hero.deathDone) << t;
    }
    w.tick(kIdle);
    EXPECT_TRUE(w.hero.deathDone);
    EXPECT_FLOAT_EQ(w.hero.vy, 5.5f);
    w.hero.hurt(99, 1, w.stats, nullptr, w.randomState);
    w.hero.startExit(nullptr);
    EXPECT_FALSE(w.hero.exiting) << "no exit while dying";
}

TEST(PlayerExit, TheExitAnimationStopsTheHeroForSeventyFiveTicks) {
    SoundLog log;
    HeroWorld w(floorLevel());
    w.audio = &log.audio;
    w.place(100.0f, kFloorY, true);
    w.hero.vx = 2.0f;
    w.hero.startExit(w.audio);
    // The second call must change nothing: a hero that touches the exit on several ticks would
    // otherwise start over and repeat the sound.
    w.hero.startExit(w.audio);
    EXPECT_TRUE(w.hero.exiting);
    EXPECT_EQ(w.hero.exitTicks, 75);
    EXPECT_EQ(w.hero.vx, 0.0f);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Excelent, 10}}));
    // 99 would break through normal protection, so it is the exit itself that refuses the hit.
    w.hero.hurt(99, 1, w.stats, w.audio, w.randomState);
    EXPECT_EQ(w.stats.health, 6) << "no hits while exiting";
    for (int t = 1; t < 75; ++t) {
        // Run and jump are held to show that the controls are ignored; the hero is still at its
        // old place at the end.
        w.tick(withJump(kRight));
        ASSERT_FALSE(w.hero.exitDone) << t;
    }
    w.tick(kIdle);
    EXPECT_TRUE(w.hero.exitDone);
    EXPECT_FLOAT_EQ(w.hero.x, 100.0f);
    EXPECT_FLOAT_EQ(w.hero.y, kFloorY);
}

// ---- tiles ------------------------------------------------------------------------------------------

TEST(PlayerTiles, TheBoxTouchesSpecialCellsWalkingAndClimbing) {
    romp::Level level = ladderLevel();
    bg(level, 8, 7) |= romp::cell::kSpecial; // a 100-point pickup at x 128..143, y 112..127
    fg(level, 8, 7) = 254;
    bg(level, 5, 4) |= romp::cell::kSpecial; // a 250-point pickup on the ladder, y 64..79
    fg(level, 5, 4) = 250;
    HeroWorld w(level);
    w.place(112.0f, kFloorY, true);
    w.tick(kIdle);
    EXPECT_TRUE(w.events.empty()) << "the box ends at x = 125";
    // Walking, x is rounded: 114.4 becomes 114 and the box ends at 114 + 13 = 127, one pixel short
    // of the cell. 114.5 becomes 115 and reaches 128.
    w.hero.x = 114.4f; // rounded, the box reaches x = 127
    w.tick(kIdle);
    EXPECT_TRUE(w.events.empty());
    w.hero.x = 114.5f;
    w.tick(kIdle);
    // The event lies at the middle of the cell's top edge: 128 + 8 = 136 and 7 * 16 = 112.
    EXPECT_EQ(w.events, (romp::WorldEventList{{romp::WorldEventKind::Points, 136, 112, 100}}));

    w.place(81.0f, 80.5f, false);
    // Set by hand, so the hero hangs on the ladder and keeps its height during an idle tick.
    w.hero.climbing = true;
    w.tick(kIdle);
    EXPECT_TRUE(w.events.empty()) << "climbing, the position is truncated: the box starts at y = 80";
    // Truncated this is 79, the last row of the pickup, so it is touched. Rounded it would be 80
    // and miss, which makes this the value that tells the two apart.
    w.hero.y = 79.9f;
    w.tick(kIdle);
    EXPECT_EQ(w.events, (romp::WorldEventList{{romp::WorldEventKind::Points, 88, 64, 250}}));
}

// ---- drawing ----------------------------------------------------------------------------------------

// A sprite whose frame i is an 8 x 8 square of colour i % 15 + 1, drawn 3 left and 2 below the hotspot.
void addPoseSprite(romp::Level& level, const std::string& name, int frames) {
    romp::SpriteSet set;
    set.name = name;
    // The colour runs from 1 to 15 and then starts again, so it is never 0; frame 15 has the
    // colour of frame 0.
    for (int i = 0; i < frames; ++i)
        set.frames.push_back(romp::authoring::makeFrame(
            1, 8, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(i % 15 + 1)), 0, -3, 2));
    level.sprites[name] = std::move(set);
}

TEST(PlayerDraw, ThePoseFrameByState) {
    romp::Level level = emptyLevel(4, 4);
    // 19 is the smallest number that holds all poses, as the bump uses frame 18, the highest.
    addPoseSprite(level, "main_r", 19);
    addPoseSprite(level, "main_l", 19);
    addPoseSprite(level, "main_die", 4);
    addPoseSprite(level, "main_exit", 3);

    struct Case {
        const char* what;
        void (*set)(Player&);
        const char* sprite; // null: nothing drawn
        std::size_t frame;
    };
    // Several cases set two states at once to fix which one wins: bump before throw, throw before
    // skid, skid before climbing, rising before crouching, and crouching before walking. Dying
    // also ignores the blinking that hides a protected hero.
    const std::vector<Case> cases = {
        {"standing", [](Player&) {}, "main_r", 0},
        {"walking", [](Player& p) { p.walkFrame = 4; }, "main_r", 4},
        {"facing left", [](Player& p) { p.facing = -1; }, "main_l", 0},
        {"bump",
         [](Player& p) {
             p.bumpTicks = 1;
             p.shootTicks = 9;
         },
         "main_r", 18},
        {"throwing",
         [](Player& p) {
             p.shootTicks = 7;
             p.skidding = true;
         },
         "main_r", 13},
        {"throw end", [](Player& p) { p.shootTicks = 6; }, "main_r", 12},
        {"throw end 1", [](Player& p) { p.shootTicks = 1; }, "main_r", 12},
        {"skid",
         [](Player& p) {
             p.skidding = true;
             p.climbing = true;
         },
         "main_r", 14},
        {"climb even",
         [](Player& p) {
             p.climbing = true;
             p.y = 16.0f;
         },
         "main_r", 9},
        {"climb odd",
         [](Player& p) {
             p.climbing = true;
             // Only a tenth of a pixel from the case above: climbing takes its frame from the
             // height, not from a counter, so the hero moves its limbs only while it moves.
             p.y = 15.9f;
         },
         "main_r", 10},
        {"rising",
         [](Player& p) {
             p.onGround = false;
             p.vy = -0.1f;
             p.crouching = true;
         },
         "main_r", 7},
        {"falling",
         [](Player& p) {
             p.onGround = false;
             // Zero already counts as falling; only a negative speed shows the rising pose.
             p.vy = 0.0f;
         },
         "main_r", 8},
        {"crouch",
         [](Player& p) {
             p.crouching = true;
             p.walkFrame = 3;
         },
         "main_r", 11},
        {"blink 3", [](Player& p) { p.invulnerableTicks = 3; }, nullptr, 0},
        {"blink 5", [](Player& p) { p.invulnerableTicks = 5; }, nullptr, 0},
        {"blink 6", [](Player& p) { p.invulnerableTicks = 6; }, "main_r", 0},
        {"dying",
         [](Player& p) {
             p.dying = true;
             // The timer counts down from 90 and the frame falls with it, so the death sprite is
             // played from its last frame to its first.
             p.dyingTicks = 90;
             p.invulnerableTicks = 3;
         },
         "main_die", 3},
        {"dying end",
         [](Player& p) {
             p.dying = true;
             p.dyingTicks = 0;
         },
         "main_die", 0},
        {"exit start",
         [](Player& p) {
             p.exiting = true;
             p.exitTicks = 75;
         },
         "main_exit", 0},
        {"exit 50",
         [](Player& p) {
             p.exiting = true;
             // The exit sprite runs forwards instead: 25 ticks in, it is at its last frame, and it
             // stays there, as the case with 10 ticks left shows.
             p.exitTicks = 50;
         },
         "main_exit", 2},
        {"exit 10",
         [](Player& p) {
             p.exiting = true;
             p.exitTicks = 10;
         },
         "main_exit", 2},
    };
    for (const Case& c : cases) {
        Player p;
        // These make a standing hero the starting point; each case then changes just what it
        // needs.
        p.alive = true;
        p.onGround = true;
        c.set(p);
        const romp::SpriteSet* sprite = nullptr;
        // No sprite here has a frame 99, so a call that returns true without setting the frame is
        // noticed.
        std::size_t frame = 99;
        const bool drawn = p.drawnFrame(level, sprite, frame);
        EXPECT_EQ(drawn, c.sprite != nullptr) << c.what;
        // The name is null where nothing should be drawn, so it must not be looked up even if the
        // check above has failed.
        if (drawn && c.sprite != nullptr) {
            EXPECT_EQ(sprite, level.findSprite(c.sprite)) << c.what;
            EXPECT_EQ(frame, c.frame) << c.what;
        }
    }

    // With fewer frames the poses the sprite lacks are skipped and the frame wraps.
    romp::Level small = emptyLevel(4, 4);
    // Nine frames are numbered 0 to 8, which leaves standing, walking, rising and falling. Bump,
    // throw, climbing and crouching have no frame here, and the choice moves on to the next state
    // that fits.
    addPoseSprite(small, "main_r", 9);
    struct SmallCase {
        void (*set)(Player&);
        std::size_t frame;
    };
    for (const SmallCase& c : std::vector<SmallCase>{
             {[](Player& p) {
                  p.bumpTicks = 3;
                  p.shootTicks = 9;
                  p.walkFrame = 2;
              },
              2},
             {[](Player& p) {
                  p.climbing = true;
                  // With no climbing frames the hero is drawn as one in the air, and with a speed
                  // of zero that means falling, frame 8.
                  p.onGround = false;
              },
              8},
             {[](Player& p) {
                  p.crouching = true;
                  p.walkFrame = 5;
              },
              5},
         }) {
        Player p;
        p.onGround = true;
        c.set(p);
        const romp::SpriteSet* sprite = nullptr;
        std::size_t frame = 99;
        ASSERT_TRUE(p.drawnFrame(small, sprite, frame));
        EXPECT_EQ(frame, c.frame);
    }
    romp::Level eighteen = emptyLevel(4, 4);
    // One frame short: the last is 17, so the bump pose at 18 is passed over and the walking frame
    // is used.
    addPoseSprite(eighteen, "main_r", 18);
    {
        Player p;
        p.onGround = true;
        p.bumpTicks = 5;
        p.walkFrame = 3;
        const romp::SpriteSet* sprite = nullptr;
        std::size_t frame = 99;
        ASSERT_TRUE(p.drawnFrame(eighteen, sprite, frame));
        EXPECT_EQ(frame, 3u) << "the bump pose needs 19 frames";
    }
    romp::Level tiny = emptyLevel(4, 4);
    addPoseSprite(tiny, "main_r", 5);
    Player p;
    p.onGround = true;
    // Frame 6 of a sprite with 5 frames wraps to 6 % 5 = 1, so the index stays inside the sprite.
    p.walkFrame = 6;
    const romp::SpriteSet* sprite = nullptr;
    std::size_t frame = 99;
    ASSERT_TRUE(p.drawnFrame(tiny, sprite, frame));
    EXPECT_EQ(frame, 1u);
    // The sprite that was just drawn is still there, but a dying hero does not fall back to it.
    p.dying = true;
    EXPECT_FALSE(p.drawnFrame(tiny, sprite, frame)) << "no death sprite";
    // The sprite can still be found but has no frames, so it has to be refused before the frame
    // number is wrapped by a count of zero.
    tiny.sprites["main_r"].frames.clear();
    p.dying = false;
    EXPECT_FALSE(p.drawnFrame(tiny, sprite, frame)) << "an empty sprite";
}

} // namespace
