#pragma once
// Records the first level played from a new game as demo bytes, one per world step, so that
// `romp-dat play` can replay it for a bug report. The recorder watches the engine from outside:
// around each tick it notes what the tick's input would hand the world and whether the world
// stepped, and it sees the level end when play leaves it.

#include "world/DemoByte.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace romp {

class GameEngine;
class Input;

// A path as one argument of a shell command line, in double quotes when it needs them.
std::string commandArgument(const std::string& text);

class PlayRecorder {
public:
    enum class Phase : std::uint8_t { Waiting, Recording, Finished };

    // A new game started its first level outside a tick (the command line's start level).
    void levelStarted(const GameEngine& engine);

    // Around every engine tick. `beforeTick` may put the engine's random state back to its
    // starting value while a new game is being chosen, so the recorded level begins exactly as a
    // replay in a fresh engine does. `afterTick` returns true once, when the recorded level ended (or
    // a cheat that the demo bytes cannot hold ended the recording before its step).
    void beforeTick(GameEngine& engine, const Input& input);
    bool afterTick(const GameEngine& engine);

    // The `romp-dat play` command that replays the recording written to `file`.
    std::string replayCommand(const std::filesystem::path& archive, const std::filesystem::path& file) const;

    Phase phase = Phase::Waiting;
    std::int32_t skill = 0;
    std::int32_t levelIndex = 0;
    std::vector<std::uint8_t> bytes;

private:
    bool wasChoosing = false;
    bool wasPlaying = false; // the tick began in play with no overlay open
    std::uint32_t levelTicksBefore = 0;
    std::uint32_t stateTicksBefore = 0;
    bool cheatKey = false; // the tick's last key is the god-mode or the weapon cheat
    Controls controls;
};

} // namespace romp
