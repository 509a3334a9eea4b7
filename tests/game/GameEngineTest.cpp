// The engine's state machine tick by tick on small episodes built in code: initialisation, the
// logo, intro and title timings, the demo start and its counter, the skill choice, level starts
// that fail, and the entry effects of the later screens.

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enginetest;
using romp::Action;
using romp::GameState;

// Each test gets its own fixture, so no engine state passes from one test to the next. Levels,
// demos and texts are gathered in `archive` first, and start() then writes them to disk and
// initialises the engine on that file. Whatever a test needs in the archive must therefore be
// added before start(). From there the tests jump to a screen with setState() and count ticks by
// hand.
class EngineTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so declaring the folder first lets it outlive the
    // engine that was given its path.
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;

    // Runs before each test body, so a test that only calls start({}) still finds the front-end
    // pictures it checks for by name.
    void SetUp() override { addFrontEnd(archive); }

    // A one-screen level `name` with a floor and the hero's start.
    void addLevel(const std::string& name) {
        // The map is 20 columns by 13 rows, and the floor on row 10 runs from column 0 to 19, its
        // full width.
        romp::Level level = namedLevel(name, 20, 13);
        floorRow(level, 10, 0, 19);
        heroStart(level, 40, 122);
        archive.addMap(level);
    }

    // An ASSERT inside a helper only returns from that helper: if initialisation fails, the
    // failure is recorded but the calling test carries on. The names in `demos` need not exist in
    // the archive, which the missing demo test relies on.
    void start(std::vector<romp::LevelInfo> levels, std::vector<std::string> demos = {}) {
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(
            engine.initialise(testEpisode(path, std::move(levels), std::move(demos)), nullptr, nullptr, dir.path()));
    }

    // Ticks until the state changes (at most `limit` ticks); returns the ticks taken.
    int ticksUntilLeft(GameState s, int limit = 2000) {
        // The tick that makes the change is counted, so a result of 901 means the state held for
        // 900 ticks and left on the next. If the engine is not in `s` to begin with, the result is
        // 1.
        for (int i = 1; i <= limit; ++i) {
            tickIdle(engine);
            if (engine.state() != s) return i;
        }
        // No expected tick count is negative, so a state that is never left cannot pass for a
        // match.
        return -1;
    }
};

TEST_F(EngineTest, InitialiseFailsWithoutArchive) {
    std::string error;
    // Nothing has written this file, and the call goes past start() because it has to see the
    // failure and the error text itself.
    EXPECT_FALSE(engine.initialise(testEpisode(dir / "none.dat", {}), nullptr, nullptr, dir.path(), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(EngineTest, InitialiseEntersLogoWithItsPictureAndTheDefaultScores) {
    start({});
    EXPECT_EQ(engine.state(), GameState::Logo);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "ortaq");
    EXPECT_EQ(engine.maxScrollY(), 120);
    EXPECT_EQ(engine.highScores(), romp::defaultHighScores());
    EXPECT_EQ(engine.world().randomState, romp::kRandomSeed);
}

// On an archive opened already (the audio system's), the engine shares its bytes: the file is
// read and held once.
TEST_F(EngineTest, InitialiseOnAnOpenedArchiveSharesItsBytes) {
    const auto path = archive.write(dir / "ROMP1.DAT");
    romp::DatArchive opened;
    ASSERT_TRUE(opened.open(path));
    ASSERT_TRUE(engine.initialise(testEpisode(path, {}), nullptr, nullptr, dir.path(), opened));
    // Compares addresses rather than contents: a second copy with equal bytes would fail here.
    EXPECT_EQ(engine.archive().bytes().data(), opened.bytes().data());
    EXPECT_EQ(engine.state(), GameState::Logo);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "ortaq");
}

TEST_F(EngineTest, LogoFadesScrollsAndLeavesAtTick301) {
    start({});
    struct Row {
        std::uint32_t t;
        std::int32_t fade;
        std::int32_t cameraY;
    };
    // The rows sit on both sides of each change. The fade-in fits 255 * t / 30 rounded down (t =
    // 29 gives 246), and the camera moves 2 pixels a tick until 120 at t = 60. After t = 260 the
    // fade drops by 8 a tick and stops at 0: 255 - 8 * 31 = 7 at t = 291, then 0.
    const Row rows[] = {{1, 8, 2},       {29, 246, 58}, {30, 255, 60}, {60, 255, 120}, {260, 255, 120},
                        {261, 247, 120}, {291, 7, 120}, {292, 0, 120}, {300, 0, 120}};
    // Runs on across the rows, so each row only ticks the difference from the one before. The rows
    // must stay in ascending order of t.
    std::uint32_t t = 0;
    for (const Row& row : rows) {
        while (t < row.t) {
            tickIdle(engine);
            ++t;
        }
        SCOPED_TRACE(row.t);
        ASSERT_EQ(engine.state(), GameState::Logo);
        EXPECT_EQ(engine.fade(), row.fade);
        EXPECT_EQ(engine.world().cameraY, row.cameraY);
    }
    // Tick 301: the black picture of ticks 292 to 300 is over, and the next state starts with full
    // fade and the camera at the top.
    tickIdle(engine);
    EXPECT_EQ(engine.state(), GameState::Intro);
    EXPECT_EQ(engine.backdrop()->mapName, "intro");
    EXPECT_EQ(engine.fade(), 255);
    EXPECT_EQ(engine.world().cameraY, 0);
}

TEST_F(EngineTest, AnyPressLeavesLogoIntroAndTitle) {
    start({});
    tickPressed(engine, Action::Special);
    EXPECT_EQ(engine.state(), GameState::Intro);
    tickPressed(engine, Action::Status);
    EXPECT_EQ(engine.state(), GameState::Title);
    tickPressed(engine, Action::Left);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.world().cameraY, 120); // the menu shows the bottom of the title picture
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);
}

