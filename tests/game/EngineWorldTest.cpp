// The world step as the engine runs it, on small levels built in code: the camera's steps and
// clamps, the exit, death with two lives and with one, respawn at a checkpoint, the boss's defeat,
// and the counters the step advances.

#include "EngineFixture.h"
#include "world/ActorWorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enginetest;
using romp::Controls;
using romp::GameState;

constexpr std::uint16_t kExitSign = 500 | cell::kSpecial; // an exit sign cell

Controls rightHeld() {
    Controls c;
    c.right = true;
    return c;
}

class EngineWorldTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;

    void SetUp() override { addFrontEnd(archive); }

    void start(std::vector<romp::LevelInfo> levels) {
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, std::move(levels)), nullptr, nullptr, dir.path()));
    }

    // Steps the world until the state leaves `s` (at most `limit` steps); the steps taken, or -1.
    int stepsUntilLeft(GameState s, const Controls& c, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            engine.worldStep(c);
            if (engine.state() != s) return i;
        }
        return -1;
    }
};

// A level 30 tiles wide with a floor on row 10 (top at y = 160) and an exit sign at column 12.
romp::Level exitLevel(const std::string& name) {
    romp::Level level = namedLevel(name, 30, 13);
    floorRow(level, 10, 0, 29);
    bg(level, 12, 9) |= kExitSign;
    heroStart(level, 40, 122);
    return level;
}

// A level with no floor under the start: the hero falls out of the map. A floor at the right end.
romp::Level pitLevel(const std::string& name) {
    romp::Level level = namedLevel(name, 30, 13);
    floorRow(level, 10, 20, 29);
    heroStart(level, 40, 40);
    return level;
}

TEST_F(EngineWorldTest, LevelStartPreparesTheWorldAndSnapsTheCamera) {
    romp::Level level = namedLevel("lev1", 100, 40);
    heroStart(level, 800, 300);
    archive.addMap(level);
    start({levelInfo(7, "lev1")});
    EngineAccess::message(engine).ticks = 30;
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.world().level.levelNumber, 7);
    EXPECT_TRUE(engine.world().level.exitUnlocked); // no pets
    EXPECT_EQ(engine.world().player.x, 800.0f);
    EXPECT_EQ(engine.world().cameraX, 800 - 153);
    EXPECT_EQ(engine.world().cameraY, 300 - 81);
    EXPECT_EQ(engine.message().ticks, 0);
    EXPECT_EQ(engine.stateTicks(), 0u);
}

TEST_F(EngineWorldTest, WorldStepActsOnlyInPlayAndDemo) {
    archive.addMap(exitLevel("lev1"));
    start({levelInfo(1, "lev1")});
    engine.setState(GameState::TitleMenu);
    const romp::GameStats before = engine.stats();
    engine.worldStep(rightHeld());
    EXPECT_EQ(engine.stateTicks(), 0u);
    EXPECT_EQ(engine.stats(), before);

    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    engine.showMessage("T", "x", 2);
    engine.worldStep({});
    engine.worldStep({});
    engine.worldStep({});
    EXPECT_EQ(engine.stateTicks(), 3u);
    EXPECT_EQ(engine.world().level.levelTicks, 3u);
    EXPECT_EQ(engine.message().ticks, 0);
}

TEST_F(EngineWorldTest, CameraStepsTowardTheHero) {
    start({});
    EngineAccess::world(engine).level.prepare(namedLevel("big", 100, 50), 1);
    EngineAccess::world(engine).player.x = 400.0f;
    EngineAccess::world(engine).player.y = 300.0f;
    engine.followCamera(true);
    ASSERT_EQ(engine.world().cameraX, 247);
    ASSERT_EQ(engine.world().cameraY, 219);

    // 100 pixels to the right: 6 a step while 24 or more away, a quarter from 13 to 23, then 1.
    EngineAccess::world(engine).player.x += 100.0f;
    std::vector<int> steps;
    for (int i = 0; i < 30; ++i) {
        const int before = engine.world().cameraX;
        engine.followCamera(false);
        steps.push_back(engine.world().cameraX - before);
    }
    std::vector<int> expected(13, 6);
    expected.insert(expected.end(), {5, 4, 3});
    expected.insert(expected.end(), 10, 1);
    expected.insert(expected.end(), 4, 0);
    EXPECT_EQ(steps, expected);

    // Vertically the threshold is 10: 30 pixels up closes by 6, 6, 4, 3, 2, then 1 a step for 9.
    EngineAccess::world(engine).player.y -= 30.0f;
    steps.clear();
    for (int i = 0; i < 16; ++i) {
        const int before = engine.world().cameraY;
        engine.followCamera(false);
        steps.push_back(engine.world().cameraY - before);
    }
    expected = {-6, -6, -4, -3, -2, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0};
    EXPECT_EQ(steps, expected);
}

