#pragma once
// The running game of one episode: the opened archive, the state machine of the front-end screens
// and play, the world (level, actors, hero), the running tally, the high-score table, the demo
// player and the modal overlays.
//
// The main loop calls `tick` once per 1/60 s, hands on what it returns (a rebinding for the input
// layer, settings to apply and save), calls `render` once per presented frame and reads
// `quitRequested` after each batch of ticks. Tools and tests drive the same
// object without audio, and may step the world directly with `worldStep`.
//
// Every state has one tick function and one screen-drawing function, dispatched by one switch each;
// entering a state always goes through `setState`, which holds every entry effect.

#include "archive/DatArchive.h"
#include "audio/SoundCatalogue.h"
#include "catalogue/Episode.h"
#include "display/FrameBuffer.h"
#include "game/HighScores.h"
#include "game/SaveSlots.h"
#include "input/TickInput.h"
#include "level/Level.h"
#include "settings/Settings.h"
#include "world/ActorSet.h"
#include "world/Camera.h"
#include "world/Controls.h"
#include "world/DemoByte.h"
#include "world/GameStats.h"
#include "world/MessageBox.h"
#include "world/Player.h"
#include "world/World.h"
#include "world/WorldLevel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp {

class AudioSystem;
struct Settings;

enum class GameState : std::uint8_t {
    Logo = 0,          // publisher logo picture
    Intro = 1,         // intro picture with the story lines
    Title = 2,         // title picture scrolling down; starts a demo when idle
    TitleMenu = 3,     // the eight-item title menu
    ChooseSkill = 4,   // skill choice
    Playing = 5,       // a level is being played
    Demo = 6,          // a level plays itself from a recorded demo
    LevelComplete = 7, // the level-complete tally
    EpisodeEnd = 8,    // the scrolling end text of the episode
    GameOver = 9,      // final score and high-score name entry
    HighScores = 10,   // the high-score table
    TextViewer = 11,   // a scrolling text page (story, instructions, hints)
};

// A modal layer over `TitleMenu` or `Playing`.
enum class Overlay : std::uint8_t {
    None = 0,
    StatusScreen = 1,
    PauseMenu = 2,
    ControlsConfig = 3,
    SlotDialog = 4, // save or restore
};

inline constexpr std::uint16_t kDemoEntryKind = 32; // demo recordings are stored as kind 32
inline constexpr std::uint16_t kTextEntryKind = 32; // so are the text pages

// What play hands the world, noted for a recorder while the engine's `playLog` points here: the
// controls of every world step of play (not of a demo) and the levels started, appended as they
// happen. The recorder empties it as it reads it.
struct PlayLog {
    std::vector<Controls> steps;
    std::uint32_t levelStarts = 0;
    std::uint32_t randomAtLevelStart = 0; // the world's random state when the last level started
};

// The controls the play tick hands the world for this input: the four directions and jump held,
// jump, fire and special pressed.
Controls playControls(const TickInput& input);

// The skill a skill-screen cursor selects: Easy (2) for 0, Hard (0) for 2, Medium (1) otherwise.
std::int32_t skillForCursor(std::int32_t cursor);

// The par time of level number `levelNumber` in seconds (5:00 for a number outside 1..10).
std::int32_t parSeconds(std::int32_t levelNumber);

// A count of seconds as minutes and two-digit seconds: "0:05", "12:30".
std::string timeText(std::int32_t seconds);

class GameEngine {
public:
    // Opens the episode's archive (its `archivePath`), loads the high-score table from the
    // working folder and enters `Logo`. False when the archive cannot be opened; the engine is then
    // not used further. `audio` may be null (silence).
    bool initialise(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
                    const std::filesystem::path& newWorkingFolder, std::string* error = nullptr);
    // The same on an archive already opened from the episode's file, whose bytes the engine then
    // shares instead of reading the file a second time.
    bool initialise(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
                    const std::filesystem::path& newWorkingFolder, const DatArchive& opened);

    // What a tick asks of the program around it: a rebinding for the input layer to begin (it takes
    // the next key or button press as the binding), and whether the settings changed (to be applied
    // and saved).
    struct TickRequests {
        std::optional<RebindRequest> rebind;
        bool settingsChanged = false;
    };

