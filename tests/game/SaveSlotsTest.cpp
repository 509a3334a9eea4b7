// The save-slot files, the slot dialog and the quick save and restore keys.

#include "game/SaveSlots.h"
#include "EngineFixture.h"
#include "game/HighScores.h"
#include "ui/Draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace enginetest;
using romp::Action;
using romp::GameState;
using romp::Overlay;
using romp::SaveRecord;

SaveRecord record(std::int32_t episode, std::int32_t level, std::int32_t skill, std::int32_t score, std::int32_t lives,
                  std::int32_t health, std::uint8_t weapon, std::int32_t ammo, std::string name) {
    SaveRecord r;
    r.valid = true;
    r.episodeNumber = episode;
    r.levelIndex = level;
    r.skill = skill;
    r.score = score;
    r.lives = lives;
    r.health = health;
    r.weapon = weapon;
    r.ammo = ammo;
    r.name = std::move(name);
    return r;
}

TEST(SaveSlots, FileContentsAreParsedOrGiveAnEmptySlot) {
    struct Case {
        const char* text;
        SaveRecord expected;
    };
    const SaveRecord empty;
    const Case cases[] = {
        {"1 2 0 700 3 6 1 25\nLv3 Hard 700\n", record(1, 2, 0, 700, 3, 6, 1, 25, "Lv3 Hard 700")},
        {"1 2 0 700 3 6 1 25\r\nLv3 Hard 700\r\n", record(1, 2, 0, 700, 3, 6, 1, 25, "Lv3 Hard 700")},
        {"1 2 0 700 3 6 1 25\n", record(1, 2, 0, 700, 3, 6, 1, 25, "")},                     // no second line
        {"1 2 0 700 3 6 1 25", record(1, 2, 0, 700, 3, 6, 1, 25, "")},                       // no line break at all
        {"1 0 7 0 -2 6 -1 0\nx\n", record(1, 0, 2, 0, 0, 6, 0, 0, "x")},                     // clamped
        {"4\n\n 99 -1 5 1 1 9 3 trailing\nname\n", record(4, 99, 0, 5, 1, 1, 4, 3, "name")}, // spread over lines
        {"1 2 0 700 3 6 1\nLv3\n", empty},                                                   // seven numbers
        {"1 2 0 seven 3 6 1 25\nx\n", empty},
        {"1 2 0 99999999999 3 6 1 25\nx\n", empty}, // outside 32 bits
        {"1 2 0 2147483648 3 6 1 25\nx\n", empty},  // one past the largest
        {"+1 0 1 -2147483648 3 6 +2 2147483647\n {15}two  words \n",
         record(1, 0, 1, 0, 3, 6, 2, 50, " {15}two  words ")}, // signs, the extremes held, the name as it is
        // Every number at its extreme is held to what a game can reach, so nothing overflows later.
        {"1 0 1 0 3 6 2 -2147483648\nx\n", record(1, 0, 1, 0, 3, 6, 2, 0, "x")},
        {"-2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648 -2147483648\nx\n",
         record(1, 0, 0, 0, 0, 0, 0, 0, "x")},
        {"2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 2147483647\nx\n",
         record(9999, 9999, 2, INT32_MAX, 9, 9, 4, 50, "x")},
        {"1 2 0 700 3 6 1 25.5\nname\n", record(1, 2, 0, 700, 3, 6, 1, 25, "name")}, // the rest of line 1 is dropped
        {"1 2 0 700 3 6 1 25\n\nsecond\n", record(1, 2, 0, 700, 3, 6, 1, 25, "")},   // an empty second line
        {"", empty},
        {"\xff\xfe garbage", empty},
    };
    for (const Case& c : cases) EXPECT_EQ(romp::parseSlotFile(c.text), c.expected) << c.text;
}