TEST_F(EngineTest, IntroScrollsFromTick41AndLeavesAtTick381) {
    start({});
    // Entering a state restarts its tick count, so the counts below are relative to this call.
    engine.setState(GameState::Intro);
    tickIdle(engine, 41);
    EXPECT_EQ(engine.world().cameraY, 0);
    tickIdle(engine);
    EXPECT_EQ(engine.world().cameraY, 1); // (42 - 40) / 2
    // Now at tick 242, where the formula alone would give (242 - 40) / 2 = 101, so the limit of 56
    // is what is seen.
    tickIdle(engine, 200);
    EXPECT_EQ(engine.world().cameraY, 56); // held at the intro's bottom
    // 41 + 1 + 200 = 242 ticks have been spent already, which leaves 139.
    EXPECT_EQ(ticksUntilLeft(GameState::Intro), 381 - 242);
    EXPECT_EQ(engine.state(), GameState::Title);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "title");
}

TEST_F(EngineTest, TitleScrollsDownThreePixelsATick) {
    start({});
    engine.setState(GameState::Title);
    tickIdle(engine, 2);
    EXPECT_EQ(engine.world().cameraY, 6);
    // 40 ticks in all, 3 * 40 = 120, which is exactly the bottom; the next tick must not go beyond
    // it.
    tickIdle(engine, 38);
    EXPECT_EQ(engine.world().cameraY, 120);
    tickIdle(engine);
    EXPECT_EQ(engine.world().cameraY, 120);
}

TEST_F(EngineTest, TitleWithoutDemosStaysIdle) {
    addLevel("lev1");
    start({levelInfo(1, "lev1")});
    engine.setState(GameState::Title);
    // Well past tick 901, where a demo would start. A level exists, so the empty demo list alone
    // keeps the title up.
    tickIdle(engine, 1500);
    EXPECT_EQ(engine.state(), GameState::Title);
}

TEST_F(EngineTest, DemoStartsAtTick901AndTheCounterPicksFileAndLevel) {
    addLevel("lev1");
    addLevel("lev2");
    // The three recordings have different lengths, so the size of the loaded data tells below
    // which file was picked.
    archive.addEntry(romp::kDemoEntryKind, "demo0.bin", {0x00, 0x02, 0x02});
    archive.addEntry(romp::kDemoEntryKind, "demo1.bin", {0x01, 0x01});
    archive.addEntry(romp::kDemoEntryKind, "demo2.bin", {0x08});
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")}, {"demo0.bin", "demo1.bin", "demo2.bin"});

    struct Expected {
        std::size_t bytes;
        std::int32_t level;
    };
    // File k mod 3, on level (k mod 3) mod 2.
    const Expected order[] = {{3, 0}, {2, 1}, {1, 0}, {3, 0}};
    for (const Expected& e : order) {
        // Restarts the title's tick count, so each round waits the full 901 ticks again. The demo
        // counter is not reset by this, which is what moves the rounds on through the files.
        engine.setState(GameState::Title);
        EXPECT_EQ(ticksUntilLeft(GameState::Title), 901);
        ASSERT_EQ(engine.state(), GameState::Demo);
        EXPECT_EQ(engine.screens().demo.data.size(), e.bytes);
        EXPECT_EQ(engine.stats().levelIndex, e.level);
        EXPECT_EQ(engine.stats().skill, romp::kSkillMedium);
        // One world step per byte, then back to the title (not the menu).
        EXPECT_EQ(ticksUntilLeft(GameState::Demo), static_cast<int>(e.bytes) + 1);
        EXPECT_EQ(engine.state(), GameState::Title);
    }
    // The counter keeps growing instead of wrapping at the three files: the fourth demo ran with k
    // = 3, which picked file 0 again.
    EXPECT_EQ(engine.screens().demo.counter, 4);
}

