// The front-end screens, the HUD, the status screen, the pause menu, the cheat keys, the
// controller's way through the menus and the F12 screenshot, driven tick by tick; a few screens are
// compared with golden images kept beside this test. To make them again on purpose, run this test
// with ROMP_UPDATE_GOLDEN=1 in its environment and look at the new images before committing them.

#include "EngineFixture.h"
#include "authoring/Graphics.h"
#include "display/Bmp.h"
#include "display/Png.h"
#include "game/WorldRender.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "ui/Draw.h"
#include "world/Actor.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace enginetest;
using romp::Action;
using romp::GameState;
using romp::Overlay;

const fs::path kGolden = ROMP_GAME_GOLDEN_DIR;

constexpr std::int32_t kF6 = 63;
constexpr std::int32_t kF7 = 64;
constexpr std::int32_t kF8 = 65;
constexpr std::int32_t kF12 = 69;
constexpr std::int32_t kPadY = 3;
constexpr std::int32_t kPadStart = 6;

// An 8 x 8 frame: pixel 0 of the top row is `code`, `shape` pixels of colour `colour` follow, the
// rest is transparent.
romp::SpriteFrame codedFrame(std::uint8_t code, int shape, std::uint8_t colour) {
    // Colour 255 marks a transparent pixel here. The code sits in pixel 0, so it lands exactly on
    // the drawn position and can be read back from the frame. The shape starts at index 8, the
    // second row, so it never overwrites the code, and it is cut off at 64: a shape of 40 fills
    // rows 1 to 5.
    std::vector<std::uint8_t> pixels(64, 255);
    pixels[0] = code;
    for (int i = 8; i < 8 + shape && i < 64; ++i) pixels[static_cast<std::size_t>(i)] = colour;
    return romp::authoring::makeFrame(1, 8, std::move(pixels));
}

// The name goes into both the level's name list and its sprite map. The list's own name is built
// from mapName, so the level must already be named: "lev1" gives "lev1spr". A second call on the
// same level adds another set and writes the same list name again.
void addSprite(romp::Level& level, const std::string& name, std::vector<romp::SpriteFrame> frames) {
    romp::SpriteSet set;
    set.name = name;
    set.frames = std::move(frames);
    level.spriteListNames.push_back(name);
    level.sprites[name] = std::move(set);
    level.info.spriteListName = level.mapName + "spr";
}

// The meter's frame i carries its number in two pixels: (i % 15) + 1 and i / 15 + 1.
std::vector<romp::SpriteFrame> meterFrames() {
    // One pixel per digit keeps the codes small and never 0, so 0 can stand for "nothing drawn"
    // when they are read back. Frame 20 gets 20 % 15 + 1 = 6 and 20 / 15 + 1 = 2. The bar below
    // starts at index 16, two rows down, clear of both code pixels, and reaches index 55 in the
    // last frame.
    std::vector<romp::SpriteFrame> frames;
    for (int i = 0; i < 21; ++i) {
        std::vector<std::uint8_t> pixels(64, 255);
        pixels[0] = static_cast<std::uint8_t>(i % 15 + 1);
        pixels[1] = static_cast<std::uint8_t>(i / 15 + 1);
        for (int p = 16; p < 16 + 2 * i && p < 64; ++p) pixels[static_cast<std::size_t>(p)] = 12;
        frames.push_back(romp::authoring::makeFrame(1, 8, std::move(pixels)));
    }
    return frames;
}

// Reads the two code pixels back from (3, 5) and (4, 5), where the HUD puts the meter's top left
// corner, and reverses meterFrames: 6 and 2 give (2 - 1) * 15 + 6 - 1 = 20. A zero in either pixel
// gives -1. If the meter moves on the screen, these positions must move with it.
int meterFrameShown(const romp::FrameBuffer& frame) {
    const int a = frame.pixels[5 * 320 + 3];
    const int b = frame.pixels[5 * 320 + 4];
    if (a == 0 || b == 0) return -1;
    return (b - 1) * 15 + a - 1;
}

// The arrow frame drawn at (100, 6), or -1: arrow frame i has code 5 + i.
int arrowShown(const romp::FrameBuffer& frame) {
    // The range check turns away map or background colours at that pixel, so the four codes 5 to 8
    // must stay the ones given to the "arrows" frames in SetUp.
    const int v = frame.pixels[6 * 320 + 100];
    return v >= 5 && v <= 8 ? v - 5 : -1;
}

// Fixture for the front-end tests. SetUp only fills the archive in memory; start() writes it and
// initialises the engine from it, and play() then begins a game. Anything a test wants in the
// archive must therefore be added before start(). The temporary directory holds both the archive
// and the files the engine writes, such as screenshots.
class FrontEndTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;
    // start() hands the engine a pointer to this object, so a test can change it between ticks and
    // read the engine's own changes straight from it.
    romp::Settings settings = romp::defaultSettings();

    void SetUp() override {
        // The front-end pictures of the engine fixture, the skill picture with its two cursors.
        archive.addMap(namedLevel("ortaq", 20, 20));
        archive.addMap(namedLevel("intro", 20, 16));
        archive.addMap(namedLevel("title", 20, 20));
        romp::Level choose = namedLevel("choose", 20, 13);
        // The two cursors differ in code, colour and shape length, so that drawing one in place of
        // the other changes the picture.
        addSprite(choose, "cursor_xhair", {codedFrame(13, 40, 13)});
        addSprite(choose, "cursor_arm", {codedFrame(11, 30, 11)});
        choose.placements = {romp::authoring::makePlacement("cursor_xhair", 0, 0),
                             romp::authoring::makePlacement("cursor_arm", 0, 0)};
        archive.addMap(choose);
        archive.addMap(namedLevel("stat", 20, 13));
        for (const char* name : {"lev1", "lev2"}) {
            // Forty tiles make the level 640 pixels wide, twice the screen. The hero starts near
            // the left end and the single cage stands near the right end, so a pet is still to be
            // freed when a test begins.
            romp::Level level = namedLevel(name, 40, 13);
            floorRow(level, 10, 0, 39);
            heroStart(level, 40, 122);
            fg(level, 30, 9) = 126; // a pet cage: its pet is at (504, 144)
            addSprite(level, "main_meter", meterFrames());
            // The order of these frames is the order of the directions: right, left, up, down.
            addSprite(level, "arrows",
                      {codedFrame(5, 20, 10), codedFrame(6, 20, 10), codedFrame(7, 20, 10), codedFrame(8, 20, 10)});
            archive.addMap(level);
        }
        archive.addText("hint1.txt", "Look behind the waterfall.");
        std::string ending;
        // Sixteen lines and the empty line that follows the first end page make 17, so a scroll of
        // 7 still leaves ten lines to show.
        for (int i = 1; i <= 16; ++i) ending += "The end, line " + std::to_string(i) + ".\n";
        archive.addText("qz1-end1.txt", ending);
    }

    void start(bool withSettings = true) {
        const auto path = archive.write(dir / "ROMP1.DAT");
        romp::LevelInfo one = levelInfo(1, "lev1");
        // Only the first level names a hint file; the pause menu's hints item is tested there.
        one.hintFile = "hint1.txt";
        ASSERT_TRUE(engine.initialise(testEpisode(path, {one, levelInfo(2, "lev2")}),
                                      withSettings ? &settings : nullptr, nullptr, dir.path()));
    }
    // The helpers that use ASSERT return void, as GoogleTest requires. The level is an index into
    // the episode's list, not a level number: 0 starts "lev1".
    void play(std::int32_t skill = romp::kSkillMedium, std::int32_t level = 0) {
        ASSERT_TRUE(engine.startNewGame(skill, level));
    }
    // Sets the raw scancode alone and marks no action as pressed. This reaches code that looks at
    // keys directly, such as the cheat keys, without also steering a menu.
    void key(std::int32_t scancode) {
        romp::Input input;
        input.lastScancode = scancode;
        engine.tick(input);
    }
    // The controller's counterpart of key(): the raw button is set and no action is pressed, so
    // whatever follows comes from the engine's own handling of that button.
    void button(std::int32_t padButton) {
        romp::Input input;
        input.lastButton = padButton;
        engine.tick(input);
    }
    // Opens the menu through the Pause action and then puts the cursor on the wanted row. No
    // overlay may be open beforehand, because Pause closes a pause menu that is already up.
    void pausedAt(int item) {
        tickPressed(engine, Action::Pause);
        ASSERT_EQ(engine.overlay(), Overlay::PauseMenu);
        EngineAccess::overlays(engine).pauseMenu.cursor = item;
    }
    int pixelsNotAsShown(const std::vector<std::uint8_t>& png);
    romp::FrameBuffer frame() const {
        romp::FrameBuffer f;
        engine.render(f);
        return f;
    }
    // The hero placed so that the nearest pet lies (dx, dy) away (the hero's fractions truncated).
    void petAt(std::int64_t dx, std::int64_t dy) {
        // The cage's tile (10, 5) gives the pet's place as 10 * 16 + 24 = 184 and 5 * 16 = 80. The
        // fractions show whether the engine truncates: for dx = -24 the hero stands at 208.75,
        // which truncates to 208 and stays within 24, while 208.75 itself would be 24.75 away and
        // read as LEFT. The list is replaced, but petsTotal keeps the value loaded with the level.
        EngineAccess::world(engine).level.pets = {romp::PetCage{10, 5, false, false}}; // its pet at (184, 80)
        EngineAccess::world(engine).player.x = static_cast<float>(184 - dx) + 0.75f;
        EngineAccess::world(engine).player.y = static_cast<float>(80 - dy) + 0.25f;
    }
};

