// The title menu, the overlays over play, the name entry, the text viewer, the sounds of the
// front end and the drawing of backdrops and play.

#include "EngineFixture.h"
#include "ui/Draw.h"
#include "world/ActorWorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enginetest;
using romp::Action;
using romp::GameState;
using romp::Overlay;
using romp::SoundId;

// Runs a whole engine on a small archive built by the test. Entries must be added before start(),
// which writes the archive file and initialises the engine from it; anything added later never
// reaches the engine.
class EngineMenusTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;
    // Null runs the engine without sound. A test that listens must set this before start(), which
    // hands it to the engine.
    romp::AudioSystem* audio = nullptr;

    void SetUp() override { addFrontEnd(archive); }

    void start(std::vector<romp::LevelInfo> levels = {}) {
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, std::move(levels)), nullptr, audio, dir.path()));
    }
    // The map is 20 x 13 cells of 16 pixels, so 320 x 208, with a floor along its whole width for
    // the hero to walk on.
    void addPlayLevel(const std::string& name) {
        romp::Level level = namedLevel(name, 20, 13);
        floorRow(level, 10, 0, 19);
        heroStart(level, 40, 122);
        archive.addMap(level);
    }
    // Relies on setState putting the cursor back on item 0: in the test below, item 6 is chosen
    // after item 2, and without that reset the cursor would wrap past the end. Each press takes a
    // tick of its own.
    void selectItem(int item) {
        engine.setState(GameState::TitleMenu);
        for (int i = 0; i < item; ++i) tickPressed(engine, Action::Down);
        tickPressed(engine, Action::Confirm);
    }
};

TEST_F(EngineMenusTest, TitleMenuCursorWrapsAndItemsLeadOn) {
    start();
    engine.setState(GameState::TitleMenu);
    tickPressed(engine, Action::Up);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 7); // up from "New Game" selects "Quit"
    tickPressed(engine, Action::Down);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);

    selectItem(0);
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);
    selectItem(2);
    EXPECT_EQ(engine.state(), GameState::HighScores);
    selectItem(6);
    EXPECT_EQ(engine.state(), GameState::Intro);
    EXPECT_FALSE(engine.quitRequested());
    selectItem(7);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(EngineMenusTest, MenuOverlaysCloseWithBack) {
    start();
    selectItem(1);
    EXPECT_EQ(engine.overlay(), Overlay::SlotDialog);
    EXPECT_FALSE(engine.overlays().slotDialog.saves);
    tickPressed(engine, Action::Down); // only the overlay's input runs
    EXPECT_EQ(engine.screens().titleMenu.cursor, 1);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);

    selectItem(5);
    EXPECT_EQ(engine.overlay(), Overlay::ControlsConfig);
    EXPECT_FALSE(engine.settingsChanged());
    EXPECT_TRUE(tickPressed(engine, Action::Back).settingsChanged); // leaving the controls saves the settings
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_TRUE(engine.settingsChanged());
    // The next tick changes nothing.
    EXPECT_FALSE(engine.tick(romp::TickInput{}).settingsChanged);
    EXPECT_FALSE(engine.settingsChanged());
}

TEST_F(EngineMenusTest, TextViewerShowsTheEntryAndReturnsWithoutReloading) {
    std::string story;
    for (int i = 0; i < 20; ++i) story += "Line " + std::to_string(i) + "\n";
    archive.addText("story.txt", story);
    start();
    selectItem(3);
    ASSERT_EQ(engine.state(), GameState::TextViewer);
    EXPECT_EQ(engine.screens().textViewer.title, "THE STORY");
    EXPECT_EQ(engine.screens().textViewer.lines.size(), 20u);
    EXPECT_EQ(engine.backdrop()->mapName, "title");

    // Held Down scrolls one line every 4 ticks, up to line count - 14.
    TickInput down;
    down.hold(Action::Down);
    for (int i = 0; i < 40; ++i) engine.tick(down.input);
    EXPECT_EQ(engine.screens().textViewer.scroll, 6);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.stateTicks(), 0u);

    selectItem(4); // no instructions in this archive
    EXPECT_EQ(engine.screens().textViewer.title, "INSTRUCTIONS");
    EXPECT_EQ(engine.screens().textViewer.lines, (std::vector<std::string>{"There are no hints for this level."}));
}

