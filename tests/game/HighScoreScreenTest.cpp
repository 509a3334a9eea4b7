// The name entry by controller, the high-score table screen and the text viewer's page.

#include "EngineFixture.h"
#include "ui/Draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace enginetest;
using romp::Action;
using romp::GameState;

class HighScoreScreenTest : public ::testing::Test {
protected:
    romptest::TempDir dir;
    ArchiveBuilder archive;
    romp::GameEngine engine;

    void SetUp() override { addFrontEnd(archive); }
    void start() {
        const auto path = archive.write(dir / "ROMP1.DAT");
        ASSERT_TRUE(engine.initialise(testEpisode(path, {}), nullptr, nullptr, dir.path()));
    }
    void button(std::int32_t b) {
        romp::Input in;
        in.lastButton = b;
        engine.tick(in);
    }
    void gameOver(std::int32_t score) {
        EngineAccess::stats(engine).score = score;
        EngineAccess::stats(engine).levelIndex = 4;
        engine.setState(GameState::GameOver);
        ASSERT_TRUE(engine.screens().gameOver.nameEntryActive);
    }
};

constexpr std::int32_t kA = 0, kB = 1, kUp = 11, kDown = 12, kLeft = 13, kRight = 14;

TEST_F(HighScoreScreenTest, ControllerEntersANameLetterByLetter) {
    start();
    gameOver(6000);
    button(kUp); // a new place gets 'A'
    button(kUp);
    EXPECT_EQ(engine.screens().gameOver.name, "B");
    button(kRight);
    button(kDown); // 'A' again, then one step back wraps to the end of the letters
    button(kDown);
    EXPECT_EQ(engine.screens().gameOver.name, "B&");
    button(kLeft);
    button(kLeft); // stops at the first letter
    button(kDown);
    EXPECT_EQ(engine.screens().gameOver.name, "A&");
    EXPECT_EQ(engine.screens().gameOver.nameCursor, 0);
    button(kB); // removes the last letter
    EXPECT_EQ(engine.screens().gameOver.name, "A");

    // The cursor never passes the fifteenth place.
    for (int i = 0; i < 20; ++i) {
        button(kRight);
        button(kUp);
    }
    EXPECT_EQ(engine.screens().gameOver.name, "AAAAAAAAAAAAAAG"); // the last six steps change the fifteenth letter
    EXPECT_EQ(engine.screens().gameOver.nameCursor, 14);

    // The keyboard's rules stay as they are: typing goes to the end, and is refused when full.
    romp::Input typed;
    typed.typedChar = 'z';
    engine.tick(typed);
    EXPECT_EQ(engine.screens().gameOver.name.size(), 15u);
    romp::Input backspace;
    backspace.lastScancode = 42;
    engine.tick(backspace);
    engine.tick(typed);
    EXPECT_EQ(engine.screens().gameOver.name, "AAAAAAAAAAAAAAz");
    // The keyboard's arrows are not the d-pad: they change nothing here.
    tickPressed(engine, Action::Up);
    tickPressed(engine, Action::Left);
    EXPECT_EQ(engine.screens().gameOver.name, "AAAAAAAAAAAAAAz");

    button(kA);
    EXPECT_EQ(engine.state(), GameState::HighScores);
    EXPECT_EQ(romp::loadHighScores(dir / "score.qz1")[9], (romp::HighScoreEntry{"AAAAAAAAAAAAAAz", 6000, 5}));
}

// A bar would split the name in the score file (a name "x|9" would come back as "x" with a score
// of 9): it is not taken, every other printable character is, and the entry survives a reload.
TEST_F(HighScoreScreenTest, NameEntryRefusesTheScoreFileSeparator) {
    start();
    gameOver(6000);
    for (char c : std::string("x|9 {~}")) {
        romp::Input typed;
        typed.typedChar = c;
        engine.tick(typed);
    }
    EXPECT_EQ(engine.screens().gameOver.name, "x9 {~}");
    tickPressed(engine, Action::Confirm);
    ASSERT_EQ(engine.state(), GameState::HighScores);
    const auto reloaded = romp::loadHighScores(dir / "score.qz1");
    EXPECT_EQ(reloaded, engine.highScores());
    EXPECT_EQ(reloaded[9], (romp::HighScoreEntry{"x9 {~}", 6000, 5}));
}