TEST_F(EngineWorldTest, CameraTargetRoundsHalvesAwayAndFollowsTheLookOffset) {
    start({});
    EngineAccess::world(engine).level.prepare(namedLevel("big", 100, 50), 1);
    EngineAccess::world(engine).player.x = 200.5f;
    EngineAccess::world(engine).player.y = 100.5f;
    engine.followCamera(true);
    EXPECT_EQ(engine.world().cameraX, 201 - 153);
    EXPECT_EQ(engine.world().cameraY, 101 - 81);
    EngineAccess::world(engine).player.x = 200.49f;
    EngineAccess::world(engine).player.lookOffset = -44;
    EngineAccess::world(engine).player.y = 200.0f;
    engine.followCamera(true);
    EXPECT_EQ(engine.world().cameraX, 200 - 153);
    EXPECT_EQ(engine.world().cameraY, 200 - 44 - 81);
}

TEST_F(EngineWorldTest, CameraIsClampedToTheMap) {
    start({});
    struct Case {
        std::uint16_t w, h;
        float x, y;
        int cameraX, cameraY;
    };
    const Case cases[] = {
        {20, 13, 150.0f, 100.0f, 0, 8},         // 320 x 208: one screen wide, 8 pixels to scroll
        {20, 12, 300.0f, 180.0f, 0, 0},         // smaller than the view: always (0, 0)
        {100, 50, -500.0f, -500.0f, 0, 0},      // left of and above the map
        {100, 50, 5000.0f, 5000.0f, 1280, 600}, // beyond the right and bottom edges
    };
    for (const Case& c : cases) {
        EngineAccess::world(engine).level.prepare(namedLevel("m", c.w, c.h), 1);
        EngineAccess::world(engine).player.x = c.x;
        EngineAccess::world(engine).player.y = c.y;
        engine.followCamera(true);
        EXPECT_EQ(engine.world().cameraX, c.cameraX);
        EXPECT_EQ(engine.world().cameraY, c.cameraY);
        EngineAccess::world(engine).cameraX = 700;
        EngineAccess::world(engine).cameraY = 700;
        engine.followCamera(false);
        EXPECT_LE(engine.world().cameraX, c.w * 16 > 320 ? c.w * 16 - 320 : 0);
        EXPECT_LE(engine.world().cameraY, c.h * 16 > 200 ? c.h * 16 - 200 : 0);
    }
}

TEST_F(EngineWorldTest, ExitLeadsToTheTallyWhenMoreLevelsFollowElseToTheEpisodeEnd) {
    archive.addMap(exitLevel("lev1"));
    archive.addMap(exitLevel("lev2"));
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    const int steps = stepsUntilLeft(GameState::Playing, rightHeld());
    ASSERT_GT(steps, romp::kPlayerExitTicks);
    EXPECT_EQ(engine.state(), GameState::LevelComplete);
    EXPECT_EQ(engine.backdrop()->mapName, "stat");

    ASSERT_TRUE(engine.startLevel(1));
    EXPECT_EQ(engine.stats().levelIndex, 1);
    stepsUntilLeft(GameState::Playing, rightHeld());
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd);
}

TEST_F(EngineWorldTest, ExitAnimationRunsItsFullLengthBeforeTheTally) {
    archive.addMap(exitLevel("lev1"));
    archive.addMap(exitLevel("lev2"));
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    int walked = 0;
    while (!engine.world().player.exiting && walked < 500) {
        engine.worldStep(rightHeld());
        ++walked;
    }
    ASSERT_TRUE(engine.world().player.exiting);
    EXPECT_EQ(stepsUntilLeft(GameState::Playing, {}), romp::kPlayerExitTicks);
}

