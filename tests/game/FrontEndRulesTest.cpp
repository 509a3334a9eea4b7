// The front end's rules case by case: the title menu's sounds and every item, the skill screen's
// cursors with their frame offsets, the par table and the time text, the tally's extra-life sound,
// the episode end text from one, both or neither end page and its scrolling, and each cheat key's
// exact effect, message and world step.

#include "EngineFixture.h"
#include "authoring/Graphics.h"
#include "world/ActorWorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enginetest;
using actortest::Sounds;
using romp::Action;
using romp::GameState;
using romp::Overlay;
using romp::SoundId;

constexpr std::int32_t kF2 = 59;
constexpr std::int32_t kF3 = 60;
constexpr std::int32_t kF5 = 62;
constexpr std::int32_t kF6 = 63;
constexpr std::int32_t kF7 = 64;
constexpr std::int32_t kF8 = 65;

// An 8 x 8 frame of one colour with the given offsets.
romp::SpriteFrame solidFrame(std::uint8_t colour, std::int16_t offsetX, std::int16_t offsetY) {
    return romp::authoring::makeFrame(1, 8, std::vector<std::uint8_t>(64, colour), 0, offsetX, offsetY);
}

void addSprite(romp::Level& level, const std::string& name, romp::SpriteFrame frame) {
    romp::SpriteSet set;
    set.name = name;
    set.frames = {std::move(frame)};
    level.spriteListNames.push_back(name);
    level.sprites[name] = std::move(set);
    level.info.spriteListName = level.mapName + "spr";
}

// A level with a floor and the hero's start.
romp::Level playLevel(const std::string& name) {
    romp::Level level = namedLevel(name, 20, 13);
    floorRow(level, 10, 0, 19);
    heroStart(level, 40, 122);
    return level;
}

class FrontEndRulesTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;
    actortest::SoundLog sound;

    void SetUp() override {
        archive.addMap(namedLevel("ortaq", 20, 20));
        archive.addMap(namedLevel("intro", 20, 16));
        archive.addMap(namedLevel("title", 20, 20));
        // The skill picture: both cursors with offsets, placed where no screen text covers them.
        romp::Level choose = namedLevel("choose", 20, 13);
        addSprite(choose, "cursor_xhair", solidFrame(13, 3, -2));
        addSprite(choose, "cursor_arm", solidFrame(11, -4, 5));
        choose.placements = {romp::authoring::makePlacement("cursor_xhair", 4, 190),
                             romp::authoring::makePlacement("cursor_arm", 300, 2)};
        archive.addMap(choose);
        archive.addMap(namedLevel("stat", 20, 13));
        archive.addMap(playLevel("lev1"));
        archive.addMap(playLevel("lev2"));
    }

    void start(bool withAudio = false) {
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, {levelInfo(1, "lev1"), levelInfo(2, "lev2")}), nullptr,
                                      withAudio ? &sound.audio : nullptr, dir.path()));
    }
    void key(std::int32_t scancode) {
        romp::Input input;
        input.lastScancode = scancode;
        engine.tick(input);
    }
    // Lets every effect started so far run out, so that the next ones are listed from the first voice.
    void quiet() {
        std::vector<std::int16_t> out(2 * 44100);
        sound.audio.mixAudio(out.data(), 44100);
        ASSERT_TRUE(sound.played().empty());
    }
    romp::FrameBuffer frame() const {
        romp::FrameBuffer f;
        engine.render(f);
        return f;
    }
};

