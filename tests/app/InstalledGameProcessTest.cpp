// The real program laid out as an installation (the program in games/, the episode in
// share/games/ghoul-romp/) and as a portable folder (the episode beside the program), started from
// an empty working folder with its own home: where the settings, the recording and the screen dump
// land. The Windows build is only ever portable (its zip), so these run on the other systems.

#include "app/Installation.h"
#include "app/TestEpisode.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = ROMP_GAME_EXE;

#ifndef _WIN32
struct InstalledGame : ::testing::Test {
    romptest::TempDir dir;
    fs::path work, userData;

    void SetUp() override {
        work = dir / "work";
        userData = dir / "xdg";
        fs::create_directories(work);
        fs::create_directories(dir / "home");
    }
    // The program copied into `folder` (a link would be followed back into the build tree).
    fs::path placeProgram(const fs::path& folder) {
        fs::create_directories(folder);
        const fs::path program = folder / kGame.filename();
        fs::copy_file(kGame, program, fs::copy_options::overwrite_existing);
        return program;
    }
    fs::path install() {
        const fs::path data = (dir / "prefix/games" / ROMP_TEST_DATA_FROM_PROGRAM).lexically_normal();
        fs::create_directories(data);
        romptest::writeFile(data / "ROMP1.DAT", apptest::buildTestEpisode());
        return placeProgram(dir / "prefix/games");
    }
    romptest::ProcessResult run(const fs::path& program, const std::vector<std::string>& args) {
        auto environment = romptest::videoProgramEnvironment();
        environment.insert(environment.end(), {{"SDL_VIDEODRIVER", "offscreen"},
                                               {"SDL_AUDIODRIVER", "dummy"},
                                               {"HOME", (dir / "home").string()},
                                               {"XDG_DATA_HOME", userData.string()}});
        return romptest::runProcess(program, args, work, environment);
    }
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string text(const fs::path& file) {
        const auto bytes = romptest::readFile(file);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(InstalledGame, KeepsItsFilesInTheUserDataFolder) {
    const fs::path program = install();
    const auto result = run(program, {"--smoke-frames", "3", "--level", "1", "--record", "run.bin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const fs::path mine = userData / romp::kUserFolderName;
    EXPECT_TRUE(fs::is_regular_file(mine / romp::kSettingsFileName));
    EXPECT_TRUE(fs::is_regular_file(mine / "run.bin"));
    EXPECT_NE(result.out.find((mine / "run.bin").string()), std::string::npos) << result.out;
    EXPECT_EQ(namesIn(work), std::vector<std::string>{});
    EXPECT_EQ(namesIn(dir / "home"), std::vector<std::string>{});

    // A recording named with a folder stays where it was named.
    const auto named = run(program, {"--smoke-frames", "3", "--level", "1", "--record", "./here.bin"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"here.bin"});
}

TEST_F(InstalledGame, ScreenDumpGoesWhereAskedAndNothingElseIntoTheWorkingFolder) {
    const fs::path program = install();
    const auto result = run(program, {"--dump-screens", "shots"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"shots"});
    EXPECT_EQ(namesIn(work / "shots"), (std::vector<std::string>{"choose_difficulty.bmp", "gameplay_boss.bmp",
                                                                 "gameplay_lev1.bmp", "main_menu.bmp"}));
}

TEST_F(InstalledGame, SettingsAlreadyInTheWorkingFolderKeepBeingUsed) {
    const fs::path program = install();
    romp::Settings kept = romp::defaultSettings();
    kept.musicVolume = 33;
    romptest::writeText(work / romp::kSettingsFileName, romp::formatSettings(kept));
    const auto result = run(program, {"--smoke-frames", "3", "--fullscreen"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string saved = text(work / romp::kSettingsFileName);
    EXPECT_NE(saved.find("music_volume = 33"), std::string::npos) << saved;
    EXPECT_NE(saved.find("fullscreen = true"), std::string::npos) << saved;
    EXPECT_FALSE(fs::exists(userData / romp::kUserFolderName));
}

TEST_F(InstalledGame, PortableFoldersAndOtherEpisodesUseTheWorkingFolder) {
    // The episode beside the program, as in the unpacked Windows zip or the build tree.
    const fs::path portable = placeProgram(dir / "portable");
    romptest::writeFile(dir / "portable/ROMP1.DAT", apptest::buildTestEpisode());
    auto result = run(portable, {"--smoke-frames", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(work), std::vector<std::string>{romp::kSettingsFileName});
    EXPECT_FALSE(fs::exists(userData / romp::kUserFolderName));
    fs::remove(work / romp::kSettingsFileName);

    // An installed program playing an episode of the player's own from --data-dir.
    const fs::path installed = install();
    romptest::writeFile(dir / "mine/ROMP1.DAT", apptest::buildTestEpisode());
    result = run(installed, {"--smoke-frames", "3", "--data-dir", (dir / "mine").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(namesIn(work), std::vector<std::string>{romp::kSettingsFileName});
    EXPECT_FALSE(fs::exists(userData / romp::kUserFolderName));
}
#endif

} // namespace