TEST_F(EngineMenusTest, NameEntryTypesDeletesAndSavesTheTable) {
    start();
    EngineAccess::stats(engine).score = 7777;
    EngineAccess::stats(engine).levelIndex = 2;
    engine.setState(GameState::GameOver);
    ASSERT_TRUE(engine.screens().gameOver.nameEntryActive);
    const auto type = [&](char c) {
        romp::Input in;
        in.typedChar = c;
        engine.tick(in);
    };
    for (char c : std::string("Zoe Q")) type(c);
    romp::Input backspace;
    backspace.lastScancode = 42;
    engine.tick(backspace);
    EXPECT_EQ(engine.screens().gameOver.name, "Zoe ");
    for (int i = 0; i < 20; ++i) type('x');
    EXPECT_EQ(engine.screens().gameOver.name.size(), 15u);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::HighScores);
    EXPECT_FALSE(engine.screens().gameOver.nameEntryActive);
    const auto saved = romp::loadHighScores(dir / "score.qz1");
    ASSERT_EQ(saved.size(), 10u);
    EXPECT_EQ(saved[9], (romp::HighScoreEntry{"Zoe xxxxxxxxxxx", 7777, 3}));

    // The table screen waits 15 ticks.
    tickIdle(engine, 14);
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.state(), GameState::HighScores);
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
}

// A score file that is there but cannot be read is left as it is, and the table screen says so;
// the entry is shown and goes into the file with the next save that works.
TEST_F(EngineMenusTest, AScoreFileThatCannotBeReadIsKeptAndTheScreenSaysSo) {
    start();
    std::filesystem::create_directory(dir / "score.qz1");
    romptest::writeText(dir / "score.qz1" / "inside", "keep");
    EngineAccess::stats(engine).score = 7777;
    EngineAccess::stats(engine).levelIndex = 2;
    engine.setState(GameState::GameOver);
    ASSERT_TRUE(engine.screens().gameOver.nameEntryActive);
    EngineAccess::screens(engine).gameOver.name = "Zoe";
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::HighScores);
    EXPECT_TRUE(engine.message().shown());
    EXPECT_EQ(engine.message().title, "HIGH SCORES");
    EXPECT_EQ(engine.highScores()[9], (romp::HighScoreEntry{"Zoe", 7777, 3}));
    EXPECT_EQ(engine.unsavedHighScores(), (std::vector<romp::HighScoreEntry>{{"Zoe", 7777, 3}}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "score.qz1"));
    romp::FrameBuffer withMessage;
    engine.render(withMessage);
    // The message goes away by itself.
    tickIdle(engine, 400);
    EXPECT_FALSE(engine.message().shown());
    romp::FrameBuffer without;
    engine.render(without);
    EXPECT_NE(withMessage.pixels, without.pixels);

    // The next game over that can write the file brings both entries in.
    // (Meanwhile another game wrote a table of its own.)
    std::filesystem::remove_all(dir / "score.qz1");
    romptest::writeText(dir / "score.qz1", "Old|100|1\n");
    EngineAccess::stats(engine).score = 8000;
    engine.setState(GameState::GameOver);
    ASSERT_TRUE(engine.screens().gameOver.nameEntryActive);
    EngineAccess::screens(engine).gameOver.name = "Ann";
    tickPressed(engine, Action::Confirm);
    EXPECT_FALSE(engine.message().shown());
    EXPECT_TRUE(engine.unsavedHighScores().empty());
    const auto saved = romp::loadHighScores(dir / "score.qz1");
    EXPECT_EQ(saved, (std::vector<romp::HighScoreEntry>{{"Ann", 8000, 3}, {"Zoe", 7777, 3}, {"Old", 100, 1}}));
    EXPECT_EQ(engine.highScores(), saved);
}