TEST_F(EngineWorldTest, EnemiesCannotTouchTheHeroDuringTheExit) {
    romp::Level level = exitLevel("lev1");
    level.placements.push_back(romp::authoring::makePlacement("zb_l", 40, 126)); // on the hero
    archive.addMap(level);
    archive.addMap(exitLevel("lev2"));
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")});

    // Without the exit, the unprotected hero is hurt at once.
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).player.invulnerableTicks = 0;
    engine.worldStep({});
    EXPECT_LT(engine.stats().health, 6);

    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).player.invulnerableTicks = 0;
    EngineAccess::world(engine).player.startExit(nullptr);
    ASSERT_TRUE(engine.world().player.exiting);
    EXPECT_EQ(stepsUntilLeft(GameState::Playing, {}), romp::kPlayerExitTicks);
    EXPECT_EQ(engine.state(), GameState::LevelComplete);
    EXPECT_EQ(engine.stats().health, 6);
}

TEST_F(EngineWorldTest, DeathWithTwoLivesRespawnsAtTheStartWithRocksAndFullHealth) {
    archive.addMap(pitLevel("lev1"));
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::stats(engine).lives = 2;
    EngineAccess::stats(engine).weapon = 3;
    EngineAccess::stats(engine).ammo = 12;
    int steps = 0;
    while (!engine.world().player.dying && steps < 500) {
        engine.worldStep({});
        ++steps;
    }
    ASSERT_TRUE(engine.world().player.dying);
    for (int i = 0; i < romp::kPlayerDyingTicks; ++i) engine.worldStep({});
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().lives, 1);
    EXPECT_EQ(engine.stats().health, engine.stats().maxHealth);
    EXPECT_EQ(engine.stats().weapon, 0);
    EXPECT_EQ(engine.stats().ammo, 0);
    EXPECT_TRUE(engine.world().player.alive);
    EXPECT_FALSE(engine.world().player.dying);
    EXPECT_EQ(engine.world().player.x, 40.0f);
    EXPECT_EQ(engine.world().player.y, 40.0f);
    EXPECT_EQ(engine.world().cameraX, 0); // snapped back
    EXPECT_EQ(engine.world().cameraY, 0);
}

TEST_F(EngineWorldTest, DeathWithOneLifeIsGameOver) {
    archive.addMap(pitLevel("lev1"));
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::stats(engine).lives = 1;
    stepsUntilLeft(GameState::Playing, {});
    EXPECT_EQ(engine.state(), GameState::GameOver);
    EXPECT_EQ(engine.stats().lives, 0);
    // The play camera stays, at the bottom of the 208-pixel map the hero fell out of.
    EXPECT_EQ(engine.world().cameraX, 0);
    EXPECT_EQ(engine.world().cameraY, 8);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "ortaq");          // nothing loaded since the logo
    EXPECT_FALSE(engine.screens().gameOver.nameEntryActive); // no score
}

TEST_F(EngineWorldTest, RespawnAtTheSavedCheckpoint) {
    archive.addMap(pitLevel("lev1"));
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).level.checkpointSaved = true;
    EngineAccess::world(engine).level.checkpointX = 380;
    EngineAccess::world(engine).level.checkpointY = 122;
    int steps = 0;
    while (!engine.world().player.deathDone && engine.stats().lives == 3 && steps < 500) {
        engine.worldStep({});
        ++steps;
    }
    EXPECT_EQ(engine.stats().lives, 2);
    EXPECT_EQ(engine.world().player.x, 380.0f);
    EXPECT_EQ(engine.world().player.y, 122.0f);
    EXPECT_EQ(engine.world().cameraX, 160); // snapped, held at the map's right edge (480 - 320)
    // On the floor there, the hero stays alive.
    for (int i = 0; i < 200; ++i) engine.worldStep({});
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().lives, 2);
}

