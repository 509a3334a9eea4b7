// A process killed while it writes a save slot or the high-score table leaves the old file or the
// new one, whole.

#include "game/HighScores.h"
#include "game/SaveSlots.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::string readText(const fs::path& path) {
    const auto bytes = romptest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A child writes content A and B in turn without end (`write(i)` writes A for even i) and is killed
// at varying moments; each time the file must be exactly A or B. The rounds go on until both
// contents have been caught, so the kills did land while writing was under way.
void expectWholeAfterKills(const fs::path& file, const std::function<void(unsigned)>& write, const std::string& a,
                           const std::string& b) {
    write(0);
    ASSERT_EQ(readText(file), a);
    int seenA = 0, seenB = 0;
    for (int round = 0; round < 400 && (round < 30 || seenA == 0 || seenB == 0); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) write(i + static_cast<unsigned>(round));
        }
        usleep(static_cast<useconds_t>(200 + (331 * round) % 3000 + 25 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = readText(file);
        ASSERT_TRUE(now == a || now == b) << "partial file after round " << round << ":\n" << now;
        (now == a ? seenA : seenB)++;
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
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