// The keyboard's rules of the name entry, one action a tick and the first match deciding: a
// printable character while there is room, else Backspace, else Confirm.
TEST_F(EngineMenusTest, NameEntryTakesTheFirstMatchingRule) {
    start();
    const std::string full(15, 'n');
    const struct {
        const char* before;
        char typed;
        std::int32_t scancode;
        bool confirm;
        std::string after; // the name being typed afterwards, or the name stored when confirmed
        bool confirmed;
    } cases[] = {
        {"", 'a', 0, true, "a", false},      // typing wins over Confirm
        {"ab", ' ', 0, false, "ab ", false}, // space and tilde are printable
        {"ab", '~', 0, false, "ab~", false},
        {"ab", 31, 0, false, "ab", false}, // control characters are not
        {"ab", 127, 0, false, "ab", false},
        {"ab", 'c', 42, false, "abc", false},                      // typing wins over Backspace
        {full.c_str(), 'a', 42, false, full.substr(0, 14), false}, // no room: Backspace
        {"ab", 0, 42, true, "a", false},                           // Backspace wins over Confirm
        {"", 0, 42, true, "Robbie Quill", true},                   // nothing to remove: Confirm, the hero's name
        {full.c_str(), 'a', 0, true, full, true},                  // no room: Confirm
        {"ab", 0, 41, false, "ab", false},                         // other keys do nothing
        {"ab", '|', 0, true, "ab", true},                          // the score file's bar is refused, so Confirm
    };
    for (const auto& c : cases) {
        // The table as the file holds it: the file is read again before the new entry goes in.
        std::filesystem::remove(engine.workingFolder() / engine.episode().scoreFile);
        EngineAccess::highScores(engine) = romp::defaultHighScores();
        EngineAccess::stats(engine).score = 7777;
        EngineAccess::stats(engine).levelIndex = 1;
        engine.setState(GameState::GameOver);
        ASSERT_TRUE(engine.screens().gameOver.nameEntryActive);
        EngineAccess::screens(engine).gameOver.name = c.before;
        TickInput t;
        t.input.typedChar = c.typed;
        t.input.lastScancode = c.scancode;
        if (c.confirm) t.press(Action::Confirm);
        engine.tick(t.input);
        EXPECT_EQ(engine.screens().gameOver.nameEntryActive, !c.confirmed) << c.before << " + " << int{c.typed};
        if (c.confirmed) {
            EXPECT_EQ(engine.state(), GameState::HighScores);
            EXPECT_EQ(engine.highScores()[9], (romp::HighScoreEntry{c.after, 7777, 2}));
        } else {
            EXPECT_EQ(engine.state(), GameState::GameOver);
            EXPECT_EQ(engine.screens().gameOver.name, c.after) << c.before << " + " << int{c.typed};
        }
    }
}

// Each menu keeps its own cursor: what opens over a menu leaves it where it was, and moving one
// menu never moves another.
TEST_F(EngineMenusTest, MenusKeepTheirCursorsUnderWhatOpensOverThem) {
    archive.addText("story.txt", "Once upon a time\n");
    addPlayLevel("lev1");
    start({levelInfo(1, "lev1")});
    selectItem(3); // the story, over the title menu
    ASSERT_EQ(engine.state(), GameState::TextViewer);
    tickPressed(engine, Action::Back);
    ASSERT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 3);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm); // the controls, over the title menu
    ASSERT_EQ(engine.overlay(), Overlay::ControlsConfig);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 5);

    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    tickPressed(engine, Action::Pause);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm); // the save dialog, over the pause menu
    ASSERT_EQ(engine.overlay(), Overlay::SlotDialog);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Back);
    ASSERT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 1);
    EXPECT_EQ(engine.overlays().slotDialog.cursor, 1);
    for (int i = 0; i < 3; ++i) tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm); // the controls, over the pause menu
    ASSERT_EQ(engine.overlay(), Overlay::ControlsConfig);
    EXPECT_EQ(engine.overlays().controls.cursor, 0); // opened on its first row
    tickPressed(engine, Action::Back);
    ASSERT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 4);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 5); // untouched by the pause menu

    // Leaving the game for the title menu starts both menus on their first items again.
    for (int i = 0; i < 5; ++i) tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm);
    ASSERT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 0);
}