TEST_F(EngineTest, MissingDemoIsSkippedAndTheNextTickTriesTheNextFile) {
    addLevel("lev1");
    addLevel("lev2");
    archive.addEntry(romp::kDemoEntryKind, "demo1.bin", {0x02});
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")}, {"missing.bin", "demo1.bin"});
    engine.setState(GameState::Title);
    // Tick 901 tries "missing.bin", stays on the title but still moves the counter on. Tick 902
    // then uses k = 1, which gives "demo1.bin" on level 1 mod 2 = 1. Without that step the engine
    // would try the missing file forever.
    EXPECT_EQ(ticksUntilLeft(GameState::Title), 902);
    EXPECT_EQ(engine.state(), GameState::Demo);
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.screens().demo.counter, 2);
}

TEST_F(EngineTest, PressDuringDemoGoesToTheMenu) {
    addLevel("lev1");
    // Long enough that the few ticks below cannot use it up, so only the press can end the demo.
    archive.addEntry(romp::kDemoEntryKind, "demo0.bin", std::vector<std::uint8_t>(50, 0x02));
    start({levelInfo(1, "lev1")}, {"demo0.bin"});
    engine.setState(GameState::Title);
    ticksUntilLeft(GameState::Title);
    ASSERT_EQ(engine.state(), GameState::Demo);
    tickIdle(engine, 5);
    EXPECT_EQ(engine.screens().demo.position, 5u);
    EXPECT_EQ(engine.stateTicks(), 10u); // the tick and the world step both count
    // A press leads to the menu, while a demo that runs out goes back to the title.
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
}

TEST(DemoBytes, HeldBitsAndRisingEdges) {
    // The second argument is the byte of the step before. With nothing held then, every set bit
    // also counts as newly pressed.
    const romp::Controls all = romp::decodeDemoByte(0x7F, 0x00);
    EXPECT_TRUE(all.left && all.right && all.up && all.down && all.jumpHeld);
    EXPECT_TRUE(all.jumpPressed && all.firePressed && all.specialPressed);

    // The same byte twice: held controls stay on, but the presses are gone, since they need a bit
    // that was clear before.
    const romp::Controls again = romp::decodeDemoByte(0x7F, 0x7F);
    EXPECT_TRUE(again.jumpHeld);
    EXPECT_FALSE(again.jumpPressed || again.firePressed || again.specialPressed);

    // 0xA0 sets bits 7 and 5, and 0x50 had bits 6 and 4. Only bit 5 is both known and newly set,
    // and the bits that were let go leave nothing behind.
    const romp::Controls fireOnly = romp::decodeDemoByte(0xA0, 0x50); // bit 7 unused
    EXPECT_EQ(fireOnly, (romp::Controls{false, false, false, false, false, false, true, false}));
    EXPECT_EQ(romp::decodeDemoByte(0x06, 0x00), (romp::Controls{false, true, true, false, false, false, false, false}));
}

