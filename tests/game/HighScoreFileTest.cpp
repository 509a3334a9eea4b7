/*
 * Exercises the score table against the real file system, in a temporary directory for each test.
 * A save must either replace the target completely or fail and leave it alone, with no temporary
 * file left in both cases. A load must return the default table for paths that are missing,
 * oversized or not regular files, and must not block on them.
 */
#include "game/HighScores.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using romp::HighScoreEntry;

TEST(HighScoreFile, SavedTableReadsBackAndReplacesTheOldFileWhole) {
    romptest::TempDir dir;
    const fs::path file = dir / "score.qz1";
    std::vector<HighScoreEntry> table = romp::defaultHighScores();
    romp::insertHighScore(table, "Zed", 47000, 3);
    ASSERT_TRUE(romp::saveHighScores(file, table));
    EXPECT_EQ(romp::loadHighScores(file), table);
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
#ifdef _WIN32
    const std::string firstLine = "H. Corwin|50000|10\r\n";
#else
    const std::string firstLine = "H. Corwin|50000|10\n";
#endif
    // The raw bytes are compared because reading the table back would not reveal which line ending
    // was written.
    const std::vector<std::uint8_t> bytes = romptest::readFile(file);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).substr(0, firstLine.size()), firstLine);

    // A target that cannot be replaced fails and stays as it is.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(romp::saveHighScores(dir / "taken", table));
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST(HighScoreFile, BrokenFilesGiveTheDefaultTable) {
    romptest::TempDir dir;
    fs::create_directory(dir / "folder");
    romptest::writeText(dir / "huge", "Zed|99999|9\n");
    // The first line is a valid entry, so a loader that read it would return Zed instead of the
    // defaults. The 64-bit type is needed because 5 << 30 does not fit in an int.
    fs::resize_file(dir / "huge", std::uintmax_t{5} << 30); // sparse: refused from its size alone
    std::vector<fs::path> broken = {dir / "missing", dir / "folder", dir / "huge"};
#ifndef _WIN32
    // A plain blocking open of a pipe waits for the other end, and /dev/zero never reaches an end,
    // so a careless load would hang here rather than fail.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    broken.push_back(dir / "fifo");
    broken.push_back("/dev/zero");
#endif
    for (const fs::path& path : broken) EXPECT_EQ(romp::loadHighScores(path), romp::defaultHighScores()) << path;
#ifndef _WIN32
    // Nothing reads the pipe: saving fails at once instead of waiting for a reader, and the pipe stays.
    EXPECT_FALSE(romp::saveHighScores(dir / "fifo", romp::defaultHighScores()));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
#endif
}
