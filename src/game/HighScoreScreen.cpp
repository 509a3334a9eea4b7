// The high-score table screen and the game-over name entry, by keyboard or by controller.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace romp {
namespace {

constexpr std::size_t kNameEntryMaxLength = 15; // characters typed at most
constexpr std::int32_t kBackspaceScancode = 42;
constexpr std::int32_t kScoreMessageTicks = 300; // how long a word on the score file stays up
constexpr std::uint32_t kHighScoresWaitTicks = 15;

// The controller's buttons in the name entry (SDL's numbers).
constexpr std::int32_t kPadA = 0;
constexpr std::int32_t kPadB = 1;
constexpr std::int32_t kPadStart = 6;
constexpr std::int32_t kPadUp = 11;
constexpr std::int32_t kPadDown = 12;
constexpr std::int32_t kPadLeft = 13;
constexpr std::int32_t kPadRight = 14;

// The letters the d-pad steps through, in order; a new place starts at 'A'.
constexpr std::string_view kPadLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .-'!?&";

char stepLetter(char current, bool forward) {
    const std::size_t n = kPadLetters.size();
    const std::size_t at = kPadLetters.find(current);
    if (at == std::string_view::npos) return kPadLetters.front();
    return kPadLetters[forward ? (at + 1) % n : (at + n - 1) % n];
}

// A number right-aligned in `width` characters.
std::string padLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

void GameOverScreen::tickNameEntry(GameEngine& engine, const TickInput& input) {
    // The keyboard's rules, one action per tick; typing always goes to the end of the name. The
    // bar separates the fields of the score file, so a name holding one would come back wrong
    // (another score, or the entry lost) at the next start: it is not taken.
    const char c = input.typedChar;
    if (c >= 32 && c <= 126 && c != kScoreFileSeparator && name.size() < kNameEntryMaxLength) {
        name.push_back(c);
        nameCursor = static_cast<std::int32_t>(std::min(name.size(), kNameEntryMaxLength - 1));
        nameCursorShown = false;
        return;
    }
    if (input.lastScancode == kBackspaceScancode && !name.empty()) {
        name.pop_back();
        nameCursor = std::min(nameCursor, static_cast<std::int32_t>(name.size()));
        nameCursorShown = false;
        return;
    }
    if (input.isPressed(Action::Confirm) || input.lastButton == kPadA || input.lastButton == kPadStart) {
        // The table shows the new entry whatever happens to the file. The file is read again and
        // merged just before it is written, so a game running beside this one loses nothing; a
        // file that could not be read is left as it is, and the entry is kept for the next save.
        const HighScoreEntry entry = highScoreEntry(name, engine.stats_.score, engine.stats_.levelIndex + 1);
        insertHighScore(engine.highScores_, entry.name, entry.score, entry.level);
        engine.unsavedHighScores_.push_back(entry);
        std::string error;
        const bool saved = addHighScores(engine.workingFolder_ / engine.episode_.scoreFile, engine.unsavedHighScores_,
                                         engine.highScores_, &error);
        nameEntryActive = false;
        engine.setState(GameState::HighScores);
        if (!saved)
            engine.showMessage("HIGH SCORES", "The score file could not be\nread or written: it is left\nas it was.",
                               kScoreMessageTicks);
        return;
    }
    // The controller: up and down change the letter under the cursor (a place after the name gets
    // a new letter), left and right move the cursor, B removes the last letter.
    const auto size = static_cast<std::int32_t>(name.size());
    nameCursor = std::clamp(nameCursor, 0, std::min(size, static_cast<std::int32_t>(kNameEntryMaxLength) - 1));
    if (input.lastButton >= 0) nameCursorShown = true;
    switch (input.lastButton) {
    case kPadUp:
    case kPadDown: {
        const bool forward = input.lastButton == kPadUp;
        if (nameCursor < size) {
            auto& letter = name[static_cast<std::size_t>(nameCursor)];
            letter = stepLetter(letter, forward);
        } else if (name.size() < kNameEntryMaxLength) {
            name.push_back(kPadLetters.front());
        }
        break;
    }
    case kPadLeft:
        nameCursor = std::max(nameCursor - 1, 0);
        break;
    case kPadRight:
        nameCursor = std::min({nameCursor + 1, size, static_cast<std::int32_t>(kNameEntryMaxLength) - 1});
        break;
    case kPadB:
        if (!name.empty()) {
            name.pop_back();
            nameCursor = std::min(nameCursor, static_cast<std::int32_t>(name.size()));
        }
        break;
    default:
        break;
    }
}

void HighScoresScreen::enter(GameEngine& engine) {
    if (!engine.backdrop_) engine.loadBackdrop(engine.episode_.titlePicture);
}

void HighScoresScreen::tick(GameEngine& engine, const TickInput& input) {
    if (engine.message_.ticks > 0) engine.message_.ticks -= 1; // a word on the score file, when there is one
    if (engine.stateTicks_ > kHighScoresWaitTicks && anyKeyOrButton(input)) engine.setState(GameState::TitleMenu);
}

void HighScoresScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    const std::vector<HighScoreEntry>& highScores = engine.highScores_;
    drawPanel(frame, 28, 16, 264, 168, "{14}TOP ROMPERS");
    const std::size_t count = std::min(highScores.size(), kHighScoreCount);
    for (std::size_t j = 0; j < count; ++j) {
        const HighScoreEntry& entry = highScores[j];
        std::string name = entry.name;
        if (name.size() < 15) name.append(15 - name.size(), ' '); // a longer name is not cut
        const std::string line =
            padLeft(std::to_string(j + 1), 2) + ". " + name + padLeft(std::to_string(entry.score), 8);
        drawText(frame, 38, 34 + 13 * static_cast<int>(j), line, j == 0 ? 14 : 15, -1);
    }
    drawTextCentred(frame, 168, "{7}Press any key / button to return", 7, -1);
    engine.drawMessage(frame);
}

} // namespace romp
