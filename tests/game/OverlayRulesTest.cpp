// The overlays' input rules and the screens they draw, driven tick by tick: the pause menu's and the
// status screen's input, the hints viewer opened over play, the controls overlay's rows, rebinding
// and reset drawn once more from their rules, and the text viewer's paging and wrapping.

#include "EngineFixture.h"
#include "authoring/Graphics.h"
#include "game/TextWrap.h"
#include "settings/Settings.h"
#include "ui/Draw.h"
#include "world/Actor.h"
#include "world/ActorWorldFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace enginetest;
using romp::Action;
using romp::GameState;
using romp::Overlay;
using romp::SoundId;

constexpr Action kAllActions[] = {Action::Left,   Action::Right,   Action::Up,      Action::Down,
                                  Action::Jump,   Action::Fire,    Action::Special, Action::Pause,
                                  Action::Status, Action::Confirm, Action::Back};

const char* const kActionNames[] = {"left",    "right", "up",     "down",    "jump", "fire",
                                    "special", "pause", "status", "confirm", "back"};

// `actions` pressed, nothing else.
void pressOnly(romp::Input& input, std::initializer_list<Action> actions) {
    input.pressed.fill(false);
    for (Action a : actions) input.pressed[romp::actionIndex(a)] = true;
}

std::string names(std::initializer_list<Action> actions) {
    std::string out;
    for (Action a : actions) out += std::string(out.empty() ? "" : "+") + kActionNames[romp::actionIndex(a)];
    return out.empty() ? "nothing" : out;
}

class OverlayRulesTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    std::filesystem::path archivePath;
    romp::Settings settings = romp::defaultSettings();
    std::unique_ptr<actortest::SoundLog> sound;
    std::unique_ptr<romp::GameEngine> engine;

    void SetUp() override {
        addFrontEnd(archive);
        for (const char* name : {"lev1", "lev2"}) {
            romp::Level level = namedLevel(name, 40, 13);
            floorRow(level, 10, 0, 39);
            heroStart(level, 40, 122);
            fg(level, 30, 9) = 126; // a pet cage
            // Arrow frame i is one row whose first pixel is 5 + i.
            romp::SpriteSet arrows;
            arrows.name = "arrows";
            for (std::uint8_t i = 0; i < 4; ++i) {
                std::vector<std::uint8_t> pixels(8, 255);
                pixels[0] = static_cast<std::uint8_t>(5 + i);
                arrows.frames.push_back(romp::authoring::makeFrame(1, 1, std::move(pixels)));
            }
            level.spriteListNames.push_back("arrows");
            level.sprites["arrows"] = std::move(arrows);
            level.info.spriteListName = level.mapName + "spr";
            archive.addMap(level);
        }
        archive.addText("hint1.txt", "Mind the gap.\nJump {10}early{15}.\n");
        archivePath = archive.write(dir / "ROMP1.DAT");
    }

    // A fresh engine (with a sound log when asked), playing level `level` (0 has hints, 1 none).
    void play(bool withSound = false, bool withSettings = true, std::int32_t level = 0) {
        sound = withSound ? std::make_unique<actortest::SoundLog>() : nullptr;
        engine = std::make_unique<romp::GameEngine>();
        romp::LevelInfo one = levelInfo(1, "lev1");
        one.hintFile = "hint1.txt";
        romp::LevelInfo two = levelInfo(2, "lev2");
        two.hintFile = "hint2.txt"; // not in the archive
        ASSERT_TRUE(engine->initialise(testEpisode(archivePath, {one, two}), withSettings ? &settings : nullptr,
                                       sound ? &sound->audio : nullptr, dir.path()));
        ASSERT_TRUE(engine->startNewGame(romp::kSkillMedium, level));
    }
    // One tick with `actions` pressed.
    void tickPressing(std::initializer_list<Action> actions) {
        romp::Input input;
        pressOnly(input, actions);
        engine->tick(input);
    }
    actortest::Sounds played() const { return sound ? sound->played() : actortest::Sounds{}; }
    romp::FrameBuffer frame() const {
        romp::FrameBuffer f;
        engine->render(f);
        return f;
    }
    // The frame as the engine draws it now with the overlay taken away.
    romp::FrameBuffer withoutOverlay() const {
        const Overlay open = engine->overlay();
        EngineAccess::overlay(*engine) = Overlay::None;
        romp::FrameBuffer f = frame();
        EngineAccess::overlay(*engine) = open;
        return f;
    }
};

// ---- the pause menu and the status screen ---------------------------------------------------

