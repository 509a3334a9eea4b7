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
// The engine's data is private. Callers read it through the read-only accessors and change it
// only by ticking, by the named operations below (starting a game or a level, a recorder's log,
// a recording's random state) or, in tests alone, through `TestAccess`.
//
// Each state and each overlay is its own small type with its own fields, tick and drawing
// (Screens.h); the engine holds one of each and dispatches to the one `state` or `overlay` names.
// Every change of state goes through one entry, whose common part `setState` runs in full.

#include "archive/DatArchive.h"
#include "audio/SoundCatalogue.h"
#include "catalogue/Episode.h"
#include "display/FrameBuffer.h"
#include "game/GameState.h"
#include "game/HighScores.h"
#include "game/SaveSlots.h"
#include "game/Screens.h"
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

    // Enters a state afresh: closes any overlay, restarts the tick count, full brightness, no
    // message, the title menu on its first item; then the state's own entry effects (backdrop,
    // camera, music, its set-up).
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
    // entry effects of `setState`; leaving it returns to `returnTo` as it was left.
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

    // What the program around the engine, the tools and the tests read.
    const Episode& episode() const { return episode_; }
    const DatArchive& archive() const { return archive_; } // the episode's archive, opened once
    const Settings* settings() const { return settings_; }
    const std::filesystem::path& workingFolder() const { return workingFolder_; }
    GameState state() const { return state_; }
    Overlay overlay() const { return overlay_; }
    const std::optional<Level>& backdrop() const { return backdrop_; } // the map behind the front-end screens
    const World& world() const { return world_; }
    const GameStats& stats() const { return stats_; }
    const std::vector<HighScoreEntry>& highScores() const { return highScores_; }
    // Entered, but not yet in the file (a save failed).
    const std::vector<HighScoreEntry>& unsavedHighScores() const { return unsavedHighScores_; }
    std::uint32_t stateTicks() const { return stateTicks_; } // ticks since the state was entered
    std::int32_t fade() const { return fade_; }              // the frame's brightness, 255 at full
    const MessageBox& message() const { return message_; }
    bool quitRequested() const { return quitRequested_; }
    bool settingsChanged() const { return settingsChanged_; } // the last tick changed the settings
    const ScreenTable& screens() const { return screens_; }
    const OverlayTable& overlays() const { return overlays_; }

    // Replaces the world's random state, as a recording whose header names the state its level
    // began with replays it.
    void setRandomState(std::uint32_t randomState) { world_.randomState = randomState; }

    // Notes play into `log` from now on (null: play is not noted); the log is not owned and must
    // outlive the engine or be detached first.
    void setPlayLog(PlayLog* log) { playLog_ = log; }
    const PlayLog* playLog() const { return playLog_; }

    // The door through which a test puts the engine into a situation its input does not reach
    // simply; declared here and defined only by the tests (tests/support/EngineAccess.h).
    struct TestAccess;

private:
    friend struct TestAccess;

    // The game's data.
    Episode episode_;
    DatArchive archive_;
    Settings* settings_ = nullptr; // not owned
    std::filesystem::path workingFolder_;
    GameState state_ = GameState::Logo;
    Overlay overlay_ = Overlay::None;
    std::optional<Level> backdrop_; // the map behind the front-end screens
    // The played world: level, actors, hero, random state (never reseeded: new games and demos
    // continue it) and the camera, which also scrolls the front-end backdrop.
    World world_;
    GameStats stats_;
    std::vector<HighScoreEntry> highScores_;
    std::vector<HighScoreEntry> unsavedHighScores_; // entered, but not yet in the file (a save failed)
    std::uint32_t stateTicks_ = 0;                  // ticks since the state was entered
    std::int32_t fade_ = 255;
    MessageBox message_;
    bool quitRequested_ = false;
    bool settingsChanged_ = false; // the last tick changed the settings; `tick` reports it too
    PlayLog* playLog_ = nullptr;   // not owned; null: play is not noted

    // Each screen and overlay with its own fields; `state_` and `overlay_` name the ones that run.
    ScreenTable screens_;
    OverlayTable overlays_;

    friend struct LogoScreen;
    friend struct IntroScreen;
    friend struct TitleScreen;
    friend struct TitleMenuScreen;
    friend struct SkillScreen;
    friend struct PlayScreen;
    friend struct DemoScreen;
    friend struct LevelCompleteScreen;
    friend struct EpisodeEndScreen;
    friend struct GameOverScreen;
    friend struct HighScoresScreen;
    friend struct TextViewerScreen;
    friend struct StatusOverlay;
    friend struct PauseMenuOverlay;
    friend struct ControlsOverlay;
    friend struct SlotDialogOverlay;

    // How a state is entered. Every change of `state` goes through `enterState`.
    enum class StateEntry : std::uint8_t {
        Fresh,  // `setState`: the shared resets, then the state's own entry effects
        Level,  // a level just started: no overlay, the tick count restarted, no message
        Over,   // the text viewer opened over the screen: nothing else changes
        Resume, // back from the text viewer to the screen as it was left: the tick count restarted
    };
    void enterState(GameState s, StateEntry entry);

    bool start(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
               const std::filesystem::path& newWorkingFolder, const DatArchive* opened, std::string* error);
    void playMusic(const std::string& name, bool loop) const;
    void playSound(SoundId id, std::int32_t priority) const;

    // The overlays' openings (each on its first row), their closing, and the way back from an
    // overlay the pause menu opened (to the pause menu over play, else closed).
    void openStatus();
    void openPauseMenu();
    void openControls();
    void closeOverlay();
    void backFromOverlay();
    // The input and the drawing of the open overlay.
    void tickOverlay(const TickInput& input);
    void drawOverlay(FrameBuffer& frame) const;

    // Drawing shared by the screens: the backdrop with its placements (without the skill screen's
    // cursors there), the played world, the HUD over it and the message box.
    void drawBackdrop(FrameBuffer& frame) const;
    void drawWorld(FrameBuffer& frame) const;
    void drawHud(FrameBuffer& frame) const;
    void drawMessage(FrameBuffer& frame) const;

    // From the hero (coordinates truncated) to the nearest closed pet cage; none when every pet is free.
    struct PetDirection {
        std::int64_t dx = 0;
        std::int64_t dy = 0;
    };
    std::optional<PetDirection> nearestPetDirection() const;

    // Saves: the record of the running game with label `name`; a record applied to the game (its
    // tally, then its level restarted; false when the level could not start).
    SaveRecord saveRecordFromGame(std::string name) const;
    bool applySaveRecord(const SaveRecord& record);

    // A rebinding the controls overlay has asked for in this tick; `tick` hands it on.
    std::optional<RebindRequest> rebindRequest;

    std::filesystem::path archivePath; // the episode's archive file
    AudioSystem* audio = nullptr;      // not owned; null means silence
};

} // namespace romp