TEST_F(EngineTest, SkillScreenMapsTheCursorToTheSkill) {
    addLevel("lev1");
    start({levelInfo(1, "lev1")});
    struct Case {
        std::vector<Action> moves;
        std::int32_t skill;
        std::int32_t lives;
        std::int32_t health;
    };
    // The cursor starts at 1 and wraps over three entries. Two ups go 1, 0, 2 and end on hard; two
    // downs go 1, 2, 0 and end on easy.
    const Case cases[] = {
        {{}, romp::kSkillMedium, 3, 6},
        {{Action::Up}, romp::kSkillEasy, 4, 9},
        {{Action::Down}, romp::kSkillHard, 3, 3},
        {{Action::Up, Action::Up}, romp::kSkillHard, 3, 3},
        {{Action::Down, Action::Down}, romp::kSkillEasy, 4, 9},
    };
    for (const Case& c : cases) {
        // The previous case left the engine in a running level; entering the screen again puts the
        // cursor back to 1.
        engine.setState(GameState::ChooseSkill);
        EXPECT_EQ(engine.screens().chooseSkill.cursor, 1);
        for (Action a : c.moves) tickPressed(engine, a);
        tickPressed(engine, Action::Jump);
        ASSERT_EQ(engine.state(), GameState::Playing);
        EXPECT_EQ(engine.stats().skill, c.skill);
        EXPECT_EQ(engine.stats().lives, c.lives);
        EXPECT_EQ(engine.stats().health, c.health);
        EXPECT_EQ(engine.stats().levelIndex, 0);
    }
    // A cursor outside the three entries falls back to medium.
    EXPECT_EQ(romp::skillForCursor(7), romp::kSkillMedium);
}

TEST_F(EngineTest, UpAndDownInOneTickBothMoveTheSkillCursor) {
    start({});
    engine.setState(GameState::ChooseSkill);
    TickInput both;
    both.press(Action::Up).press(Action::Down);
    engine.tick(both.input);
    EXPECT_EQ(engine.screens().chooseSkill.cursor, 1); // (1 + 2) mod 3 = 0, then (0 + 1) mod 3
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
}

TEST_F(EngineTest, LevelStartThatFailsLeavesTheStateAsItWas) {
    // The list names a map that is not in the archive, so the level exists as an entry but cannot
    // be loaded.
    start({levelInfo(1, "nosuch")});
    engine.setState(GameState::ChooseSkill);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);

    // Marks the state with values that a start would replace, so a start that changes anything
    // before its map has loaded shows up in the comparisons below.
    EngineAccess::stats(engine).score = 1234;
    EngineAccess::world(engine).level.petsTotal = 5;
    EngineAccess::world(engine).cameraX = 7;
    EngineAccess::world(engine).cameraY = 9;
    const romp::GameStats before = engine.stats();
    EXPECT_FALSE(engine.startLevel(0));
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);
    EXPECT_EQ(engine.stats(), before);
    EXPECT_EQ(engine.world().cameraX, 7);
    EXPECT_EQ(engine.world().cameraY, 9);
}

TEST_F(EngineTest, EmptyLevelListNeverStartsALevelOrADemo) {
    // The demo file is present, so the empty level list is the only thing that stops the demo.
    archive.addEntry(romp::kDemoEntryKind, "demo0.bin", {0x02});
    start({}, {"demo0.bin"});
    EXPECT_FALSE(engine.startNewGame(romp::kSkillMedium, 0));
    engine.setState(GameState::ChooseSkill);
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);
    engine.setState(GameState::Title);
    tickIdle(engine, 1000);
    EXPECT_EQ(engine.state(), GameState::Title);
}

TEST_F(EngineTest, LevelIndexIsClampedToTheList) {
    addLevel("lev1");
    addLevel("lev2");
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")});
    // With two levels, 99 becomes the last index, 1, and -3 becomes 0. The index counts from 0,
    // while levelNumber comes from the level's own entry, hence 2 for index 1.
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 99));
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.world().level.levelNumber, 2);
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, -3));
    EXPECT_EQ(engine.stats().levelIndex, 0);
    EXPECT_EQ(engine.state(), GameState::Playing);
}

TEST_F(EngineTest, LevelCompleteLoadsTheStatusPictureAndAwardsTheBonus) {
    addLevel("lev1");
    addLevel("lev2");
    start({levelInfo(1, "lev1"), levelInfo(2, "lev2")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).level.petsRescued = 3;
    // 270 * 60 + 59 = 16259 ticks, and 16259 / 60 is 270 in whole seconds: the 59 ticks left over
    // do not count against the player.
    EngineAccess::world(engine).level.levelTicks = 270 * 60 + 59; // 4:30 exactly in whole seconds: par beaten
    engine.setState(GameState::LevelComplete);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "stat");
    EXPECT_TRUE(engine.screens().levelComplete.beatPar);
    EXPECT_EQ(engine.screens().levelComplete.bonus, 4000);
    // The bonus is added on entering the screen, before any tick has run.
    EXPECT_EQ(engine.stats().score, 4000);

    // Presses in the first 60 ticks are ignored; then the next level starts.
    tickIdle(engine, 59);
    // This press falls on tick 60, the last one ignored; the one after it is tick 61.
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::LevelComplete);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().levelIndex, 1);
}