TEST_F(OverlayRulesTest, PauseMenuInputTakesTheFirstMatchingRule) {
    struct Case {
        std::int32_t cursor;
        std::initializer_list<Action> pressed;
        std::int32_t cursorAfter;
        Overlay overlay;
        GameState state;
        bool ticks; // effect 45 at priority 3
    };
    const Case cases[] = {
        {0, {Action::Up}, 9, Overlay::PauseMenu, GameState::Playing, true},
        {9, {Action::Down}, 0, Overlay::PauseMenu, GameState::Playing, true},
        {4, {Action::Up, Action::Down}, 3, Overlay::PauseMenu, GameState::Playing, true},
        {4, {Action::Down, Action::Confirm}, 5, Overlay::PauseMenu, GameState::Playing, true},
        {9, {Action::Up, Action::Confirm}, 8, Overlay::PauseMenu, GameState::Playing, true},
        {0, {Action::Down, Action::Pause}, 1, Overlay::PauseMenu, GameState::Playing, true},
        {3, {Action::Pause}, 3, Overlay::None, GameState::Playing, false},
        {3, {Action::Back}, 3, Overlay::None, GameState::Playing, false},
        {1, {Action::Back, Action::Jump}, 1, Overlay::None, GameState::Playing, false},
        {2, {Action::Pause, Action::Confirm}, 2, Overlay::None, GameState::Playing, false},
        {1, {Action::Jump}, 1, Overlay::SlotDialog, GameState::Playing, false},
        {4, {Action::Confirm, Action::Jump}, 4, Overlay::ControlsConfig, GameState::Playing, false},
        {0, {Action::Confirm}, 0, Overlay::None, GameState::Playing, false},
        {3, {Action::Jump}, 3, Overlay::None, GameState::TextViewer, false},
        {9, {Action::Jump}, 0, Overlay::None, GameState::TitleMenu, false},
        {5, {Action::Fire}, 5, Overlay::PauseMenu, GameState::Playing, false},
        {5, {Action::Special}, 5, Overlay::PauseMenu, GameState::Playing, false},
        {5, {Action::Status}, 5, Overlay::PauseMenu, GameState::Playing, false},
        {5, {Action::Left, Action::Right}, 5, Overlay::PauseMenu, GameState::Playing, false},
        {9, {}, 9, Overlay::PauseMenu, GameState::Playing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + " " + names(c.pressed));
        play(true);
        EngineAccess::overlay(*engine) = Overlay::PauseMenu;
        EngineAccess::overlays(*engine).pauseMenu.cursor = c.cursor;
        const romp::Settings before = settings;
        tickPressing(c.pressed);
        EXPECT_EQ(engine->overlays().pauseMenu.cursor, c.cursorAfter);
        EXPECT_EQ(engine->overlay(), c.overlay);
        EXPECT_EQ(engine->state(), c.state);
        const actortest::Sounds tick = {{SoundId::Tick, 3}};
        EXPECT_EQ(played(), c.ticks ? tick : actortest::Sounds());
        EXPECT_EQ(settings, before); // no toggle was chosen
        EXPECT_FALSE(engine->settingsChanged());
        EXPECT_EQ(engine->world().level.levelTicks, 0u); // the world did not step
    }
}

TEST_F(OverlayRulesTest, StatusScreenClosesOnStatusBackConfirmOrPauseOnly) {
    for (Action a : kAllActions) {
        SCOPED_TRACE(kActionNames[romp::actionIndex(a)]);
        play();
        EngineAccess::overlay(*engine) = Overlay::StatusScreen;
        const float x = engine->world().player.x;
        tickPressing({a});
        const bool closes = a == Action::Status || a == Action::Back || a == Action::Confirm || a == Action::Pause;
        EXPECT_EQ(engine->overlay(), closes ? Overlay::None : Overlay::StatusScreen);
        EXPECT_EQ(engine->world().player.x, x);
        EXPECT_EQ(engine->world().level.levelTicks, 0u);
    }
    // A tick holding nothing keeps it open; Back with Up closes it (there is no cursor to move).
    play();
    EngineAccess::overlay(*engine) = Overlay::StatusScreen;
    engine->tick(romp::Input{});
    EXPECT_EQ(engine->overlay(), Overlay::StatusScreen);
    tickPressing({Action::Up, Action::Back});
    EXPECT_EQ(engine->overlay(), Overlay::None);
}

// The message box counts down with the world only: open overlays freeze it, and it is drawn again
// once play resumes.
TEST_F(OverlayRulesTest, MessageBoxStaysFrozenWhileAnOverlayIsOpen) {
    play();
    engine->showMessage("NOTE", "held", 3);
    tickPressing({Action::Pause}); // opens the menu: no world step
    EXPECT_EQ(engine->message().ticks, 3);
    for (int i = 0; i < 20; ++i) engine->tick(romp::Input{});
    tickPressing({Action::Status}); // nothing in the pause menu
    EXPECT_EQ(engine->message().ticks, 3);
    tickPressing({Action::Back});
    EXPECT_EQ(engine->overlay(), Overlay::None);
    tickPressing({Action::Status});
    for (int i = 0; i < 20; ++i) engine->tick(romp::Input{});
    EXPECT_EQ(engine->message().ticks, 3);
    tickPressing({Action::Confirm});
    engine->tick(romp::Input{});
    EXPECT_EQ(engine->message().ticks, 2);
    EXPECT_EQ(frame().pixels[134 * 320 + 28], 4); // the panel still shows
    engine->tick(romp::Input{});
    engine->tick(romp::Input{});
    EXPECT_EQ(engine->message().ticks, 0);
    EXPECT_NE(frame().pixels[134 * 320 + 28], 4);
}