TEST_F(EngineWorldTest, BossDefeatShowsVictoryAndEndsTheEpisode120StepsLater) {
    romp::Level level = namedLevel("lev10", 30, 13);
    floorRow(level, 10, 0, 29);
    heroStart(level, 40, 122);
    level.placements.push_back(romp::authoring::makePlacement("cyclops_l", 120, 106));
    archive.addMap(level);
    archive.addMap(exitLevel("lev11"));
    start({levelInfo(10, "lev10"), levelInfo(11, "lev11")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    ASSERT_NE(engine.world().actors.boss(), nullptr);
    EngineAccess::world(engine).actors.boss()->hp = 1;
    EngineAccess::stats(engine).godMode = true;

    Controls fire;
    fire.firePressed = true;
    int steps = 0;
    while (engine.world().victoryTicks == 0 && steps < 200) {
        engine.worldStep(steps % 2 == 0 ? fire : Controls{});
        ++steps;
    }
    ASSERT_EQ(engine.world().victoryTicks, romp::kVictoryTicks);
    EXPECT_EQ(engine.message().title, "VICTORY!");
    EXPECT_EQ(engine.message().text, "You defeated the Cyclops!");
    EXPECT_EQ(engine.message().ticks, 120);
    EXPECT_EQ(stepsUntilLeft(GameState::Playing, {}), 120);
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd); // although another level follows
}

// The order of work in one step, each case a level where doing two parts the other way round
// gives another world after the step.

// The actors act with the camera of before this step's follow: an enemy just beyond the view's
// margin on the side the camera moves toward stands still in that step and walks in the next.
TEST_F(EngineWorldTest, ActorsSeeTheCameraOfBeforeTheStep) {
    romp::Level level = namedLevel("lev1", 100, 13);
    floorRow(level, 10, 0, 99);
    heroStart(level, 400, 122);
    level.placements.push_back(romp::authoring::makePlacement("zb_l", 619, 126));
    archive.addMap(level);
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    ASSERT_EQ(engine.world().cameraX, 247);
    ASSERT_EQ(engine.world().actors.actors.size(), 1u);
    // 200 + 320 + 96 = 616 < 619: out of reach before the step; 206 + 416 = 622 after it.
    EngineAccess::world(engine).cameraX = 200;
    const romp::Actor before = engine.world().actors.actors[0];
    engine.worldStep({});
    EXPECT_EQ(engine.world().cameraX, 206);
    EXPECT_EQ(engine.world().actors.actors[0].x, before.x);
    EXPECT_EQ(engine.world().actors.actors[0].y, before.y);
    engine.worldStep({});
    EXPECT_NE(engine.world().actors.actors[0].x, before.x);
}

// An enemy's hit lands before the tick's pickups are applied: hit at full health and touching a
// health pickup in the same step, the hero ends up refilled, and no points are given for the
// pickup (taken first it would have given its points, and the hit would have left 5 of 6).
TEST_F(EngineWorldTest, HitLandsBeforeThePickupsOfTheStep) {
    romp::Level level = exitLevel("lev1");
    bg(level, 2, 8) |= cell::kSpecial;
    fg(level, 2, 8) = 249; // health, or 1000 points at full health
    level.placements.push_back(romp::authoring::makePlacement("zb_l", 40, 126)); // on the hero
    archive.addMap(level);
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).player.invulnerableTicks = 0;
    ASSERT_EQ(engine.stats().health, 6);
    engine.worldStep({});
    EXPECT_EQ(engine.world().player.invulnerableTicks, romp::kPlayerHurtInvulnerable); // it was hit
    EXPECT_EQ(engine.stats().health, 6);
    EXPECT_EQ(engine.stats().score, 0);
    EXPECT_EQ(engine.world().level.foregroundAt(2, 8), 0); // collected
}

