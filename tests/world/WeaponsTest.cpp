// The hero's weapons and shots, the flight of rocks, bombs and enemy missiles, and shots hitting
// actors, on small maps built in code.

#include "world/Weapons.h"
#include "ActorWorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace actortest;
using romp::Actor;
using romp::ActorKind;
using romp::SoundId;
using romp::WorldEvent;
using romp::WorldEventKind;

// Only the pending list is searched, where actors made during a tick wait until the next one. Call
// this right after the tick that should have made the effect: one more tick moves it into the live
// actors and the search misses it.
bool hasEffect(const romp::ActorSet& set, const std::string& name) {
    return std::any_of(set.pending.begin(), set.pending.end(),
                       [&](const Actor& a) { return a.kind == ActorKind::Decoration && a.name == name; });
}

TEST(Weapons, NamesAndShotLimits) {
    struct Case {
        std::int32_t weapon;
        const char* name;
        std::int32_t limit;
    };
    // Numbers outside 0 to 4 fall back to the name and limit of Rocks, below zero as well as
    // above. Spread's limit of nine is three throws of three shots.
    const Case cases[] = {{0, "Rocks", 3}, {1, "Spread", 9}, {2, "Power", 3},  {3, "Bombs", 3},
                          {4, "Mega", 3},  {5, "Rocks", 3},  {-1, "Rocks", 3}, {255, "Rocks", 3}};
    for (const Case& c : cases) {
        // STREQ compares the text; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(romp::weaponName(c.weapon), c.name) << c.weapon;
        EXPECT_EQ(romp::weaponShotLimit(c.weapon), c.limit) << c.weapon;
    }
}

TEST(Weapons, EachWeaponMakesItsShots) {
    struct Shot {
        ActorKind kind;
        const char* name;
        float vx, vy;
        // For a shot, hp is the damage of a direct hit: a rock with hp 1 takes a pellet shooter
        // from 3 to 2, and a mega rock with hp 2 takes a dragon from 8 to 6.
        std::int32_t frame, hp;
        bool blast, pierce;
        std::int32_t dir;
    };
    struct Case {
        std::int32_t weapon, direction;
        bool aimUp;
        std::vector<Shot> shots;
    };
    const ActorKind rock = ActorKind::PlayerShot;
    const ActorKind bomb = ActorKind::PlayerBomb;
    // Power and Mega scale only the sideways speed, 1.15 x 5.5 = 6.325 and 1.25 x 5.5 = 6.875, so
    // a Power shot aimed diagonally still rises at 5.5. Spread's outer shots keep 0.92 of the
    // sideways speed and add 1.4 up or down, which when thrown straight up gives -6.9 and -4.1.
    // Unknown weapons make no shot at all, although their name reads as Rocks.
    const Case cases[] = {
        {0, 1, false, {{rock, "rock", 5.5f, 0.0f, 0, 1, false, false, 1}}},
        {0, -1, false, {{rock, "rock", -5.5f, 0.0f, 0, 1, false, false, -1}}},
        {0, 0, true, {{rock, "rock", 0.0f, -5.5f, 0, 1, false, false, 1}}}, // straight up: drawn facing right
        {1,
         -1,
         false,
         {{rock, "rock", -5.5f, 0.0f, 3, 1, false, false, -1},
          {rock, "rock", 0.92f * -5.5f, -1.4f, 3, 1, false, false, -1},
          {rock, "rock", 0.92f * -5.5f, 1.4f, 3, 1, false, false, -1}}},
        {1,
         0,
         true,
         {{rock, "rock", 0.0f, -5.5f, 3, 1, false, false, 1},
          {rock, "rock", 0.0f, -6.9f, 3, 1, false, false, 1},
          {rock, "rock", 0.0f, -4.1f, 3, 1, false, false, 1}}},
        {2, 1, false, {{rock, "rock", 6.325f, 0.0f, 1, 2, true, false, 1}}},
        {2, -1, true, {{rock, "rock", -6.325f, -5.5f, 1, 2, true, false, -1}}},
        {3, -1, true, {{bomb, "grenade", -4.0f, -3.5f, 0, 2, true, false, -1}}}, // lobbed whatever the aim
        {3, 0, true, {{bomb, "grenade", 0.0f, -3.5f, 0, 2, true, false, 1}}},
        {4, 1, false, {{rock, "rock", 6.875f, 0.0f, 5, 2, true, true, 1}}},
        {5, 1, false, {}},
        {-3, 1, false, {}},
    };
    for (const Case& c : cases) {
        romp::ActorSet set;
        set.spawnPlayerShot(c.weapon, 40.0f, 60.0f, c.direction, c.aimUp);
        // Spawning only queues the shots. They become live and start to move in the next update,
        // so the values checked below are those before any flight.
        EXPECT_TRUE(set.actors.empty());
        // This has to be an ASSERT, because the loop indexes pending by the expected count and
        // would run past its end if shots were lacking.
        ASSERT_EQ(set.pending.size(), c.shots.size()) << c.weapon;
        for (std::size_t i = 0; i < c.shots.size(); ++i) {
            const Shot& e = c.shots[i];
            const Actor& a = set.pending[i];
            const std::string what =
                std::to_string(c.weapon) + "/" + std::to_string(c.direction) + " #" + std::to_string(i);
            EXPECT_EQ(a.kind, e.kind) << what;
            EXPECT_EQ(a.name, e.name) << what;
            EXPECT_EQ(a.nameRight, e.name) << what;
            EXPECT_FLOAT_EQ(a.x, 40.0f) << what;
            EXPECT_FLOAT_EQ(a.y, 60.0f) << what;
            // FLOAT_EQ allows a few units in the last place, so the table may multiply in float.
            // The exact bits are pinned in WorldArithmeticTest.cpp.
            EXPECT_FLOAT_EQ(a.vx, e.vx) << what;
            EXPECT_FLOAT_EQ(a.vy, e.vy) << what;
            EXPECT_EQ(a.frame, e.frame) << what;
            EXPECT_EQ(a.hp, e.hp) << what;
            EXPECT_EQ(a.blast, e.blast) << what;
            EXPECT_EQ(a.pierce, e.pierce) << what;
            EXPECT_EQ(a.dir, e.dir) << what;
            EXPECT_EQ(a.w, 8);
            EXPECT_EQ(a.h, 8);
            EXPECT_EQ(a.life, 90);
            EXPECT_TRUE(a.active);
            EXPECT_FALSE(a.harmful);
            EXPECT_FALSE(a.shootable);
        }
    }
}