TEST_F(FrontEndTest, TitleMenuChoosesWithConfirmJumpFireOrStartOnly) {
    start();
    struct Case {
        const char* what;
        bool chooses;
        void (*apply)(romp::Input&);
    };
    const Case cases[] = {
        {"Confirm", true, [](romp::Input& i) { i.pressed[romp::actionIndex(Action::Confirm)] = true; }},
        {"Jump", true, [](romp::Input& i) { i.pressed[romp::actionIndex(Action::Jump)] = true; }},
        {"Fire", true, [](romp::Input& i) { i.pressed[romp::actionIndex(Action::Fire)] = true; }},
        {"pad Start", true, [](romp::Input& i) { i.lastButton = kPadStart; }},
        {"Special", false, [](romp::Input& i) { i.pressed[romp::actionIndex(Action::Special)] = true; }},
        {"pad Y", false, [](romp::Input& i) { i.lastButton = kPadY; }},
        {"Return key alone", false, [](romp::Input& i) { i.lastScancode = 40; }},
    };
    // The state is set again for each case because a choosing case leaves the menu. The cursor
    // stands on New Game, so a choice shows as the skill screen. The last case sends the Return
    // scancode without the Confirm action: the raw key means nothing to this menu.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.setState(GameState::TitleMenu);
        romp::Input input;
        c.apply(input);
        engine.tick(input);
        EXPECT_EQ(engine.state(), c.chooses ? GameState::ChooseSkill : GameState::TitleMenu);
    }
}

TEST_F(FrontEndTest, TitleMenuUpAndDownTogetherAndTheDialogsOpenOnTheirFirstRow) {
    start();
    engine.setState(GameState::TitleMenu);
    // Both moves are applied in one tick, Up first. Had only one been taken, the cursor would end
    // on 7 or on 1.
    TickInput both;
    both.press(Action::Up).press(Action::Down);
    engine.tick(both.input);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0); // up to 7, then down to 0
    EngineAccess::screens(engine).titleMenu.cursor = 7;
    tickPressed(engine, Action::Down);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);

    // The dialog's old values are set to the opposite of what is expected, so the checks prove
    // that opening it from the title menu writes them: restore instead of save, and the first row.
    EngineAccess::overlays(engine).slotDialog.saves = true;
    EngineAccess::overlays(engine).slotDialog.cursor = 6;
    EngineAccess::screens(engine).titleMenu.cursor = 1;
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.overlay(), Overlay::SlotDialog);
    EXPECT_FALSE(engine.overlays().slotDialog.saves);
    EXPECT_EQ(engine.overlays().slotDialog.cursor, 0);

    // Back to the bare title menu, so that the Fire below reaches the menu and not the slot dialog
    // just opened.
    engine.setState(GameState::TitleMenu);
    EngineAccess::overlays(engine).controls.padColumn = true;
    EngineAccess::overlays(engine).controls.cursor = 4;
    EngineAccess::screens(engine).titleMenu.cursor = 5;
    tickPressed(engine, Action::Fire);
    EXPECT_EQ(engine.overlay(), Overlay::ControlsConfig);
    EXPECT_EQ(engine.overlays().controls.cursor, 0);
    EXPECT_TRUE(engine.overlays().controls.padColumn); // the column choice stays
}

// Unlike the title menu, which moves and chooses in the same tick, the pause menu handles one
// action per tick: a move comes before closing, and closing before the choice. Each pair below
// presses two actions at once and checks that the second has no effect.
TEST_F(FrontEndTest, PauseMenuTakesTheFirstMatchOnly) {
    start();
    play();
    pausedAt(0);
    TickInput upConfirm;
    upConfirm.press(Action::Up).press(Action::Confirm);
    engine.tick(upConfirm.input);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 9); // moved, "Quit to Title Menu" not taken
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.state(), GameState::Playing);

    TickInput downBack;
    downBack.press(Action::Down).press(Action::Back);
    engine.tick(downBack.input);
    EXPECT_EQ(engine.overlays().pauseMenu.cursor, 0); // 9 wraps to 0, and the menu stays open
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);

    // Row 1 is Save Game, so a Confirm taken by mistake would show as an open slot dialog instead
    // of no overlay.
    EngineAccess::overlays(engine).pauseMenu.cursor = 1;
    TickInput backConfirm;
    backConfirm.press(Action::Back).press(Action::Confirm);
    engine.tick(backConfirm.input);
    EXPECT_EQ(engine.overlay(), Overlay::None); // closing comes before the item

    pausedAt(0);
    tickPressed(engine, Action::Fire); // Fire chooses nothing here
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);
    // The level's tick count moves once with each world step, which makes it the measure of
    // whether the world ran behind the menu.
    const std::uint32_t ticks = engine.world().level.levelTicks;
    tickIdle(engine, 5);
    EXPECT_EQ(engine.world().level.levelTicks, ticks); // the world stands still
    tickPressed(engine, Action::Pause);
    EXPECT_EQ(engine.overlay(), Overlay::None);
}

TEST_F(FrontEndTest, PauseMenuItems) {
    start();
    play();
    pausedAt(0);
    tickPressed(engine, Action::Jump);
    EXPECT_EQ(engine.overlay(), Overlay::None);

    // Rows 1 and 2 open the same dialog and differ only in its saves flag. The cursor is put on 7
    // first to show that opening resets it.
    for (const bool saves : {true, false}) {
        pausedAt(saves ? 1 : 2);
        EngineAccess::overlays(engine).slotDialog.cursor = 7;
        tickPressed(engine, Action::Confirm);
        EXPECT_EQ(engine.overlay(), Overlay::SlotDialog);
        EXPECT_EQ(engine.overlays().slotDialog.saves, saves);
        EXPECT_EQ(engine.overlays().slotDialog.cursor, 0);
        tickPressed(engine, Action::Back);
        EXPECT_EQ(engine.overlay(), Overlay::PauseMenu); // Back returns to the pause menu
        // The second Back closes the pause menu itself, which pausedAt needs on the next round.
        tickPressed(engine, Action::Back);
    }

    // The hints replace the state instead of lying over it as an overlay, so the pause menu is
    // gone; Back then returns to play and not to the menu.
    pausedAt(3);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::TextViewer);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.screens().textViewer.title, "HINTS & TRICKS");
    EXPECT_EQ(engine.screens().textViewer.lines, (std::vector<std::string>{"Look behind the waterfall."}));
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.state(), GameState::Playing);

    pausedAt(4);
    EngineAccess::overlays(engine).controls.cursor = 3;
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.overlay(), Overlay::ControlsConfig);
    EXPECT_EQ(engine.overlays().controls.cursor, 0);
    tickPressed(engine, Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);

    // The Back above has left the pause menu open, so the cursor is set directly; pausedAt would
    // press Pause and close it.
    EngineAccess::overlays(engine).pauseMenu.cursor = 9;
    EngineAccess::stats(engine).score = 50000; // would qualify, but no high-score check is made
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_EQ(engine.screens().titleMenu.cursor, 0);
    EXPECT_FALSE(engine.screens().gameOver.nameEntryActive);
}

