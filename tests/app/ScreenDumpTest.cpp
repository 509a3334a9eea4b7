// The headless screen dump run in this process, for the cases the golden images do not show: a
// tenth level whose map cannot be loaded, and an episode without levels.

#include "app/ScreenDump.h"
#include "app/TestEpisode.h"
#include "display/Bmp.h"
#include "game/GameEngine.h"
#include "level/LevelLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace fs = std::filesystem;

namespace {

// The dump's scripted steps on the first level: idle, right, one throw, idle.
void firstLevelScript(romp::GameEngine& engine) {
    romp::Controls right;
    right.right = true;
    romp::Controls fire;
    fire.firePressed = true;
    for (int i = 0; i < 110; ++i) engine.worldStep({});
    for (int i = 0; i < 25; ++i) engine.worldStep(right);
    engine.worldStep(fire);
    for (int i = 0; i < 6; ++i) engine.worldStep({});
}

} // namespace

TEST(ScreenDump, TenthLevelThatCannotLoadLeavesTheFirstPlayingOnForItsSteps) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", apptest::buildTestEpisode());
    romp::Episode episode = romp::catalogueEpisode(1);
    episode.archivePath = dir / "ROMP1.DAT";
    episode.levels[9].mapName = "nomap";
    romp::Settings settings = romp::defaultSettings();

    // The level that could not start is named and fails the run; the images are written all the same.
    const romp::ScreenDumpResult result = romp::runScreenDump(episode, &settings, dir.path(), (dir / "out").string());
    ASSERT_EQ(result.exitCode, 1);
    romp::DatArchive archive;
    ASSERT_TRUE(archive.open(episode.archivePath));
    std::string why;
    EXPECT_FALSE(romp::loadLevel(archive, "nomap", &why));
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(result.errors, std::vector<std::string>{"Could not start level 10 (map 'nomap'): " + why + "\n"});
    EXPECT_EQ(result.out, "");

    // The same run by hand: the failed start resets the tally and the first level goes on for
    // the sixty steps.
    auto engine = std::make_unique<romp::GameEngine>();
    ASSERT_TRUE(engine->initialise(episode, &settings, nullptr, dir.path()));
    ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, 0));
    firstLevelScript(*engine);
    romp::FrameBuffer frame;
    engine->render(frame);
    const auto withoutSteps = romp::encodeBmp(frame);
    EXPECT_TRUE(romptest::readFile(dir / "out" / "gameplay_lev1.bmp") == withoutSteps);

    EXPECT_FALSE(engine->startNewGame(romp::kSkillMedium, 9));
    ASSERT_EQ(engine->state(), romp::GameState::Playing);
    for (int i = 0; i < 60; ++i) engine->worldStep({});
    engine->render(frame);
    const auto afterSteps = romp::encodeBmp(frame);
    ASSERT_FALSE(afterSteps == withoutSteps); // the steps show
    EXPECT_TRUE(romptest::readFile(dir / "out" / "gameplay_boss.bmp") == afterSteps);
}

// The folder comes from the command line, which is UTF-8 on every system: a name outside ASCII is
// created under that name (on Windows a plain narrow string would be read in the ANSI code page),
// and the report names it as it was given.
TEST(ScreenDump, FolderNamedInUtf8IsCreatedUnderThatName) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", apptest::buildTestEpisode());
    romp::Episode episode = romp::catalogueEpisode(1);
    episode.archivePath = dir / "ROMP1.DAT";
    romp::Settings settings = romp::defaultSettings();

    const std::u8string base = dir.path().u8string();
    const std::string folder = std::string(base.begin(), base.end()) + "/sortie-\xC3\xA9t\xC3\xA9";
    const romp::ScreenDumpResult result = romp::runScreenDump(episode, &settings, dir.path(), folder);
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.out, "Dumped gameplay/UI verification BMPs to " + folder + "\n");
    const fs::path expected = dir.path() / fs::path(u8"sortie-\u00E9t\u00E9");
    for (const char* name : romp::kDumpFileNames)
        EXPECT_EQ(romptest::readFile(expected / name).size(), romp::kBmpFileBytes) << name;
}

// An episode without levels (the second and third have none) writes its images and names the
// levels that could not start.
TEST(ScreenDump, AnEpisodeWithoutLevelsFailsAfterWritingTheImages) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP2.DAT", apptest::buildTestEpisode());
    romp::Episode episode = romp::catalogueEpisode(2);
    ASSERT_TRUE(episode.levels.empty());
    episode.archivePath = dir / "ROMP2.DAT";
    romp::Settings settings = romp::defaultSettings();
    const romp::ScreenDumpResult result = romp::runScreenDump(episode, &settings, dir.path(), (dir / "out").string());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.errors, (std::vector<std::string>{"Could not start level 1: episode 2 has no levels\n",
                                                       "Could not start level 10: episode 2 has no levels\n"}));
    for (const char* name : romp::kDumpFileNames)
        EXPECT_EQ(romptest::readFile(dir / "out" / name).size(), romp::kBmpFileBytes) << name;
}