TEST_F(EngineMenusTest, OverlaysOverPlayStopTheWorld) {
    addPlayLevel("lev1");
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    TickInput both;
    both.press(Action::Status).press(Action::Pause);
    engine.tick(both.input);
    EXPECT_EQ(engine.overlay(), Overlay::StatusScreen); // the status screen wins
    const float x = engine.world().player.x;
    TickInput walk;
    walk.hold(Action::Right);
    for (int i = 0; i < 10; ++i) engine.tick(walk.input);
    EXPECT_EQ(engine.world().player.x, x);
    EXPECT_EQ(engine.world().level.levelTicks, 0u);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.overlay(), Overlay::None);

    EngineAccess::overlays(engine).pauseMenu.cursor = 4;
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 0);
    tickPressed(engine, Action::Up);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 9);
    tickPressed(engine, Action::Pause);
    EXPECT_EQ(engine.overlay(), Overlay::None);

    for (int i = 0; i < 10; ++i) engine.tick(walk.input);
    EXPECT_GT(engine.world().player.x, x);
    EXPECT_EQ(engine.world().level.levelTicks, 10u);
}

// The intro plays one sound on its 90th tick and another on its 180th. The log keeps everything
// played since the start, so the second check lists both.
TEST_F(EngineMenusTest, FrontEndSounds) {
    actortest::SoundLog sound;
    audio = &sound.audio;
    start({levelInfo(1, "nosuch")});
    engine.setState(GameState::Intro);
    tickIdle(engine, 89);
    EXPECT_TRUE(sound.played().empty());
    tickIdle(engine, 1);
    EXPECT_EQ(sound.played(), (actortest::Sounds{{SoundId::Dog, 6}}));
    tickIdle(engine, 90);
    EXPECT_EQ(sound.played(), (actortest::Sounds{{SoundId::Dog, 6}, {SoundId::Witch, 6}}));
}

TEST_F(EngineMenusTest, NewGameOnAMissingLevelPlaysItsSoundAndStays) {
    actortest::SoundLog sound;
    audio = &sound.audio;
    start({levelInfo(1, "nosuch")});
    engine.setState(GameState::ChooseSkill);
    tickPressed(engine, Action::Down);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(sound.played(), (actortest::Sounds{{SoundId::Tick, 3}, {SoundId::RokRoll, 7}}));
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);
}

// ---- drawing --------------------------------------------------------------------------------