TEST_F(FrontEndTest, PauseMenuTogglesFlipTheSettingsAndStayOpen) {
    start();
    play();
    settings.scaleMode = static_cast<romp::ScaleMode>(7); // any non-zero mode becomes Integer
    const romp::Settings before = settings;
    pausedAt(5);
    // Rows 5 to 8 are music, sound effects, scaling and aspect, in this order. The cursor is set
    // for each, so no moves come between the presses.
    for (int item = 5; item <= 8; ++item) {
        EngineAccess::overlays(engine).pauseMenu.cursor = item;
        EXPECT_TRUE(tickPressed(engine, Action::Confirm).settingsChanged) << item;
        EXPECT_EQ(engine.overlay(), Overlay::PauseMenu) << item;
    }
    EXPECT_EQ(settings.musicEnabled, !before.musicEnabled);
    EXPECT_EQ(settings.soundBlaster, !before.soundBlaster);
    EXPECT_EQ(settings.scaleMode, romp::ScaleMode::Integer);
    EXPECT_EQ(settings.aspect43, !before.aspect43);
    // Scaling has gone from 7 to Integer, and a second press goes to Fit and not back to 7: the
    // toggle knows two targets and does not remember the earlier mode.
    EngineAccess::overlays(engine).pauseMenu.cursor = 7;
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(settings.scaleMode, romp::ScaleMode::Fit);
}

// The engine is started with a null settings pointer. The four toggle rows must then leave the
// menu open and report no change, since there is nothing to write to.
TEST_F(FrontEndTest, PauseMenuTogglesDoNothingWithoutSettings) {
    start(false);
    play();
    pausedAt(5);
    for (int item = 5; item <= 8; ++item) {
        EngineAccess::overlays(engine).pauseMenu.cursor = item;
        tickPressed(engine, Action::Confirm);
        EXPECT_FALSE(engine.settingsChanged()) << item;
        EXPECT_EQ(engine.overlay(), Overlay::PauseMenu) << item;
    }
}

TEST_F(FrontEndTest, CheatKeys) {
    start();
    play();
    key(kF6);
    EXPECT_TRUE(engine.stats().godMode);
    EXPECT_EQ(engine.message().title, "CHEAT");
    EXPECT_EQ(engine.message().text, "God Mode ON");
    EXPECT_EQ(engine.world().level.levelTicks, 1u); // the world stepped, counting the message down too
    EXPECT_EQ(engine.message().ticks, 89);
    key(kF6);
    EXPECT_FALSE(engine.stats().godMode);
    EXPECT_EQ(engine.message().text, "God Mode OFF");

    // The weapons go round in a ring of five. From weapon 0, the five presses give 1, 2, 3, 4 and
    // then 5 % 5 = 0 again. Ammo is lowered to 3 before each press, so 50 proves that every switch
    // refills it. The message's 80 ticks read 79 because the same tick's world step has counted
    // one down.
    for (int i = 1; i <= 5; ++i) {
        EngineAccess::stats(engine).ammo = 3;
        key(kF8);
        EXPECT_EQ(engine.stats().weapon, i % 5);
        EXPECT_EQ(engine.stats().ammo, 50);
        EXPECT_EQ(engine.message().title, "WEAPON");
        EXPECT_EQ(engine.message().ticks, 79);
    }
    EXPECT_EQ(engine.message().text, "Switched to Rocks");

    key(kF6); // god mode survives a level change
    EngineAccess::stats(engine).score = 1234;
    EngineAccess::stats(engine).lives = 5;
    // God mode, score and lives are set just before, so the checks after the second F7 show them
    // carried through two level changes, the wrap from the last level included.
    key(kF7);
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.stateTicks(), 0u); // no world step after the level started
    key(kF7);
    EXPECT_EQ(engine.state(), GameState::Playing); // from the last level to the first, not the end
    EXPECT_EQ(engine.stats().levelIndex, 0);
    EXPECT_EQ(engine.stats().score, 1234);
    EXPECT_EQ(engine.stats().lives, 5);
    EXPECT_TRUE(engine.stats().godMode);
}

TEST_F(FrontEndTest, CheatKeysWaitForOverlaysAndAreNotInTheDemo) {
    start();
    play();
    // Pause and F8 arrive in the same tick. The pause menu opens and the weapon stays at 0, so the
    // overlay is dealt with before the cheat keys.
    romp::Input pauseAndF8;
    pauseAndF8.pressed[romp::actionIndex(Action::Pause)] = true;
    pauseAndF8.lastScancode = kF8;
    engine.tick(pauseAndF8);
    EXPECT_EQ(engine.overlay(), Overlay::PauseMenu);
    EXPECT_EQ(engine.stats().weapon, 0);
    key(kF8); // the pause menu is open
    EXPECT_EQ(engine.stats().weapon, 0);
    tickPressed(engine, Action::Pause);

    // The state field is written directly, so the game begun by play() stays in place and only the
    // state differs when F6 is pressed.
    EngineAccess::state(engine) = GameState::Demo;
    key(kF6);
    EXPECT_FALSE(engine.stats().godMode);
}

TEST_F(FrontEndTest, ControllerButtonsLeaveTheWaitingScreensAndStartConfirms) {
    start();
    ASSERT_EQ(engine.state(), GameState::Logo);
    // The waiting screens accept a raw button that belongs to no action, while the title menu and
    // the skill screen answer to Start, which counts as Confirm there. The walk from the logo to
    // play therefore changes buttons halfway.
    button(kPadY);
    EXPECT_EQ(engine.state(), GameState::Intro);
    button(kPadY);
    EXPECT_EQ(engine.state(), GameState::Title);
    button(kPadY); // a button bound to no action
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
    button(kPadStart);
    EXPECT_EQ(engine.state(), GameState::ChooseSkill);
    button(kPadStart);
    EXPECT_EQ(engine.state(), GameState::Playing);
    // Start was pressed without moving the cursor, so this also fixes medium as the skill the
    // screen opens on.
    EXPECT_EQ(engine.stats().skill, romp::kSkillMedium);

    engine.setState(GameState::LevelComplete);
    // Entering a state sets its tick count to 0, so after sixty idle ticks the button arrives on
    // the tally's tick 61.
    tickIdle(engine, 60);
    button(kPadStart);
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().levelIndex, 1);

    EngineAccess::state(engine) = GameState::Demo;
    button(kPadY);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);

    // A score of 0 does not reach the high-score table, so no name is asked for and any button can
    // lead back to the title menu.
    EngineAccess::stats(engine).score = 0;
    engine.setState(GameState::GameOver);
    ASSERT_FALSE(engine.screens().gameOver.nameEntryActive);
    tickIdle(engine, 60);
    button(kPadY);
    EXPECT_EQ(engine.state(), GameState::TitleMenu);
}

TEST_F(FrontEndTest, LevelBonusByParAndPets) {
    start();
    struct Case {
        std::int32_t levelIndex;
        std::uint32_t ticks;
        std::int32_t pets;
        bool beat;
        std::int32_t bonus;
    };
    // Beating par gives 2500 and each rescued pet 500: 2500 + 3 * 500 = 4000 in the first case.
    // Its 270 * 60 + 59 ticks divide down to 270 seconds, which equals the par and still beats it;
    // one more tick makes 271 and loses. Index 12 is level 13.
    const Case cases[] = {
        {0, 270 * 60 + 59, 3, true, 4000}, // 4:30 counted in whole seconds
        {0, 271 * 60, 0, false, 0},
        {1, 0, 1, true, 3000},
        {9, 0, 2, false, 1000},        // level 10's par is 0:00: never beaten
        {12, 300 * 60, 0, true, 2500}, // beyond the table: 5:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        // A new game puts the score back to 0, so the score after the tally can be compared with
        // the bonus alone. The level index may then lie beyond the episode's two levels, because
        // the tally needs just the number.
        play();
        EngineAccess::stats(engine).levelIndex = c.levelIndex;
        EngineAccess::world(engine).level.levelTicks = c.ticks;
        EngineAccess::world(engine).level.petsRescued = c.pets;
        engine.setState(GameState::LevelComplete);
        EXPECT_EQ(engine.screens().levelComplete.beatPar, c.beat);
        EXPECT_EQ(engine.screens().levelComplete.bonus, c.bonus);
        EXPECT_EQ(engine.stats().score, c.bonus);
    }
    play();
    EngineAccess::stats(engine).score = 19000;
    EngineAccess::world(engine).level.petsRescued = 2;
    // 999 seconds misses the par of 270, which leaves the two pets' 1000 points: 19000 + 1000
    // reaches 20000 exactly, and reaching it is enough for the life.
    EngineAccess::world(engine).level.levelTicks = 999 * 60;
    engine.setState(GameState::LevelComplete);
    EXPECT_EQ(engine.stats().score, 20000);
    EXPECT_EQ(engine.stats().lives, 4); // the bonus crossed the extra-life step
}

