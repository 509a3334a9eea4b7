// Runs the real game executable in temporary folders.

#include "authoring/DatWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = ROMP_GAME_EXE;

// Compared with the whole of standard error, so any extra line the program prints there, or a
// changed word here, fails the test.
const char* const kNoArchive = "Error: Could not locate ROMP1.DAT (or ROMP2.DAT / ROMP3.DAT).\n"
                               "Place ROMP1.DAT in the game folder (or ./assets/) or pass --data-dir <folder>.\n";

// The single one-byte entry holds no map or picture, just enough for the file to parse as an
// archive. The result is dereferenced unchecked, so the entry must stay one that the writer
// accepts.
void writeTinyArchive(const fs::path& path) {
    auto bytes = romp::authoring::buildDatArchive(std::vector{romp::authoring::rawEntry(32, "a.txt", {1})});
    romptest::writeFile(path, *bytes);
}

} // namespace

TEST(StartupProcess, EmptyFolderPrintsTheTwoLinesAndFails) {
    romptest::TempDir dir;
    // A copy of the program in the empty folder, so its own folder holds nothing either.
    const fs::path game = dir / kGame.filename().string();
    fs::copy_file(kGame, game);
    // Neither the episode choice nor the unknown "-x" may add a line of its own or change the
    // message.
    const auto result = romptest::runProcess(game, {"--episode", "2", "-x"}, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, kNoArchive);
    EXPECT_EQ(result.out, "");
}

TEST(StartupProcess, DataDirWithLowerCaseArchiveIsFound) {
    romptest::TempDir dir;
    const fs::path game = dir / kGame.filename().string();
    fs::copy_file(kGame, game);
    // The archive sits one level below both the program and the working folder, so it can be found
    // only through the option. The relative "episodes" is resolved from the working folder.
    writeTinyArchive(dir / "episodes" / "romp1.dat");
    auto environment = romptest::videoProgramEnvironment();
    environment.emplace_back("SDL_VIDEODRIVER", "offscreen");
    const auto found =
        romptest::runProcess(game, {"--data-dir", "episodes", "--smoke-frames", "1"}, dir.path(), environment);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.err, "");
    // "--data-dir" standing last is ignored, and then nothing is found.
    const auto ignored = romptest::runProcess(game, {"--data-dir"}, dir.path());
    EXPECT_EQ(ignored.exitCode, 1);
}

TEST(StartupProcess, HelpAndVersionNeedNoArchive) {
    romptest::TempDir dir;
    const fs::path game = dir / kGame.filename().string();
    fs::copy_file(kGame, game);
    // The unknown "-x" comes first to show that it does not stop the later "--help" from being
    // answered.
    const auto help = romptest::runProcess(game, {"-x", "--help"}, dir.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.outText().rfind("Usage: ghoul_romp [options]\n", 0), 0u) << help.out;
    for (const char* option : {"--data-dir", "--episode", "--level", "--fullscreen", "--dump-screens", "--smoke-frames",
                               "--help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const auto version = romptest::runProcess(game, {"--version"}, dir.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.outText(), "ghoul_romp " ROMP_VERSION_TEXT "\n");
    EXPECT_EQ(version.err, "");
}