TEST(SaveSlots, WrittenSlotsReadBackPerEpisode) {
    romptest::TempDir dir;
    const SaveRecord r = record(1, 2, 1, 700, 4, 5, 3, 12, "Lv3 Medium 700");
    ASSERT_TRUE(romp::writeSlot(dir.path(), 3, r));
#ifdef _WIN32
    const std::string expected = "1 2 1 700 4 5 3 12\r\nLv3 Medium 700\r\n";
#else
    const std::string expected = "1 2 1 700 4 5 3 12\nLv3 Medium 700\n";
#endif
    const auto bytes = romptest::readFile(dir / "save3.qz1");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 3), r);
    EXPECT_FALSE(romp::readSlot(dir.path(), 2, 3).valid); // another episode's slot 3
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 4).valid);

    SaveRecord second = r;
    second.episodeNumber = 2;
    ASSERT_TRUE(romp::writeSlot(dir.path(), 3, second));
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 3), r);
    EXPECT_EQ(romp::readSlot(dir.path(), 2, 3), second);

    // Slots outside 0..9 are neither written nor read; a folder that is not there fails.
    EXPECT_FALSE(romp::writeSlot(dir.path(), 10, r));
    EXPECT_FALSE(romp::writeSlot(dir.path(), -1, r));
    EXPECT_FALSE(fs::exists(dir / "save10.qz1"));
    romptest::writeText(dir / "save10.qz1", expected);
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 10).valid);
    EXPECT_FALSE(romp::writeSlot(dir / "missing", 0, r));

    // A slot file that is a folder or far too large reads as empty.
    fs::create_directory(dir / "save5.qz1");
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 5).valid);
    romptest::writeText(dir / "save6.qz1", expected);
    fs::resize_file(dir / "save6.qz1", std::uintmax_t{1} << 30);
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 6).valid);
#ifndef _WIN32
    // A pipe reads as empty and is not written (nothing reads it: writing would wait for ever); a
    // link to an endless device reads as empty too.
    ASSERT_EQ(mkfifo((dir / "save7.qz1").c_str(), 0600), 0);
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 7).valid);
    EXPECT_FALSE(romp::writeSlot(dir.path(), 7, r));
    EXPECT_TRUE(fs::is_fifo(dir / "save7.qz1"));
    fs::create_symlink("/dev/zero", dir / "save8.qz1");
    EXPECT_FALSE(romp::readSlot(dir.path(), 1, 8).valid);
#endif
}

// Slot and score files are read as the platform reads text: on Windows a Ctrl-Z ends the file.
TEST(SaveSlots, SlotAndScoreFilesAreReadAsText) {
    romptest::TempDir dir;
    romptest::writeText(dir / "save1.qz1", "1 2 0 700 3 6 1 25\r\nna\x1Ame\r\n");
    romptest::writeText(dir / "score.qz1", "Ann|300|2\r\nBo\x1A|400|3\r\n");
#ifdef _WIN32
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 1).name, "na");
    EXPECT_EQ(romp::loadHighScores(dir / "score.qz1"), (std::vector<romp::HighScoreEntry>{{"Ann", 300, 2}}));
#else
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 1).name, "na\x1Ame");
    EXPECT_EQ(romp::loadHighScores(dir / "score.qz1"),
              (std::vector<romp::HighScoreEntry>{{"Bo\x1A", 400, 3}, {"Ann", 300, 2}}));
#endif
}

class SlotDialogTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;

    void SetUp() override {
        addFrontEnd(archive);
        for (const char* name : {"lev1", "lev2"}) {
            romp::Level level = namedLevel(name, 20, 13);
            floorRow(level, 10, 0, 19);
            heroStart(level, 40, 122);
            archive.addMap(level);
        }
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, {levelInfo(1, "lev1"), levelInfo(2, "lev2")}), nullptr, nullptr,
                                      dir.path()));
    }
    void key(std::int32_t scancode) {
        romp::Input in;
        in.lastScancode = scancode;
        engine.tick(in);
    }
    // The game on level 2 with a tally worth saving.
    void playSecondLevel() {
        ASSERT_TRUE(engine.startNewGame(romp::kSkillEasy, 1));
        EngineAccess::stats(engine).score = 1250;
        EngineAccess::stats(engine).lives = 5;
        EngineAccess::stats(engine).health = 4;
        EngineAccess::stats(engine).weapon = 2;
        EngineAccess::stats(engine).ammo = 17;
    }
};