TEST(Weapons, SpreadThrowsUntilNineAreLive) {
    ActorWorld w(emptyLevel(60, 30));
    int throws = 0;
    for (int t = 0; t < 5; ++t) {
        // The limit is tested before a throw and does not trim it. The counts seen here are 0, 3,
        // 6, 9 and 9, so the last two tries are refused.
        if (w.set.playerShotCount() < romp::weaponShotLimit(romp::kWeaponSpread)) {
            // Thrown straight up from y = 200, the fastest shot climbs 6.9 a tick, about 41 pixels
            // in the whole test. None leaves the map or runs out of life, so the count changes
            // only where the test changes it.
            w.set.spawnPlayerShot(romp::kWeaponSpread, 400.0f, 200.0f, 0, true);
            ++throws;
        }
        w.tick();
    }
    EXPECT_EQ(throws, 3);
    EXPECT_EQ(w.set.playerShotCount(), 9);
    w.set.actors.pop_back(); // one of them is gone: one more throw makes eleven
    ASSERT_LT(w.set.playerShotCount(), 9);
    w.set.spawnPlayerShot(romp::kWeaponSpread, 400.0f, 200.0f, 0, true);
    w.tick();
    EXPECT_EQ(w.set.playerShotCount(), 11);
}

// ---- flight -------------------------------------------------------------------------------------