// Hints over play: the pause menu closes, the page shows over the front-end backdrop, the world does
// not move, and leaving returns to play with the menu closed and the state's ticks at 0.
TEST_F(OverlayRulesTest, HintsOpenedFromThePauseMenuReturnToPlay) {
    for (const std::int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        play(false, true, level);
        for (int i = 0; i < 7; ++i) engine->tick(romp::Input{});
        const float x = engine->world().player.x;
        const std::uint32_t levelTicks = engine->world().level.levelTicks;
        const std::string backdrop = engine->backdrop()->mapName;
        engine->showMessage("NOTE", "held", 9);
        tickPressing({Action::Back});
        EngineAccess::overlays(*engine).pauseMenu.cursor = 3;
        const std::uint32_t ticks = engine->stateTicks();
        tickPressing({Action::Confirm});
        ASSERT_EQ(engine->state(), GameState::TextViewer);
        EXPECT_EQ(engine->overlay(), Overlay::None);
        EXPECT_EQ(engine->screens().textViewer.returnTo, GameState::Playing);
        EXPECT_EQ(engine->stateTicks(), ticks + 1); // not entered through setState
        EXPECT_EQ(engine->screens().textViewer.title, "HINTS & TRICKS");
        const std::vector<std::string> hints = {"Mind the gap.", "Jump {10}early{15}."};
        const std::vector<std::string> none = {"There are no hints for this level."};
        EXPECT_EQ(engine->screens().textViewer.lines, level == 0 ? hints : none);
        EXPECT_EQ(engine->backdrop()->mapName, backdrop);

        romp::FrameBuffer expected;
        expected.setPalette(engine->backdrop()->palette);
        romp::drawTileMap(expected, *engine->backdrop(), engine->world().cameraX, engine->world().cameraY, 200);
        romp::drawPanel(expected, 12, 12, 296, 176, "{14}HINTS & TRICKS");
        for (std::size_t i = 0; i < engine->screens().textViewer.lines.size(); ++i)
            romp::drawText(expected, 22, 28 + 10 * static_cast<int>(i), engine->screens().textViewer.lines[i], 15, -1);
        romp::drawTextCentred(expected, 174, "{7}Up/Down: Scroll   Esc/Enter: Exit", 7, -1);
        EXPECT_EQ(frame().pixels, expected.pixels);

        for (int i = 0; i < 9; ++i) engine->tick(romp::Input{});
        tickPressing({Action::Confirm});
        EXPECT_EQ(engine->state(), GameState::Playing);
        EXPECT_EQ(engine->overlay(), Overlay::None);
        EXPECT_EQ(engine->stateTicks(), 0u);
        EXPECT_EQ(engine->world().player.x, x);
        EXPECT_EQ(engine->world().level.levelTicks, levelTicks);
        EXPECT_EQ(engine->message().ticks, 9);
        engine->tick(romp::Input{});
        EXPECT_EQ(engine->world().level.levelTicks, levelTicks + 1);
    }
}