// Minutes are not carried into hours, so 3600 seconds read "60:00", and only the seconds are
// padded to two digits.
TEST(TimeText, MinutesAndTwoDigitSeconds) {
    EXPECT_EQ(romp::timeText(0), "0:00");
    EXPECT_EQ(romp::timeText(5), "0:05");
    EXPECT_EQ(romp::timeText(750), "12:30");
    EXPECT_EQ(romp::timeText(3600), "60:00");
}

TEST_F(FrontEndTest, NearestPetDirection) {
    start();
    play();
    EngineAccess::world(engine).level.pets.clear();
    EXPECT_EQ(engine.petDirectionText(), "ALL FREE - HEAD TO EXIT!");
    struct Case {
        std::int64_t dx, dy;
        const char* text;
    };
    // A distance of 24 in either axis still counts as no direction, and 25 is the first that does.
    // The vertical word comes first and carries its own blank, which stays at the end when no
    // horizontal word follows: "DOWN " and "UP ".
    const Case cases[] = {
        {24, 24, "NEARBY!"},   {-24, -24, "NEARBY!"},  {0, 25, "DOWN "},  {0, -25, "UP "},
        {-25, -25, "UP LEFT"}, {30, 40, "DOWN RIGHT"}, {-100, 0, "LEFT"},
    };
    for (const Case& c : cases) {
        petAt(c.dx, c.dy);
        EXPECT_EQ(engine.petDirectionText(), c.text) << c.dx << "," << c.dy;
    }
    EngineAccess::world(engine).level.pets.push_back(
        romp::PetCage{0, 0, false, true}); // a freed cage is never the nearest
    petAt(0, 0);
    EngineAccess::world(engine).level.pets.push_back(romp::PetCage{0, 0, false, true});
    EXPECT_EQ(engine.petDirectionText(), "NEARBY!");
}

TEST_F(FrontEndTest, HealthMeterFrameBySkillAndHealth) {
    start();
    struct Case {
        std::int32_t skill, health;
        int frame;
    };
    // The three skills share the 21 frames without overlap: hard uses 0 to 3, medium 4 to 10 and
    // easy 11 to 20. Health is limited to the skill's range and taken from its last frame, so on
    // medium a health of 6 gives 10 - 6 = 4, and 9 gives the same.
    const Case cases[] = {
        {romp::kSkillHard, -2, 3},   {romp::kSkillHard, 0, 3},   {romp::kSkillHard, 3, 0},   {romp::kSkillHard, 7, 0},
        {romp::kSkillMedium, 0, 10}, {romp::kSkillMedium, 6, 4}, {romp::kSkillMedium, 9, 4}, {romp::kSkillEasy, 0, 20},
        {romp::kSkillEasy, 5, 15},   {romp::kSkillEasy, 9, 11},
    };
    for (const Case& c : cases) {
        play(c.skill);
        EngineAccess::stats(engine).health = c.health;
        EXPECT_EQ(meterFrameShown(frame()), c.frame) << c.skill << " " << c.health;
    }
}

TEST_F(FrontEndTest, PetPointerBySkillLevelAndDirection) {
    start();
    struct Case {
        std::int32_t skill, levelIndex;
        std::int64_t dx, dy;
        int arrow;
    };
    // The longer distance decides the axis. A tie goes to the horizontal one, so (-30, 30) points
    // left and (0, 0) points right. Easy has the pointer on any level, medium on indices 0 to 4
    // and hard not at all.
    const Case cases[] = {
        {romp::kSkillEasy, 0, 50, 10, 0}, {romp::kSkillEasy, 0, -50, 10, 1}, {romp::kSkillEasy, 0, 5, -50, 2},
        {romp::kSkillEasy, 0, 5, 50, 3},  {romp::kSkillEasy, 0, -30, 30, 1}, {romp::kSkillEasy, 0, 0, 0, 0},
        {romp::kSkillEasy, 7, 50, 0, 0},  {romp::kSkillMedium, 4, 50, 0, 0}, {romp::kSkillMedium, 5, 50, 0, -1},
        {romp::kSkillHard, 0, 50, 0, -1},
    };
    for (const Case& c : cases) {
        play(c.skill);
        // The index is set after the start, so the map stays "lev1" while the HUD sees a later
        // level; the episode has just two.
        EngineAccess::stats(engine).levelIndex = c.levelIndex;
        petAt(c.dx, c.dy);
        EXPECT_EQ(arrowShown(frame()), c.arrow) << c.skill << " " << c.levelIndex << " " << c.dx << "," << c.dy;
    }
    play(romp::kSkillEasy);
    petAt(50, 0);
    EngineAccess::world(engine).level.petsRescued =
        EngineAccess::world(engine).level.petsTotal; // every pet counted free: no pointer
    EXPECT_EQ(arrowShown(frame()), -1);
}

TEST_F(FrontEndTest, BossBarWidthAndRange) {
    start();
    play();
    // The range is measured from the middle of the view, so the camera is fixed at 0 to make that
    // middle 160.
    EngineAccess::world(engine).cameraX = 0;
    struct Case {
        float x;
        std::int32_t hp, maxHp;
        int width; // -1: no bar
    };
    // The width is hp * 124 / maxHp in whole pixels, held between 0 and 124: 1 of 3 gives 41, and
    // 30 of 10 stays at 124. A maxHp of 0 gives an empty bar, not a division by zero. The boss
    // must be less than 480 from 160: 639.5 is 479.5 away and shows, while 640 and -320 are
    // exactly 480 away and do not.
    const Case cases[] = {
        {100.0f, 10, 10, 124}, {100.0f, 5, 10, 62}, {100.0f, 1, 3, 41}, {100.0f, 0, 0, 0},
        {100.0f, 30, 10, 124}, {639.5f, 1, 1, 124}, {640.0f, 1, 1, -1}, {-320.0f, 1, 1, -1},
    };
    for (const Case& c : cases) {
        romp::Actor boss = romp::makeActor(romp::ActorKind::Cyclops, "cyclops", c.x, 0.0f);
        boss.boss = true;
        boss.hp = c.hp;
        boss.maxHp = c.maxHp;
        EngineAccess::world(engine).actors.actors = {boss};
        const romp::FrameBuffer f = frame();
        SCOPED_TRACE(c.x);
        EXPECT_EQ(f.pixels[16 * 320 + 96] == 12, c.width >= 0);
        // Counts the filled pixels along one row inside the bar. The limit of 130 lies above the
        // greatest width of 124, so a bar that runs too far is still noticed.
        int w = 0;
        while (w < 130 && f.pixels[static_cast<std::size_t>(20 * 320 + 98 + w)] == 4) ++w;
        EXPECT_EQ(w, std::max(c.width, 0));
    }
    EngineAccess::world(engine).actors.actors.front().active = false;
    EXPECT_NE(frame().pixels[16 * 320 + 96], 12);
}

TEST_F(FrontEndTest, DemoBannerBlinksAndTheMessageBoxShowsWhileItsTicksLast) {
    start();
    play();
    // Counts pixels of the banner's colour in the eight rows its text covers. The HUD's score line
    // uses the same colour but lies higher up, so it does not disturb the count.
    const auto bannerPixels = [](const romp::FrameBuffer& f) {
        int n = 0;
        for (int y = 20; y < 28; ++y)
            for (int x = 0; x < 320; ++x) n += f.pixels[static_cast<std::size_t>(y * 320 + x)] == 14;
        return n;
    };
    EngineAccess::state(engine) = GameState::Demo;
    // The banner shows while stateTicks / 20 is odd: 19 / 20 = 0 hides it and 20 / 20 = 1 shows
    // it. The count stays at 20 for the check in Playing, so there it is the state alone that
    // hides the banner.
    EngineAccess::stateTicks(engine) = 19;
    EXPECT_EQ(bannerPixels(frame()), 0);
    EngineAccess::stateTicks(engine) = 20;
    EXPECT_GT(bannerPixels(frame()), 0);
    EngineAccess::state(engine) = GameState::Playing;
    EXPECT_EQ(bannerPixels(frame()), 0);

    EXPECT_NE(frame().pixels[134 * 320 + 28], 4);
    // With a single tick the box is up for the frame drawn now and gone after the next world step.
    engine.showMessage("NOTE", "two\nlines", 1);
    EXPECT_EQ(frame().pixels[134 * 320 + 28], 4); // the panel's outer frame
    tickIdle(engine);
    EXPECT_NE(frame().pixels[134 * 320 + 28], 4);
}