TEST(RockFlight, LifeRunningOutInMidAirLeavesSmoke) {
    SoundLog log;
    ActorWorld w(emptyLevel(40, 20));
    w.audio = &log.audio;
    // With no velocity the rock can't reach a wall, so only its life of 90 can end it, and the
    // smoke must appear exactly where it was spawned.
    w.set.spawnPlayerShot(romp::kWeaponRocks, 100.0f, 100.0f, 0, false); // no velocity at all
    for (int t = 1; t <= 89; ++t) w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u);
    EXPECT_EQ(w.actor(0).life, 1);
    EXPECT_TRUE(log.played().empty());
    w.tick();
    EXPECT_TRUE(w.set.actors.empty());
    ASSERT_EQ(w.set.pending.size(), 1u);
    EXPECT_EQ(w.set.pending[0].name, "smoke1");
    EXPECT_EQ(w.set.pending[0].timer, 2);
    EXPECT_FLOAT_EQ(w.set.pending[0].x, 100.0f);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Bump, 2}}));
}

TEST(RockFlight, StopsAtAWallAndBreaksBlocks) {
    // The shot's point is (x+4, y+4). At y = 100 that is 104, inside row 6 (96..111), so only the
    // cell at column 8 of that row can matter.
    struct Case {
        std::uint16_t wall;      // background bits of column 8, row 6
        std::uint8_t foreground; // foreground value there
        int hitTick;             // 0: never within 10 ticks
        bool broken;
    };
    // From x = 100 at 5.5 a tick the point x+4 reaches column 8 (128..143) on the fifth tick (131.5).
    const Case cases[] = {
        {cell::kSolidLeft, 0, 5, false},
        {cell::kSolidTop, 0, 0, false}, // a floor-only cell does not stop a shot
        {0, 1, 5, true},                // a breakable block
        {0, 124, 5, false},             // a cage part
    };
    for (const Case& c : cases) {
        romp::Level level = emptyLevel(40, 20);
        bg(level, 8, 6) |= c.wall;
        fg(level, 8, 6) = c.foreground;
        ActorWorld w(level);
        w.set.spawnPlayerShot(romp::kWeaponRocks, 100.0f, 100.0f, 1, false);
        int hit = 0;
        std::vector<WorldEvent> events;
        // Stopping on the tick of the hit keeps the smoke in the pending list, where the checks
        // below look for it.
        for (int t = 1; t <= 10 && hit == 0; ++t) {
            w.tick();
            events.insert(events.end(), w.events.begin(), w.events.end());
            if (w.set.actors.empty()) hit = t;
        }
        EXPECT_EQ(hit, c.hitTick) << c.wall << "/" << int{c.foreground};
        if (c.hitTick != 0) {
            EXPECT_TRUE(hasEffect(w.set, "smoke1"));
            // The smoke takes the shot's own x after the full step, 100 + 5 x 5.5 = 127.5; the
            // shot is not moved back out of the cell first.
            EXPECT_FLOAT_EQ(w.set.pending.back().x, 127.5f);
        }
        EXPECT_EQ(events.size(), c.broken ? 1u : 0u);
        if (c.broken) {
            // The event carries the centre of the broken cell in pixels: 8 x 16 + 8 = 136 and 6 x
            // 16 + 8 = 104.
            EXPECT_EQ(events[0], (WorldEvent{WorldEventKind::TileBroken, 136, 104, 1}));
            EXPECT_EQ(w.world.foregroundAt(8, 6), 0);
        }
    }
}

TEST(RockFlight, ABlastShotAtAWallBesideACageFreesThePet) {
    // The plain rock is the control: it stops at the same wall but has no blast, so the pet must
    // stay caged. The rock gets there on tick 5 and the faster Power shot on tick 4, both within
    // the ten ticks allowed.
    for (std::int32_t weapon : {romp::kWeaponRocks, romp::kWeaponPower}) {
        romp::Level level = emptyLevel(40, 20);
        bg(level, 8, 6) |= cell::kSolidLeft;
        fg(level, 9, 7) = 126; // the cage's anchor, diagonally behind the wall cell
        // Pets are found while the world is being built, as the next line shows, so the cage has
        // to be in the level before this.
        ActorWorld w(level);
        ASSERT_EQ(w.world.pets.size(), 1u);
        w.set.spawnPlayerShot(weapon, 100.0f, 100.0f, 1, false);
        std::vector<WorldEvent> events;
        for (int t = 1; t <= 10; ++t) {
            w.tick();
            events.insert(events.end(), w.events.begin(), w.events.end());
            if (w.set.actors.empty()) break;
        }
        EXPECT_TRUE(w.set.actors.empty()) << weapon;
        const bool blast = weapon == romp::kWeaponPower;
        EXPECT_EQ(w.world.pets[0].freed, blast) << weapon;
        EXPECT_EQ(w.world.petsRescued, blast ? 1 : 0);
        if (blast) {
            ASSERT_GE(events.size(), 1u);
            EXPECT_EQ(events[0], (WorldEvent{WorldEventKind::PetFreed, 160, 100, 0}));
        }
    }
}