// The step in which the victory count-down ends the episode goes no further: a hero standing at an
// open exit does not start the exit in it.
TEST_F(EngineWorldTest, VictoryEndEndsTheStepBeforeTheExit) {
    romp::Level level = exitLevel("lev1");
    level.placements.clear();
    heroStart(level, 210, 122); // just past the exit sign
    archive.addMap(level);
    start({levelInfo(1, "lev1"), levelInfo(2, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    ASSERT_TRUE(engine.world().level.exitUnlocked); // no pets
    engine.worldStep({});
    ASSERT_TRUE(engine.world().player.exiting); // the exit is reached at once

    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).victoryTicks = 1;
    engine.worldStep({});
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd);
    EXPECT_FALSE(engine.world().player.exiting);
}

TEST_F(EngineWorldTest, DemoEndsAtTheTitleOnExitOrDeath) {
    archive.addMap(pitLevel("lev1"));
    archive.addMap(exitLevel("lev2"));
    archive.addEntry(romp::kDemoEntryKind, "fall.bin", std::vector<std::uint8_t>(600, 0x00));
    archive.addEntry(romp::kDemoEntryKind, "walk.bin", std::vector<std::uint8_t>(600, 0x02));
    const auto path = archive.write(dir / "ROMP1.DAT");
    ASSERT_TRUE(
        engine.initialise(testEpisode(path, {levelInfo(1, "lev1"), levelInfo(2, "lev2")}, {"fall.bin", "walk.bin"}),
                          nullptr, nullptr, dir.path()));
    for (int demo = 0; demo < 2; ++demo) {
        engine.setState(GameState::Title);
        for (int i = 0; i < 901; ++i) tickIdle(engine);
        ASSERT_EQ(engine.state(), GameState::Demo);
        EXPECT_EQ(engine.stats().levelIndex, demo);
        int ticks = 0;
        while (engine.state() == GameState::Demo && ticks < 599) {
            tickIdle(engine);
            ++ticks;
        }
        EXPECT_EQ(engine.state(), GameState::Title);
        EXPECT_LT(engine.screens().demo.position, 600u); // ended by the world, not by the data
        EXPECT_EQ(engine.stats().lives, 3);
    }
}

} // namespace

namespace {

// The random draws belong to the world: with an audio system and without one, the same steps give
// the same world, the same random state and the same frames.
TEST(EngineAudio, TheGameDoesNotDependOnWhetherSoundIsOn) {
    romptest::TempDir dir;
    ArchiveBuilder archive;
    addFrontEnd(archive);
    romp::Level level = namedLevel("lev1", 40, 13);
    floorRow(level, 10, 0, 39);
    heroStart(level, 40, 122);
    for (int i = 0; i < 4; ++i)
        level.placements.push_back(
            romp::authoring::makePlacement(i % 2 ? "skelet_l" : "zb_l", static_cast<std::int16_t>(160 + 60 * i), 124));
    archive.addMap(level);
    const auto path = archive.write(dir / "ROMP1.DAT");
    const romp::Episode episode = testEpisode(path, {levelInfo(3, "lev1")});

    actortest::SoundLog sound;
    romp::GameEngine silent, audible;
    ASSERT_TRUE(silent.initialise(episode, nullptr, nullptr, dir.path()));
    ASSERT_TRUE(audible.initialise(episode, nullptr, &sound.audio, dir.path()));
    ASSERT_TRUE(silent.startNewGame(romp::kSkillEasy, 0));
    ASSERT_TRUE(audible.startNewGame(romp::kSkillEasy, 0));

    int hurts = 0;
    std::uint32_t drawsSeen = 0;
    romp::FrameBuffer silentFrame, audibleFrame;
    for (int step = 0; step < 600 && silent.state() == GameState::Playing; ++step) {
        Controls c;
        c.right = step % 200 < 150;
        c.left = !c.right;
        c.firePressed = step > 250 && step % 9 == 0; // walked into the enemies first, then throwing
        const std::int32_t health = silent.stats().health;
        const std::uint32_t random = silent.world().randomState;
        silent.worldStep(c);
        audible.worldStep(c);
        if (silent.stats().health < health) ++hurts;
        if (silent.world().randomState != random) ++drawsSeen;
        ASSERT_EQ(silent.world().randomState, audible.world().randomState) << "step " << step;
        ASSERT_EQ(silent.stats(), audible.stats()) << "step " << step;
        ASSERT_EQ(silent.world().player.x, audible.world().player.x) << "step " << step;
        ASSERT_EQ(silent.world().player.y, audible.world().player.y) << "step " << step;
        ASSERT_EQ(silent.world().actors.actors.size(), audible.world().actors.actors.size()) << "step " << step;
        if (step % 25 == 0) {
            // What is drawn does not depend on it either.
            silent.render(silentFrame);
            audible.render(audibleFrame);
            ASSERT_TRUE(silentFrame.pixels == audibleFrame.pixels) << "step " << step;
            ASSERT_TRUE(silentFrame.palette.colours == audibleFrame.palette.colours) << "step " << step;
        }
    }
    EXPECT_GT(hurts, 0);
    EXPECT_GT(drawsSeen, 0u);
    EXPECT_FALSE(sound.played().empty());
}

} // namespace