    // One step of 1/60 s with the tick's input.
    TickRequests tick(const TickInput& input);

    // Draws the current state into the frame (the frame is cleared first).
    void render(FrameBuffer& frame) const;

    // Enters a state with its entry effects (backdrop, camera, music, the state's own set-up).
    void setState(GameState s);

    // A new game at `skill` from level `levelIndex`; false (with the tally already reset) when the
    // level cannot be started.
    bool startNewGame(std::int32_t skill, std::int32_t levelIndex);

    // Loads and enters level `levelIndex` (clamped to the list). False when the episode has no
    // levels or the map cannot be loaded; then nothing changes.
    bool startLevel(std::int32_t levelIndex);

    // One step of the world: hero, actors, hits, events, camera, victory, exit and death. Acts only
    // in `Playing` and `Demo`.
    void worldStep(const Controls& controls);

    // Moves the camera toward the hero; with `snap` it jumps there.
    void followCamera(bool snap);

    // Replaces the backdrop with the map `mapName`; on failure the old one stays and the result is false.
    bool loadBackdrop(const std::string& mapName);

    // Shows the message box over play for `ticks` world steps.
    void showMessage(std::string title, std::string text, std::int32_t ticks);

    // Fills the text viewer from the text entry `entryName` and enters `TextViewer` without the
    // entry effects of `setState`; leaving it returns to `returnTo`.
    void openTextViewer(std::string title, const std::string& entryName, GameState returnTo);

    // Opens the save (`saves`) or restore dialog on its first slot.
    void openSlotDialog(bool saves);

    // Writes the frame as it would be drawn now to the first free "romp_NNNN.png" of the working
    // folder and says so in the message box (or why it could not).
    void saveScreenshot();

    // The status screen's direction to the nearest closed pet cage: "UP ", "DOWN ", "LEFT",
    // "RIGHT", the two joined, "NEARBY!", or "ALL FREE - HEAD TO EXIT!" when every pet is free.
    std::string petDirectionText() const;

    // How far the backdrop scrolls down: its height in pixels less 200, at least 0 (0 without one).
    std::int32_t maxScrollY() const;

    // The data, in declaration order.
    Episode episode;
    std::filesystem::path archivePath;
    DatArchive archive;
    Settings* settings = nullptr; // not owned
    AudioSystem* audio = nullptr; // not owned; null means silence
    std::filesystem::path workingFolder;
    GameState state = GameState::Logo;
    GameState returnState = GameState::TitleMenu; // where the text viewer returns
    Overlay overlay = Overlay::None;
    std::optional<Level> backdrop; // the map behind the front-end screens
    // The played world: level, actors, hero, random state (never reseeded: new games and demos
    // continue it) and the camera, which also scrolls the front-end backdrop.
    World world;
    GameStats stats;
    std::vector<HighScoreEntry> highScores;
    std::vector<HighScoreEntry> unsavedHighScores; // entered, but not yet in the file (a save failed)
    std::vector<std::uint8_t> demoData;
    std::size_t demoPosition = 0;
    std::int32_t demoCounter = 0;
    std::uint32_t stateTicks = 0;
    std::int32_t fade = 255;
    std::int32_t menuCursor = 0;  // title menu 0..7, pause menu 0..9
    std::int32_t skillCursor = 1; // 0 Easy, 1 Medium, 2 Hard, in screen order
    std::int32_t controlsCursor = 0;
    bool controlsPadColumn = false;
    // A rebinding the controls overlay has asked for in this tick; `tick` hands it on.
    std::optional<RebindRequest> rebindRequest;
    bool controlsKeyRefused = false; // the pending binding refused a key the settings cannot hold
    bool slotDialogSaves = true;
    std::int32_t slotCursor = 0;
    bool nameEntryActive = false;
    std::string nameEntry;
    std::int32_t nameCursor = 0;  // the letter a controller edits in the name entry
    bool nameCursorShown = false; // the controller was used last, so its cursor is drawn
    std::string viewerTitle;
    std::vector<std::string> textLines;
    std::int32_t textScroll = 0;
    MessageBox message;
    bool quitRequested = false;
    bool settingsChanged = false; // the last tick changed the settings; `tick` reports it too
    std::int32_t levelBonus = 0;
    bool beatPar = false;
    PlayLog* playLog = nullptr; // not owned; null: play is not noted

private:
    bool start(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
               const std::filesystem::path& newWorkingFolder, const DatArchive* opened, std::string* error);
    // The message box over the screen, while it is shown.
    void drawMessage(FrameBuffer& frame) const;