// A one-screen picture with a tile layer and two placements: an animated sprite and a skill cursor.
romp::Level picture(const std::string& name) {
    romp::Level level = namedLevel(name, 20, 13);
    level.info.backgroundTileSetName = "pictiles";
    // Tile 0 is solid colour 3 and tile 1 solid colour 9, so one pixel tells which tile was drawn.
    const std::uint8_t colours[] = {3, 9};
    level.backgroundTiles.count = 2;
    level.backgroundTiles.pixels = romp::authoring::solidTiles(colours);
    level.backgroundTiles.attributes.assign(2, 0);
    // Every third cell gets tile 1. A row has 20 cells, not a multiple of 3, so the pattern shifts
    // from row to row and a misplaced map would show.
    for (std::size_t i = 0; i < level.backgroundCells.size(); ++i) level.backgroundCells[i] = i % 3 == 0 ? 1 : 0;
    // The default colour 3 is cyan; register 20 makes it brown, which proves that the picture's
    // own palette is in use. Register and colour are set to agree.
    level.palette.egaRegisters[3] = 20;
    level.palette.colours[3] = romp::egaColourToArgb(20);
    level.info.paletteName = name + "pal";
    actortest::addSprite(level, "anim", 3);
    // Frame 0 keeps colour 1 and the others get 12 and 13, so a single pixel identifies the frame.
    level.sprites["anim"].frames[1].pixels.assign(64, 12);
    level.sprites["anim"].frames[2].pixels.assign(64, 13);
    actortest::addSprite(level, "cursor_arm", 1);
    level.placements.push_back(romp::authoring::makePlacement("anim", 100, 50));
    level.placements.push_back(romp::authoring::makePlacement("cursor_arm", 200, 50));
    return level;
}

TEST_F(EngineMenusTest, BackdropIsDrawnWithAnimatedPlacements) {
    archive.entries.clear();
    archive.addMap(picture("ortaq"));
    archive.addMap(picture("choose"));
    start();
    romp::FrameBuffer frame;
    frame.pixels.fill(7);
    EngineAccess::fade(engine) = 300;
    engine.render(frame);
    EXPECT_EQ(frame.fadeLevel, 255);
    EXPECT_EQ(frame.palette.colours[3], romp::egaColourToArgb(20));
    EXPECT_EQ(frame.pixels[0], 9);              // cell 0 has tile 1
    EXPECT_EQ(frame.pixels[16], 3);             // cell 1 has tile 0
    EXPECT_EQ(frame.pixels[50 * 320 + 100], 1); // the sprite's frame 0
    EXPECT_EQ(frame.pixels[50 * 320 + 200], 1); // the cursor, drawn outside the skill screen

    tickIdle(engine, 7); // frame (t / 7) mod 3; the logo has scrolled down to its bottom, 8 pixels
    ASSERT_EQ(engine.world().cameraY, 8);
    engine.render(frame);
    EXPECT_EQ(frame.pixels[42 * 320 + 100], 12);

    engine.setState(GameState::ChooseSkill);
    tickIdle(engine, 14);
    engine.render(frame);
    EXPECT_EQ(frame.pixels[50 * 320 + 100], 13);
    EXPECT_NE(frame.pixels[50 * 320 + 200], 1); // skipped on the skill screen
}

TEST_F(EngineMenusTest, StatesWithoutAPictureShowColourZero) {
    archive.entries.clear();
    archive.addText("readme.txt", "no pictures");
    start();
    EXPECT_FALSE(engine.backdrop());
    romp::FrameBuffer frame;
    frame.pixels.fill(7);
    EngineAccess::fade(engine) = -5;
    engine.render(frame);
    EXPECT_EQ(frame.fadeLevel, 0);
    EXPECT_EQ(frame.pixels[123], 0);
}

TEST_F(EngineMenusTest, PlayDrawsTheLevelThroughTheCamera) {
    romp::Level level = picture("lev1");
    level.placements = {romp::authoring::makePlacement("main_r", 40, 122)};
    archive.addMap(level);
    start({levelInfo(1, "lev1")});
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EngineAccess::world(engine).cameraX = 16;
    EngineAccess::world(engine).cameraY = 0;
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected;
    expected.clear(0);
    romp::drawTileMap(expected, engine.world().level.level, 16, 0, 200);
    // No sprites for the hero, no actors, no meter: the tiles and the HUD's status line.
    romp::fillRect(expected, 152, 2, 166, 11, 0);
    romp::drawText(expected, 154, 4, "{14}0 {7}L:3", 15, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);
    EXPECT_EQ(frame.palette.colours[3], romp::egaColourToArgb(20));
}

} // namespace
