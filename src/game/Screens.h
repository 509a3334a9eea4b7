#pragma once
// The engine's screens and overlays, each a small type with its own fields, its tick and its
// drawing; the engine (GameEngine.h) holds one of each in a table and dispatches to the one its
// state or overlay names.
//
// A state's `enter` holds its own entry effects; the engine runs it from `setState`, after the
// resets every entry shares. A screen's fields live as long as the engine: those an entry does not
// set keep their values (the title menu's cursor under the text viewer, the controls overlay's
// column between openings), as the screens always have.

#include "game/GameState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace romp {

struct FrameBuffer;
class GameEngine;
struct TickInput;

// The publisher's logo fading in and out over its picture.
struct LogoScreen {
    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The intro picture with the story lines.
struct IntroScreen {
    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The title picture scrolling down; it starts a demo when left idle.
struct TitleScreen {
    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The eight-item title menu.
struct TitleMenuScreen {
    std::int32_t cursor = 0; // item 0..7

    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The skill choice.
struct SkillScreen {
    std::int32_t cursor = 1; // 0 Easy, 1 Medium, 2 Hard, in screen order

    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// A level being played: the overlays over it, the hot keys, the world step; the world and the HUD.
struct PlayScreen {
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;

private:
    // The quick save and restore keys, then the cheats, tested on the tick's last key; true when
    // the world is not to step this tick.
    static bool tickHotKeys(GameEngine& engine, std::int32_t scancode);
    static void tickSaveKeys(GameEngine& engine, std::int32_t scancode);
    static bool tickCheatKeys(GameEngine& engine, std::int32_t scancode);
};

// A level playing itself from a recorded demo, one byte of controls a tick.
struct DemoScreen {
    std::vector<std::uint8_t> data; // the demo being played
    std::size_t position = 0;       // the next byte
    std::int32_t counter = 0;       // counts demo starts; picks the file and the level

    // The idle title screen's demo start: the next demo file on its level. Nothing happens when the
    // file is missing or empty (the next call tries the next file) or its level cannot start.
    void start(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The level-complete tally.
struct LevelCompleteScreen {
    std::int32_t bonus = 0; // the bonus awarded on entry
    bool beatPar = false;   // the level was finished within its par time

    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The scrolling end text of the episode.
struct EpisodeEndScreen {
    std::vector<std::string> lines;
    std::int32_t scroll = 0; // the first line shown

    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The final score and, when it earns a place, the high-score name entry.
struct GameOverScreen {
    bool nameEntryActive = false; // the name entry is open
    std::string name;             // the name being typed
    std::int32_t nameCursor = 0;  // the letter a controller edits
    bool nameCursorShown = false; // the controller was used last, so its cursor is drawn

    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;

private:
    void tickNameEntry(GameEngine& engine, const TickInput& input);
};

// The high-score table.
struct HighScoresScreen {
    void enter(GameEngine& engine);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// A scrolling text page (story, instructions, hints) over the screen it was opened from, which it
// returns to as that screen was left.
struct TextViewerScreen {
    std::string title;
    std::vector<std::string> lines;
    std::int32_t scroll = 0;                   // the first line shown
    GameState returnTo = GameState::TitleMenu; // where leaving goes

    // Fills the page from the text entry `entryName` (a line saying there is none when it is missing).
    void open(GameEngine& engine, std::string newTitle, const std::string& entryName, GameState newReturnTo);
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The tally, the time and the nearest pet's direction, over play.
struct StatusOverlay {
    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The pause menu over play: ten items, four of them settings toggles.
struct PauseMenuOverlay {
    std::int32_t cursor = 0; // item 0..9

    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The eleven actions with their first key and controller button, rebinding either, and the reset of
// all bindings.
struct ControlsOverlay {
    std::int32_t cursor = 0; // rows 0..10 the actions, row 11 the reset line
    bool padColumn = false;  // the controller column is edited; kept from one opening to the next
    bool keyRefused = false; // the pending binding refused a key the settings cannot hold

    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// The save or restore dialog of the ten slots.
struct SlotDialogOverlay {
    bool saves = true;       // saves (true) or restores (false)
    std::int32_t cursor = 0; // slot 0..9

    void tick(GameEngine& engine, const TickInput& input);
    void draw(const GameEngine& engine, FrameBuffer& frame) const;
};

// One of each screen, by state.
struct ScreenTable {
    LogoScreen logo;
    IntroScreen intro;
    TitleScreen title;
    TitleMenuScreen titleMenu;
    SkillScreen chooseSkill;
    PlayScreen playing;
    DemoScreen demo;
    LevelCompleteScreen levelComplete;
    EpisodeEndScreen episodeEnd;
    GameOverScreen gameOver;
    HighScoresScreen highScores;
    TextViewerScreen textViewer;
};

// One of each overlay.
struct OverlayTable {
    StatusOverlay status;
    PauseMenuOverlay pauseMenu;
    ControlsOverlay controls;
    SlotDialogOverlay slotDialog;
};

} // namespace romp