TEST_F(SlotDialogTest, BackReturnsToThePauseMenuOrTheBareMenu) {
    engine.setState(GameState::TitleMenu);
    engine.openSlotDialog(false);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Up);
    tickPressed(engine, Action::Up);
    EXPECT_EQ(engine.overlays().slotDialog.cursor, 9);
    tickPressed(engine, Action::Confirm); // an empty slot: nothing happens
    EXPECT_EQ(engine.overlay(), Overlay::SlotDialog);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);

    playSecondLevel();
    tickPressed(engine, Action::Pause);
    ASSERT_EQ(engine.overlay(), Overlay::PauseMenu);
    engine.openSlotDialog(true);
    EXPECT_TRUE(engine.overlays().slotDialog.saves);
    EXPECT_EQ(engine.overlays().slotDialog.cursor, 0);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.state(), GameState::Playing);
}

TEST_F(SlotDialogTest, SavingShowsTheLabelAtOnceAndRestoringRestartsTheLevel) {
    playSecondLevel();
    engine.openSlotDialog(true);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Jump);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.message().title, "SAVE GAME");
    EXPECT_EQ(engine.message().text, "Saved to slot 1.");
    EXPECT_EQ(engine.message().ticks, 100);
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 1), record(1, 1, 2, 1250, 5, 4, 2, 17, "Lv2 Easy 1250"));

    // The dialog shows the new label in white, the empty slots in grey.
    engine.openSlotDialog(false);
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected = frame;
    romp::drawText(expected, 36, 45, "1: Lv2 Easy 1250", 15, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);
    romp::drawText(expected, 36, 45, "1: Lv2 Easy 1250", 8, -1);
    EXPECT_NE(frame.pixels, expected.pixels);

    engine.startNewGame(romp::kSkillHard, 0);
    engine.openSlotDialog(false);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.stats().skill, romp::kSkillEasy);
    EXPECT_EQ(engine.stats().score, 1250);
    EXPECT_EQ(engine.stats().lives, 5);
    EXPECT_EQ(engine.stats().health, 4);
    EXPECT_EQ(engine.stats().maxHealth, romp::skillMaxHealth(romp::kSkillEasy));
    EXPECT_EQ(engine.stats().weapon, 2);
    EXPECT_EQ(engine.stats().ammo, 17);
}

TEST_F(SlotDialogTest, AFailedSaveSaysSo) {
    playSecondLevel();
    fs::create_directory(dir / "save4.qz1"); // a folder where the slot file should go
    engine.openSlotDialog(true);
    EngineAccess::overlays(engine).slotDialog.cursor = 4;
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.message().text, "Could not save to slot 4.");
    EXPECT_EQ(engine.overlay(), Overlay::None);

    fs::create_directory(dir / "save0.qz1");
    key(59);
    EXPECT_EQ(engine.message().title, "QUICK SAVE");
    EXPECT_EQ(engine.message().text, "Quick save failed.");
}

TEST_F(SlotDialogTest, QuickSaveThenQuickRestore) {
    playSecondLevel();
    key(60); // no slot 0 yet: nothing happens, the world steps
    EXPECT_EQ(engine.world().level.levelTicks, 1u);
    EXPECT_EQ(engine.message().ticks, 0);

    key(59);
    EXPECT_EQ(engine.message().title, "QUICK SAVE");
    EXPECT_EQ(engine.message().text, "Your current game has been saved\nat SAVE POSITION 0.");
    EXPECT_EQ(engine.world().level.levelTicks, 2u); // the world stepped in the same tick
    EXPECT_EQ(engine.message().ticks, 119);
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 0).name, "Quick Save - Level 2");

    EngineAccess::stats(engine).score = 9;
    EngineAccess::stats(engine).lives = 1;
    EngineAccess::stats(engine).ammo = 0;
    tickIdle(engine, 30);
    key(60);
    EXPECT_EQ(engine.message().title, "RESTORE GAME");
    EXPECT_EQ(engine.message().text, "Loaded SAVE POSITION 0.");
    EXPECT_EQ(engine.message().ticks, 99); // shown after the level restarted, then one world step
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.stats().score, 1250);
    EXPECT_EQ(engine.stats().lives, 5);
    EXPECT_EQ(engine.stats().ammo, 17);
    EXPECT_EQ(engine.world().level.levelTicks, 1u); // the level restarted, then stepped once
}

} // namespace