// Every item of the title menu: its sound, and what it opens or sets.
TEST_F(FrontEndRulesTest, TitleMenuItemsAndTheirSounds) {
    start(true);
    struct Case {
        int item;
        GameState state;
        Overlay overlay;
        const char* viewerTitle; // nullptr: the viewer was not opened
        bool quit;
    };
    const Case cases[] = {
        {0, GameState::ChooseSkill, Overlay::None, nullptr, false},
        {1, GameState::TitleMenu, Overlay::SlotDialog, nullptr, false},
        {2, GameState::HighScores, Overlay::None, nullptr, false},
        {3, GameState::TextViewer, Overlay::None, "THE STORY", false},
        {4, GameState::TextViewer, Overlay::None, "INSTRUCTIONS", false},
        {5, GameState::TitleMenu, Overlay::ControlsConfig, nullptr, false},
        {6, GameState::Intro, Overlay::None, nullptr, false},
        {7, GameState::TitleMenu, Overlay::None, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        engine.setState(GameState::TitleMenu);
        EngineAccess::quitRequested(engine) = false;
        EngineAccess::screens(engine).textViewer.title.clear();
        EngineAccess::overlays(engine).slotDialog.saves = true;
        EngineAccess::overlays(engine).slotDialog.cursor = 4;
        EngineAccess::overlays(engine).controls.cursor = 7;
        EngineAccess::overlays(engine).controls.padColumn = true;
        EngineAccess::screens(engine).titleMenu.cursor = c.item;
        quiet();
        tickPressed(engine, Action::Confirm);
        EXPECT_EQ(sound.played(), (Sounds{{SoundId::Slishot1, 5}}));
        EXPECT_EQ(engine.state(), c.state);
        EXPECT_EQ(engine.overlay(), c.overlay);
        EXPECT_EQ(engine.quitRequested(), c.quit);
        EXPECT_EQ(engine.screens().textViewer.title, c.viewerTitle ? c.viewerTitle : "");
        if (c.state == GameState::TextViewer) {
            EXPECT_EQ(engine.screens().textViewer.returnTo, GameState::TitleMenu);
            EXPECT_EQ(engine.stateTicks(), 1u); // not entered through setState
            EXPECT_EQ(engine.screens().textViewer.lines,
                      (std::vector<std::string>{"There are no hints for this level."}));
        }
        if (c.overlay == Overlay::SlotDialog) {
            EXPECT_FALSE(engine.overlays().slotDialog.saves);
            EXPECT_EQ(engine.overlays().slotDialog.cursor, 0);
        }
        if (c.overlay == Overlay::ControlsConfig) {
            EXPECT_EQ(engine.overlays().controls.cursor, 0);
            EXPECT_TRUE(engine.overlays().controls.padColumn);
        }
    }
}

// The cursor moves before the choice; each move ticks; other actions neither move nor choose.
TEST_F(FrontEndRulesTest, TitleMenuMovesThenChooses) {
    start(true);
    struct Case {
        const char* what;
        int from;
        std::vector<Action> pressed;
        int cursor;
        GameState state;
        Sounds sounds;
    };
    const Case cases[] = {
        {"up wraps", 0, {Action::Up}, 7, GameState::TitleMenu, {{SoundId::Tick, 3}}},
        {"down wraps", 7, {Action::Down}, 0, GameState::TitleMenu, {{SoundId::Tick, 3}}},
        {"up and down",
         3,
         {Action::Up, Action::Down},
         3,
         GameState::TitleMenu,
         {{SoundId::Tick, 3}, {SoundId::Tick, 3}}},
        {"down then jump",
         5,
         {Action::Down, Action::Jump},
         6,
         GameState::Intro,
         {{SoundId::Tick, 3}, {SoundId::Slishot1, 5}}},
        {"up then fire",
         1,
         {Action::Up, Action::Fire},
         0,
         GameState::ChooseSkill,
         {{SoundId::Tick, 3}, {SoundId::Slishot1, 5}}},
        {"special", 2, {Action::Special}, 2, GameState::TitleMenu, {}},
        {"back", 2, {Action::Back}, 2, GameState::TitleMenu, {}},
        {"pause and status", 2, {Action::Pause, Action::Status}, 2, GameState::TitleMenu, {}},
        {"left and right", 2, {Action::Left, Action::Right}, 2, GameState::TitleMenu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.setState(GameState::TitleMenu);
        EngineAccess::screens(engine).titleMenu.cursor = c.from;
        quiet();
        TickInput t;
        for (Action a : c.pressed) t.press(a);
        engine.tick(t.input);
        EXPECT_EQ(engine.state(), c.state);
        if (c.state == GameState::TitleMenu) {
            EXPECT_EQ(engine.screens().titleMenu.cursor, c.cursor);
            EXPECT_EQ(engine.overlay(), Overlay::None);
        }
        EXPECT_EQ(sound.played(), c.sounds);
    }
}

// The crosshair beside the chosen row and the arm below the choices, both with their frame
// offsets; the picture's own placements of the two are left out on the skill screen only.
TEST_F(FrontEndRulesTest, SkillCursorsAreDrawnWithTheirOffsets) {
    start();
    const int rows[] = {19, 67, 115};
    for (int cursor = -2; cursor <= 4; ++cursor) {
        SCOPED_TRACE(cursor);
        engine.setState(GameState::ChooseSkill);
        EngineAccess::screens(engine).chooseSkill.cursor = cursor;
        const romp::FrameBuffer f = frame();
        const int row = rows[std::clamp(cursor, 0, 2)];
        const auto at = [&f](int x, int y) { return f.pixels[static_cast<std::size_t>(y * 320 + x)]; };
        // The crosshair covers (53..60, row-2..row+5); the arm (89..96, 174..181).
        EXPECT_EQ(at(53, row - 2), 13);
        EXPECT_EQ(at(60, row + 5), 13);
        EXPECT_NE(at(52, row - 2), 13);
        EXPECT_NE(at(53, row - 3), 13);
        EXPECT_NE(at(61, row + 5), 13);
        EXPECT_NE(at(53, row + 6), 13);
        for (int other : rows) {
            if (other != row) {
                EXPECT_NE(at(53, other - 2), 13);
            }
        }
        EXPECT_EQ(at(89, 174), 11);
        EXPECT_EQ(at(96, 181), 11);
        EXPECT_NE(at(88, 174), 11);
        EXPECT_NE(at(89, 173), 11);
        EXPECT_NE(at(97, 181), 11);
        EXPECT_NE(at(89, 182), 11);
        // The placements at (4, 190) and (300, 2) are not drawn here.
        EXPECT_NE(at(7, 188), 13);
        EXPECT_NE(at(296, 7), 11);
    }
    // The high-score table keeps the skill picture behind it and draws every placement.
    engine.setState(GameState::HighScores);
    ASSERT_EQ(engine.backdrop()->mapName, "choose");
    const romp::FrameBuffer f = frame();
    EXPECT_EQ(f.pixels[188 * 320 + 7], 13);
    EXPECT_EQ(f.pixels[7 * 320 + 296], 11);
}

TEST(ParTimes, TheTableByLevelNumberAndItsText) {
    struct Case {
        std::int32_t level;
        const char* text;
    };
    const Case cases[] = {
        {1, "4:30"}, {2, "2:30"},  {3, "3:30"},  {4, "16:00"}, {5, "9:00"},  {6, "6:30"},  {7, "11:30"},
        {8, "5:30"}, {9, "16:30"}, {10, "0:00"}, {0, "5:00"},  {11, "5:00"}, {-1, "5:00"}, {1000, "5:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(romp::timeText(romp::parSeconds(c.level)), c.text) << c.level;
    struct Time {
        std::int32_t seconds;
        const char* text;
    };
    const Time times[] = {{0, "0:00"},  {9, "0:09"},   {10, "0:10"},   {59, "0:59"},     {60, "1:00"},
                          {61, "1:01"}, {599, "9:59"}, {600, "10:00"}, {6001, "100:01"}, {71582788, "1193046:28"}};
    for (const Time& t : times) EXPECT_EQ(romp::timeText(t.seconds), t.text) << t.seconds;
}

// The tally's bonus gives its extra lives with one sound at priority 9, and none without a life.
TEST_F(FrontEndRulesTest, TallyExtraLifeSound) {
    start(true);
    struct Case {
        std::int32_t score, lives, pets;
        std::uint32_t ticks;
        std::int32_t wantScore, wantLives;
        bool oneUp;
    };
    const Case cases[] = {
        {17000, 3, 1, 0, 20000, 4, true},         // 2500 + 500 reaches 20000 exactly
        {16999, 3, 1, 0, 19999, 3, false},        // one short
        {19999, 3, 0, 300 * 60, 19999, 3, false}, // par missed, no pets: no bonus
        {18000, 3, 10, 0, 25500, 4, true},        // 7500
        {14000, 3, 60, 0, 46500, 5, true},        // two thresholds, one sound
        {19000, 9, 4, 0, 23500, 9, true},         // at 9 lives the threshold still moves and sounds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
        EngineAccess::stats(engine).score = c.score;
        EngineAccess::stats(engine).lives = c.lives;
        EngineAccess::world(engine).level.petsRescued = c.pets;
        EngineAccess::world(engine).level.levelTicks = c.ticks;
        quiet();
        engine.setState(GameState::LevelComplete);
        EXPECT_EQ(engine.stats().score, c.wantScore);
        EXPECT_EQ(engine.stats().lives, c.wantLives);
        const Sounds want = c.oneUp ? Sounds{{SoundId::OneUp, 9}} : Sounds{};
        EXPECT_EQ(sound.played(), want);
    }
}

// The end text from the two end pages: wrapped, the first followed by one empty line.
TEST(EpisodeEndText, FromOneBothOrNeitherPage) {
    struct Case {
        const char* what;
        const char* first;  // nullptr: not in the archive
        const char* second; // nullptr: not in the archive
        std::vector<std::string> lines;
    };
    const std::string longLine = "A line of forty-one characters, or nearly"; // cut at the last blank
    const Case cases[] = {
        {"neither", nullptr, nullptr, {"CONGRATULATIONS!", "Robbie Quill defeated the Cyclops", "and rescued Pip!"}},
        {"first only", "One\nTwo\n", nullptr, {"One", "Two", ""}},
        {"second only", nullptr, "Three\r\nFour", {"Three", "Four"}},
        {"both", "One", "Two", {"One", "", "Two"}},
        {"first empty", "", nullptr, {""}},
        {"second empty", nullptr, "", {"CONGRATULATIONS!", "Robbie Quill defeated the Cyclops", "and rescued Pip!"}},
        {"wrapped",
         nullptr,
         "A line of forty-one characters, or nearly",
         {"A line of forty-one characters, or", "nearly"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        romptest::TempDir dir;
        ArchiveBuilder archive;
        addFrontEnd(archive);
        if (c.first) archive.addText("qz1-end1.txt", c.first);
        if (c.second) archive.addText("qz1-end2.txt", c.second);
        romp::Episode episode = testEpisode(archive.write(dir / "ROMP2.DAT"), {});
        episode.number = 2; // the same two pages whatever the episode
        romp::GameEngine engine;
        ASSERT_TRUE(engine.initialise(episode, nullptr, nullptr, dir.path()));
        EngineAccess::screens(engine).episodeEnd.scroll = 5;
        engine.setState(GameState::EpisodeEnd);
        EXPECT_EQ(engine.screens().episodeEnd.lines, c.lines);
        EXPECT_EQ(engine.screens().episodeEnd.scroll, 0);
    }
}

// Down before Up before leaving; the scroll stops with ten lines left; leaving waits past tick 90.
TEST_F(FrontEndRulesTest, EpisodeEndScrollsAndLeaves) {
    std::string text;
    for (int i = 1; i <= 16; ++i) text += "Line " + std::to_string(i) + "\n";
    archive.addText("qz1-end1.txt", text); // 16 lines and an empty one: the scroll stops at 7
    start();
    engine.setState(GameState::EpisodeEnd);
    ASSERT_EQ(engine.screens().episodeEnd.lines.size(), 17u);
    for (int i = 0; i < 9; ++i) tickPressed(engine, Action::Down);
    EXPECT_EQ(engine.screens().episodeEnd.scroll, 7);
    TickInput both;
    both.press(Action::Down).press(Action::Up);
    engine.tick(both.input); // Down wins, and stays at the limit
    EXPECT_EQ(engine.screens().episodeEnd.scroll, 7);
    tickPressed(engine, Action::Up);
    EXPECT_EQ(engine.screens().episodeEnd.scroll, 6);
    tickIdle(engine, 90 - 11);
    ASSERT_EQ(engine.stateTicks(), 90u);
    TickInput upConfirm;
    upConfirm.press(Action::Up).press(Action::Confirm);
    engine.tick(upConfirm.input); // tick 91: the scroll takes it
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd);
    EXPECT_EQ(engine.screens().episodeEnd.scroll, 5);
    for (Action a : {Action::Jump, Action::Fire, Action::Special, Action::Pause})
        tickPressed(engine, a); // none of these leaves
    EXPECT_EQ(engine.state(), GameState::EpisodeEnd);
    tickPressed(engine, Action::Confirm);
    EXPECT_EQ(engine.state(), GameState::GameOver);
}

// Each cheat key once, from a set-up state: the tally after it, the message and whether the world
// stepped (the world's step counts the level's ticks and the message's ticks).
TEST_F(FrontEndRulesTest, CheatKeyEffects) {
    start();
    struct Case {
        const char* what;
        std::int32_t key;
        std::int32_t level;
        std::uint8_t weapon;
        bool god;
        // After the tick:
        std::int32_t wantLevel;
        std::uint8_t wantWeapon;
        std::int32_t wantAmmo;
        bool wantGod;
        const char* title; // nullptr: the earlier message stays as it was
        const char* text;
        std::int32_t messageTicks;
        bool stepped;
    };
    const Case cases[] = {
        {"god on", kF6, 0, 2, false, 0, 2, 7, true, "CHEAT", "God Mode ON", 89, true},
        {"god off", kF6, 1, 0, true, 1, 0, 7, false, "CHEAT", "God Mode OFF", 89, true},
        {"spread", kF8, 0, 0, false, 0, 1, 50, false, "WEAPON", "Switched to Spread", 79, true},
        {"power", kF8, 0, 1, true, 0, 2, 50, true, "WEAPON", "Switched to Power", 79, true},
        {"bombs", kF8, 0, 2, false, 0, 3, 50, false, "WEAPON", "Switched to Bombs", 79, true},
        {"mega", kF8, 0, 3, false, 0, 4, 50, false, "WEAPON", "Switched to Mega", 79, true},
        {"rocks again", kF8, 1, 4, false, 1, 0, 50, false, "WEAPON", "Switched to Rocks", 79, true},
        {"next level", kF7, 0, 3, true, 1, 3, 7, true, "NOTE", "earlier", 0, false},
        {"last to first", kF7, 1, 0, false, 0, 0, 7, false, "NOTE", "earlier", 0, false},
        {"not a cheat", kF5, 0, 1, false, 0, 1, 7, false, "NOTE", "earlier", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, c.level));
        EngineAccess::stats(engine).weapon = c.weapon;
        EngineAccess::stats(engine).ammo = 7;
        EngineAccess::stats(engine).godMode = c.god;
        EngineAccess::stats(engine).score = 4321;
        EngineAccess::stats(engine).lives = 6;
        EngineAccess::stats(engine).health = 2;
        EngineAccess::world(engine).level.levelTicks = 100;
        engine.showMessage("NOTE", "earlier", 10);
        key(c.key);
        EXPECT_EQ(engine.state(), GameState::Playing);
        EXPECT_EQ(engine.stats().levelIndex, c.wantLevel);
        EXPECT_EQ(engine.stats().weapon, c.wantWeapon);
        EXPECT_EQ(engine.stats().ammo, c.wantAmmo);
        EXPECT_EQ(engine.stats().godMode, c.wantGod);
        EXPECT_EQ(engine.message().title, c.title);
        EXPECT_EQ(engine.message().text, c.text);
        EXPECT_EQ(engine.message().ticks, c.messageTicks);
        // A new level starts afresh and does not step; otherwise the world took one step.
        EXPECT_EQ(engine.world().level.levelTicks, c.key == kF7 ? 0u : 101u);
        EXPECT_EQ(engine.stateTicks(), c.stepped ? 2u : 0u);
        // Score, lives and health carry over (the health of a new level too).
        EXPECT_EQ(engine.stats().score, 4321);
        EXPECT_EQ(engine.stats().lives, 6);
        EXPECT_EQ(engine.stats().health, 2);
    }
}

// F7 towards a level whose map cannot be loaded: nothing changes and the world does not step.
TEST_F(FrontEndRulesTest, NextLevelCheatOnAMissingMap) {
    start();
    EngineAccess::episode(engine).levels.push_back(levelInfo(3, "nosuch"));
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 1));
    EngineAccess::world(engine).level.levelTicks = 40;
    engine.showMessage("NOTE", "earlier", 10);
    key(kF7);
    EXPECT_EQ(engine.state(), GameState::Playing);
    EXPECT_EQ(engine.stats().levelIndex, 1);
    EXPECT_EQ(engine.world().level.levelTicks, 40u);
    EXPECT_EQ(engine.message().ticks, 10);
    EXPECT_EQ(engine.stateTicks(), 1u); // the tick's own count, no world step
}

// God mode stays on through level changes and restores and is cleared by a new game only.
TEST_F(FrontEndRulesTest, GodModeLastsUntilANewGame) {
    start();
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    key(kF6);
    ASSERT_TRUE(engine.stats().godMode);
    key(kF2); // quick save
    key(kF7);
    EXPECT_TRUE(engine.stats().godMode);
    key(kF3); // quick restore
    ASSERT_EQ(engine.message().title, "RESTORE GAME");
    EXPECT_TRUE(engine.stats().godMode);
    engine.setState(GameState::LevelComplete);
    tickIdle(engine, 60);
    tickPressed(engine, Action::Confirm);
    ASSERT_EQ(engine.state(), GameState::Playing);
    EXPECT_TRUE(engine.stats().godMode);
    ASSERT_TRUE(engine.startNewGame(romp::kSkillMedium, 0));
    EXPECT_FALSE(engine.stats().godMode);
    key(kF6);
    EXPECT_EQ(engine.message().text, "God Mode ON");
}

} // namespace