    // Entry effects that need more than a line (front-end screens).
    void computeLevelBonus();
    void buildEndText();
    void playMusic(const std::string& name, bool loop) const;
    void playSound(SoundId id, std::int32_t priority) const;

    // The demo start of the idle title screen.
    void startDemo();

    // One tick of each state.
    void tickLogo(const TickInput& input);
    void tickIntro(const TickInput& input);
    void tickTitle(const TickInput& input);
    void tickTitleMenu(const TickInput& input);
    void tickChooseSkill(const TickInput& input);
    void tickPlaying(const TickInput& input);
    void tickDemo(const TickInput& input);
    void tickLevelComplete(const TickInput& input);
    void tickEpisodeEnd(const TickInput& input);
    void tickGameOver(const TickInput& input);
    void tickHighScores(const TickInput& input);
    void tickTextViewer(const TickInput& input);

    // The input of an open overlay; nothing else runs in that tick.
    void tickOverlay(const TickInput& input);
    // The title menu's own input (no overlay open).
    void tickMenuInput(const TickInput& input);
    // The game-over name entry.
    void tickNameEntry(const TickInput& input);
    // The hot keys of play (save keys and cheats), tested on the tick's last key; true when the
    // world is not to step this tick.
    bool tickPlayHotKeys(const TickInput& input);
    // The cheat keys F6, F7, F8; true when the world is not to step this tick.
    bool tickCheatKeys(std::int32_t scancode);
    // The status screen's and the pause menu's input.
    void tickStatusScreen(const TickInput& input);
    void tickPauseMenu(const TickInput& input);

    // From the hero (coordinates truncated) to the nearest closed pet cage; none when every pet is free.
    struct PetDirection {
        std::int64_t dx = 0;
        std::int64_t dy = 0;
    };
    std::optional<PetDirection> nearestPetDirection() const;

    // Saves (SaveSlots.cpp): the record of the running game with label `name`; a record applied to
    // the game (its tally, then its level restarted; false when the level could not start); the
    // slot dialog's input; the quick save and restore keys of play.
    SaveRecord saveRecordFromGame(std::string name) const;
    bool applySaveRecord(const SaveRecord& record);
    void tickSlotDialog(const TickInput& input);
    void tickSaveKeys(std::int32_t scancode);
    void drawSlotDialog(FrameBuffer& frame) const;

    // The controls overlay (ControlsOverlay.cpp).
    void tickControlsOverlay(const TickInput& input);
    void drawControlsOverlay(FrameBuffer& frame) const;

    // Drawing.
    void drawBackdrop(FrameBuffer& frame) const;
    void drawPlay(FrameBuffer& frame) const;
    void drawScreen(FrameBuffer& frame) const; // the current front-end state's own screen
    void drawHud(FrameBuffer& frame) const;
    void drawOverlay(FrameBuffer& frame) const;
    void drawLogoScreen(FrameBuffer& frame) const;
    void drawIntroScreen(FrameBuffer& frame) const;
    void drawTitleScreen(FrameBuffer& frame) const;
    void drawTitleMenuScreen(FrameBuffer& frame) const;
    void drawSkillScreen(FrameBuffer& frame) const;
    void drawLevelCompleteScreen(FrameBuffer& frame) const;
    void drawEpisodeEndScreen(FrameBuffer& frame) const;
    void drawGameOverScreen(FrameBuffer& frame) const;
    void drawHighScoresScreen(FrameBuffer& frame) const;
    void drawTextViewerScreen(FrameBuffer& frame) const;
    void drawStatusScreen(FrameBuffer& frame) const;
    void drawPauseMenu(FrameBuffer& frame) const;
};

} // namespace romp