namespace {

// A save made by one engine is restored by a new one on the same folder, as after quitting and
// starting the program again: the tally at the level's start comes back from the title menu.
TEST_F(SlotDialogTest, SaveQuitRestartRestore) {
    playSecondLevel();
    EngineAccess::stats(engine).weapon = 3;
    engine.openSlotDialog(true);
    EngineAccess::overlays(engine).slotDialog.cursor = 7;
    tickPressed(engine, Action::Confirm);
    ASSERT_EQ(engine.message().text, "Saved to slot 7.");

    romp::GameEngine restarted;
    ASSERT_TRUE(restarted.initialise(engine.episode(), nullptr, nullptr, dir.path()));
    restarted.setState(GameState::TitleMenu);
    tickPressed(restarted, Action::Down); // "Restore Game"
    tickPressed(restarted, Action::Confirm);
    ASSERT_EQ(restarted.overlay(), Overlay::SlotDialog);
    EXPECT_FALSE(restarted.overlays().slotDialog.saves);
    for (int i = 0; i < 7; ++i) tickPressed(restarted, Action::Down);
    tickPressed(restarted, Action::Confirm);
    EXPECT_EQ(restarted.state(), GameState::Playing);
    EXPECT_EQ(restarted.overlay(), Overlay::None);
    EXPECT_EQ(restarted.stats().levelIndex, 1);
    EXPECT_EQ(restarted.stats().skill, romp::kSkillEasy);
    EXPECT_EQ(restarted.stats().score, 1250);
    EXPECT_EQ(restarted.stats().lives, 5);
    EXPECT_EQ(restarted.stats().health, 4);
    EXPECT_EQ(restarted.stats().weapon, 3);
    EXPECT_EQ(restarted.stats().ammo, 17);
    EXPECT_EQ(restarted.world().level.levelTicks, 0u);
    EXPECT_EQ(restarted.world().player.x, engine.world().player.x); // the hero back at the level's start
}

} // namespace