// The pixels of a written screenshot whose colour differs from the frame drawn now, with the
// message box taken down (it was not up when the screenshot was taken); -1 when the file does not
// decode as a 320 x 200 picture.
int FrontEndTest::pixelsNotAsShown(const std::vector<std::uint8_t>& png) {
    int w = 0, h = 0, channels = 0;
    // The final 3 asks stb_image for RGB whatever the file holds, so the copy below can count on
    // three bytes per pixel. The decoder's memory is freed right after copying, before the size
    // check can return.
    stbi_uc* rgb = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
    if (!rgb) return -1;
    const std::vector<std::uint8_t> pixels(rgb, rgb + (w > 0 && h > 0 ? std::size_t(w) * std::size_t(h) * 3 : 0));
    stbi_image_free(rgb);
    if (w != romp::kScreenWidth || h != romp::kScreenHeight) return -1;
    // This changes the engine: the message is gone afterwards. A test has to check the message's
    // text before calling this function.
    EngineAccess::message(engine).ticks = 0;
    std::vector<std::uint32_t> argb(romp::kScreenPixels);
    romp::toArgb(frame(), argb.data());
    int wrong = 0;
    for (std::size_t i = 0; i < argb.size(); ++i)
        wrong += romp::argb(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]) != argb[i];
    return wrong;
}

TEST_F(FrontEndTest, F12WritesTheFirstFreeScreenshotName) {
    start();
    play();
    // A file of three bytes takes the first name. It must be skipped and left as it is, even
    // though it is no picture.
    romptest::writeFile(dir / "romp_0000.png", {1, 2, 3});
    key(kF12);
    EXPECT_EQ(engine.message().title, "SCREENSHOT");
    EXPECT_EQ(engine.message().text, "Saved romp_0001.png");
    EXPECT_EQ(romptest::readFile(dir / "romp_0000.png"), (std::vector<std::uint8_t>{1, 2, 3}));
    const std::vector<std::uint8_t> png = romptest::readFile(dir / "romp_0001.png");
    // The signature takes 8 bytes and the IHDR chunk 4 + 4 + 13 + 4 = 25, together 33. The check
    // also keeps the fixed positions read below inside the data.
    ASSERT_GT(png.size(), 33u);
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    // IHDR: 320 x 200, 8 bits per channel, colour type 2 (RGB).
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    // PNG stores its numbers with the highest byte first, the width in bytes 16 to 19 and the
    // height in 20 to 23. The two low bytes are enough here: 1 * 256 + 64 = 320.
    EXPECT_EQ(png[18] * 256 + png[19], 320);
    EXPECT_EQ(png[22] * 256 + png[23], 200);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ(pixelsNotAsShown(png), 0);
    EngineAccess::fade(engine) = 100; // the fade is in the written colours
    key(kF12);
    EXPECT_EQ(engine.message().text, "Saved romp_0002.png");
    EXPECT_EQ(pixelsNotAsShown(romptest::readFile(dir / "romp_0002.png")), 0);
    EXPECT_TRUE(fs::exists(dir / "romp_0002.png"));
}

// F12 while the controls overlay waits for a key becomes the binding only: no screenshot.
TEST_F(FrontEndTest, F12TakenByAKeyBindingIsNoScreenshot) {
    start();
    play();
    EngineAccess::overlay(engine) = Overlay::ControlsConfig;
    romp::Input input;
    input.settings = &settings;
    // The binding is written to input.settings, which is why that pointer is set first. pressKey
    // then hands the key to the waiting binding and sets rebindTookKey, which tells the engine
    // that this F12 is already used.
    input.beginKeyRebind(Action::Fire, false);
    input.pressKey(kF12);
    EXPECT_FALSE(input.rebindPending);
    EXPECT_TRUE(input.rebindTookKey);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Fire)], kF12);
    engine.tick(input);
    EXPECT_EQ(engine.message().ticks, 0);
    EXPECT_FALSE(fs::exists(dir / "romp_0000.png"));
    // The next F12, with no binding waiting, is a screenshot again.
    input.beginFrame();
    // The mark lasts for one frame. If it stayed set, later F12 presses would be ignored as well.
    EXPECT_FALSE(input.rebindTookKey);
    input.pressKey(kF12);
    engine.tick(input);
    EXPECT_EQ(engine.message().title, "SCREENSHOT");
    EXPECT_TRUE(fs::exists(dir / "romp_0000.png"));
}

// Each screen drawn by the engine, compared with its golden image.
TEST_F(FrontEndTest, ScreensMatchTheGoldenImages) {
    start();
    struct Shot {
        const char* name;
        void (*setUp)(romp::GameEngine&);
    };
    // The shots run in this order on one engine and build on each other. "intro_second_lines", for
    // example, sets only the tick count and needs the Intro state of the shot before it. Moving or
    // removing a shot can change the pictures after it.
    const Shot shots[] = {
        {"logo", [](romp::GameEngine& e) { e.setState(GameState::Logo); }},
        {"intro_first_lines",
         [](romp::GameEngine& e) {
             e.setState(GameState::Intro);
             // Tick 159 is the last with the first pair of lines and 160 the first with the second
             // pair, so the two shots stand on both sides of the change.
             EngineAccess::stateTicks(e) = 159;
         }},
        {"intro_second_lines", [](romp::GameEngine& e) { EngineAccess::stateTicks(e) = 160; }},
        {"title_blink_on",
         [](romp::GameEngine& e) {
             e.setState(GameState::Title);
             // The prompt shows while stateTicks / 24 is odd, and 24 is the first such tick.
             EngineAccess::stateTicks(e) = 24;
         }},
        {"title_menu",
         [](romp::GameEngine& e) {
             e.setState(GameState::TitleMenu);
             EngineAccess::screens(e).titleMenu.cursor = 2;
         }},
        {"skill_screen",
         [](romp::GameEngine& e) {
             e.setState(GameState::ChooseSkill);
             EngineAccess::screens(e).chooseSkill.cursor = 2;
         }},
        {"hud_hard",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillHard, 0);
             EngineAccess::stats(e).score = 12345;
             EngineAccess::stats(e).health = 2;
         }},
        {"hud_medium",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillMedium, 0);
             EngineAccess::stats(e).weapon = 2;
             EngineAccess::stats(e).ammo = 17;
             e.showMessage("WEAPON", "Switched to Power", 80);
         }},
        {"hud_easy",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillEasy, 0);
             EngineAccess::stats(e).health = 4;
             romp::Actor boss = romp::makeActor(romp::ActorKind::Cyclops, "cyclops", 200.0f, 0.0f);
             boss.boss = true;
             // The bar is 7 * 124 / 20 = 43 pixels wide, a width that depends on the division
             // being cut off.
             boss.hp = 7;
             boss.maxHp = 20;
             EngineAccess::world(e).actors.actors.push_back(boss);
         }},
        {"level_complete",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillMedium, 0);
             EngineAccess::world(e).level.petsRescued = 1;
             // The odd 30 ticks are dropped, so the time reads 2:05. That beats the par of 4:30,
             // and with one pet the bonus is 2500 + 500 = 3000.
             EngineAccess::world(e).level.levelTicks = 125 * 60 + 30;
             e.setState(GameState::LevelComplete);
         }},
        {"episode_end",
         [](romp::GameEngine& e) {
             e.setState(GameState::EpisodeEnd);
             EngineAccess::screens(e).episodeEnd.scroll = 2;
         }},
        {"game_over",
         [](romp::GameEngine& e) {
             // The earlier shots have left a score behind; 0 makes sure the plain game-over screen
             // appears without the name entry.
             EngineAccess::stats(e).score = 0;
             e.setState(GameState::GameOver);
         }},
        {"game_over_name_entry",
         [](romp::GameEngine& e) {
             EngineAccess::stats(e).score = 4321;
             e.setState(GameState::GameOver);
             EngineAccess::screens(e).gameOver.nameEntryActive = true;
             EngineAccess::screens(e).gameOver.name = "ROBBIE";
             // 15 / 15 = 1 is odd, so the text cursor after the name is visible in this picture.
             EngineAccess::stateTicks(e) = 15;
         }},
        {"pause_menu",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillMedium, 0);
             EngineAccess::overlay(e) = Overlay::PauseMenu;
             EngineAccess::overlays(e).pauseMenu.cursor = 3;
         }},
        {"status_screen",
         [](romp::GameEngine& e) {
             e.startNewGame(romp::kSkillEasy, 0);
             EngineAccess::world(e).level.levelTicks = 65 * 60;
             EngineAccess::overlay(e) = Overlay::StatusScreen;
         }},
    };
    // With the variable set, the file is written just before it is compared, so the test then
    // passes whatever the screen looks like. That is why new images have to be looked at.
    const bool update = romptest::updateRequested("ROMP_UPDATE_GOLDEN");
    for (const Shot& shot : shots) {
        shot.setUp(engine);
        const std::vector<std::uint8_t> bmp = romp::encodeBmp(frame());
        const fs::path golden = kGolden / (std::string(shot.name) + ".bmp");
        if (update) {
            fs::create_directories(kGolden);
            romptest::writeFile(golden, bmp);
        }
        EXPECT_TRUE(bmp == romptest::readFile(golden)) << shot.name << " differs from its golden image";
    }
}

} // namespace

