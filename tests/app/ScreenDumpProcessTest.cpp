// The headless screen dump run as the real program on a test episode, its images compared with the
// golden files kept beside this test. To make them again on purpose, run this test with
// ROMP_UPDATE_GOLDEN=1 in its environment and look at the new images before committing them.

#include "app/ScreenDump.h"
#include "app/TestEpisode.h"
#include "display/Bmp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = ROMP_GAME_EXE;
const fs::path kGolden = ROMP_APP_GOLDEN_DIR;

struct DumpFixture : ::testing::Test {
    romptest::TempDir dir;
    void SetUp() override { romptest::writeFile(dir / "ROMP1.DAT", apptest::buildTestEpisode()); }
    romptest::ProcessResult dump(std::vector<std::string> extra, const std::string& folder) {
        extra.insert(extra.end(), {"--dump-screens", folder});
        return romptest::runProcess(kGame, extra, dir.path());
    }
};

} // namespace

TEST_F(DumpFixture, FourScreensMatchTheGoldenImages) {
    const std::string folder = "out/deep/er"; // missing, several levels deep
    const auto result = dump({}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.outText(), "Dumped gameplay/UI verification BMPs to out/deep/er\n");
    const bool update = romptest::updateRequested("ROMP_UPDATE_GOLDEN");
    for (const char* name : romp::kDumpFileNames) {
        const auto bytes = romptest::readFile(dir / folder / name);
        ASSERT_EQ(bytes.size(), romp::kBmpFileBytes) << name;
        if (update) romptest::writeFile(kGolden / name, bytes);
        EXPECT_TRUE(bytes == romptest::readFile(kGolden / name)) << name << " differs from its golden image";
    }
    // The screens are not blank, and the two gameplay views differ from the menus and each other.
    const auto lev1 = romptest::readFile(dir / folder / "gameplay_lev1.bmp");
    EXPECT_NE(lev1, romptest::readFile(dir / folder / "gameplay_boss.bmp"));
    EXPECT_NE(lev1, romptest::readFile(dir / folder / "main_menu.bmp"));
    EXPECT_FALSE(fs::exists(dir / romp::kSettingsFileName)); // read, never written in this mode
}

TEST_F(DumpFixture, PlayOptionsAndSettingsChangeNothingAndARunOverwrites) {
    romp::Settings s = romp::defaultSettings();
    s.scaleMode = romp::ScaleMode::Fit;
    s.aspect43 = false;
    const std::string settingsText = romp::formatSettings(s);
    romptest::writeText(dir / romp::kSettingsFileName, settingsText);
    for (const char* name : romp::kDumpFileNames) romptest::writeText(dir / "out" / name, "old");
    const auto result = dump({"--fullscreen", "--level", "3", "--smoke-frames", "2"}, "out");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : romp::kDumpFileNames)
        EXPECT_TRUE(romptest::readFile(dir / "out" / name) == romptest::readFile(kGolden / name)) << name;
    const auto after = romptest::readFile(dir / romp::kSettingsFileName);
    EXPECT_EQ(std::string(after.begin(), after.end()), settingsText);
}

TEST_F(DumpFixture, AnUnwritableImageIsNamedAndTheOthersAreWritten) {
    fs::create_directories(dir / "out" / "choose_difficulty.bmp"); // a folder where the file goes
    const auto result = dump({}, "out");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, ""); // no success line
    EXPECT_EQ(result.err,
              "Could not write " + (fs::path("out") / "choose_difficulty.bmp").string() + ": it is a folder\n");
    for (const char* name : {"main_menu.bmp", "gameplay_lev1.bmp", "gameplay_boss.bmp"})
        EXPECT_EQ(romptest::readFile(dir / "out" / name).size(), romp::kBmpFileBytes) << name;
}

TEST_F(DumpFixture, FolderThatCannotBeMadeAndArchiveThatCannotBeRead) {
    romptest::writeText(dir / "taken", "a file, not a folder");
    const auto blocked = dump({}, "taken");
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(blocked.err.rfind("Cannot create the dump folder taken", 0), 0u) << blocked.err;

    romptest::writeText(dir / "ROMP1.DAT", "not an archive");
    const auto broken = dump({}, "out");
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err, "Failed to initialize GameEngine.\nTruncated DAT entry header at offset 0\n");
    EXPECT_EQ(broken.out, "");
    EXPECT_TRUE(fs::is_directory(dir / "out"));
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

#ifdef __linux__
// A file-size limit is a failed write with its reason, not a signal: every image is named, no
// temporary file is left, and the run fails.
TEST_F(DumpFixture, AFileSizeLimitFailsEachWriteWithItsReason) {
    const auto result = romptest::runProcess(
        "/bin/sh", {"-c", "ulimit -f 20 && exec \"$0\" --dump-screens out", kGame.string()}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    std::string expected;
    for (const char* name : romp::kDumpFileNames)
        expected += "Could not write " + (fs::path("out") / name).string() + ": " +
                    std::generic_category().message(EFBIG) + "\n";
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(romptest::temporaryFilesIn(dir / "out"), std::vector<std::string>{});
    for (const char* name : romp::kDumpFileNames) EXPECT_FALSE(fs::exists(dir / "out" / name)) << name;
}
#endif
