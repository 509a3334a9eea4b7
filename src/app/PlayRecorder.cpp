#include "app/PlayRecorder.h"

#include "app/CommandLine.h"

namespace romp {

namespace {

// The states a level goes on in: play itself, and a hint page opened from the pause menu.
bool inLevel(const GameEngine& engine) {
    return engine.state() == GameState::Playing ||
           (engine.state() == GameState::TextViewer && engine.screens().textViewer.returnTo == GameState::Playing);
}

} // namespace

std::string commandArgument(const std::string& text) {
    bool plain = !text.empty();
    for (const char ch : text) {
        const unsigned char u = static_cast<unsigned char>(ch);
        const bool safe = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || ch == '/' ||
                          ch == '\\' || ch == '.' || ch == '_' || ch == '-' || ch == ':' || ch == '+';
        if (!safe) plain = false;
    }
    if (plain) return text;
    std::string quoted = "\"";
    for (const char ch : text) {
#ifdef _WIN32
        if (ch == '"') quoted.push_back('\\');
#else
        if (ch == '"' || ch == '\\' || ch == '$' || ch == '`') quoted.push_back('\\');
#endif
        quoted.push_back(ch);
    }
    quoted.push_back('"');
    return quoted;
}

void PlayRecorder::levelStarted(const GameEngine& engine) {
    if (phase != Phase::Waiting || engine.state() != GameState::Playing) return;
    phase = Phase::Recording;
    header.episode = engine.episode().number;
    header.levelIndex = engine.stats().levelIndex;
    header.skill = engine.stats().skill;
    // Nothing draws from the random state between the level's start and its first step.
    header.randomState = engine.world().randomState;
    bytes.clear();
}

void PlayRecorder::beforeTick(const GameEngine& engine, const TickInput& input) {
    wasChoosing = phase == Phase::Waiting && engine.state() == GameState::ChooseSkill;
    cheatKey = input.hotKey(HotKey::GodMode) || input.hotKey(HotKey::NextWeapon);
    log.steps.clear();
    log.levelStarts = 0;
}

bool PlayRecorder::afterTick(const GameEngine& engine) {
    if (phase == Phase::Waiting) {
        // A new game chosen on the skill screen. A restored save is not recorded: a replay always
        // starts from a new game's tally.
        if (wasChoosing && engine.state() == GameState::Playing && log.levelStarts > 0 && log.steps.empty())
            levelStarted(engine);
        return false;
    }
    if (phase != Phase::Recording) return false;
    // A level started within the tick (a restored save, the next-level key) ends the recording
    // before any step on it.
    if (log.levelStarts > 0) {
        phase = Phase::Finished;
        return true;
    }
    for (const Controls& controls : log.steps) {
        const std::uint8_t previous = bytes.empty() ? 0 : bytes.back();
        const std::uint8_t byte = encodeDemoByte(controls, previous);
        // God mode and the weapon cheat change the game where the demo bytes cannot follow, and a
        // press the bytes cannot hold (pressed again on the first step after an overlay closed,
        // when the step before it held the same button) would be lost: such a step would not
        // replay, so the recording ends before it.
        const Controls replayed = decodeDemoByte(byte, previous);
        const bool pressLost = replayed.jumpPressed != controls.jumpPressed ||
                               replayed.firePressed != controls.firePressed ||
                               replayed.specialPressed != controls.specialPressed;
        if (cheatKey || pressLost) {
            phase = Phase::Finished;
            return true;
        }
        bytes.push_back(byte);
    }
    // The level ends when play leaves it.
    if (inLevel(engine) && engine.stats().levelIndex == header.levelIndex) return false;
    phase = Phase::Finished;
    return true;
}

std::string PlayRecorder::replayCommand(const std::filesystem::path& archive, const std::filesystem::path& file) const {
    std::filesystem::path digest = file;
    digest += ".digest.txt";
    return "romp-dat play " + commandArgument(utf8Text(archive)) + " --input " + commandArgument(utf8Text(file)) +
           " --digest " + commandArgument(utf8Text(digest));
}

} // namespace romp
