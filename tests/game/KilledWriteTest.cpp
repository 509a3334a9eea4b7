// A process killed while it writes a save slot or the high-score table leaves the old file or the
// new one, whole.

#include "support/KilledWrite.h"
#include "game/HighScores.h"
#include "game/SaveSlots.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string readText(const fs::path& path) {
    const auto bytes = romptest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Writes content A once, then checks that a child killed while writing A and B in turn leaves
// the file whole. The temporary files the killed children left are removed by the next save of
// the next run (a process of its own, as a game started again).
void expectWholeAfterKills(const fs::path& file, const std::function<void(unsigned)>& write, const std::string& a,
                           const std::string& b) {
    write(0);
    ASSERT_EQ(readText(file), a);
    romptest::expectWholeAfterKills(file, write, a, b, 30);
    const pid_t next = fork();
    ASSERT_GE(next, 0);
    if (next == 0) {
        write(0);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(next, &status, 0), next);
    EXPECT_EQ(readText(file), a);
    EXPECT_EQ(romptest::temporaryFilesIn(file.parent_path()), std::vector<std::string>{});
}

TEST(KilledWrite, SaveSlotStaysWhole) {
    romptest::TempDir dir;
    romp::SaveRecord a;
    a.valid = true;
    a.score = 700;
    a.name = "Lv1 Medium 700";
    romp::SaveRecord b = a;
    b.levelIndex = 4;
    b.score = 123456;
    b.name = std::string(200, 'x'); // a longer file than a
    expectWholeAfterKills(
        dir / "save2.qz1", [&](unsigned i) { romp::writeSlot(dir.path(), 2, i % 2 ? b : a); }, romp::slotFileText(a),
        romp::slotFileText(b));
}

TEST(KilledWrite, HighScoreFileStaysWhole) {
    romptest::TempDir dir;
    const fs::path file = dir / "score.qz1";
    const auto a = romp::defaultHighScores();
    auto b = a;
    romp::insertHighScore(b, "Zed", 47000, 3);
    std::string textA, textB;
    for (const auto& e : a) textA += e.name + "|" + std::to_string(e.score) + "|" + std::to_string(e.level) + "\n";
    for (const auto& e : b) textB += e.name + "|" + std::to_string(e.score) + "|" + std::to_string(e.level) + "\n";
    expectWholeAfterKills(
        file, [&](unsigned i) { romp::saveHighScores(file, i % 2 ? b : a); }, textA, textB);
}
#endif

} // namespace
