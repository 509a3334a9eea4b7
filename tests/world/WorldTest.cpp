// The world stepped on its own, without the game around it: its start, the level's time and the
// message's count-down, the exit and a death reported at the end of their animations, and the
// respawn at the checkpoint.

#include "world/World.h"
#include "ActorWorldFixture.h"
#include "authoring/LevelWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace actortest;

constexpr std::uint16_t kExitSign = 500 | cell::kSpecial;

// A 40 x 12 map with a floor along row 8 (top at y = 128), the hero placed at x = 64 and, when
// `exitAt` is not 0, an exit sign in that column of row 7.
romp::Level walkLevel(int exitAt) {
    romp::Level level = emptyLevel(40, 12);
    fillRow(level, 8, 0, 39);
    if (exitAt != 0) bg(level, exitAt, 7) = kExitSign;
    level.placements = {romp::authoring::makePlacement("main_r", 64, 90)};
    return level;
}

TEST(World, StartPlacesTheHeroAndSnapsTheCamera) {
    romp::World world;
    world.cameraX = 999;
    world.victoryTicks = 7;
    world.start(walkLevel(0), 3, romp::kSkillMedium);
    EXPECT_EQ(world.level.levelNumber, 3);
    EXPECT_FLOAT_EQ(world.player.x, 64.0f);
    EXPECT_FLOAT_EQ(world.player.y, 90.0f);
    EXPECT_EQ(world.cameraX, 0) << "snapped: the hero's target is left of the map's edge";
    EXPECT_EQ(world.randomState, romp::kRandomSeed) << "a start does not reseed";
}

TEST(World, AStepCountsTheLevelsTimeAndTheMessageDown) {
    romp::World world;
    world.start(walkLevel(0), 5, romp::kSkillMedium);
    romp::GameStats stats;
    romp::MessageBox message;
    message.show("T", "x", 2);
    for (int t = 1; t <= 3; ++t) {
        const romp::WorldStepResult r = world.step(romp::Controls{}, stats, message, nullptr);
        EXPECT_FALSE(r.exitDone || r.deathDone || r.victoryOver);
        EXPECT_EQ(world.level.levelTicks, static_cast<std::uint32_t>(t));
        EXPECT_EQ(message.ticks, std::max(0, 2 - t));
    }
}

TEST(World, TheExitIsReportedOnceItsAnimationEnds) {
    romp::World world;
    world.start(walkLevel(3), 5, romp::kSkillMedium); // no pets: the exit is open
    ASSERT_TRUE(world.level.exitUnlocked);
    romp::GameStats stats;
    romp::MessageBox message;
    romp::WorldStepResult r = world.step(romp::Controls{}, stats, message, nullptr);
    ASSERT_TRUE(world.player.exiting) << "the hero starts inside the exit's area";
    int steps = 1;
    while (!r.exitDone && steps < 200) {
        r = world.step(romp::Controls{}, stats, message, nullptr);
        ++steps;
    }
    EXPECT_TRUE(r.exitDone);
    EXPECT_FALSE(r.deathDone);
    EXPECT_EQ(steps, 1 + romp::kPlayerExitTicks);
}

TEST(World, ADeathIsReportedAndTheRespawnUsesTheCheckpoint) {
    romp::World world;
    world.start(walkLevel(0), 5, romp::kSkillMedium);
    romp::GameStats stats;
    romp::MessageBox message;
    world.player.invulnerableTicks = 0;
    world.player.hurt(99, 1, stats, nullptr, world.randomState);
    ASSERT_TRUE(world.player.dying);
    romp::WorldStepResult r;
    int steps = 0;
    while (!r.deathDone && steps < 300) {
        r = world.step(romp::Controls{}, stats, message, nullptr);
        ++steps;
    }
    ASSERT_TRUE(r.deathDone);
    EXPECT_FALSE(r.exitDone);

    world.level.checkpointSaved = true;
    world.level.checkpointX = 400;
    world.level.checkpointY = 60;
    world.respawn();
    EXPECT_FALSE(world.player.dying);
    EXPECT_FLOAT_EQ(world.player.x, 400.0f);
    EXPECT_EQ(world.cameraX, 400 - 153) << "the camera snaps to the respawned hero";
}

} // namespace