// The hero's position is truncated toward zero before the direction to the pet is taken, on the
// status screen and for the HUD's arrow alike (a floor would differ left of or above the origin).
TEST_F(OverlayRulesTest, PetDirectionFromTheTruncatedHeroPosition) {
    struct Case {
        float x, y;
        const char* text;
        int arrow; // 0 right, 1 left, 2 up, 3 down
    };
    const Case cases[] = {
        {0.5f, -24.5f, "NEARBY!", 0},      {-0.9f, -24.9f, "NEARBY!", 0}, {0.0f, -25.0f, "DOWN ", 3},
        {-0.5f, -25.5f, "DOWN ", 3},       {48.0f, 0.0f, "NEARBY!", 1},   {49.99f, 0.7f, "LEFT", 1},
        {24.0f, 30.0f, "UP ", 2},          {-1.5f, 0.0f, "RIGHT", 0},     {-30.5f, 60.2f, "UP RIGHT", 2},
        {100.0f, -100.0f, "DOWN LEFT", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        play();
        EngineAccess::world(*engine).level.pets = {romp::PetCage{0, 0, false, false}}; // its pet at (24, 0)
        EngineAccess::world(*engine).player.x = c.x;
        EngineAccess::world(*engine).player.y = c.y;
        EXPECT_EQ(engine->petDirectionText(), c.text);
        EXPECT_EQ(frame().pixels[6 * 320 + 100], 5 + c.arrow);
    }
}

// The boss bar measures the boss from the centre of the view, wherever the camera is.
TEST_F(OverlayRulesTest, BossBarRangeFollowsTheCamera) {
    play();
    EngineAccess::world(*engine).cameraX = 1000; // the view's centre is at 1160
    struct Case {
        float x;
        bool shown;
    };
    for (const Case& c : {Case{1160.0f, true}, Case{1639.5f, true}, Case{1640.0f, false}, Case{680.5f, true},
                          Case{680.0f, false}, Case{100.0f, false}}) {
        romp::Actor boss = romp::makeActor(romp::ActorKind::Cyclops, "cyclops", c.x, 0.0f);
        boss.boss = true;
        boss.hp = 3;
        boss.maxHp = 4;
        EngineAccess::world(*engine).actors.actors = {boss};
        const romp::FrameBuffer f = frame();
        EXPECT_EQ(f.pixels[16 * 320 + 96] == 12, c.shown) << c.x;
        EXPECT_EQ(f.pixels[20 * 320 + 98 + 92] == 4, c.shown) << c.x; // 3 * 124 / 4 = 93 pixels
        EXPECT_NE(f.pixels[20 * 320 + 98 + 93], 4) << c.x;
    }
}

// ---- the controls overlay ---------------------------------------------------------------------

namespace model {

std::string cut(std::string text, std::size_t n) { return text.size() > n ? text.substr(0, n) : text; }

std::string keyText(std::int32_t scancode) {
    const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
    return cut(name && *name ? name : "---", 11);
}

std::string buttonText(std::int32_t button) {
    const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    return cut(name ? name : "---", 10);
}

void controls(romp::FrameBuffer& f, const romp::GameEngine& e) {
    romp::drawPanel(f, 10, 10, 300, 180, "{14}CONTROLS & GAMEPAD CONFIG");
    romp::drawText(f, 18, 22, "{14}ACTION      KEY          GAMEPAD", 14, -1);
    if (!e.settings()) return;
    const int first = std::max(e.overlays().controls.cursor - 9, 0);
    for (int r = first; r <= 11 && r - first < 11; ++r) {
        const int y = 34 + 12 * (r - first);
        const bool on = r == e.overlays().controls.cursor;
        if (on) romp::fillRect(f, 14, y - 1, 292, 10, 1);
        if (r == 11) {
            romp::drawText(f, 22, y, on ? "{14}> Reset Controls to Defaults" : "  Reset Controls to Defaults", 15, -1);
            continue;
        }
        std::string label = std::string(on ? ">" : " ") + kActionNames[r];
        label.resize(12, ' ');
        romp::drawText(f, 18, y, label, on ? 14 : 7, -1);
        romp::drawText(f, 114, y, keyText(e.settings()->keys[static_cast<std::size_t>(r)]),
                       on && !e.overlays().controls.padColumn ? 10 : 15, -1);
        romp::drawText(f, 218, y, buttonText(e.settings()->padButtons[static_cast<std::size_t>(r)]),
                       on && e.overlays().controls.padColumn ? 10 : 11, -1);
    }
    // A key the settings file cannot hold is refused while the binding waits, and the overlay says so.
    if (e.overlays().controls.keyRefused) romp::drawTextCentred(f, 165, "{12}That key cannot be bound.", 12, -1);
    romp::drawTextCentred(f, 176, "{7}Arrows:Select  Enter:Rebind  Esc:Done", 7, -1);
}

} // namespace model

TEST_F(OverlayRulesTest, ControlsOverlayMatchesAModelDrawnFromItsRules) {
    int checked = 0;
    const auto check = [&](const std::string& what) {
        romp::FrameBuffer want = withoutOverlay();
        model::controls(want, *engine);
        const romp::FrameBuffer got = frame();
        int wrong = 0;
        for (std::size_t i = 0; i < got.pixels.size(); ++i) wrong += got.pixels[i] != want.pixels[i];
        EXPECT_EQ(wrong, 0) << what;
        ++checked;
    };
    play();
    // Names longer than the columns, keys without a name, unbound and unknown buttons.
    settings.keys = {80, 209, 0, 512, 274, 226, -4, 19, 300, 40, 41};
    settings.padButtons = {13, 9, -1, 21, 10, 7, 15, 6, 20, 0, 1};
    for (const GameState over : {GameState::Playing, GameState::TitleMenu}) {
        if (over == GameState::TitleMenu) engine->setState(GameState::TitleMenu);
        EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
        for (int row = 0; row < 12; ++row) {
            for (const bool pad : {false, true}) {
                EngineAccess::overlays(*engine).controls.cursor = row;
                EngineAccess::overlays(*engine).controls.padColumn = pad;
                check(std::to_string(static_cast<int>(over)) + " row " + std::to_string(row) + (pad ? " pad" : " key"));
            }
        }
    }
    settings = romp::defaultSettings();
    EngineAccess::overlays(*engine).controls.cursor = 10;
    check("defaults");
    EngineAccess::overlays(*engine).controls.keyRefused = true;
    check("refused");
    EngineAccess::overlays(*engine).controls.keyRefused = false;
    EngineAccess::settings(*engine) = nullptr;
    check("without settings");
    EXPECT_EQ(checked, 51);
}

TEST_F(OverlayRulesTest, ControlsOverlayInputTakesTheFirstMatchingRule) {
    enum class Rebind { None, Key, Button };
    struct Case {
        std::int32_t cursor;
        bool pad;
        std::initializer_list<Action> pressed;
        std::int32_t cursorAfter;
        bool padAfter;
        Overlay overlay;
        bool changed;
        Rebind rebind;
    };
    const Overlay open = Overlay::ControlsConfig;
    const Case cases[] = {
        {0, false, {Action::Up}, 11, false, open, false, Rebind::None},
        {11, true, {Action::Down}, 0, true, open, false, Rebind::None},
        {5, false, {Action::Up, Action::Down}, 4, false, open, false, Rebind::None},
        {5, false, {Action::Down, Action::Left}, 6, false, open, false, Rebind::None},
        {5, false, {Action::Up, Action::Back}, 4, false, open, false, Rebind::None},
        {5, false, {Action::Left, Action::Right}, 5, true, open, false, Rebind::None},
        {5, true, {Action::Right}, 5, false, open, false, Rebind::None},
        {5, false, {Action::Right, Action::Back}, 5, true, open, false, Rebind::None},
        {5, false, {Action::Left, Action::Confirm}, 5, true, open, false, Rebind::None},
        {5, false, {Action::Back}, 5, false, Overlay::PauseMenu, true, Rebind::None},
        {5, false, {Action::Back, Action::Confirm}, 5, false, Overlay::PauseMenu, true, Rebind::None},
        {3, false, {Action::Confirm}, 3, false, open, true, Rebind::Key},
        {3, true, {Action::Jump}, 3, true, open, true, Rebind::Button},
        {10, false, {Action::Jump, Action::Confirm}, 10, false, open, true, Rebind::Key},
        {5, false, {Action::Fire}, 5, false, open, false, Rebind::None},
        {5, false, {Action::Special}, 5, false, open, false, Rebind::None},
        {5, false, {Action::Pause}, 5, false, open, false, Rebind::None},
        {5, false, {Action::Status}, 5, false, open, false, Rebind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor) + (c.pad ? " pad " : " key ") + names(c.pressed));
        play(true);
        EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
        EngineAccess::overlays(*engine).controls.cursor = c.cursor;
        EngineAccess::overlays(*engine).controls.padColumn = c.pad;
        romp::Input input;
        pressOnly(input, c.pressed);
        input.settings = &settings;
        if (const auto requests = engine->tick(input); requests.rebind) input.beginRebind(*requests.rebind);
        EXPECT_EQ(engine->overlays().controls.cursor, c.cursorAfter);
        EXPECT_EQ(engine->overlays().controls.padColumn, c.padAfter);
        EXPECT_EQ(engine->overlay(), c.overlay);
        EXPECT_EQ(engine->settingsChanged(), c.changed);
        EXPECT_EQ(input.rebindPending, c.rebind != Rebind::None);
        if (c.rebind != Rebind::None) {
            EXPECT_EQ(input.rebindController, c.rebind == Rebind::Button);
            EXPECT_FALSE(input.rebindSecondary);
            EXPECT_EQ(romp::actionIndex(input.rebindAction), static_cast<std::size_t>(c.cursor));
        }
        EXPECT_TRUE(played().empty()); // the overlay plays no sounds
        EXPECT_EQ(settings, romp::defaultSettings());
        EXPECT_EQ(engine->world().level.levelTicks, 0u);
    }
}

