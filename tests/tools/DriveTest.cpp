// romp-dat drive run as a real process on a small episode built here: script errors, a whole game
// from the logo to a new high-score entry, a save carried from one run into the next, and a few
// screens compared with golden images kept in tests/tools/golden (ROMP_UPDATE_GOLDEN=1 writes them
// afresh; look at them before committing).

#include "RompDatRun.h"
#include "game/EngineFixture.h"
#include "game/HighScores.h"
#include "game/SaveSlots.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace enginetest;

const fs::path& kTool = romptest::kRompDat;
const fs::path kGolden = ROMP_DRIVE_GOLDEN_DIR;
constexpr std::uint16_t kExitSign = 500 | cell::kSpecial;

class DriveTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    fs::path archivePath;

    void SetUp() override {
        ArchiveBuilder archive;
        addFrontEnd(archive);
        // Level 1: a floor and an exit sign a short walk to the right. Level 2: no floor at all.
        romp::Level first = namedLevel("lev1", 30, 13);
        floorRow(first, 10, 0, 29);
        bg(first, 12, 9) |= kExitSign;
        heroStart(first, 40, 122);
        archive.addMap(first);
        romp::Level second = namedLevel("lev2", 30, 13);
        heroStart(second, 40, 40);
        archive.addMap(second);
        std::string story;
        for (int i = 1; i <= 20; ++i) story += "Story line " + std::to_string(i) + " of the test episode.\n";
        archive.addText("story.txt", story);
        archivePath = archive.write(dir / "ROMP1.DAT");
        ASSERT_FALSE(archivePath.empty());
    }

    romptest::ProcessResult drive(const std::string& script, long long ticks, const std::string& workdir,
                                  long long every = 0) {
        romptest::writeText(dir / "script.txt", script);
        std::vector<std::string> args = {"drive",   archivePath.string(),  "--script",  (dir / "script.txt").string(),
                                         "--ticks", std::to_string(ticks), "--workdir", (dir / workdir).string()};
        if (every > 0) {
            args.insert(args.end(), {"--frames-every", std::to_string(every), "--frames", (dir / "frames").string()});
        }
        return romptest::runProcess(kTool, args, dir.path());
    }

    void expectGolden(long long tick, const std::string& name) {
        std::string digits = std::to_string(tick);
        digits.insert(0, 5 - digits.size(), '0');
        const fs::path frame = dir / "frames" / ("frame_" + digits + ".bmp");
        ASSERT_TRUE(fs::exists(frame)) << frame;
        const auto bytes = romptest::readFile(frame);
        const fs::path golden = kGolden / (name + ".bmp");
        if (romptest::updateRequested("ROMP_UPDATE_GOLDEN")) {
            fs::create_directories(kGolden);
            romptest::writeFile(golden, bytes);
        }
        EXPECT_TRUE(bytes == romptest::readFile(golden)) << name << " differs from its golden image";
    }
};

// Confirm pressed at tick t and released at t + 1.
std::string tap(long long t, const std::string& action = "confirm") {
    return std::to_string(t) + " press " + action + "\n" + std::to_string(t + 1) + " release " + action + "\n";
}

// From the logo through the intro and the title to the title menu: three taps.
const std::string kToTheMenu = tap(10) + tap(20) + tap(30);

TEST_F(DriveTest, BadScriptsAndOptionsAreUsageErrors) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"# fine\n\n5 press left\n6 jump fire\n", "line 4: unknown command jump"},
        {"5 press sideways\n", "line 1: unknown action sideways"},
        {"5 key NoSuchKey\n", "line 1: unknown key NoSuchKey"},
        {"0 press left\n", "line 1: the tick must be a whole number of 1 or more"},
        {"x press left\n", "line 1: the tick"},
        {"5 press left right\n", "line 1: expected"},
        {"5 text\n", "line 1: text needs characters"},
    };
    for (const auto& c : cases) {
        const auto r = drive(c.script, 10, "work");
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    romptest::writeText(dir / "script.txt", "");
    const auto noTicks = romptest::runProcess(
        kTool, {"drive", archivePath.string(), "--script", (dir / "script.txt").string()}, dir.path());
    EXPECT_EQ(noTicks.exitCode, 2);
    EXPECT_NE(noTicks.err.find("Usage: romp-dat drive"), std::string::npos);
    const auto noArchive = romptest::runProcess(
        kTool, {"drive", (dir / "none.DAT").string(), "--script", (dir / "script.txt").string(), "--ticks", "5"},
        dir.path());
    EXPECT_EQ(noArchive.exitCode, 1);
}

// A key line names the key by the rest of the line, in any letter case: SDL's names may hold
// blanks. The key rebinds "right" in the controls overlay, so the frames show which key was taken.
TEST_F(DriveTest, KeyNamesMayHoldBlanks) {
    const auto controlsFrame = [&](const std::string& keyLine) {
        const std::string script = kToTheMenu + tap(40, "down") + tap(42, "down") + tap(44, "down") + tap(46, "down") +
                                   tap(48, "down") + tap(50) + // Controls & Gamepad
                                   tap(52, "down") + tap(54) + "56 key " + keyLine + "\n";
        fs::remove_all(dir / "frames");
        const auto r = drive(script, 60, "work", 60);
        EXPECT_EQ(r.exitCode, 0) << keyLine << ": " << r.err;
        return romptest::readFile(dir / "frames" / "frame_00060.bmp");
    };
    const auto leftShift = controlsFrame("Left Shift");
    ASSERT_FALSE(leftShift.empty());
    EXPECT_EQ(controlsFrame("left SHIFT \t# a comment"), leftShift);
    EXPECT_NE(controlsFrame("Q"), leftShift);
    EXPECT_NE(controlsFrame("Left Ctrl"), leftShift);

    const auto bad = drive("5 key Page Sideways\n", 10, "work");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 1: unknown key Page Sideways"), std::string::npos) << bad.err;
    const auto none = drive("5 key   \n", 10, "work");
    EXPECT_EQ(none.exitCode, 2);
    // Characters of a text line are typed at consecutive ticks, even at the very last tick.
    EXPECT_EQ(drive("9223372036854775806 text abc\n", 3, "work").exitCode, 0);
}

