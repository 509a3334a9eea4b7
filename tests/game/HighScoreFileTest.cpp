#include "game/HighScores.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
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
    std::vector<fs::path> broken = {dir / "missing", dir / "folder"};
#ifndef _WIN32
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

namespace {

std::string tableText(const std::vector<HighScoreEntry>& table) {
    std::string text;
    for (const HighScoreEntry& e : table)
        text += e.name + "|" + std::to_string(e.score) + "|" + std::to_string(e.level) + "\n";
    return text;
}

[[maybe_unused]] std::string fileText(const fs::path& path) {
    const auto bytes = romptest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

// Files longer than the reader takes keep the good lines it reaches; the file counts as read whole
// only when they are the ten a table can take, and otherwise is never written over.
TEST(HighScoreFile, LongFilesKeepTheirGoodLinesAndAreWrittenOverOnlyWhenReadWhole) {
    romptest::TempDir dir;
    std::vector<HighScoreEntry> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({"P" + std::to_string(i), 9000 - 100 * i, i + 1});
    struct Case {
        const char* name;
        std::string text;
        std::uintmax_t sparseSize; // grown to this without using the disk, 0 for as it is
        std::vector<HighScoreEntry> table;
        bool writable;
    };
    const std::vector<Case> cases = {
        // Ten good lines followed by 70 000 bytes of junk: the ten are the whole table.
        {"ten then junk", tableText(ten) + std::string(70000, '#'), 0, ten, true},
        {"ten then a sparse end", tableText(ten), std::uintmax_t{5} << 30, ten, true},
        // Fewer than ten before the reader stops: what comes after may hold more.
        {"three then junk",
         tableText({ten[0], ten[1], ten[2]}) + std::string(70000, 'x') + "\nQ|99999|1\n",
         0,
         {ten[0], ten[1], ten[2]},
         false},
        {"one then a sparse end", "Zed|99999|9\n", std::uintmax_t{5} << 30, {{"Zed", 99999, 9}}, false},
        {"junk alone", std::string(70000, 'x'), 0, romp::defaultHighScores(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "score.qz1";
        romptest::writeText(file, c.text);
        if (c.sparseSize != 0) fs::resize_file(file, c.sparseSize);
        const std::uintmax_t size = fs::file_size(file);
        const romp::HighScoreFile read = romp::readHighScores(file);
        EXPECT_EQ(read.table, c.table);
        EXPECT_EQ(read.writable, c.writable);
        EXPECT_EQ(read.error.empty(), c.writable) << read.error;

        std::vector<HighScoreEntry> table = read.table;
        std::vector<HighScoreEntry> pending = {romp::highScoreEntry("New", 8950, 4)};
        romp::insertHighScore(table, "New", 8950, 4);
        const std::vector<HighScoreEntry> shown = table;
        std::string error;
        EXPECT_EQ(romp::addHighScores(file, pending, table, &error), c.writable) << error;
        if (c.writable) {
            EXPECT_TRUE(pending.empty());
            EXPECT_EQ(romp::loadHighScores(file), shown);
        } else {
            EXPECT_EQ(error, read.error);
            EXPECT_EQ(pending.size(), 1u); // kept for a later save
            EXPECT_EQ(table, shown);
            EXPECT_EQ(fs::file_size(file), size); // left as it was
        }
        EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
        fs::remove(file);
    }
}

// Two games in one folder: each reads the file again just before it writes, so the entry the other
// wrote meanwhile stays.
TEST(HighScoreFile, TwoGamesInOneFolderLoseNoEntry) {
    romptest::TempDir dir;
    const fs::path file = dir / "score.qz1";
    // Both games start on the default table (no file yet).
    std::vector<HighScoreEntry> first = romp::loadHighScores(file);
    std::vector<HighScoreEntry> second = romp::loadHighScores(file);
    std::vector<HighScoreEntry> firstPending = {romp::highScoreEntry("Ann", 42000, 5)};
    std::vector<HighScoreEntry> secondPending = {romp::highScoreEntry("Bob", 7000, 2)};
    ASSERT_TRUE(romp::addHighScores(file, firstPending, first));
    ASSERT_TRUE(romp::addHighScores(file, secondPending, second));
    std::vector<HighScoreEntry> both = romp::defaultHighScores();
    romp::insertHighScore(both, "Ann", 42000, 5);
    romp::insertHighScore(both, "Bob", 7000, 2);
    EXPECT_EQ(romp::loadHighScores(file), both);
    EXPECT_EQ(second, both); // the second game shows the first one's entry too

    // An entry whose save failed is kept and goes in with the next one.
    fs::create_directory(dir / "blocked");
    std::vector<HighScoreEntry> table = romp::defaultHighScores();
    std::vector<HighScoreEntry> pending = {romp::highScoreEntry("Cy", 33000, 3)};
    std::string error;
    EXPECT_FALSE(romp::addHighScores(dir / "blocked", pending, table, &error));
    EXPECT_EQ(error, "cannot read " + (dir / "blocked").string() + ": it is a folder, not a file");
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_TRUE(romp::addHighScores(file, pending, table));
    romp::insertHighScore(both, "Cy", 33000, 3);
    EXPECT_EQ(romp::loadHighScores(file), both);
}

#ifndef _WIN32
TEST(HighScoreFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    if (geteuid() == 0) GTEST_SKIP() << "the system's administrator reads every file";
    romptest::TempDir dir;
    const fs::path file = dir / "score.qz1";
    romptest::writeText(file, "Ann|42000|5\n");
    fs::permissions(file, fs::perms::none);
    const romp::HighScoreFile read = romp::readHighScores(file);
    EXPECT_EQ(read.table, romp::defaultHighScores());
    EXPECT_FALSE(read.writable);
    std::vector<HighScoreEntry> table = read.table;
    std::vector<HighScoreEntry> pending = {romp::highScoreEntry("Bob", 7000, 2)};
    EXPECT_FALSE(romp::addHighScores(file, pending, table));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(file), "Ann|42000|5\n");
}
#endif
