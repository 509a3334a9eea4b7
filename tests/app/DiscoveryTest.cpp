/*
 * Checks how the game's data is located: which folders are searched, in what order, and which
 * episode archives are found there. A test lays out small files in a temporary current folder,
 * asks candidateDataFolders for the search list and hands that list to findInstalledEpisodes.
 * Relative paths such as "given" or "bin/ghoul_romp" resolve against that current folder, so the
 * fixture must switch to it before a test body runs. The archives hold just "x", because discovery
 * goes by file name and not by content.
 */
#include "app/Discovery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using romp::candidateDataFolders;
using romp::findFileIgnoringCase;
using romp::findInstalledEpisodes;

namespace {

// Runs each test inside a fresh temporary folder as the current directory.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ goes away.
    void TearDown() override { fs::current_path(saved_); }
    fs::path cwd() const { return fs::current_path(); }

    romptest::TempDir dir_;
    fs::path saved_;
};

std::vector<int> numbers(const std::vector<romp::Episode>& episodes) {
    std::vector<int> out;
    for (const auto& e : episodes) out.push_back(e.number);
    return out;
}

} // namespace

TEST_F(Discovery, CandidateFoldersInOrder) {
    fs::create_directories(cwd() / "bin");
    const auto folders = candidateDataFolders("data", "bin/ghoul_romp");
    const fs::path here = cwd();
    // The program folder is expected in canonical form, with symbolic links resolved, while the
    // current folder is expected exactly as the system reports it.
    const fs::path program = fs::weakly_canonical(here / "bin");
    ASSERT_EQ(folders.size(), 6u);
    EXPECT_EQ(folders[0], fs::path("data"));
    EXPECT_EQ(folders[1], here);
    EXPECT_EQ(folders[2], here / "assets");
    EXPECT_EQ(folders[3], program);
    EXPECT_EQ(folders[4], program / "assets");
    EXPECT_EQ(folders[5], program.parent_path() / "assets");

    // An empty first argument drops one entry and an empty program path drops three: 6 - 1 - 3
    // leaves the current folder and its "assets".
    EXPECT_EQ(candidateDataFolders("", "").size(), 2u);
}

TEST_F(Discovery, CurrentFolderBeatsAssets) {
    romptest::writeText(cwd() / "ROMP1.DAT", "x");
    romptest::writeText(cwd() / "assets" / "ROMP1.DAT", "x");
    const auto installed = findInstalledEpisodes(candidateDataFolders("", ""));
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].archivePath, cwd() / "ROMP1.DAT");
}

TEST_F(Discovery, EpisodesComeInOrderFromTheirOwnFolders) {
    romptest::writeText(cwd() / "ROMP1.DAT", "x");
    romptest::writeText(cwd() / "given" / "ROMP2.DAT", "x");
    const auto installed = findInstalledEpisodes(candidateDataFolders("given", ""));
    EXPECT_EQ(numbers(installed), (std::vector<int>{1, 2}));
    EXPECT_EQ(installed[0].archivePath, cwd() / "ROMP1.DAT");
    // A folder given as a relative path stays relative in the result.
    EXPECT_EQ(installed[1].archivePath, fs::path("given") / "ROMP2.DAT");
    EXPECT_EQ(installed[1].title, "Episode 2: The Haunted Mansion");
}

TEST_F(Discovery, NamesMatchWithoutRegardToCase) {
    romptest::writeText(cwd() / "Romp1.Dat", "x");
    romptest::writeText(cwd() / "romp3.dat", "x");
    auto found = findFileIgnoringCase(cwd(), "ROMP1.DAT");
    ASSERT_TRUE(found);
    // Checks the length alone, since the spelling returned may be the one asked for or the one on
    // disk.
    EXPECT_EQ(fs::path(*found).filename().string().size(), 9u);
    EXPECT_TRUE(fs::equivalent(*found, cwd() / "Romp1.Dat"));
    // Episode 2 has no file and is passed over without ending the search.
    EXPECT_EQ(numbers(findInstalledEpisodes({cwd()})), (std::vector<int>{1, 3}));
}

TEST_F(Discovery, FoldersAndMissingPlacesAreNotArchives) {
    fs::create_directories(cwd() / "ROMP1.DAT");
    fs::create_directories(cwd() / "sub" / "romp2.dat");
    romptest::writeText(cwd() / "afile", "x");
    EXPECT_FALSE(findFileIgnoringCase(cwd(), "ROMP1.DAT"));
    EXPECT_FALSE(findFileIgnoringCase(cwd() / "sub", "ROMP2.DAT"));
    EXPECT_FALSE(findFileIgnoringCase(cwd() / "afile", "ROMP1.DAT"));
    EXPECT_FALSE(findFileIgnoringCase(cwd() / "nowhere", "ROMP1.DAT"));
    // "nowhere" does not exist, and the current folder holds only a folder named like an archive.
    EXPECT_TRUE(findInstalledEpisodes(candidateDataFolders("nowhere", "")).empty());
}

TEST_F(Discovery, ProgramStartedThroughARelativePathFindsItsAssets) {
    romptest::writeText(cwd() / "a" / "game" / "assets" / "ROMP2.DAT", "x");
    romptest::writeText(cwd() / "a" / "assets" / "ROMP3.DAT", "x"); // the "assets" beside the sub-folder
    const auto installed = findInstalledEpisodes(candidateDataFolders("", "a/game/ghoul_romp"));
    EXPECT_EQ(numbers(installed), (std::vector<int>{2, 3}));
    // Results are sorted by episode, not by folder: episode 2 comes from beside the program,
    // episode 3 from one level up.
    EXPECT_EQ(installed[0].archivePath, fs::weakly_canonical(cwd() / "a" / "game") / "assets" / "ROMP2.DAT");
    EXPECT_EQ(installed[1].archivePath, fs::weakly_canonical(cwd() / "a") / "assets" / "ROMP3.DAT");
}
