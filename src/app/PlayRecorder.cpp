#include "app/PlayRecorder.h"

#include "app/CommandLine.h"
#include "game/GameEngine.h"
#include "input/Input.h"

namespace romp {

namespace {

// The states a level goes on in: play itself, and a hint page opened from the pause menu.
bool inLevel(const GameEngine& engine) {
    return engine.state == GameState::Playing ||
           (engine.state == GameState::TextViewer && engine.screens.textViewer.returnTo == GameState::Playing);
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
    if (phase != Phase::Waiting || engine.state != GameState::Playing) return;
    phase = Phase::Recording;
    skill = engine.stats.skill;
    levelIndex = engine.stats.levelIndex;
    bytes.clear();
}

void PlayRecorder::beforeTick(GameEngine& engine, const Input& input) {
    wasChoosing = phase == Phase::Waiting && engine.state == GameState::ChooseSkill;
    // Demos and earlier games have drawn from the world's random state; a replay starts from the
    // state a fresh engine has. Nothing on the skill screen draws from it.
    if (wasChoosing) engine.world.randomState = kRandomSeed;
    wasPlaying = engine.state == GameState::Playing && engine.overlay == Overlay::None;
    levelTicksBefore = engine.world.level.levelTicks;
    stateTicksBefore = engine.stateTicks;
    cheatKey = input.lastScancode == kGodModeScancode || input.lastScancode == kNextWeaponScancode;
    controls = playControls(input);
}

bool PlayRecorder::afterTick(const GameEngine& engine) {
    if (phase == Phase::Waiting) {
        // A new game chosen on the skill screen. A restored save is not recorded: a replay always
        // starts from a new game's tally.
        if (wasChoosing && engine.state == GameState::Playing) levelStarted(engine);
        return false;
    }
    if (phase != Phase::Recording) return false;
    const std::uint32_t ticks = engine.world.level.levelTicks;
    // A tick that goes on playing and steps the world adds 2 to the state's ticks (1 for the tick,
    // 1 for the step). A level started over within the tick sets them to 0 first, so a restored
    // save on the level's first tick, whose step count also goes from 0 to 1, is told apart.
    const bool startedOver = engine.state == GameState::Playing && engine.stateTicks != stateTicksBefore + 2;
    const bool stepped = wasPlaying && ticks == levelTicksBefore + 1 && !startedOver;
    if (stepped) {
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
    // The level ends when play leaves it, or when a level starts over (a restored save, the
    // next-level key): its step count then goes back instead of on by one step or none.
    const bool restarted = ticks != levelTicksBefore && !stepped;
    if (inLevel(engine) && !restarted && engine.stats.levelIndex == levelIndex) return false;
    phase = Phase::Finished;
    return true;
}

std::string PlayRecorder::replayCommand(const std::filesystem::path& archive, const std::filesystem::path& file) const {
    std::filesystem::path digest = file;
    digest += ".digest.txt";
    return "romp-dat play " + commandArgument(utf8Text(archive)) + " --level " + std::to_string(levelIndex) +
           " --skill " + std::to_string(skill) + " --input " + commandArgument(utf8Text(file)) + " --digest " +
           commandArgument(utf8Text(digest));
}

} // namespace romp