TEST(RockFlight, PiercingRockAlternatesFramesFiveAndSix) {
    ActorWorld w(emptyLevel(40, 20));
    w.set.spawnPlayerShot(romp::kWeaponMega, 10.0f, 100.0f, 0, false);
    // Tick t shows frame 5 + (t / 4) % 2 in whole numbers. The first run of fives is therefore
    // three ticks long and the later runs four.
    const int expected[] = {5, 5, 5, 6, 6, 6, 6, 5, 5};
    for (int f : expected) {
        w.tick();
        EXPECT_EQ(w.actor(0).frame, f);
    }
}

TEST(BombFlight, ThrownUpItRisesStraightAndFallsBackToExplode) {
    SoundLog log;
    romp::Level level = emptyLevel(40, 20);
    fillRow(level, 10, 0, 39, cell::kAllSolid); // solid ground from y = 160
    ActorWorld w(level);
    w.audio = &log.audio;
    w.set.spawnPlayerShot(romp::kWeaponBombs, 100.0f, 150.0f, 0, true);
    float y = 150.0f;
    float vy = -3.5f;
    float top = y;
    int ticks = 0;
    do {
        w.tick();
        ++ticks;
        // Gravity is added before the move, so the first tick goes up by 3.28, not 3.5. Swapping
        // these two lines would put the model out of step with the bomb from the first tick.
        vy = std::min(vy + 0.22f, 5.5f);
        y += vy;
        top = std::min(top, y);
        // On the tick it bursts the bomb has left the actor list, so only the model's y is known
        // for that tick.
        if (!w.set.actors.empty()) {
            ASSERT_FLOAT_EQ(w.actor(0).x, 100.0f);
            ASSERT_FLOAT_EQ(w.actor(0).y, y) << ticks;
        }
    } while (!w.set.actors.empty() && ticks < 90);
    // The speed stays negative for 15 ticks, which adds up to -52.5 + 0.22 x 120 = -26.1, so the
    // top lies near y = 123.9.
    EXPECT_LT(top, 150.0f - 25.0f);
    EXPECT_GE(y + 4.0f, 160.0f) << "it burst when its point entered the ground";
    EXPECT_LT(ticks, 90);
    EXPECT_TRUE(hasEffect(w.set, "explode"));
    EXPECT_EQ(w.set.pending.back().timer, 3);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Explo1, 7}}));
}

TEST(BombFlight, ExplosionHurtsShootableActorsWithinThirtyEightPixels) {
    ActorWorld w(emptyLevel(40, 20));
    Actor bomb = romp::makeActor(ActorKind::PlayerBomb, "grenade", 100.0f, 100.0f);
    bomb.w = bomb.h = 8;
    bomb.vy = -0.22f; // gravity brings it to rest: it bursts where it is
    // Its life runs out on this one tick, so the burst comes from neither a wall nor a direct hit.
    bomb.life = 1;
    bomb.blast = true;
    bomb.hp = 2;
    w.add(bomb);
    struct Target {
        float x, y; // pellet shooters, 24 x 32: centre (x+12, y+16)
        bool shootable;
        bool hurt;
    };
    // Distance runs from the bomb's x and y, not the middle of its box, to the target's centre,
    // and exactly 38 still counts. The third target is about 28.3 away. The last is centred on the
    // bomb itself, so only its shootable flag can spare it.
    const Target targets[] = {
        {126.0f, 84.0f, true, true},  // centre (138, 100): exactly 38 away
        {88.0f, 122.5f, true, false}, // centre (100, 138.5)
        {68.0f, 64.0f, true, true},   // centre (80, 80)
        {88.0f, 84.0f, false, false}, // not shootable
    };
    for (const Target& t : targets) {
        Actor a = catalogueActor(ActorKind::PelletShooter, t.x, t.y);
        a.shootable = t.shootable;
        a.hp = 5;
        w.add(a);
    }
    w.tick();
    ASSERT_EQ(w.set.actors.size(), 4u);
    // The bomb was added first and is gone, so the targets have moved down to indexes 0 to 3. The
    // blast takes 3 hit points, from 5 to 2, not the 2 in the bomb's own hp.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(w.actor(i).hp, targets[i].hurt ? 2 : 5) << i;
    EXPECT_EQ(w.set.pending.front().name, "explode");
    EXPECT_FLOAT_EQ(w.set.pending.front().x, 100.0f);
    EXPECT_FLOAT_EQ(w.set.pending.front().y, 100.0f);
}