// The reset row puts back the three binding tables only; without settings it does nothing at all.
// While a binding waits nothing moves, and Escape cancels a key binding but not a button binding.
TEST_F(OverlayRulesTest, ControlsOverlayResetAndWaitingBindings) {
    play();
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    EngineAccess::overlays(*engine).controls.cursor = 11;
    settings.keys.fill(4);
    settings.keys2.fill(5);
    settings.padButtons.fill(-1);
    settings.musicEnabled = false;
    settings.stickDeadzone = 1234;
    romp::Settings expected = settings;
    expected.keys = romp::kDefaultKeys;
    expected.keys2 = romp::kDefaultKeys2;
    expected.padButtons = romp::kDefaultPadButtons;
    romp::Input input;
    input.settings = &settings;
    const auto tick = [&](std::initializer_list<Action> pressed) {
        input.beginFrame();
        pressOnly(input, pressed);
        if (const auto requests = engine->tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    };
    const auto key = [&](std::int32_t scancode) {
        input.beginFrame();
        pressOnly(input, {});
        input.pressKey(scancode);
        engine->tick(input);
    };
    tick({Action::Jump});
    EXPECT_EQ(settings, expected);
    EXPECT_TRUE(engine->settingsChanged());
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
    EXPECT_FALSE(input.rebindPending);

    // A key binding: nothing moves while it waits; Escape cancels it and the row keeps its key.
    EngineAccess::overlays(*engine).controls.cursor = 2;
    tick({Action::Confirm});
    ASSERT_TRUE(input.rebindPending);
    for (Action a : kAllActions) tick({a});
    EXPECT_EQ(engine->overlays().controls.cursor, 2);
    EXPECT_FALSE(engine->overlays().controls.padColumn);
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.keys, romp::kDefaultKeys);
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig); // Escape is the binding's, not Back

    // A button binding: Escape cancels it without closing the overlay (a player without a
    // controller is never stuck); other keys are only key presses, and the next button is the
    // binding.
    tick({Action::Right});
    tick({Action::Jump});
    ASSERT_TRUE(input.rebindPending);
    key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.padButtons, romp::kDefaultPadButtons);
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
    tick({Action::Jump});
    ASSERT_TRUE(input.rebindPending);
    key(SDL_SCANCODE_M);
    EXPECT_TRUE(input.rebindPending);
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    input.beginFrame();
    pressOnly(input, {});
    input.handleEvent(event);
    engine->tick(input);
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.padButtons[2], SDL_CONTROLLER_BUTTON_Y);
    tick({Action::Back});
    EXPECT_EQ(engine->overlay(), Overlay::PauseMenu);

    // Without settings the reset row changes nothing and marks nothing.
    play(false, false);
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    EngineAccess::overlays(*engine).controls.cursor = 11;
    tickPressing({Action::Confirm});
    EXPECT_FALSE(engine->settingsChanged());
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
}