namespace {
namespace model {

// The screens drawn once more, straight from their rules, to be compared with the engine's frames.

const char* const kWeapons[] = {"Rocks", "Spread", "Power", "Bombs", "Mega"};

// Written out again instead of calling romp::timeText, so that an error there shows as a
// difference in the picture. 125 gives "2:05".
std::string mmss(std::int32_t s) {
    std::string sec = std::to_string(s % 60);
    if (sec.size() < 2) sec = "0" + sec;
    return std::to_string(s / 60) + ":" + sec;
}

// Takes the level's number, counted from 1, and not its index. Numbers outside 1 to 10 get 300
// seconds, so 11 and 0 both read 5:00.
std::int32_t par(std::int32_t number) {
    const std::int32_t table[] = {270, 150, 210, 960, 540, 390, 690, 330, 990, 0};
    return number >= 1 && number <= 10 ? table[number - 1] : 300;
}

// Render step 2's backdrop, or the world of play (step 3) without the HUD.
romp::FrameBuffer base(const romp::GameEngine& e) {
    // Play and demo draw map, actors and then hero, so the hero covers the actors, and return
    // before the backdrop is looked at. The other states draw the backdrop and its placements, or
    // stay black when there is none.
    romp::FrameBuffer f;
    f.clear(0);
    if (e.state() == GameState::Playing || e.state() == GameState::Demo) {
        romp::drawTileMap(f, e.world().level.level, e.world().cameraX, e.world().cameraY, 200);
        drawActors(f, e.world().level.level, e.world().actors, e.world().cameraX, e.world().cameraY);
        drawPlayer(f, e.world().level.level, e.world().player, e.world().cameraX, e.world().cameraY);
        return f;
    }
    if (!e.backdrop()) return f;
    romp::drawTileMap(f, *e.backdrop(), e.world().cameraX, e.world().cameraY, 200);
    for (const romp::ActorPlacement& p : e.backdrop()->placements) {
        // On the skill screen the two cursors are left out here because screen() draws them at
        // places that depend on the choice.
        if (e.state() == GameState::ChooseSkill && (p.spriteName == "cursor_arm" || p.spriteName == "cursor_xhair"))
            continue;
        const romp::SpriteSet* s = e.backdrop()->findSprite(p.spriteName);
        if (!s || s->frames.empty()) continue;
        // Placed sprites move on by one frame every 7 ticks and start over after the last: at tick
        // 15 a set of three shows frame 15 / 7 = 2, and at tick 21 frame 0 again.
        romp::drawSprite(f, s->frame((e.stateTicks() / 7) % s->frames.size()), p.x - e.world().cameraX,
                         p.y - e.world().cameraY, true, -1, 200);
    }
    return f;
}

// Draws what belongs to the current state over base(). Panels and bars come before the text on
// them, since later drawing covers earlier. High scores and the text viewer have no case and get
// nothing beyond their backdrop, so comparing them with this model would need new cases first.
void screen(romp::FrameBuffer& f, const romp::GameEngine& e) {
    const std::uint32_t t = e.stateTicks();
    const romp::GameStats& s = e.stats();
    switch (e.state()) {
    case GameState::Logo:
        romp::drawTextCentred(f, 184, "{14}VORTAQ SOFTWARE PRESENTS", 14, 0);
        break;
    case GameState::Intro:
        romp::drawPanel(f, 20, 152, 280, 42, "{14}GHOUL ROMP!");
        romp::drawTextCentred(f, 164, t <= 159 ? "Baron Mortis kidnapped Pip!" : "Free every pet in the Underworld", 15,
                              -1);
        if (t <= 159)
            romp::drawTextCentred(f, 176, "Grab your slingshot, Robbie!", 14, -1);
        else
            romp::drawTextCentred(f, 176, "to unlock each level's exit!", 10, -1);
        break;
    case GameState::Title:
        romp::drawTextCentred(f, 12, "{14}GHOUL ROMP!  v2.1", 14, 0);
        if ((t / 24) & 1) romp::drawTextCentred(f, 184, "{15}PRESS ANY KEY OR GAMEPAD BUTTON", 15, 0);
        break;
    case GameState::TitleMenu: {
        const char* items[] = {"New Game",     "Restore Game",       "High Scores", "Story",
                               "Instructions", "Controls & Gamepad", "View Intro",  "Quit to Windows"};
        romp::drawPanel(f, 42, 20, 236, 160, "{14}GHOUL ROMP!  v2.1");
        for (int i = 0; i < 8; ++i) {
            const int y = 38 + 15 * i;
            // The chosen row has a bar under it and "> " where the others have two blanks, so the
            // item's text does not shift when the cursor moves.
            if (i == e.screens().titleMenu.cursor) {
                romp::fillRect(f, 50, y - 2, 220, 12, 1);
                romp::drawText(f, 60, y, std::string("{14}> ") + items[i], 14, -1);
            } else {
                romp::drawText(f, 60, y, std::string("  ") + items[i], 15, -1);
            }
        }
        romp::drawTextCentred(f, 164, "{7}F11:Full  F9:Scale  F10:4:3", 7, -1);
        break;
    }
    case GameState::ChooseSkill: {
        const int rows[] = {19, 67, 115};
        const auto cursor = [&](const char* name, int x, int y) {
            const romp::SpriteSet* sp = e.backdrop() ? e.backdrop()->findSprite(name) : nullptr;
            if (sp && !sp->frames.empty()) romp::drawSprite(f, sp->frame(0), x, y, true, -1, 200);
        };
        // A cursor outside 0 to 2 is drawn at the nearest row: -1 at 19 and 3 at 115. The arm's
        // place is fixed.
        cursor("cursor_xhair", 50, rows[std::clamp(e.screens().chooseSkill.cursor, 0, 2)]);
        cursor("cursor_arm", 93, 169);
        romp::drawTextCentred(f, 186, "{14}CHOOSE SKILL LEVEL  (Enter / A)", 14, 0);
        break;
    }
    case GameState::LevelComplete: {
        // The tally counts its level number from the index, while the status screen takes the
        // number stored in the episode. The two agree as long as the levels are numbered from 1
        // without gaps.
        const std::int32_t n = s.levelIndex + 1;
        romp::drawPanel(f, 30, 26, 260, 148, "{14}LEVEL " + std::to_string(n) + " COMPLETE!");
        const std::string lines[] = {
            "{14}Pets Rescued:  {10}" + std::to_string(e.world().level.petsRescued) + " / " +
                std::to_string(e.world().level.petsTotal),
            "{14}Your Time:     {15}" + mmss(static_cast<std::int32_t>(e.world().level.levelTicks / 60)),
            "{14}Par Time:      {15}" + mmss(par(n)),
            std::string("{14}Par Bonus:     {11}") + (e.screens().levelComplete.beatPar ? "+2500 (BEAT PAR!)" : "0"),
            "{14}Total Bonus:   {14}+" + std::to_string(e.screens().levelComplete.bonus),
            "{14}Total Score:   {15}" + std::to_string(s.score)};
        for (int i = 0; i < 6; ++i) romp::drawText(f, 44, 50 + 16 * i, lines[i], 15, -1);
        romp::drawTextCentred(f, 154, "{10}Press Enter / A for Next Level!", 10, -1);
        break;
    }
    case GameState::EpisodeEnd: {
        romp::drawPanel(f, 16, 16, 288, 168, "{14}EPISODE 1 COMPLETE!");
        // The scroll is the index of the first line shown. Rows run from 32 to 153 in steps of 11,
        // so at most twelve lines fit, and drawing stops early when the text ends.
        std::size_t line = static_cast<std::size_t>(e.screens().episodeEnd.scroll);
        for (int y = 32; y < 164 && line < e.screens().episodeEnd.lines.size(); y += 11, ++line)
            romp::drawText(f, 26, y, e.screens().episodeEnd.lines[line], 15, -1);
        romp::drawTextCentred(f, 168, "{14}Up/Down: Scroll   Enter/A: Continue", 14, -1);
        break;
    }
    case GameState::GameOver:
        romp::drawPanel(f, 36, 42, 248, 116, "{12}GAME OVER");
        romp::drawTextCentred(f, 66, "{14}Final Score: {15}" + std::to_string(s.score), 15, -1);
        if (e.screens().gameOver.nameEntryActive) {
            romp::drawTextCentred(f, 88, "{10}HIGH SCORE! Enter your name:", 10, -1);
            romp::fillRect(f, 70, 104, 180, 16, 1);
            romp::drawFrame(f, 70, 104, 180, 16, 14);
            romp::drawText(f, 78, 108, e.screens().gameOver.name + ((t / 15) % 2 == 1 ? "_" : ""), 15, -1);
            romp::drawTextCentred(f, 134, "{7}Press ENTER when finished", 7, -1);
        } else {
            romp::drawTextCentred(f, 110, "{15}Press any button for Title Menu", 15, -1);
        }
        break;
    default:
        break;
    }
}

void hud(romp::FrameBuffer& f, const romp::GameEngine& e) {
    const romp::GameStats& s = e.stats();
    const romp::Level& map = e.world().level.level;
    if (const romp::SpriteSet* meter = map.findSprite("main_meter")) {
        int frameIndex = 0;
        // The skill values are 0 for hard, 1 for medium and 2 for easy; any other value is treated
        // as medium.
        if (s.skill == 0)
            frameIndex = 3 - std::clamp(s.health, 0, 3);
        else if (s.skill == 2)
            frameIndex = 20 - std::clamp(s.health, 0, 9);
        else
            frameIndex = 10 - std::clamp(s.health, 0, 6);
        // A meter set with too few frames is left out instead of being read past its end.
        if (static_cast<std::size_t>(frameIndex) < meter->frames.size())
            romp::drawSprite(f, meter->frame(static_cast<std::size_t>(frameIndex)), 3, 5, false, -1, 200);
    }
    if ((s.skill == 2 || (s.skill == 1 && s.levelIndex < 5)) &&
        e.world().level.petsRescued < e.world().level.petsTotal) {
        const int px = static_cast<int>(e.world().player.x);
        const int py = static_cast<int>(e.world().player.y);
        const auto pet = e.world().level.nearestPet(px, py);
        const romp::SpriteSet* arrows = map.findSprite("arrows");
        if (pet && arrows && !arrows->frames.empty()) {
            const int dx = pet->x - px;
            const int dy = pet->y - py;
            const int a = std::abs(dx) < std::abs(dy) ? (dy >= 0 ? 3 : 2) : (dx < 0 ? 1 : 0);
            romp::drawSprite(f, arrows->frame(static_cast<std::size_t>(a) % arrows->frames.size()), 100, 6, false, -1,
                             200);
        }
    }
    // The line grows by parts: score and lives are fixed, the pet count needs a level with pets,
    // and the weapon with its ammo appears for any weapon but 0, the rocks. More rescued than
    // present still reads as P:0.
    std::string line = "{14}" + std::to_string(s.score) + " {7}L:" + std::to_string(s.lives);
    if (e.world().level.petsTotal > 0)
        line += " {10}P:" + std::to_string(std::max(0, e.world().level.petsTotal - e.world().level.petsRescued));
    if (s.weapon != 0) line += std::string(" {11}") + kWeapons[s.weapon] + ":" + std::to_string(s.ammo);
    romp::fillRect(f, 152, 2, 166, 11, 0);
    romp::drawText(f, 154, 4, line, 15, -1);
    // The first active boss in the list gets the bar; a second one would be passed over.
    const romp::Actor* boss = nullptr;
    for (const romp::Actor& a : e.world().actors.actors)
        if (a.active && a.boss && !boss) boss = &a;
    if (boss && std::abs(boss->x - static_cast<float>(e.world().cameraX + 160)) < 480.0f) {
        romp::fillRect(f, 96, 16, 128, 10, 0);
        romp::drawFrame(f, 96, 16, 128, 10, 12);
        const int w = boss->maxHp <= 0 ? 0 : std::clamp(boss->hp * 124 / boss->maxHp, 0, 124);
        romp::fillRect(f, 98, 18, w, 6, 4);
        romp::drawTextCentred(f, 28, "{14}CYCLOPS", 14, 0);
    }
    if (e.state() == GameState::Demo && (e.stateTicks() / 20) % 2 == 1)
        romp::drawTextCentred(f, 20, "{14}DEMO MODE - PRESS ANY BUTTON", 14, 0);
    // The message box comes last in the HUD, so it covers whatever lies below it.
    if (e.message().ticks > 0) {
        romp::drawPanel(f, 28, 134, 264, 56, "{14}" + e.message().title);
        romp::drawText(f, 38, 148, e.message().text, 15, -1);
    }
}

void statusScreen(romp::FrameBuffer& f, const romp::GameEngine& e) {
    const romp::GameStats& s = e.stats();
    // Reads the episode's own list, so the level index must lie inside it. Tests that push the
    // index past the two levels cannot use this screen.
    const std::int32_t n = e.episode().levels[static_cast<std::size_t>(s.levelIndex)].number;
    const char* skill = s.skill == 0 ? "Hard" : s.skill == 2 ? "Easy" : "Medium";
    romp::drawPanel(f, 24, 24, 272, 152, "{14}Level " + std::to_string(n) + " Status / " + skill);
    std::string dir = "ALL FREE - HEAD TO EXIT!";
    const int px = static_cast<int>(e.world().player.x);
    const int py = static_cast<int>(e.world().player.y);
    // No pet found leaves the "ALL FREE" text. Otherwise the vertical word is added before the
    // horizontal one: (30, -30) gives "UP RIGHT" and (-25, 2) just "LEFT".
    if (const auto pet = e.world().level.nearestPet(px, py)) {
        dir.clear();
        const int dx = pet->x - px;
        const int dy = pet->y - py;
        if (dy < -24)
            dir += "UP ";
        else if (dy > 24)
            dir += "DOWN ";
        if (dx < -24)
            dir += "LEFT";
        else if (dx > 24)
            dir += "RIGHT";
        if (dir.empty()) dir = "NEARBY!";
    }
    const std::int32_t unsaved = std::max(0, e.world().level.petsTotal - e.world().level.petsRescued);
    const std::string lines[] = {
        "{14}Score:         {15}" + std::to_string(s.score),
        "{14}Lives:         {15}" + std::to_string(s.lives),
        "{14}Health:        {15}" + std::to_string(s.health) + " / " + std::to_string(s.maxHealth),
        "{14}Time:          {15}" + mmss(static_cast<std::int32_t>(e.world().level.levelTicks / 60)),
        "{14}Par Time:      {15}" + mmss(par(n)),
        "{14}Pets Unsaved:  {10}" + std::to_string(unsaved) + " / " + std::to_string(e.world().level.petsTotal),
        "{14}Nearest Pet:   {11}" + dir};
    for (int i = 0; i < 7; ++i) romp::drawText(f, 38, 44 + 14 * i, lines[i], 15, -1);
    romp::drawTextCentred(f, 156, "{7}Press TAB / ESC / B to resume", 7, -1);
}

void pauseMenu(romp::FrameBuffer& f, const romp::GameEngine& e) {
    // May be null. The rows then read as if everything were off: music OFF, PC Speaker, Sharp Fit
    // and 16:10.
    const romp::Settings* st = e.settings();
    const std::string items[] = {"Resume Game",
                                 "Save Game (0-9)",
                                 "Restore Game (0-9)",
                                 "Hints For This Level",
                                 "Controls & Gamepad Config",
                                 std::string("AdLib Music: ") + (st && st->musicEnabled ? "ON" : "OFF"),
                                 std::string("SFX Mode: ") + (st && st->soundBlaster ? "Sound Blaster" : "PC Speaker"),
                                 std::string("Scaling: ") +
                                     (!st || st->scaleMode != romp::ScaleMode::Integer ? "Sharp Fit" : "Integer"),
                                 std::string("Aspect: ") + (st && st->aspect43 ? "4:3 CRT" : "16:10 Square"),
                                 "Quit to Title Menu"};
    romp::drawPanel(f, 48, 18, 224, 164, "{14}GHOUL ROMP PAUSED");
    for (int i = 0; i < 10; ++i) {
        const int y = 34 + 13 * i;
        if (i == e.overlays().pauseMenu.cursor) {
            romp::fillRect(f, 56, y - 1, 208, 11, 1);
            romp::drawText(f, 62, y, "{14}> " + items[i], 14, -1);
        } else {
            romp::drawText(f, 62, y, "  " + items[i], 15, -1);
        }
    }
    romp::drawTextCentred(f, 168, "{8}Alt+Enter:Fullscreen  F2:QuickSave", 8, -1);
}

romp::FrameBuffer expected(const romp::GameEngine& e) {
    // The layers go from back to front: world or backdrop, then HUD or screen text, then the
    // overlay. An overlay must come last because it covers what the state has drawn.
    romp::FrameBuffer f = base(e);
    if (e.state() == GameState::Playing || e.state() == GameState::Demo)
        hud(f, e);
    else
        screen(f, e);
    if (e.overlay() == Overlay::StatusScreen) statusScreen(f, e);
    if (e.overlay() == Overlay::PauseMenu) pauseMenu(f, e);
    return f;
}

} // namespace model

// The engine's screens against the same screens drawn from their rules, over many cursor
// positions, timings and tallies.
TEST_F(FrontEndTest, ScreensMatchAModelDrawnFromTheirRules) {
    start();
    int checked = 0;
    // Draws the same engine state twice, once by the engine and once by the model, and counts the
    // differing pixels, so a failure tells how far the two are apart. Nothing is ticked in
    // between, so both see the same counters.
    const auto check = [&](const std::string& what) {
        const romp::FrameBuffer got = frame();
        const romp::FrameBuffer want = model::expected(engine);
        int wrong = 0;
        for (std::size_t i = 0; i < got.pixels.size(); ++i) wrong += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(wrong, 0) << what;
        ++checked;
    };
    engine.setState(GameState::Logo);
    check("logo");
    engine.setState(GameState::Intro);
    // The values lie at both sides of the change of lines after tick 159.
    for (std::uint32_t t : {1u, 159u, 160u, 300u}) {
        EngineAccess::stateTicks(engine) = t;
        check("intro " + std::to_string(t));
    }
    engine.setState(GameState::Title);
    // Both edges of the blinking: the prompt is hidden up to 23, shown from 24 to 47, hidden at 48
    // and shown again at 72, since 72 / 24 = 3 is odd.
    for (std::uint32_t t : {0u, 23u, 24u, 47u, 48u, 72u}) {
        EngineAccess::stateTicks(engine) = t;
        check("title " + std::to_string(t));
    }
    engine.setState(GameState::TitleMenu);
    for (int i = 0; i < 8; ++i) {
        EngineAccess::screens(engine).titleMenu.cursor = i;
        check("title menu " + std::to_string(i));
    }
    engine.setState(GameState::ChooseSkill);
    // -1 and 3 lie outside the three rows and check that both sides limit the cursor alike.
    for (int i = -1; i < 4; ++i) {
        EngineAccess::screens(engine).chooseSkill.cursor = i;
        check("skill " + std::to_string(i));
    }
    struct Tally {
        std::int32_t level, pets, score;
        std::uint32_t ticks;
    };
    // Three different tallies: par beaten with two pets, 2500 + 1000 = 3500; par of 150 seconds
    // missed by one second with no pets, so no bonus; and 19900 + 2500 = 22400, which passes the
    // extra-life step.
    for (const Tally& c : {Tally{0, 2, 700, 100 * 60}, Tally{1, 0, 0, 151 * 60}, Tally{1, 0, 19900, 3}}) {
        play();
        EngineAccess::stats(engine).levelIndex = c.level;
        EngineAccess::world(engine).level.petsRescued = c.pets;
        EngineAccess::stats(engine).score = c.score;
        EngineAccess::world(engine).level.levelTicks = c.ticks;
        engine.setState(GameState::LevelComplete);
        check("tally " + std::to_string(c.level) + " " + std::to_string(c.ticks));
    }
    engine.setState(GameState::EpisodeEnd);
    for (int scroll : {0, 3, 7}) {
        EngineAccess::screens(engine).episodeEnd.scroll = scroll;
        check("end " + std::to_string(scroll));
    }
    EngineAccess::stats(engine).score = 0;
    engine.setState(GameState::GameOver);
    check("game over");
    EngineAccess::screens(engine).gameOver.nameEntryActive = true;
    EngineAccess::screens(engine).gameOver.name = "PIP";
    // The text cursor is off at 14, on at 15 and off again at 30, as 30 / 15 = 2 is even.
    for (std::uint32_t t : {14u, 15u, 30u}) {
        EngineAccess::stateTicks(engine) = t;
        check("name entry " + std::to_string(t));
    }

    for (std::int32_t skill : {romp::kSkillHard, romp::kSkillMedium, romp::kSkillEasy}) {
        for (std::int32_t health : {-1, 0, 2, 5, 12}) {
            play(skill);
            EngineAccess::stats(engine).health = health;
            // Adding 5 keeps the index from going negative: health -1 gives weapon 4 and health 12
            // gives 17 % 5 = 2. The health values -1 and 12 also lie outside the meter's range on
            // each skill.
            EngineAccess::stats(engine).weapon = static_cast<std::uint8_t>((health + 5) % 5);
            EngineAccess::stats(engine).ammo = 33;
            EngineAccess::stats(engine).score = 98765;
            check("hud " + std::to_string(skill) + " " + std::to_string(health));
        }
        play(skill, 1);
        EngineAccess::world(engine).level.petsRescued = 3; // more than the level's one pet
        romp::Actor boss = romp::makeActor(romp::ActorKind::Cyclops, "cyclops", 300.0f, 0.0f);
        boss.boss = true;
        // 9 * 124 / 31 = 36, a bar that is neither full nor empty.
        boss.hp = 9;
        boss.maxHp = 31;
        EngineAccess::world(engine).actors.actors.push_back(boss);
        engine.showMessage("CHEAT", "God Mode ON\nsecond line", 5);
        check("hud with boss " + std::to_string(skill));
        EngineAccess::overlay(engine) = Overlay::StatusScreen;
        check("status " + std::to_string(skill));
    }
    play(romp::kSkillEasy);
    EngineAccess::state(engine) = GameState::Demo;
    // On at 20 and 61, where the count divided by 20 is 1 and 3, and off at 19 and 40.
    for (std::uint32_t t : {19u, 20u, 40u, 61u}) {
        EngineAccess::stateTicks(engine) = t;
        check("demo " + std::to_string(t));
    }
    play();
    // 239 ticks are one short of four seconds, so the time must read 0:03.
    EngineAccess::world(engine).level.levelTicks = 3 * 60 + 59;
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{30, -30}, std::pair{-25, 2}}) {
        petAt(dx, dy);
        EngineAccess::overlay(engine) = Overlay::StatusScreen;
        check("status pet " + std::to_string(dx) + "," + std::to_string(dy));
    }
    EngineAccess::overlay(engine) = Overlay::PauseMenu;
    for (int i = 0; i < 10; ++i) {
        EngineAccess::overlays(engine).pauseMenu.cursor = i;
        // The four settings change at different rhythms over the ten rows, so the labels are seen
        // in several combinations while the cursor passes every row.
        settings.musicEnabled = i % 2 == 0;
        settings.soundBlaster = i % 3 == 0;
        settings.scaleMode = i % 4 < 2 ? romp::ScaleMode::Integer : romp::ScaleMode::Fit;
        settings.aspect43 = i > 4;
        check("pause " + std::to_string(i));
    }
    // The engine's pointer is cleared at the very end because no later check needs the settings.
    // The model reads the same pointer, so both sides draw the menu without them.
    EngineAccess::settings(engine) = nullptr;
    check("pause without settings");
    // Guards against loops that silently stop running: the calls above add up to 73 comparisons.
    EXPECT_GT(checked, 70);
}

} // namespace