TEST(EnemyMissileFlight, BonesFallOtherMissilesFlyStraight) {
    struct Case {
        const char* name;
        std::vector<float> vy; // after ticks 1, 2, ...
    };
    const Case cases[] = {
        {"bone1", {-2.46f, -2.32f, -2.18f}},
        {"hat", {-2.6f, -2.6f, -2.6f}},
        {"witch_zap", {-2.6f, -2.6f, -2.6f}},
    };
    for (const Case& c : cases) {
        ActorWorld w(emptyLevel(60, 40));
        w.set.spawnMissile(c.name, c.name, 300.0f, 300.0f, 2.5f, -2.6f, 120);
        float y = 300.0f;
        float vy = -2.6f;
        for (std::size_t t = 0; t < c.vy.size(); ++t) {
            w.tick();
            // Missiles move with the old speed and only then gain gravity, the reverse of the
            // hero's bombs. A bone goes from 300 to 297.4 on its first tick and then has vy -2.6 +
            // 0.14 = -2.46.
            y += vy;
            vy = c.vy[t];
            EXPECT_NEAR(w.actor(0).vy, c.vy[t], 1e-5) << c.name;
            EXPECT_NEAR(w.actor(0).y, y, 1e-4) << c.name;
            EXPECT_FLOAT_EQ(w.actor(0).x, 300.0f + 2.5f * static_cast<float>(t + 1));
        }
    }
    // A falling bone speeds up to 4.5 at most.
    ActorWorld w(emptyLevel(60, 200));
    // One step would give 4.4 + 0.14 = 4.54, just over the cap.
    w.set.spawnMissile("bone1", "bone1", 300.0f, 10.0f, 0.0f, 4.4f, 120);
    w.tick();
    EXPECT_FLOAT_EQ(w.actor(0).vy, 4.5f);
}

TEST(EnemyMissileFlight, EndsInSolidCellsAndWhenItsLifeRunsOut) {
    romp::Level level = emptyLevel(40, 20);
    bg(level, 8, 6) |= cell::kSolidBottom;
    ActorWorld w(level);
    w.set.spawnMissile("hat", "hat", 118.0f, 100.0f, 2.0f, 0.0f, 110); // point x+4 reaches 128 on tick 3
    // This one stands still, so only its life of 3 can end it. Both missiles end on the third
    // tick, which is why two must still be there after the second.
    w.set.spawnMissile("hat", "hat", 118.0f, 200.0f, 0.0f, 0.0f, 3);
    w.tick();
    w.tick();
    ASSERT_EQ(w.set.actors.size(), 2u);
    w.tick();
    EXPECT_TRUE(w.set.actors.empty());
    EXPECT_TRUE(w.set.pending.empty()) << "a missile leaves no effect";
}

// ---- hits ---------------------------------------------------------------------------------------

TEST(ShotHits, AnOrdinaryShotHitsTheFirstActorOnly) {
    SoundLog log;
    ActorWorld w(emptyLevel(40, 20));
    w.audio = &log.audio;
    w.add(catalogueActor(ActorKind::PelletShooter, 100.0f, 90.0f)); // hp 3 on Medium
    // Both stand in the same place and overlap the rock equally, so the order in the actor list
    // decides which one is hit.
    w.add(catalogueActor(ActorKind::PelletShooter, 100.0f, 90.0f));
    w.set.spawnPlayerShot(romp::kWeaponRocks, 95.0f, 100.0f, 1, false);
    w.tick();
    EXPECT_EQ(w.actor(0).hp, 2);
    EXPECT_EQ(w.actor(1).hp, 3);
    EXPECT_EQ(w.actor(0).flashTicks, 6);
    EXPECT_EQ(w.set.actors.size(), 2u) << "the rock is used up";
    EXPECT_TRUE(w.set.pending.empty()) << "a rock that hits an actor leaves no smoke";
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Bonk, 5}}));
}