namespace {

// The dialog over the title menu against a model: the menu as drawn without it, then the panel, the
// selected row's bar and the ten labels (valid white, empty grey, the selected one yellow, cut to
// 31 characters), and the footer.
TEST_F(SlotDialogTest, DialogRowsMatchAModelOfTheirRules) {
    romptest::writeText(dir / "save0.qz1", "1 0 1 0 3 6 0 0\nLv1 Medium 0\n");
    romptest::writeText(dir / "save2.qz1", "1 4 2 50 3 6 0 0\n"); // no second line: an empty label
    romptest::writeText(dir / "save5.qz1", "1 1 0 9 3 6 0 0\n" + std::string(40, 'N') + "\n");
    romptest::writeText(dir / "save7.qz1", "1 1 0 nine 3 6 0 0\nbroken\n"); // reads as empty
    romptest::writeText(dir / "save8.qz2", "2 1 0 9 3 6 0 0\nother episode\n");
    const std::string labels[10] = {
        "0: Lv1 Medium 0", "1: (Empty)", "2: ",        "3: (Empty)", "4: (Empty)", "5: " + std::string(28, 'N'),
        "6: (Empty)",      "7: (Empty)", "8: (Empty)", "9: (Empty)"};
    const bool valid[10] = {true, false, true, false, false, true, false, false, false, false};

    engine.setState(GameState::TitleMenu);
    romp::FrameBuffer menu;
    engine.render(menu);
    for (const bool saves : {false, true}) {
        for (const std::int32_t cursor : {5, 1, 9}) {
            engine.openSlotDialog(saves);
            EngineAccess::overlays(engine).slotDialog.cursor = cursor;
            romp::FrameBuffer frame;
            engine.render(frame);
            romp::FrameBuffer expected = menu;
            romp::drawPanel(expected, 24, 16, 272, 168, saves ? "{14}SAVE GAME (0-9)" : "{14}RESTORE GAME (0-9)");
            for (int s = 0; s < 10; ++s) {
                const int y = 32 + 13 * s;
                if (s == cursor) romp::fillRect(expected, 30, y - 1, 260, 11, 1);
                romp::drawText(expected, 36, y, labels[s], s == cursor ? 14 : (valid[s] ? 15 : 8), -1);
            }
            romp::drawTextCentred(expected, 168, "{7}Enter/A: Confirm   Esc/B: Cancel", 7, -1);
            EXPECT_EQ(frame.pixels, expected.pixels) << "saves " << saves << " cursor " << cursor;
        }
    }
}

// Applying a record copies skill, score, lives, health, weapon and ammunition, then restarts its
// level: the index clamped to the list, health refilled only when it ran out, the rest as stored;
// the extra-life threshold and god mode are not part of a save.
TEST_F(SlotDialogTest, RestoringAppliesTheRecordThenRestartsItsLevel) {
    const struct {
        const char* line; // the slot file's first line
        std::int32_t level, skill, lives, health, weapon;
    } cases[] = {
        {"1 1 0 40 2 2 4 9", 1, 0, 2, 2, 4},    // as stored
        {"1 99 2 40 2 0 1 9", 1, 2, 2, 9, 1},   // beyond the list: the last level; no health: Easy's 9
        {"1 -5 0 40 -2 -1 3 9", 0, 0, 0, 3, 3}, // before the list: the first; Hard's 3; lives held to 0
        {"1 0 7 40 1 12 -1 9", 0, 2, 1, 9, 0},  // skill 7 is Easy, weapon -1 is 0; health held to the largest pool
        {"1 0 -3 40 1 5 9 9", 0, 0, 1, 5, 4},   // skill -3 is Hard, weapon 9 is 4
    };
    for (const auto& c : cases) {
        romptest::writeText(dir / "save3.qz1", std::string(c.line) + "\nname\n");
        ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
        EngineAccess::stats(engine).nextLifeScore = 60000;
        EngineAccess::stats(engine).godMode = true;
        EngineAccess::world(engine).level.checkpointSaved = true;
        engine.openSlotDialog(false);
        EngineAccess::overlays(engine).slotDialog.cursor = 3;
        tickPressed(engine, Action::Confirm);
        EXPECT_EQ(engine.state(), GameState::Playing) << c.line;
        EXPECT_EQ(engine.overlay(), Overlay::None) << c.line;
        EXPECT_EQ(engine.stats().levelIndex, c.level) << c.line;
        EXPECT_EQ(engine.stats().skill, c.skill) << c.line;
        EXPECT_EQ(engine.stats().maxHealth, romp::skillMaxHealth(c.skill)) << c.line;
        EXPECT_EQ(engine.stats().score, 40) << c.line;
        EXPECT_EQ(engine.stats().lives, c.lives) << c.line;
        EXPECT_EQ(engine.stats().health, c.health) << c.line;
        EXPECT_EQ(engine.stats().weapon, c.weapon) << c.line;
        EXPECT_EQ(engine.stats().ammo, 9) << c.line;
        EXPECT_EQ(engine.stats().nextLifeScore, 60000) << c.line;
        EXPECT_TRUE(engine.stats().godMode) << c.line;
        EXPECT_FALSE(engine.world().level.checkpointSaved) << c.line;
        EXPECT_EQ(engine.message().ticks, 0) << c.line; // the dialog's restore shows no message
    }
}

// A save whose level cannot be loaded: the tally is taken, the level is not. The dialog stays
// open; the quick restore shows no "Loaded" message, since nothing was loaded, and the world steps.
TEST_F(SlotDialogTest, RestoringALevelThatCannotLoadTakesOnlyTheTally) {
    EngineAccess::episode(engine).levels.push_back(levelInfo(3, "nomap"));
    romptest::writeText(dir / "save0.qz1", "1 2 2 321 7 5 1 3\nQuick Save - Level 3\n");
    romptest::writeText(dir / "save1.qz1", "1 2 0 654 8 4 2 6\nLv3 Hard 654\n");

    engine.setState(GameState::TitleMenu);
    engine.openSlotDialog(false);
    EngineAccess::overlays(engine).slotDialog.cursor = 1;
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.overlay(), Overlay::SlotDialog);
    EXPECT_EQ(engine.stats().score, 654);
    EXPECT_EQ(engine.stats().skill, romp::kSkillHard);

    playSecondLevel();
    tickIdle(engine, 5);
    key(60);
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().levelIndex, 1); // still the level being played
    EXPECT_EQ(engine.stats().score, 321);
    EXPECT_EQ(engine.stats().lives, 7);
    EXPECT_EQ(engine.message().ticks, 0);
    EXPECT_EQ(engine.world().level.levelTicks, 6u); // the world stepped on
}

