// The text viewer: a framed, scrollable page of a text entry (story, instructions, hints).

#include "game/GameEngine.h"

#include "game/TextWrap.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

void TextViewerScreen::open(GameEngine& engine, std::string newTitle, const std::string& entryName,
                            GameState newReturnTo) {
    title = std::move(newTitle);
    returnTo = newReturnTo;
    scroll = 0;
    if (const auto text = engine.archive_.readText(kTextEntryKind, entryName)) {
        lines = wrapText(*text, kTextPageColumns);
    } else {
        lines = {kNoTextLine};
    }
}

void TextViewerScreen::tick(GameEngine& engine, const TickInput& input) {
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(lines.size(), INT32_MAX));
    const bool onBeat = engine.stateTicks_ % kViewerScrollTicks == 0;
    if (input.isHeld(Action::Down)) {
        if (onBeat) scroll = std::min(scroll + 1, std::max(0, count - kViewerVisibleLines));
    } else if (input.isHeld(Action::Up)) {
        if (onBeat) scroll = std::max(scroll - 1, 0);
    }
    // Back to the screen as it was left (its cursor, its backdrop, its music), not entered afresh.
    if (input.isPressed(Action::Back) || input.isPressed(Action::Confirm))
        engine.enterState(returnTo, GameEngine::StateEntry::Resume);
}

void TextViewerScreen::draw(const GameEngine&, FrameBuffer& frame) const {
    drawPanel(frame, 12, 12, 296, 176, "{14}" + title);
    std::size_t line = static_cast<std::size_t>(std::max(scroll, 0));
    for (int y = kViewerTextTop; y < kViewerTextBottom && line < lines.size(); y += kViewerLineSpacing, ++line)
        drawText(frame, kViewerTextX, y, lines[line], 15, -1);
    drawTextCentred(frame, 174, "{7}Up/Down: Scroll   Esc/Enter: Exit", 7, -1);
}

} // namespace romp
