// The game-over name entry and the text viewer.

#include "game/GameEngine.h"

#include "game/TextWrap.h"
#include "input/Input.h"

#include <algorithm>

namespace romp {
namespace {

constexpr std::size_t kNameEntryMaxLength = 15; // characters typed at most
constexpr std::int32_t kBackspaceScancode = 42;
constexpr std::int32_t kViewerVisibleLines = 14;
constexpr std::uint32_t kViewerScrollTicks = 4; // one line per 4 ticks while held
constexpr const char* kNoTextLine = "There are no hints for this level.";

} // namespace

void GameEngine::tickNameEntry(const Input& input) {
    const char c = input.typedChar;
    if (c >= 32 && c <= 126 && nameEntry.size() < kNameEntryMaxLength) {
        nameEntry.push_back(c);
    } else if (input.lastScancode == kBackspaceScancode && !nameEntry.empty()) {
        nameEntry.pop_back();
    } else if (input.isPressed(Action::Confirm)) {
        insertHighScore(highScores, nameEntry, stats.score, stats.levelIndex + 1);
        saveHighScores(workingFolder / episode.scoreFile, highScores); // a failed save is not reported
        nameEntryActive = false;
        setState(GameState::HighScores);
    }
}

void GameEngine::openTextViewer(std::string title, const std::string& entryName, GameState returnTo) {
    viewerTitle = std::move(title);
    returnState = returnTo;
    textScroll = 0;
    if (const auto text = archive.readText(kTextEntryKind, entryName)) {
        textLines = wrapText(*text, kTextPageColumns);
    } else {
        textLines = {kNoTextLine};
    }
    // Not an entry through setState: backdrop, music, overlay, fade and the tick count stay.
    state = GameState::TextViewer;
}

void GameEngine::tickTextViewer(const Input& input) {
    const auto lines = static_cast<std::int32_t>(std::min<std::size_t>(textLines.size(), INT32_MAX));
    const bool onBeat = stateTicks % kViewerScrollTicks == 0;
    if (input.isHeld(Action::Down)) {
        if (onBeat) textScroll = std::min(textScroll + 1, std::max(0, lines - kViewerVisibleLines));
    } else if (input.isHeld(Action::Up)) {
        if (onBeat) textScroll = std::max(textScroll - 1, 0);
    }
    if (input.isPressed(Action::Back) || input.isPressed(Action::Confirm)) {
        state = returnState;
        stateTicks = 0;
    }
}

} // namespace romp