// The slot files carry the episode number: episode 2's engine writes and reads only its own.
TEST_F(SlotDialogTest, AnotherEpisodeUsesItsOwnSlotFiles) {
    romptest::writeText(dir / "save0.qz1", "1 0 1 111 3 6 0 0\nepisode one\n");
    EngineAccess::episode(engine).number = 2;
    playSecondLevel();
    key(60); // episode 2 has no slot 0
    EXPECT_EQ(engine.stats().score, 1250);
    EXPECT_EQ(engine.message().ticks, 0);
    key(59);
    ASSERT_TRUE(fs::exists(dir / "save0.qz2"));
    EXPECT_EQ(romp::readSlot(dir.path(), 2, 0), record(2, 1, 2, 1250, 5, 4, 2, 17, "Quick Save - Level 2"));
    EXPECT_EQ(romp::readSlot(dir.path(), 1, 0).name, "episode one");
}

// The save keys act only in play with no overlay open and no Status or Pause press in the tick.
TEST_F(SlotDialogTest, SaveKeysActOnlyInPlayWithoutAnOverlay) {
    const struct {
        const char* where;
        GameState state;
        Overlay overlay;
        romp::Action pressed; // pressed in the same tick as F2 (Left: nothing that opens an overlay)
        bool saves;
    } cases[] = {
        {"play", GameState::Playing, Overlay::None, Action::Left, true},
        {"pause menu", GameState::Playing, Overlay::PauseMenu, Action::Left, false},
        {"status screen", GameState::Playing, Overlay::StatusScreen, Action::Left, false},
        {"slot dialog", GameState::Playing, Overlay::SlotDialog, Action::Left, false},
        {"Pause pressed", GameState::Playing, Overlay::None, Action::Pause, false},
        {"Status pressed", GameState::Playing, Overlay::None, Action::Status, false},
        {"demo", GameState::Demo, Overlay::None, Action::Left, false},
        {"title menu", GameState::TitleMenu, Overlay::None, Action::Left, false},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "save0.qz1");
        playSecondLevel();
        if (c.state == GameState::TitleMenu) engine.setState(GameState::TitleMenu);
        if (c.state == GameState::Demo) {
            EngineAccess::state(engine) = GameState::Demo;
            EngineAccess::screens(engine).demo.data.assign(10, 0);
            EngineAccess::screens(engine).demo.position = 0;
        }
        EngineAccess::overlay(engine) = c.overlay;
        TickInput t;
        t.input.lastScancode = 59;
        if (c.pressed != Action::Left) t.press(c.pressed);
        engine.tick(t.input);
        EXPECT_EQ(fs::exists(dir / "save0.qz1"), c.saves) << c.where;
    }
}

} // namespace

// A slot edited to hold the extremes of every number restores into a game that can go on: the
// throws and the quick save that follow neither overflow nor write the extremes back.
TEST_F(SlotDialogTest, ASlotOfExtremeNumbersRestoresIntoAGameThatCanGoOn) {
    romptest::writeText(dir / "save0.qz1", "1 0 1 0 3 6 2 -2147483648\nedited\n");
    playSecondLevel();
    key(60); // F3
    ASSERT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().weapon, 2);
    EXPECT_EQ(engine.stats().ammo, 0);
    romp::Controls fire;
    fire.firePressed = true;
    for (int i = 0; i < 40; ++i) engine.worldStep(i % 2 ? romp::Controls{} : fire);
    EXPECT_GE(engine.stats().ammo, -1);
    EXPECT_LE(engine.stats().ammo, 50);
    key(59); // F2
    const SaveRecord saved = romp::readSlot(dir.path(), 1, 0);
    ASSERT_TRUE(saved.valid);
    EXPECT_GE(saved.ammo, 0);
    EXPECT_LE(saved.ammo, 50);

    romptest::writeText(dir / "save0.qz1", "2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 "
                                           "2147483647 2147483647\nedited\n");
    key(60);
    ASSERT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().lives, romp::kMaxLives);
    EXPECT_EQ(engine.stats().ammo, 50);
    for (int i = 0; i < 40; ++i) engine.worldStep(i % 2 ? romp::Controls{} : fire);
    EngineAccess::stats(engine).addScore(1000); // the tally held at the largest value, and no overflow
    EXPECT_EQ(engine.stats().score, INT32_MAX);
}
