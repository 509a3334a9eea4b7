// The texts and panels the front-end screens draw over their backdrop: logo, intro, title, skill
// choice, the level-complete tally, the episode end and the game-over screen.

#include "game/GameEngine.h"

#include "ui/Draw.h"

#include <algorithm>
#include <string>

namespace romp {
namespace {

constexpr std::uint32_t kTitleBlinkTicks = 24;   // the title's key line is off, then on, for 24 ticks each
constexpr std::uint32_t kIntroSecondLines = 160; // the intro's second pair of lines from this tick
constexpr std::uint32_t kCaretBlinkTicks = 15;   // the name entry's caret

// The skill screen's cursors: the crosshair beside the chosen row, the arm below the choices.
constexpr const char* kSkillCrosshair = "cursor_xhair";
constexpr const char* kSkillArm = "cursor_arm";
constexpr int kSkillCrosshairX = 50;
constexpr int kSkillCursorRows[3] = {19, 67, 115}; // Easy, Medium, Hard
constexpr int kSkillArmX = 93;
constexpr int kSkillArmY = 169;

// The end text's lines: 11 pixels apart from y = 32, at most 12, above y = 164.
constexpr int kEndTextX = 26;
constexpr int kEndTextTop = 32;
constexpr int kEndTextSpacing = 11;
constexpr int kEndTextBottom = 164;
constexpr std::size_t kEndTextMaxLines = 12;

// Frame 0 of the backdrop's sprite `name` at (x, y), offsets applied; nothing when it is missing.
void drawBackdropSprite(FrameBuffer& frame, const Level& map, const char* name, int x, int y) {
    const SpriteSet* set = map.findSprite(name);
    if (!set || set->frames.empty()) return;
    drawSprite(frame, set->frame(0), x, y, true, -1, kScreenHeight);
}

} // namespace

std::string timeText(std::int32_t seconds) {
    const std::int32_t s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void GameEngine::drawLogoScreen(FrameBuffer& frame) const {
    drawTextCentred(frame, 184, "{14}VORTAQ SOFTWARE PRESENTS", 14, 0);
}

void GameEngine::drawIntroScreen(FrameBuffer& frame) const {
    drawPanel(frame, 20, 152, 280, 42, "{14}GHOUL ROMP!");
    if (stateTicks < kIntroSecondLines) {
        drawTextCentred(frame, 164, "Baron Mortis kidnapped Pip!", 15, -1);
        drawTextCentred(frame, 176, "Grab your slingshot, Robbie!", 14, -1);
    } else {
        drawTextCentred(frame, 164, "Free every pet in the Underworld", 15, -1);
        drawTextCentred(frame, 176, "to unlock each level's exit!", 10, -1);
    }
}

void GameEngine::drawTitleScreen(FrameBuffer& frame) const {
    drawTextCentred(frame, 12, "{14}GHOUL ROMP!  v2.1", 14, 0);
    if ((stateTicks / kTitleBlinkTicks) % 2 == 1)
        drawTextCentred(frame, 184, "{15}PRESS ANY KEY OR GAMEPAD BUTTON", 15, 0);
}

void GameEngine::drawSkillScreen(FrameBuffer& frame) const {
    if (backdrop) {
        const int row = kSkillCursorRows[std::clamp(skillCursor, 0, 2)];
        drawBackdropSprite(frame, *backdrop, kSkillCrosshair, kSkillCrosshairX, row);
        drawBackdropSprite(frame, *backdrop, kSkillArm, kSkillArmX, kSkillArmY);
    }
    drawTextCentred(frame, 186, "{14}CHOOSE SKILL LEVEL  (Enter / A)", 14, 0);
}

void GameEngine::drawLevelCompleteScreen(FrameBuffer& frame) const {
    const std::int32_t number = stats.levelIndex + 1;
    drawPanel(frame, 30, 26, 260, 148, "{14}LEVEL " + std::to_string(number) + " COMPLETE!");
    const auto line = [&frame](int y, const std::string& text) { drawText(frame, 44, y, text, 15, -1); };
    line(50, "{14}Pets Rescued:  {10}" + std::to_string(world.level.petsRescued) + " / " +
                 std::to_string(world.level.petsTotal));
    line(66, "{14}Your Time:     {15}" + timeText(static_cast<std::int32_t>(world.level.levelTicks / 60)));
    line(82, "{14}Par Time:      {15}" + timeText(parSeconds(number)));
    line(98, std::string("{14}Par Bonus:     {11}") + (beatPar ? "+2500 (BEAT PAR!)" : "0"));
    line(114, "{14}Total Bonus:   {14}+" + std::to_string(levelBonus));
    line(130, "{14}Total Score:   {15}" + std::to_string(stats.score));
    drawTextCentred(frame, 154, "{10}Press Enter / A for Next Level!", 10, -1);
}

void GameEngine::drawEpisodeEndScreen(FrameBuffer& frame) const {
    drawPanel(frame, 16, 16, 288, 168, "{14}EPISODE 1 COMPLETE!");
    const std::size_t first = static_cast<std::size_t>(std::max(textScroll, 0));
    int y = kEndTextTop;
    for (std::size_t i = first, shown = 0; i < textLines.size() && y < kEndTextBottom && shown < kEndTextMaxLines;
         ++i, ++shown, y += kEndTextSpacing)
        drawText(frame, kEndTextX, y, textLines[i], 15, -1);
    drawTextCentred(frame, 168, "{14}Up/Down: Scroll   Enter/A: Continue", 14, -1);
}

void GameEngine::drawGameOverScreen(FrameBuffer& frame) const {
    drawPanel(frame, 36, 42, 248, 116, "{12}GAME OVER");
    drawTextCentred(frame, 66, "{14}Final Score: {15}" + std::to_string(stats.score), 15, -1);
    if (nameEntryActive) {
        drawTextCentred(frame, 88, "{10}HIGH SCORE! Enter your name:", 10, -1);
        fillRect(frame, 70, 104, 180, 16, 1);
        drawFrame(frame, 70, 104, 180, 16, 14);
        const bool caret = (stateTicks / kCaretBlinkTicks) % 2 == 1;
        drawText(frame, 78, 108, caret ? nameEntry + "_" : nameEntry, 15, -1);
        // The letter a controller edits is underlined (the keyboard always types at the end).
        if (nameCursorShown && nameCursor >= 0 && static_cast<std::size_t>(nameCursor) < nameEntry.size())
            drawText(frame, 78 + 8 * nameCursor, 110, "_", 14, -1);
        drawTextCentred(frame, 134, "{7}Press ENTER when finished", 7, -1);
    } else {
        drawTextCentred(frame, 110, "{15}Press any button for Title Menu", 15, -1);
    }
}

} // namespace romp
