// The controls overlay: its visible rows, rebinding through the input layer, refused keys, the reset.

#include "EngineFixture.h"
#include "input/Input.h"
#include "settings/Settings.h"
#include "ui/Draw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace enginetest;
using romp::Action;
using romp::GameState;
using romp::Overlay;

class ControlsOverlayTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;
    romp::Settings settings;
    romp::Input input; // one input for the whole run, as the main loop has

    void SetUp() override {
        addFrontEnd(archive);
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, {}), &settings, nullptr, dir.path()));
        input.settings = &settings;
        engine.setState(GameState::TitleMenu);
        EngineAccess::overlay(engine) = Overlay::ControlsConfig;
    }
    // One tick with `a` pressed (or nothing), then the main loop's hand-over of a rebinding.
    void tick(std::optional<Action> a = std::nullopt) {
        input.beginFrame();
        input.pressed.fill(false);
        if (a) input.pressed[romp::actionIndex(*a)] = true;
        if (const auto requests = engine.tick(input); requests.rebind) input.beginRebind(*requests.rebind);
    }
    // One tick in which `scancode` was pressed.
    void key(std::int32_t scancode) {
        input.beginFrame();
        input.pressed.fill(false);
        input.pressKey(scancode);
        engine.tick(input);
    }
    // Whether `text` at (x, y) in `colour` is what the overlay shows there.
    bool shows(int x, int y, const std::string& text, int colour) {
        romp::FrameBuffer frame;
        engine.render(frame);
        romp::FrameBuffer over = frame;
        romp::drawText(over, x, y, text, colour, -1);
        return over.pixels == frame.pixels;
    }
};

TEST_F(ControlsOverlayTest, VisibleRowsFollowTheCursor) {
    EXPECT_TRUE(shows(18, 34, ">left", 14));
    EXPECT_TRUE(shows(114, 34, "Left", 10)); // the selected row's key column
    EXPECT_TRUE(shows(218, 34, "dpleft", 11));
    EXPECT_TRUE(shows(18, 34 + 12 * 10, " back", 7)); // rows 0..10, the reset row hidden
    EXPECT_FALSE(shows(18, 34 + 12 * 10, " fire", 7));

    EngineAccess::overlays(engine).controls.cursor = 10;
    EXPECT_TRUE(shows(18, 34, " right", 7)); // rows 1..11
    EXPECT_TRUE(shows(22, 34 + 12 * 10, "  Reset Controls to Defaults", 15));
    EXPECT_TRUE(shows(114, 34 + 12 * 9, "Escape", 10));
    EXPECT_TRUE(shows(114, 34 + 12 * 8, "Return", 15));

    EngineAccess::overlays(engine).controls.cursor = 0;
    tick(Action::Up); // up from the first row selects the reset row
    EXPECT_EQ(engine.overlays().controls.cursor, 11);
    EXPECT_TRUE(shows(18, 34, " up", 7)); // rows 2..11: ten lines
    EXPECT_TRUE(shows(22, 34 + 12 * 9, "{14}> Reset Controls to Defaults", 15));

    // An unbound button and a key without a name show "---".
    settings.padButtons[romp::actionIndex(Action::Up)] = -1;
    settings.keys[romp::actionIndex(Action::Up)] = 0;
    EXPECT_TRUE(shows(218, 34, "---", 11));
    EXPECT_TRUE(shows(114, 34, "---", 15));
}

TEST_F(ControlsOverlayTest, RebindingRefusedKeysAndReset) {
    tick(Action::Down); // row 1, "right"
    tick(Action::Confirm);
    ASSERT_TRUE(input.rebindPending);
    EXPECT_TRUE(engine.settingsChanged());

    // While the binding waits, arrows and Back do nothing here.
    tick(Action::Back);
    tick(Action::Down);
    EXPECT_EQ(engine.overlay(), Overlay::ControlsConfig);
    EXPECT_EQ(engine.overlays().controls.cursor, 1);

    // Keys the settings file cannot hold are refused; the overlay says so and keeps waiting.
    key(100); // the non-US backslash: no name
    EXPECT_TRUE(input.rebindPending);
    EXPECT_TRUE(engine.overlays().controls.keyRefused);
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected = frame;
    romp::drawTextCentred(expected, 165, "{12}That key cannot be bound.", 12, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);
    key(50); // its name is "#"
    EXPECT_TRUE(input.rebindPending);
    EXPECT_EQ(settings.keys[1], romp::kDefaultKeys[1]);

    key(romp::keyFromName("d"));
    EXPECT_FALSE(input.rebindPending);
    EXPECT_EQ(settings.keys[romp::actionIndex(Action::Right)], 7);
    tick();
    EXPECT_FALSE(engine.overlays().controls.keyRefused);
    EXPECT_TRUE(shows(114, 46, "D", 10));

    // The controller column: the next button becomes the binding.
    tick(Action::Left);
    EXPECT_TRUE(engine.overlays().controls.padColumn);
    tick(Action::Jump);
    ASSERT_TRUE(input.rebindPending);
    EXPECT_TRUE(input.rebindController);
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = 3;
    input.handleEvent(event);
    EXPECT_EQ(settings.padButtons[1], 3);

    // The reset row puts all three tables back and nothing else.
    settings.keys2[0] = 99;
    settings.musicVolume = 3;
    EngineAccess::overlays(engine).controls.cursor = 11;
    tick(Action::Confirm);
    EXPECT_EQ(settings.keys, romp::kDefaultKeys);
    EXPECT_EQ(settings.keys2, romp::kDefaultKeys2);
    EXPECT_EQ(settings.padButtons, romp::kDefaultPadButtons);
    EXPECT_EQ(settings.musicVolume, 3);

    // Leaving saves the settings and returns to the bare menu (or the pause menu over play).
    tick(Action::Back);
    EXPECT_EQ(engine.overlay(), Overlay::None);
    EXPECT_TRUE(engine.settingsChanged());
}

// Without a settings record the overlay shows its frame only; Confirm on an action row still marks
// the settings as changed, but asks the input layer for no binding it could never take.
TEST_F(ControlsOverlayTest, WithoutSettingsConfirmAsksForNoBinding) {
    romp::GameEngine bare;
    ASSERT_TRUE(bare.initialise(testEpisode(dir / "ROMP1.DAT", {}), nullptr, nullptr, dir.path()));
    bare.setState(GameState::TitleMenu);
    EngineAccess::overlay(bare) = Overlay::ControlsConfig;
    const auto requests = tickPressed(bare, Action::Confirm);
    EXPECT_TRUE(requests.settingsChanged);
    EXPECT_TRUE(bare.settingsChanged());
    EXPECT_FALSE(requests.rebind);
    tickPressed(bare, Action::Down);
    EXPECT_EQ(bare.overlays().controls.cursor, 1); // not waiting for a key
}

} // namespace
