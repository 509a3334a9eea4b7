// The text viewer: a framed, scrollable page of a text entry (story, instructions, hints).

#include "game/GameEngine.h"

#include "game/TextWrap.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <cstdint>

namespace romp {
namespace {

constexpr std::int32_t kViewerVisibleLines = 14;
constexpr std::uint32_t kViewerScrollTicks = 4; // one line per 4 ticks while held
constexpr const char* kNoTextLine = "There are no hints for this level.";
constexpr int kViewerTextX = 22;
constexpr int kViewerTextTop = 28;
constexpr int kViewerLineSpacing = 10;
constexpr int kViewerTextBottom = 168; // lines start above this row

} // namespace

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

void GameEngine::tickTextViewer(const TickInput& input) {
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

void GameEngine::drawTextViewerScreen(FrameBuffer& frame) const {
    drawPanel(frame, 12, 12, 296, 176, "{14}" + viewerTitle);
    std::size_t line = static_cast<std::size_t>(std::max(textScroll, 0));
    for (int y = kViewerTextTop; y < kViewerTextBottom && line < textLines.size(); y += kViewerLineSpacing, ++line)
        drawText(frame, kViewerTextX, y, textLines[line], 15, -1);
    drawTextCentred(frame, 174, "{7}Up/Down: Scroll   Esc/Enter: Exit", 7, -1);
}

} // namespace romp