TEST(ShotHits, ABombThatHitsBurstsWithoutAreaDamage) {
    SoundLog log;
    ActorWorld w(emptyLevel(40, 20));
    w.audio = &log.audio;
    Actor a = catalogueActor(ActorKind::PelletShooter, 100.0f, 90.0f);
    a.hp = 9;
    w.add(a);
    w.add(a);
    // From the bomb at (94, 96.72) to this actor's centre (122, 106) is about 29.5 pixels, well
    // inside the 38 of an explosion. Its untouched hp therefore shows that a direct hit does no
    // area damage.
    w.actor(1).x = 110.0f; // close by but not under the bomb
    w.set.spawnPlayerShot(romp::kWeaponBombs, 90.0f, 100.0f, 1, false);
    w.tick(); // the bomb at (94, 96.72) overlaps the first only
    // Just the 2 of the direct hit; a blast on top would have taken more.
    EXPECT_EQ(w.actor(0).hp, 7);
    EXPECT_EQ(w.actor(1).hp, 9);
    EXPECT_EQ(w.set.actors.size(), 2u);
    ASSERT_EQ(w.set.pending.size(), 1u);
    EXPECT_EQ(w.set.pending[0].name, "explode");
    EXPECT_NEAR(w.set.pending[0].x, 94.0f, 1e-5);
    EXPECT_EQ(log.played(), (Sounds{{SoundId::Bonk, 5}, {SoundId::Explo1, 7}}));
}

TEST(ShotHits, APiercingShotKeepsHittingWhileItOverlaps) {
    ActorWorld w(emptyLevel(40, 20));
    w.add(catalogueActor(ActorKind::Dragon, 200.0f, 24.0f)); // 40 x 40, 8 hit points on Medium
    w.set.spawnPlayerShot(romp::kWeaponMega, 185.0f, 40.0f, 1, false);
    // The rock (8 wide, 6.875 a tick) reaches the dragon's box on the second tick.
    const std::int32_t hp[] = {8, 6, 4, 2};
    for (std::int32_t expected : hp) {
        w.tick();
        ASSERT_EQ(w.actor(0).kind, ActorKind::Dragon);
        EXPECT_EQ(w.actor(0).hp, expected);
        EXPECT_TRUE(w.actor(1).active);
    }
    // The fourth hit brings the dragon to 0 and removes it, so the rock moves from index 1 to
    // index 0.
    w.tick();
    ASSERT_EQ(w.set.actors.size(), 1u);
    EXPECT_EQ(w.actor(0).kind, ActorKind::PlayerShot) << "the dragon died; the rock flies on";
    EXPECT_EQ(w.stats.score, 2000);
}

TEST(ShotHits, ABossKilledByAShotIsReportedThatTick) {
    ActorWorld w(floorLevel());
    Actor cyclops = catalogueActor(ActorKind::Cyclops, 300.0f, 10.0f);
    // A single rock does 1 damage, so this makes the first hit the killing one. The rock reaches x
    // = 295.5 on the first tick, and its 8 pixels of width overlap the box at 300.
    cyclops.hp = 1;
    w.add(cyclops);
    w.set.spawnPlayerShot(romp::kWeaponRocks, 290.0f, 30.0f, 1, false);
    w.tick();
    EXPECT_TRUE(w.report.bossDefeated);
    EXPECT_TRUE(w.set.actors.empty());
    // Random draws are tied to these explosions: WorldArithmeticTest.cpp expects twelve draws for
    // six of them, so changing how they are made also shifts the random sequence.
    EXPECT_EQ(
        std::count_if(w.set.pending.begin(), w.set.pending.end(), [](const Actor& a) { return a.name == "explode"; }),
        7);
    w.tick();
    EXPECT_FALSE(w.report.bossDefeated) << "reported once";
}

} // namespace