// The main loop's frame of input with a real keyboard: the key's press event, then the keyboard
// snapshot with it held, then the tick and the hand-over of a binding the tick asked for.
class KeyboardFrames {
public:
    KeyboardFrames(romp::GameEngine& engine, romp::Settings& settings) : engine(engine) { input.settings = &settings; }
    void down(std::int32_t scancode) { frame(scancode, true); }
    void up(std::int32_t scancode) { frame(scancode, false); }
    void tap(std::int32_t scancode) {
        down(scancode);
        up(scancode);
    }
    romp::Input input;

private:
    void frame(std::int32_t scancode, bool pressedNow) {
        input.beginFrame();
        keyboard[static_cast<std::size_t>(scancode)] = pressedNow ? 1 : 0;
        if (pressedNow) input.pressKey(scancode);
        input.update(keyboard.data(), static_cast<int>(keyboard.size()));
        if (const auto requests = engine.tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    }
    romp::GameEngine& engine;
    std::array<std::uint8_t, SDL_NUM_SCANCODES> keyboard{};
};

// The key that a binding takes is the binding's alone: the actions it then holds are no presses in
// the same tick. Otherwise a new Jump or Confirm key starts the next binding at once (and the key
// after it silently replaces the one chosen), a new Up or Down key moves the cursor, and the Escape
// that cancels a binding also closes the overlay.
TEST_F(OverlayRulesTest, AKeyTakenByABindingIsNotAlsoAPressInTheOverlay) {
    play();
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    KeyboardFrames keys(*engine, settings);
    const std::size_t jump = romp::actionIndex(Action::Jump);
    EngineAccess::overlays(*engine).controls.cursor = static_cast<std::int32_t>(jump);
    keys.tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(keys.input.rebindPending);
    keys.tap(SDL_SCANCODE_Q);
    EXPECT_EQ(settings.keys[jump], SDL_SCANCODE_Q);
    EXPECT_FALSE(keys.input.rebindPending); // no second binding begun by the new Jump key
    keys.tap(SDL_SCANCODE_DOWN);
    EXPECT_EQ(settings.keys[jump], SDL_SCANCODE_Q);
    EXPECT_EQ(engine->overlays().controls.cursor, static_cast<std::int32_t>(jump) + 1);

    // "down" bound to K: the cursor stays on its row; binding Confirm to Space (also Special's key).
    const std::size_t down = romp::actionIndex(Action::Down);
    EngineAccess::overlays(*engine).controls.cursor = static_cast<std::int32_t>(down);
    keys.tap(SDL_SCANCODE_RETURN);
    keys.tap(SDL_SCANCODE_K);
    EXPECT_EQ(settings.keys[down], SDL_SCANCODE_K);
    EXPECT_EQ(engine->overlays().controls.cursor, static_cast<std::int32_t>(down));
    const std::size_t confirm = romp::actionIndex(Action::Confirm);
    EngineAccess::overlays(*engine).controls.cursor = static_cast<std::int32_t>(confirm);
    keys.tap(SDL_SCANCODE_RETURN);
    keys.tap(SDL_SCANCODE_SPACE);
    EXPECT_EQ(settings.keys[confirm], SDL_SCANCODE_SPACE);
    EXPECT_FALSE(keys.input.rebindPending);

    // Escape cancels the binding and is not also Back; the next Escape is Back again.
    keys.tap(SDL_SCANCODE_SPACE); // Confirm is Space now
    ASSERT_TRUE(keys.input.rebindPending);
    keys.tap(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(keys.input.rebindPending);
    EXPECT_EQ(settings.keys[confirm], SDL_SCANCODE_SPACE);
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
    keys.tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(engine->overlay(), Overlay::PauseMenu);

    // A key the binding did not take keeps its presses in the same tick (as a script gives them).
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    EngineAccess::overlays(*engine).controls.cursor = 0;
    romp::Input input;
    input.settings = &settings;
    input.beginKeyRebind(Action::Left, false);
    input.pressKey(SDL_SCANCODE_G);
    input.pressed[romp::actionIndex(Action::Down)] = true;
    engine->tick(input);
    EXPECT_EQ(engine->overlays().controls.cursor, 1);
}

// The same for a controller button: the actions the taken button holds are no presses in that tick.
TEST_F(OverlayRulesTest, AButtonTakenByABindingIsNotAlsoAPressInTheOverlay) {
    play();
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    EngineAccess::overlays(*engine).controls.padColumn = true;
    EngineAccess::overlays(*engine).controls.cursor = static_cast<std::int32_t>(romp::actionIndex(Action::Confirm));
    romp::Input input;
    input.settings = &settings;
    input.beginButtonRebind(Action::Confirm);
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    input.handleEvent(event);
    ASSERT_FALSE(input.rebindPending);
    EXPECT_EQ(input.rebindEndButton, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // What the controller's button then holds: the new binding and the shoulder's Special.
    input.pressed[romp::actionIndex(Action::Confirm)] = true;
    input.pressed[romp::actionIndex(Action::Special)] = true;
    if (const auto requests = engine->tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    EXPECT_FALSE(input.rebindPending);
    // Another action pressed in that tick still counts.
    input.pressed[romp::actionIndex(Action::Up)] = true;
    if (const auto requests = engine->tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    EXPECT_EQ(engine->overlays().controls.cursor, static_cast<std::int32_t>(romp::actionIndex(Action::Confirm)) - 1);
    EXPECT_FALSE(input.rebindPending);
    input.beginFrame();
    EXPECT_EQ(input.rebindEndButton, -1);
}

// With a controller alone: A on the key column waits for a key, and the Back button (B) cancels
// that wait without also closing the overlay; the next B closes it.
TEST_F(OverlayRulesTest, ControllerBackCancelsAKeyBinding) {
    play();
    EngineAccess::overlay(*engine) = Overlay::ControlsConfig;
    EngineAccess::overlays(*engine).controls.cursor = 2;
    romp::Input input;
    input.settings = &settings;
    // One frame with a controller button going down and the actions it then holds pressed.
    const auto button = [&](SDL_GameControllerButton b) {
        input.beginFrame();
        pressOnly(input, {});
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = static_cast<Uint8>(b);
        input.handleEvent(event);
        for (Action a : kAllActions)
            if (romp::buttonHoldsAction(settings, b, a)) input.pressed[romp::actionIndex(a)] = true;
        if (const auto requests = engine->tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    };
    button(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(input.rebindPending);
    EXPECT_FALSE(input.rebindController);
    button(SDL_CONTROLLER_BUTTON_A); // not a key: still waiting
    EXPECT_TRUE(input.rebindPending);
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(engine->overlay(), Overlay::ControlsConfig);
    EXPECT_EQ(settings, romp::defaultSettings());
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(engine->overlay(), Overlay::PauseMenu);
}

// ---- the text viewer -------------------------------------------------------------------------

// Held Down or Up moves one line on every tick whose count is a multiple of 4, counting on from the
// state the viewer was opened in; Down wins over Up; Back or Confirm leaves after the scroll.
TEST_F(OverlayRulesTest, TextViewerScrollsOnEveryFourthTickAndLeavesAfterScrolling) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "Line " + std::to_string(i) + "\n";
    archive.addText("story.txt", text);
    archivePath = archive.write(dir / "ROMP1.DAT");
    struct Case {
        std::uint32_t openedAt; // the state's ticks when the viewer opens
        std::int32_t scroll;    // set after opening
        bool down, up;
        int ticks;
        std::int32_t scrollAfter;
    };
    const Case cases[] = {
        {0, 0, true, false, 3, 0},  {0, 0, true, false, 4, 1}, {5, 0, true, false, 3, 1},  {5, 0, true, false, 7, 2},
        {3, 0, true, false, 40, 6}, {0, 6, true, false, 8, 6}, {0, 3, false, true, 4, 2},  {2, 3, false, true, 2, 2},
        {0, 1, false, true, 12, 0}, {0, 3, true, true, 4, 4},  {0, 3, false, false, 8, 3}, {7, 0, true, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.openedAt) + " " + std::to_string(c.scroll) + (c.down ? " down" : "") +
                     (c.up ? " up" : "") + " " + std::to_string(c.ticks));
        play();
        engine->setState(GameState::TitleMenu);
        EngineAccess::stateTicks(*engine) = c.openedAt;
        engine->openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
        ASSERT_EQ(engine->screens().textViewer.lines.size(), 20u);
        EXPECT_EQ(engine->stateTicks(), c.openedAt);
        EngineAccess::screens(*engine).textViewer.scroll = c.scroll;
        TickInput held;
        if (c.down) held.hold(Action::Down);
        if (c.up) held.hold(Action::Up);
        for (int i = 0; i < c.ticks; ++i) engine->tick(held.input);
        EXPECT_EQ(engine->screens().textViewer.scroll, c.scrollAfter);
        EXPECT_EQ(engine->state(), GameState::TextViewer);
    }

    // Leaving: only Back and Confirm, and the scroll of that tick is made first.
    for (Action a : kAllActions) {
        SCOPED_TRACE(kActionNames[romp::actionIndex(a)]);
        play();
        engine->setState(GameState::TitleMenu);
        EngineAccess::stateTicks(*engine) = 3;
        engine->openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
        TickInput t;
        t.hold(Action::Down).press(a);
        engine->tick(t.input);
        EXPECT_EQ(engine->screens().textViewer.scroll, 1);
        const bool leaves = a == Action::Back || a == Action::Confirm;
        EXPECT_EQ(engine->state(), leaves ? GameState::TitleMenu : GameState::TextViewer);
        EXPECT_EQ(engine->stateTicks(), leaves ? 0u : 4u);
    }
}

// Every page position against the page drawn from its rules: fourteen lines from the scroll, ten
// pixels apart, colour codes honoured.
TEST_F(OverlayRulesTest, TextViewerPagesMatchAModel) {
    std::string text = "{14}Chapter one{15}\n\n";
    for (int i = 0; i < 8; ++i) text += "A rather long line of the story, number " + std::to_string(i) + ", wrapped.\n";
    archive.addText("story.txt", text);
    archivePath = archive.write(dir / "ROMP1.DAT");
    play();
    engine->setState(GameState::TitleMenu);
    engine->openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
    const std::vector<std::string> lines = engine->screens().textViewer.lines;
    ASSERT_EQ(lines.size(), 2u + 8u * 2u);
    EXPECT_EQ(lines[2], "A rather long line of the story,");
    EXPECT_EQ(lines[3], "number 0, wrapped.");
    TickInput down;
    down.hold(Action::Down);
    for (std::int32_t scroll = 0; scroll <= 4; ++scroll) {
        SCOPED_TRACE(scroll);
        ASSERT_EQ(engine->screens().textViewer.scroll, scroll);
        romp::FrameBuffer want;
        want.setPalette(engine->backdrop()->palette);
        romp::drawTileMap(want, *engine->backdrop(), engine->world().cameraX, engine->world().cameraY, 200);
        romp::drawPanel(want, 12, 12, 296, 176, "{14}THE STORY");
        for (std::size_t i = 0; i < 14 && static_cast<std::size_t>(scroll) + i < lines.size(); ++i)
            romp::drawText(want, 22, 28 + 10 * static_cast<int>(i), lines[static_cast<std::size_t>(scroll) + i], 15,
                           -1);
        romp::drawTextCentred(want, 174, "{7}Up/Down: Scroll   Esc/Enter: Exit", 7, -1);
        EXPECT_EQ(frame().pixels, want.pixels);
        for (int i = 0; i < 4; ++i) engine->tick(down.input);
    }
    for (int i = 0; i < 40; ++i) engine->tick(down.input);
    EXPECT_EQ(engine->screens().textViewer.scroll, 4); // 18 lines less 14
}

TEST(TextWrapRules, Cases) {
    using Lines = std::vector<std::string>;
    const std::string a34(34, 'a');
    struct Case {
        std::string text;
        std::size_t width;
        Lines lines;
    };
    const Case cases[] = {
        {a34, 34, {a34}},
        {a34 + "b", 34, {a34, "b"}},
        {std::string(20, 'b') + " " + std::string(14, 'c'), 34, {std::string(20, 'b'), std::string(14, 'c')}},
        {std::string(40, 'd'), 34, {std::string(34, 'd'), std::string(6, 'd')}},
        {a34 + " tail", 34, {a34, "tail"}},             // the space at the cut index itself
        {"ab cd", 4, {"ab", "cd"}},                     // cut at the space, the space dropped
        {"abc     defgh", 4, {"abc ", "defg", "h"}},    // every space at the cut dropped
        {" abcdef", 4, {" abc", "def"}},                // a space at the piece's start is no cut
        {"ab cd ef gh", 5, {"ab cd", "ef gh"}},         // the space at p + n is the cut
        {"abcd efgh", 4, {"abcd", "efgh"}},             // hard cut exactly at a space
        {"      ", 4, {"    "}},                        // only spaces: the rest is skipped
        {"ab {14}cdefgh", 8, {"ab", "{14}cdef", "gh"}}, // codes count as characters
        {"one\r\ntwo\r\n", 34, {"one", "two"}},         // CR before LF dropped
        {"a\r\rb\n", 34, {"a\r\rb"}},                   // CR inside a line stays
        {"end\r", 34, {"end"}},                         // a final line's CR
        {"\n\nx\n\n", 34, {"", "", "x", ""}},           // empty lines stay, no empty last line
        {"\r", 34, {""}},                               // a final line of one CR has characters
        {"", 34, {}},
        {"\n", 34, {""}},
    };
    for (const Case& c : cases) {
        std::string shown = c.text;
        std::replace(shown.begin(), shown.end(), '\n', '|');
        EXPECT_EQ(romp::wrapText(c.text, c.width), c.lines) << shown << " / " << c.width;
    }
}

} // namespace
