// The installed game's rules: its data folders, whether the episode played came from one of them,
// whether the player's files go to the user's folder, and where a file named on the command line goes.

#include "app/Installation.h"
#include "app/CommandLine.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

romp::Episode episodeAt(const fs::path& archive) {
    romp::Episode e;
    e.number = 1;
    e.archivePath = archive;
    return e;
}

} // namespace

TEST(Installation, DataFoldersBesideTheProgramThenUnderThePrefix) {
    const fs::path games = fs::path("opt") / "romp" / "games";
    const auto folders = romp::installationDataFolders(games);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], (fs::path("opt") / "romp" / "share" / "games" / "ghoul-romp").lexically_normal());
    EXPECT_EQ(folders[1], romp::argumentPath(ROMP_TEST_INSTALL_DATA_DIR));
    // Without a program folder only the prefix's folder is left.
    EXPECT_EQ(romp::installationDataFolders(fs::path()), std::vector<fs::path>{folders[1]});
}

TEST(Installation, TheEpisodeMustComeFromAnInstallationFolder) {
    romptest::TempDir dir;
    const fs::path data = dir / "share/games/ghoul-romp";
    fs::create_directories(data);
    fs::create_directories(dir / "games");
    const std::vector<fs::path> folders = romp::installationDataFolders(dir / "games");
    struct Case {
        fs::path archive;
        bool installed;
    };
    const Case cases[] = {
        {data / "ROMP1.DAT", true},
        {dir / "games" / ".." / "share" / "games" / "ghoul-romp" / "romp1.dat", true}, // another spelling
        {dir / "games" / "ROMP1.DAT", false},                                          // beside the program
        {dir / "games" / "assets" / "ROMP1.DAT", false},
        {dir / "share" / "games" / "ROMP1.DAT", false}, // a parent of the data folder
        {data / "more" / "ROMP1.DAT", false},           // below it
        {fs::path(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(romp::playsInstalledEpisode(episodeAt(c.archive), folders), c.installed) << c.archive;
}

TEST(Installation, FilesPerUserUnlessSettingsAreInTheWorkingFolder) {
    romptest::TempDir dir;
    EXPECT_FALSE(romp::keepsFilesPerUser(false, dir.path()));
    EXPECT_TRUE(romp::keepsFilesPerUser(true, dir.path()));
    // A save slot or a score file alone does not count: only settings kept there before.
    romptest::writeText(dir / "save0.qz1", "x");
    EXPECT_TRUE(romp::keepsFilesPerUser(true, dir.path()));
    romptest::writeText(dir / romp::kSettingsFileName, "# kept\n");
    EXPECT_FALSE(romp::keepsFilesPerUser(true, dir.path()));
    EXPECT_FALSE(romp::keepsFilesPerUser(false, dir.path()));
}

TEST(Installation, BareFileNamesGoToThePlayerFolder) {
    const fs::path player = fs::path("home") / "data";
    EXPECT_EQ(romp::playerFilePath("run.bin", player), player / "run.bin");
    EXPECT_EQ(romp::playerFilePath(fs::path("out") / "run.bin", player), fs::path("out") / "run.bin");
    EXPECT_EQ(romp::playerFilePath(fs::path(".") / "run.bin", player), fs::path(".") / "run.bin");
    const fs::path absolute = fs::temp_directory_path() / "run.bin";
    EXPECT_EQ(romp::playerFilePath(absolute, player), absolute);
}