TEST_F(HighScoreScreenTest, TableScreenLinesAndGameOverCursor) {
    start();
    EngineAccess::highScores(engine) = {{"Ann", 300, 1}, {"A name of twenty chars", 7, 2}};
    engine.setState(GameState::HighScores);
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected;
    expected.setPalette(frame.palette);
    romp::drawTileMap(expected, *engine.backdrop(), engine.world().cameraX, engine.world().cameraY, 200);
    romp::drawPanel(expected, 28, 16, 264, 168, "{14}TOP ROMPERS");
    romp::drawText(expected, 38, 34, " 1. Ann                 300", 14, -1);
    romp::drawText(expected, 38, 47, " 2. A name of twenty chars       7", 15, -1);
    romp::drawTextCentred(expected, 168, "{7}Press any key / button to return", 7, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);

    // The tenth rank reads "10. ".
    EngineAccess::highScores(engine) = romp::defaultHighScores();
    engine.render(frame);
    romp::FrameBuffer tenth = frame;
    romp::drawText(tenth, 38, 34 + 13 * 9, "10. S. Morrow          5000", 15, -1);
    EXPECT_EQ(frame.pixels, tenth.pixels);

    // The underline under the controller's letter shows only after a controller button.
    gameOver(6000);
    for (char c : std::string("Abc")) {
        romp::Input typed;
        typed.typedChar = c;
        engine.tick(typed);
    }
    EngineAccess::stateTicks(engine) = 0; // caret off
    romp::FrameBuffer keyboardOnly;
    engine.render(keyboardOnly);
    button(kLeft);
    EngineAccess::stateTicks(engine) = 0;
    romp::FrameBuffer withCursor;
    engine.render(withCursor);
    EXPECT_NE(withCursor.pixels, keyboardOnly.pixels);
    romp::drawText(keyboardOnly, 78 + 8 * 2, 110, "_", 14, -1);
    EXPECT_EQ(withCursor.pixels, keyboardOnly.pixels);
}

// The columns of a line: rank in 2, ". ", the name padded to 15 (never cut), the score in 8 (never cut).
TEST_F(HighScoreScreenTest, TableLinesKeepTheirColumnsForEveryWidth) {
    start();
    EngineAccess::highScores(engine) = {{"", 12345678, 1},
                                        {"ABCDEFGHIJKLMNO", 1234567, 1},
                                        {"ABCDEFGHIJKLMNOP", -5, 1},
                                        {"x", 123456789, 1},
                                        {"{12}Red", 0, 1}};
    const std::string lines[] = {
        " 1.                12345678",  " 2. ABCDEFGHIJKLMNO 1234567",
        " 3. ABCDEFGHIJKLMNOP      -5", " 4. x              123456789",
        " 5. {12}Red               0", // the colour code counts towards the 15
    };
    engine.setState(GameState::HighScores);
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected;
    expected.setPalette(frame.palette);
    romp::drawTileMap(expected, *engine.backdrop(), engine.world().cameraX, engine.world().cameraY, 200);
    romp::drawPanel(expected, 28, 16, 264, 168, "{14}TOP ROMPERS");
    for (int j = 0; j < 5; ++j) romp::drawText(expected, 38, 34 + 13 * j, lines[j], j == 0 ? 14 : 15, -1);
    romp::drawTextCentred(expected, 168, "{7}Press any key / button to return", 7, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);
}

TEST_F(HighScoreScreenTest, TextViewerPageShowsFourteenLinesFromTheScroll) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "Line " + std::to_string(i) + "\n";
    archive.addText("story.txt", text);
    start();
    engine.setState(GameState::TitleMenu);
    engine.openTextViewer("THE STORY", "story.txt", GameState::TitleMenu);
    EngineAccess::screens(engine).textViewer.scroll = 3;
    romp::FrameBuffer frame;
    engine.render(frame);
    romp::FrameBuffer expected;
    expected.setPalette(frame.palette);
    romp::drawTileMap(expected, *engine.backdrop(), engine.world().cameraX, engine.world().cameraY, 200);
    romp::drawPanel(expected, 12, 12, 296, 176, "{14}THE STORY");
    for (int i = 0; i < 14; ++i) romp::drawText(expected, 22, 28 + 10 * i, "Line " + std::to_string(3 + i), 15, -1);
    romp::drawTextCentred(expected, 174, "{7}Up/Down: Scroll   Esc/Enter: Exit", 7, -1);
    EXPECT_EQ(frame.pixels, expected.pixels);

    // A page of 14 lines or fewer does not scroll.
    engine.openTextViewer("INSTRUCTIONS", "instr.txt", GameState::TitleMenu);
    TickInput down;
    down.hold(Action::Down);
    for (int i = 0; i < 20; ++i) engine.tick(down.input);
    EXPECT_EQ(engine.screens().textViewer.scroll, 0);
}

} // namespace
