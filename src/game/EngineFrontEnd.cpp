// The ticks of the front-end states (timings, fades, scrolling, the skill choice and the screens
// that wait for a key) and the set-up of the level-complete tally and the episode end text.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "game/TextWrap.h"
#include "input/TickInput.h"

#include <algorithm>

namespace romp {
namespace {

// Logo: fade in over 30 ticks, hold to 260, fade out by 8 a tick; leave after 300.
constexpr std::uint32_t kLogoFadeInTicks = 30;
constexpr std::uint32_t kLogoHoldTicks = 260;
constexpr std::int64_t kLogoFadeOutBase = 2335; // 2335 - 8 t: 247 at t = 261, 0 from t = 292
constexpr std::uint32_t kLogoTicks = 300;
constexpr std::int32_t kLogoScrollPerTick = 2;

// Intro: scroll from tick 40 at half a pixel a tick; two effects; leave after 380.
constexpr std::uint32_t kIntroScrollStart = 40;
constexpr std::uint32_t kIntroDogTick = 90;
constexpr std::uint32_t kIntroWitchTick = 180;
constexpr std::uint32_t kIntroTicks = 380;

constexpr std::int32_t kTitleScrollPerTick = 3;
constexpr std::uint32_t kTitleIdleTicks = 900; // then a demo starts

constexpr std::uint32_t kLevelCompleteWaitTicks = 60;
constexpr std::uint32_t kEpisodeEndWaitTicks = 90;
constexpr std::int32_t kEpisodeEndVisibleLines = 10; // the scroll stops with this many lines left
constexpr std::uint32_t kGameOverWaitTicks = 60;
constexpr std::uint32_t kHighScoresWaitTicks = 15;

// The level-complete tally.
constexpr std::int32_t kParBonus = 2500;
constexpr std::int32_t kPetBonus = 500; // for every pet rescued in the level
constexpr std::int32_t kTicksPerSecond = 60;

constexpr const char* kEndTextFirst = "qz1-end1.txt"; // read whatever the episode number
constexpr const char* kEndTextSecond = "qz1-end2.txt";
constexpr const char* kDefaultEndText[] = {"CONGRATULATIONS!", "Robbie Quill defeated the Cyclops", "and rescued Pip!"};

// Confirm, Jump or Fire, or the controller's Start.
bool confirmJumpOrFire(const TickInput& input) {
    return input.isPressed(Action::Confirm) || input.isPressed(Action::Jump) || input.isPressed(Action::Fire) ||
           padStartPressed(input);
}

} // namespace

// Takes a level number counted from 1. Level 10 has a par of 0, which computeLevelBonus treats as
// no par to beat; numbers outside 1..10 get 300 seconds.
std::int32_t parSeconds(std::int32_t levelNumber) {
    // clang-format off
    constexpr std::int32_t kPar[10] = {4 * 60 + 30, 2 * 60 + 30, 3 * 60 + 30, 16 * 60, 9 * 60,
                                       6 * 60 + 30, 11 * 60 + 30, 5 * 60 + 30, 16 * 60 + 30, 0};
    // clang-format on
    if (levelNumber >= 1 && levelNumber <= 10) return kPar[levelNumber - 1];
    return 5 * 60;
}

void GameEngine::tickLogo(const TickInput& input) {
    const std::uint32_t t = stateTicks;
    if (t < kLogoFadeInTicks) {
        fade = static_cast<std::int32_t>(t * 255 / kLogoFadeInTicks);
    } else if (t <= kLogoHoldTicks) {
        fade = 255;
    } else {
        fade = static_cast<std::int32_t>(std::max<std::int64_t>(kLogoFadeOutBase - 8 * std::int64_t{t}, 0));
    }
    if (backdrop)
        world.cameraY =
            static_cast<std::int32_t>(std::min<std::int64_t>(kLogoScrollPerTick * std::int64_t{t}, maxScrollY()));
    if (t > kLogoTicks || anyKeyOrButton(input)) setState(GameState::Intro);
}

void GameEngine::tickIntro(const TickInput& input) {
    const std::uint32_t t = stateTicks;
    if (backdrop && t > kIntroScrollStart)
        world.cameraY = static_cast<std::int32_t>(std::min<std::int64_t>((t - kIntroScrollStart) / 2, maxScrollY()));
    if (t == kIntroDogTick) playSound(SoundId::Dog, 6);
    if (t == kIntroWitchTick) playSound(SoundId::Witch, 6);
    if (t > kIntroTicks || anyKeyOrButton(input)) setState(GameState::Title);
}

void GameEngine::tickTitle(const TickInput& input) {
    if (backdrop && world.cameraY < maxScrollY())
        world.cameraY = std::min(world.cameraY + kTitleScrollPerTick, maxScrollY());
    if (anyKeyOrButton(input)) {
        setState(GameState::TitleMenu);
        return;
    }
    if (stateTicks > kTitleIdleTicks && !episode.demoFiles.empty()) startDemo();
}

void GameEngine::tickChooseSkill(const TickInput& input) {
    if (input.isPressed(Action::Up)) {
        skillCursor = (skillCursor + 2) % 3;
        playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Down)) {
        skillCursor = (skillCursor + 1) % 3;
        playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Back)) {
        setState(GameState::TitleMenu);
    } else if (confirmJumpOrFire(input)) {
        playSound(SoundId::RokRoll, 7);
        stats.resetForNewGame(skillForCursor(skillCursor));
        startLevel(0); // on failure the skill screen stays
    }
}