// New game, level 1 walked to its exit, level 2 fallen out of three times, the name typed on the
// game-over screen, the table shown. The folder's table has one entry, so the level bonus earns a place.
TEST_F(DriveTest, WholeGameFromTheLogoToANewHighScore) {
    fs::create_directories(dir / "work");
    romptest::writeText(dir / "work" / "score.qz1", "Ann|100|1\n");
    const std::string script = kToTheMenu + tap(40) + tap(50) +                   // New Game, Medium
                               "60 press right\n300 release right\n" + tap(400) + // the tally, then level 2
                               "1450 text Zoe Q\n1460 key Backspace\n" + tap(1510) + "1600 key Escape\n";
    const auto r = drive(script, 2000, "work", 500);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto table = romp::loadHighScores(dir / "work" / "score.qz1");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (romp::HighScoreEntry{"Zoe ", 2500, 2}));
    EXPECT_EQ(table[1], (romp::HighScoreEntry{"Ann", 100, 1}));
    // Nothing else was written into the working folder: no settings file.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir / "work")) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"score.qz1"});
    expectGolden(1500, "game_over_name_entry");
    expectGolden(2000, "high_scores");
}

// Text commands that overlap: at each tick the line later in the file types, whatever their ticks.
// Here the second line hides the first one entirely, and the third replaces one character.
TEST_F(DriveTest, OverlappingTextCommandsTypeTheLaterLine) {
    fs::create_directories(dir / "work");
    romptest::writeText(dir / "work" / "score.qz1", "Ann|100|1\n");
    const std::string script = kToTheMenu + tap(40) + tap(50) + "60 press right\n300 release right\n" + tap(400) +
                               "1452 text xy\n1450 text ABCDEFG\n1455 text z\n" + tap(1510) + "1600 key Escape\n";
    const auto r = drive(script, 1700, "work");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto table = romp::loadHighScores(dir / "work" / "score.qz1");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "ABCDEzG");
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// A script of one 16 MiB text line is held compactly: the run fits under a memory limit of 300 MB
// (it once took more than 1 GB).
TEST_F(DriveTest, AHugeTextLineRunsInBoundedMemory) {
    std::string script = "1 text ";
    script.append((16u << 20) - script.size() - 1, 'A');
    script += '\n';
    romptest::writeText(dir / "script.txt", script);
    const auto r =
        romptest::runProcess("/bin/sh",
                             {"-c", "ulimit -v 300000 && exec \"$0\" drive \"$1\" --script script.txt --ticks 10",
                              kTool.string(), archivePath.string()},
                             dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
#endif

// A quick save in one run is restored from the title menu in the next, as after quitting.
TEST_F(DriveTest, QuickSaveCarriesIntoTheNextRun) {
    const std::string first =
        kToTheMenu + tap(40) + tap(50) + "60 press right\n300 release right\n" + tap(400) + "420 key F2\n";
    ASSERT_EQ(drive(first, 430, "work").exitCode, 0);
    const romp::SaveRecord saved = romp::readSlot(dir / "work", 1, 0);
    ASSERT_TRUE(saved.valid);
    EXPECT_EQ(saved.levelIndex, 1);
    EXPECT_EQ(saved.score, 2500);
    EXPECT_EQ(saved.name, "Quick Save - Level 2");

    // The second run restores slot 0 from the menu, then quick-saves again at once: the same record.
    fs::remove(dir / "work" / "save0.qz1");
    romp::SaveRecord planted = saved;
    planted.lives = 7;
    planted.health = 2;
    planted.weapon = 3;
    planted.ammo = 44;
    ASSERT_TRUE(romp::writeSlot(dir / "work", 0, planted));
    const std::string second = kToTheMenu + tap(40, "down") + tap(42) + tap(44) + "46 key F2\n";
    ASSERT_EQ(drive(second, 47, "work").exitCode, 0);
    EXPECT_EQ(romp::readSlot(dir / "work", 1, 0), planted);
}

// The slot dialog, the text viewer and the controls overlay, with a key rebound through the script.
TEST_F(DriveTest, MenuScreensMatchTheGoldenImages) {
    fs::create_directories(dir / "work");
    romp::SaveRecord r;
    r.valid = true;
    r.levelIndex = 2;
    r.score = 700;
    r.name = "Lv3 Medium 700";
    ASSERT_TRUE(romp::writeSlot(dir / "work", 3, r));
    const std::string script = kToTheMenu + tap(40, "down") + tap(42) +                            // Restore Game
                               tap(44, "down") + tap(46, "down") + tap(48, "down") +               // slot 3
                               tap(60, "back") + tap(62, "down") + tap(64, "down") + tap(66) +     // The Story
                               "70 press down\n" + "92 release down\n" +                           // scrolls while held
                               tap(110, "back") + tap(112, "down") + tap(114, "down") + tap(116) + // Controls
                               tap(120, "down") + tap(122) + "124 key Q\n";                        // "right" bound to Q
    const auto run = drive(script, 150, "work", 50);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectGolden(50, "slot_dialog");
    expectGolden(100, "text_viewer");
    expectGolden(150, "controls_overlay");
}

} // namespace
