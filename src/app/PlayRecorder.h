#pragma once
// Records the first level played from a new game as demo bytes, one per world step, so that
// `romp-dat play` can replay it for a bug report. The engine notes in the recorder's log the
// controls of each world step of play and each level it starts; around each tick the recorder reads
// the log, and it sees the level end when play leaves it. Recording changes nothing in the game: the
// file's header carries the world's random state at the level's start for the replay.

#include "game/GameEngine.h"
#include "game/Recording.h"
#include "world/DemoByte.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace romp {

// A path as one argument of a shell command line, in double quotes when it needs them.
std::string commandArgument(const std::string& text);

class PlayRecorder {
public:
    enum class Phase : std::uint8_t { Waiting, Recording, Finished };

    PlayRecorder() = default;
    ~PlayRecorder() {
        if (engine && engine->playLog() == &log) engine->setPlayLog(nullptr);
    }
    PlayRecorder(const PlayRecorder&) = delete; // the engine points at the log
    PlayRecorder& operator=(const PlayRecorder&) = delete;

    // The engine notes its play in this recorder's log from now on, until the recorder is gone.
    void attach(GameEngine& attached) {
        engine = &attached;
        engine->setPlayLog(&log);
    }

    // A new game started its first level outside a tick (the command line's start level).
    void levelStarted(const GameEngine& engine);

    // Around every engine tick. `afterTick` returns true once, when the recorded level ended (or a
    // cheat that the demo bytes cannot hold ended the recording before its step).
    void beforeTick(const GameEngine& engine, const TickInput& input);
    bool afterTick(const GameEngine& engine);

    // The recording file: the header, then the bytes.
    std::vector<std::uint8_t> fileBytes() const { return recordingFileBytes(header, bytes); }

    // The `romp-dat play` command that replays the recording written to `file`.
    std::string replayCommand(const std::filesystem::path& archive, const std::filesystem::path& file) const;

    Phase phase = Phase::Waiting;
    RecordingHeader header; // what was recorded: set when the recording begins
    std::vector<std::uint8_t> bytes;

private:
    GameEngine* engine = nullptr; // not owned; the engine attached
    PlayLog log;
    bool wasChoosing = false;
    bool cheatKey = false; // the tick's last key is the god-mode or the weapon cheat
};

} // namespace romp