void GameEngine::tickLevelComplete(const TickInput& input) {
    if (stateTicks > kLevelCompleteWaitTicks && confirmJumpOrFire(input)) startLevel(stats.levelIndex + 1);
}

void GameEngine::tickEpisodeEnd(const TickInput& input) {
    const auto lines = static_cast<std::int32_t>(std::min<std::size_t>(textLines.size(), INT32_MAX));
    if (input.isPressed(Action::Down)) {
        textScroll = std::min(textScroll + 1, std::max(0, lines - kEpisodeEndVisibleLines));
    } else if (input.isPressed(Action::Up)) {
        textScroll = std::max(textScroll - 1, 0);
    } else if (stateTicks > kEpisodeEndWaitTicks &&
               (input.isPressed(Action::Confirm) || input.isPressed(Action::Back) || padStartPressed(input))) {
        setState(GameState::GameOver);
    }
}

void GameEngine::tickGameOver(const TickInput& input) {
    if (nameEntryActive) {
        tickNameEntry(input);
        return;
    }
    if (stateTicks > kGameOverWaitTicks && anyKeyOrButton(input)) setState(GameState::TitleMenu);
}

void GameEngine::tickHighScores(const TickInput& input) {
    if (message.ticks > 0) message.ticks -= 1; // a word on the score file, when there is one
    if (stateTicks > kHighScoresWaitTicks && anyKeyOrButton(input)) setState(GameState::TitleMenu);
}

void GameEngine::computeLevelBonus() {
    const std::int32_t par = parSeconds(stats.levelIndex + 1);
    beatPar = par > 0 && static_cast<std::int64_t>(world.level.levelTicks / kTicksPerSecond) <= par;
    levelBonus = (beatPar ? kParBonus : 0) + kPetBonus * world.level.petsRescued;
    bool extraLife = false;
    stats.addScore(levelBonus, &extraLife);
    if (extraLife) playSound(SoundId::OneUp, 9);
}

// Either text may be absent. A first text that is present always adds a blank line after it, even
// if it wraps to nothing, so the built-in lines appear only when the first is absent and the
// second yields no lines.
void GameEngine::buildEndText() {
    textLines.clear();
    if (const auto first = archive.readText(kTextEntryKind, kEndTextFirst)) {
        for (std::string& line : wrapText(*first, kTextPageColumns)) textLines.push_back(std::move(line));
        textLines.emplace_back();
    }
    if (const auto second = archive.readText(kTextEntryKind, kEndTextSecond))
        for (std::string& line : wrapText(*second, kTextPageColumns)) textLines.push_back(std::move(line));
    if (textLines.empty()) textLines.assign(std::begin(kDefaultEndText), std::end(kDefaultEndText));
    // Starts the new text at its top, whatever scroll position was left before.
    textScroll = 0;
}

} // namespace romp