TEST_F(EngineTest, GameOverKeepsTheLastPictureAndCamera) {
    start({});
    engine.setState(GameState::Title);
    tickIdle(engine, 5);
    // Five ticks at 3 pixels each, a camera position that neither the top nor the bottom of a
    // picture would give by chance.
    ASSERT_EQ(engine.world().cameraY, 15);
    EngineAccess::stats(engine).score = 5001;
    engine.setState(GameState::GameOver);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "title");
    EXPECT_EQ(engine.world().cameraY, 15);
    EXPECT_TRUE(engine.screens().gameOver.nameEntryActive); // 5001 beats the default table's last 5000
    // A score equal to the last entry does not qualify; it has to be higher. Entering the same
    // state again works the check out anew and restarts the tick count.
    EngineAccess::stats(engine).score = 5000;
    engine.setState(GameState::GameOver);
    EXPECT_FALSE(engine.screens().gameOver.nameEntryActive);
    // Without a qualifying score, presses in the first 60 ticks are ignored.
    tickIdle(engine, 59);
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.state(), GameState::GameOver);
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
}

TEST_F(EngineTest, EpisodeEndWithoutEndTextsShowsTheThreeDefaultLines) {
    start({});
    engine.setState(GameState::EpisodeEnd);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "title");
    EXPECT_EQ(engine.world().cameraY, 120);
    EXPECT_EQ(engine.screens().episodeEnd.lines,
              (std::vector<std::string>{"CONGRATULATIONS!", "Robbie Quill defeated the Cyclops", "and rescued Pip!"}));
}

TEST_F(EngineTest, EpisodeEndJoinsTheTwoEndTextsWrapped) {
    // One text ends its line with CR LF and the other with LF, and neither may leave a trace in
    // the lines. An empty line separates the two pages.
    archive.addText("qz1-end1.txt", "First page\r\n");
    archive.addText("qz1-end2.txt", "Second page with a line much longer than the page is wide\n");
    start({});
    engine.setState(GameState::EpisodeEnd);
    EXPECT_EQ(
        engine.screens().episodeEnd.lines,
        (std::vector<std::string>{"First page", "", "Second page with a line much", "longer than the page is wide"}));
    // Only 4 lines: no scrolling; Confirm leaves after tick 90.
    tickPressed(engine, Action::Down);
    EXPECT_EQ(engine.screens().episodeEnd.scroll, 0);
    // With the Down press that makes 89 ticks, so Confirm lands on tick 90 and is still ignored.
    // Back on tick 91 leaves, just as Confirm would.
    tickIdle(engine, 88);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.state(), GameState::GameOver);
}

TEST_F(EngineTest, EverySetStateResetsTheCommonFields) {
    start({});
    // Each field gets a value other than its starting one first, so the checks below can only pass
    // if setState() really resets it.
    EngineAccess::screens(engine).titleMenu.cursor = 5;
    EngineAccess::fade(engine) = 3;
    EngineAccess::overlay(engine) = romp::Overlay::ControlsConfig;
    EngineAccess::message(engine).ticks = 50;
    engine.setState(GameState::TitleMenu);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);
    EXPECT_EQ(engine.fade(), 255);
    EXPECT_EQ(engine.overlay(), romp::Overlay::None);
    EXPECT_EQ(engine.message().ticks, 0);
    EXPECT_EQ(engine.stateTicks(), 0u);
}

TEST_F(EngineTest, MissingPictureKeepsThePreviousBackdrop) {
    start({});
    // Changed only after initialisation, so the logo picture is already loaded when the skill
    // screen's own picture cannot be found. The state change still goes through.
    EngineAccess::episode(engine).skillPicture = "nosuch";
    engine.setState(GameState::ChooseSkill);
    ASSERT_TRUE(engine.backdrop());
    EXPECT_EQ(engine.backdrop()->mapName, "ortaq");
    EXPECT_FALSE(engine.loadBackdrop("nosuch"));
    EXPECT_TRUE(engine.loadBackdrop("stat"));
    EXPECT_EQ(engine.backdrop()->mapName, "stat");
}

} // namespace
