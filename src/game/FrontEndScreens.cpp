// The front-end screens around play, each with its entry effects, its tick and what it draws over
// its backdrop: logo, intro, title, skill choice, the level-complete tally, the episode end and the
// game-over screen.

#include "game/GameEngine.h"

#include "game/PadInput.h"
#include "game/TextWrap.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string>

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
constexpr std::uint32_t kIntroSecondLines = 160; // the intro's second pair of lines from this tick

constexpr std::int32_t kTitleScrollPerTick = 3;
constexpr std::uint32_t kTitleIdleTicks = 900; // then a demo starts
constexpr std::uint32_t kTitleBlinkTicks = 24; // the title's key line is off, then on, for 24 ticks each

constexpr std::uint32_t kLevelCompleteWaitTicks = 60;
constexpr std::uint32_t kEpisodeEndWaitTicks = 90;
constexpr std::int32_t kEpisodeEndVisibleLines = 10; // the scroll stops with this many lines left
constexpr std::uint32_t kGameOverWaitTicks = 60;
constexpr std::uint32_t kCaretBlinkTicks = 15; // the name entry's caret

// The level-complete tally.
constexpr std::int32_t kParBonus = 2500;
constexpr std::int32_t kPetBonus = 500; // for every pet rescued in the level
constexpr std::int32_t kTicksPerSecond = 60;

constexpr const char* kEndTextFirst = "qz1-end1.txt"; // read whatever the episode number
constexpr const char* kEndTextSecond = "qz1-end2.txt";
constexpr const char* kDefaultEndText[] = {"CONGRATULATIONS!", "Robbie Quill defeated the Cyclops", "and rescued Pip!"};

// The skill screen's cursors: the crosshair beside the chosen row, the arm below the choices.
constexpr const char* kSkillCrosshair = "cursor_xhair";
constexpr const char* kSkillArm = "cursor_arm";
constexpr int kSkillCrosshairX = 50;
// Indexed by SkillScreen::cursor, in the same order as skillForCursor reads it; reordering the
// rows here alone would put the crosshair beside the wrong skill.
constexpr int kSkillCursorRows[3] = {19, 67, 115}; // Easy, Medium, Hard
constexpr int kSkillArmX = 93;
constexpr int kSkillArmY = 169;

// The end text's lines: 11 pixels apart from y = 32, at most 12, above y = 164.
constexpr int kEndTextX = 26;
constexpr int kEndTextTop = 32;
constexpr int kEndTextSpacing = 11;
constexpr int kEndTextBottom = 164;
// The twelfth line lands at 32 + 11 * 11 = 153 and a thirteenth would land at 164, so this count
// and kEndTextBottom cut off at the same place.
constexpr std::size_t kEndTextMaxLines = 12;

// Confirm, Jump or Fire, or the controller's Start.
bool confirmJumpOrFire(const TickInput& input) {
    return input.isPressed(Action::Confirm) || input.isPressed(Action::Jump) || input.isPressed(Action::Fire) ||
           padStartPressed(input);
}

// Frame 0 of the backdrop's sprite `name` at (x, y), offsets applied; nothing when it is missing.
void drawBackdropSprite(FrameBuffer& frame, const Level& map, const char* name, int x, int y) {
    const SpriteSet* set = map.findSprite(name);
    if (!set || set->frames.empty()) return;
    drawSprite(frame, set->frame(0), x, y, true, -1, kScreenHeight);
}

} // namespace

// Level numbers start at 1 and the table at 0, so level 4 reads kPar[3], 16 * 60 = 960 seconds.
// The zero for level 10 means there is no par: LevelCompleteScreen::enter asks for a par above
// zero, so that level pays no par bonus however fast it is finished.
std::int32_t parSeconds(std::int32_t levelNumber) {
    // clang-format off
    constexpr std::int32_t kPar[10] = {4 * 60 + 30, 2 * 60 + 30, 3 * 60 + 30, 16 * 60, 9 * 60,
                                       6 * 60 + 30, 11 * 60 + 30, 5 * 60 + 30, 16 * 60 + 30, 0};
    // clang-format on
    if (levelNumber >= 1 && levelNumber <= 10) return kPar[levelNumber - 1];
    return 5 * 60;
}

std::string timeText(std::int32_t seconds) {
    // The padding zero goes in with the colon when the remainder has one digit: 65 gives 1 and 5,
    // so "1:05". Minutes are not folded into hours, so 3600 reads "60:00".
    const std::int32_t s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void LogoScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.logoPicture);
    engine.world_.cameraX = 0;
    engine.world_.cameraY = 0;
    engine.playMusic(engine.episode_.logoMusic, false);
}

void LogoScreen::tick(GameEngine& engine, const TickInput& input) {
    const std::uint32_t t = engine.stateTicks_;
    if (t < kLogoFadeInTicks) {
        // Multiplied before dividing, since t / 30 alone would be 0 for the whole fade; t = 15
        // gives 3825 / 30 = 127.
        engine.fade_ = static_cast<std::int32_t>(t * 255 / kLogoFadeInTicks);
    } else if (t <= kLogoHoldTicks) {
        engine.fade_ = 255;
    } else {
        // The sum is signed and 64 bits wide, so that from t = 292, where 2335 - 2336 is -1, max
        // can hold the result at 0; an unsigned one would wrap to a huge value.
        engine.fade_ = static_cast<std::int32_t>(std::max<std::int64_t>(kLogoFadeOutBase - 8 * std::int64_t{t}, 0));
    }
    if (engine.backdrop_)
        engine.world_.cameraY = static_cast<std::int32_t>(
            std::min<std::int64_t>(kLogoScrollPerTick * std::int64_t{t}, engine.maxScrollY()));
    if (t > kLogoTicks || anyKeyOrButton(input)) engine.setState(GameState::Intro);
}

void LogoScreen::draw(const GameEngine&, FrameBuffer& frame) const {
    drawTextCentred(frame, 184, "{14}VORTAQ SOFTWARE PRESENTS", 14, 0);
}

void IntroScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.introPicture);
    engine.world_.cameraX = 0;
    engine.world_.cameraY = 0;
    engine.playMusic(engine.episode_.titleMusic, true);
}

void IntroScreen::tick(GameEngine& engine, const TickInput& input) {
    const std::uint32_t t = engine.stateTicks_;
    // t is unsigned, so the subtraction must wait until t has passed 40 or it would wrap round.
    // Halving in whole numbers moves one pixel every second tick: t = 41 gives 0, t = 42 and 43
    // give 1.
    if (engine.backdrop_ && t > kIntroScrollStart)
        engine.world_.cameraY =
            static_cast<std::int32_t>(std::min<std::int64_t>((t - kIntroScrollStart) / 2, engine.maxScrollY()));
    // Equality is enough for one sound each, because the count rises by one a tick and starts
    // again only with a new entry; leaving before tick 90 skips both.
    if (t == kIntroDogTick) engine.playSound(SoundId::Dog, 6);
    if (t == kIntroWitchTick) engine.playSound(SoundId::Witch, 6);
    if (t > kIntroTicks || anyKeyOrButton(input)) engine.setState(GameState::Title);
}

void IntroScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    drawPanel(frame, 20, 152, 280, 42, "{14}GHOUL ROMP!");
    if (engine.stateTicks_ < kIntroSecondLines) {
        drawTextCentred(frame, 164, "Baron Mortis kidnapped Pip!", 15, -1);
        drawTextCentred(frame, 176, "Grab your slingshot, Robbie!", 14, -1);
    } else {
        drawTextCentred(frame, 164, "Free every pet in the Underworld", 15, -1);
        drawTextCentred(frame, 176, "to unlock each level's exit!", 10, -1);
    }
}

void TitleScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.titlePicture);
    engine.world_.cameraX = 0;
    if (engine.backdrop_) engine.world_.cameraY = 0;
    engine.playMusic(engine.episode_.titleMusic, true);
}

void TitleScreen::tick(GameEngine& engine, const TickInput& input) {
    // Unlike the logo and the intro this adds to the camera itself, so it relies on enter having
    // put cameraY at 0. The min trims the last step: with 200 to scroll, 198 goes to 200 and not
    // 201.
    if (engine.backdrop_ && engine.world_.cameraY < engine.maxScrollY())
        engine.world_.cameraY = std::min(engine.world_.cameraY + kTitleScrollPerTick, engine.maxScrollY());
    if (anyKeyOrButton(input)) {
        engine.setState(GameState::TitleMenu);
        return;
    }
    // The first try comes on tick 901, about 15 seconds in. The comparison stays true after that,
    // so while the title remains the state, each further tick without a key calls start again.
    if (engine.stateTicks_ > kTitleIdleTicks && !engine.episode_.demoFiles.empty()) engine.screens_.demo.start(engine);
}

void TitleScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    drawTextCentred(frame, 12, "{14}GHOUL ROMP!  v2.1", 14, 0);
    // Whole division numbers the 24-tick spans from 0 and the odd ones show the line: ticks 24 to
    // 47 are span 1, so it is on, and 48 to 71 are span 2, off.
    if ((engine.stateTicks_ / kTitleBlinkTicks) % 2 == 1)
        drawTextCentred(frame, 184, "{15}PRESS ANY KEY OR GAMEPAD BUTTON", 15, 0);
}

void SkillScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.skillPicture);
    cursor = 1;
    engine.world_.cameraX = 0;
    engine.world_.cameraY = 0;
    engine.playMusic(engine.episode_.titleMusic, true);
}

void SkillScreen::tick(GameEngine& engine, const TickInput& input) {
    if (input.isPressed(Action::Up)) {
        // Adding 2 is one step up without going below zero, where % would give a negative row: 0
        // becomes 2 % 3 = 2, and 1 becomes 3 % 3 = 0.
        cursor = (cursor + 2) % 3;
        engine.playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Down)) {
        cursor = (cursor + 1) % 3;
        engine.playSound(SoundId::Tick, 3);
    }
    if (input.isPressed(Action::Back)) {
        engine.setState(GameState::TitleMenu);
    } else if (confirmJumpOrFire(input)) {
        engine.playSound(SoundId::RokRoll, 7);
        engine.stats_.resetForNewGame(skillForCursor(cursor));
        engine.startLevel(0); // on failure the skill screen stays
    }
}

void SkillScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    if (engine.backdrop_) {
        const int row = kSkillCursorRows[std::clamp(cursor, 0, 2)];
        drawBackdropSprite(frame, *engine.backdrop_, kSkillCrosshair, kSkillCrosshairX, row);
        drawBackdropSprite(frame, *engine.backdrop_, kSkillArm, kSkillArmX, kSkillArmY);
    }
    drawTextCentred(frame, 186, "{14}CHOOSE SKILL LEVEL  (Enter / A)", 14, 0);
}

void LevelCompleteScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.statusPicture);
    engine.world_.cameraX = 0;
    engine.world_.cameraY = 0;
    // The tally's bonus, awarded at once.
    const std::int32_t par = parSeconds(engine.stats_.levelIndex + 1);
    // Part seconds are dropped before the comparison, which favours the player: with a par of 270,
    // 16259 ticks give 270 and still beat it, 16260 give 271 and do not. The counts are those of
    // the finished level, since loadBackdrop replaces backdrop_ and leaves world_.level alone.
    beatPar = par > 0 && static_cast<std::int64_t>(engine.world_.level.levelTicks / kTicksPerSecond) <= par;
    // Pets pay with or without the par: three rescued inside it give 2500 + 1500 = 4000. The field
    // lets draw show the very sum that was added to the score.
    bonus = (beatPar ? kParBonus : 0) + kPetBonus * engine.world_.level.petsRescued;
    bool extraLife = false;
    engine.stats_.addScore(bonus, &extraLife);
    if (extraLife) engine.playSound(SoundId::OneUp, 9);
    engine.playMusic(engine.episode_.titleMusic, true);
}

void LevelCompleteScreen::tick(GameEngine& engine, const TickInput& input) {
    // Presses in the first 60 ticks are ignored, so one meant for play does not skip the tally.
    // worldStep opens this screen only when a next level exists; if that level cannot be loaded,
    // startLevel changes nothing and the tally stays up.
    if (engine.stateTicks_ > kLevelCompleteWaitTicks && confirmJumpOrFire(input))
        engine.startLevel(engine.stats_.levelIndex + 1);
}

void LevelCompleteScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    const GameStats& stats = engine.stats_;
    const WorldLevel& level = engine.world_.level;
    const std::int32_t number = stats.levelIndex + 1;
    drawPanel(frame, 30, 26, 260, 148, "{14}LEVEL " + std::to_string(number) + " COMPLETE!");
    const auto line = [&frame](int y, const std::string& text) { drawText(frame, 44, y, text, 15, -1); };
    line(50, "{14}Pets Rescued:  {10}" + std::to_string(level.petsRescued) + " / " + std::to_string(level.petsTotal));
    line(66, "{14}Your Time:     {15}" + timeText(static_cast<std::int32_t>(level.levelTicks / 60)));
    line(82, "{14}Par Time:      {15}" + timeText(parSeconds(number)));
    // The amount is written out in the text, so it has to change together with kParBonus.
    line(98, std::string("{14}Par Bonus:     {11}") + (beatPar ? "+2500 (BEAT PAR!)" : "0"));
    line(114, "{14}Total Bonus:   {14}+" + std::to_string(bonus));
    line(130, "{14}Total Score:   {15}" + std::to_string(stats.score));
    drawTextCentred(frame, 154, "{10}Press Enter / A for Next Level!", 10, -1);
}

void EpisodeEndScreen::enter(GameEngine& engine) {
    engine.loadBackdrop(engine.episode_.titlePicture);
    engine.world_.cameraX = 0;
    // Starts at the bottom of the picture, where the title screen's scroll ends.
    engine.world_.cameraY = engine.backdrop_ ? engine.maxScrollY() : 0;
    engine.playMusic(engine.episode_.goodbyeMusic, true);
    // The end text: the two end entries wrapped to the page, an empty line between them.
    lines.clear();
    // Either entry may be missing. The blank line goes in with the first one, even when no second
    // follows, so once the first has been read the default text below is not used.
    if (const auto first = engine.archive_.readText(kTextEntryKind, kEndTextFirst)) {
        for (std::string& line : wrapText(*first, kTextPageColumns)) lines.push_back(std::move(line));
        lines.emplace_back();
    }
    if (const auto second = engine.archive_.readText(kTextEntryKind, kEndTextSecond))
        for (std::string& line : wrapText(*second, kTextPageColumns)) lines.push_back(std::move(line));
    if (lines.empty()) lines.assign(std::begin(kDefaultEndText), std::end(kDefaultEndText));
    scroll = 0;
}

void EpisodeEndScreen::tick(GameEngine& engine, const TickInput& input) {
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(lines.size(), INT32_MAX));
    if (input.isPressed(Action::Down)) {
        scroll = std::min(scroll + 1, std::max(0, count - kEpisodeEndVisibleLines));
    } else if (input.isPressed(Action::Up)) {
        scroll = std::max(scroll - 1, 0);
    } else if (engine.stateTicks_ > kEpisodeEndWaitTicks &&
               (input.isPressed(Action::Confirm) || input.isPressed(Action::Back) || padStartPressed(input))) {
        engine.setState(GameState::GameOver);
    }
}

void EpisodeEndScreen::draw(const GameEngine&, FrameBuffer& frame) const {
    drawPanel(frame, 16, 16, 288, 168, "{14}EPISODE 1 COMPLETE!");
    // Held at 0 before the cast, since a negative value would turn into a huge index and show no
    // lines.
    const std::size_t first = static_cast<std::size_t>(std::max(scroll, 0));
    int y = kEndTextTop;
    for (std::size_t i = first, shown = 0; i < lines.size() && y < kEndTextBottom && shown < kEndTextMaxLines;
         ++i, ++shown, y += kEndTextSpacing)
        drawText(frame, kEndTextX, y, lines[i], 15, -1);
    drawTextCentred(frame, 168, "{14}Up/Down: Scroll   Enter/A: Continue", 14, -1);
}

void GameOverScreen::enter(GameEngine& engine) {
    // Nothing is loaded and the camera stays: the screen shows over the last picture.
    nameEntryActive = qualifies(engine.highScores_, engine.stats_.score);
    name.clear();
    nameCursor = 0;
    nameCursorShown = false;
    engine.playMusic(engine.episode_.goodbyeMusic, false);
}

void GameOverScreen::tick(GameEngine& engine, const TickInput& input) {
    // While a name is being typed the input belongs to it: the return keeps a letter, or the key
    // that ends the entry, from also counting as the press that leaves the screen in the same
    // tick.
    if (nameEntryActive) {
        tickNameEntry(engine, input);
        return;
    }
    if (engine.stateTicks_ > kGameOverWaitTicks && anyKeyOrButton(input)) engine.setState(GameState::TitleMenu);
}

void GameOverScreen::draw(const GameEngine& engine, FrameBuffer& frame) const {
    drawPanel(frame, 36, 42, 248, 116, "{12}GAME OVER");
    drawTextCentred(frame, 66, "{14}Final Score: {15}" + std::to_string(engine.stats_.score), 15, -1);
    if (nameEntryActive) {
        drawTextCentred(frame, 88, "{10}HIGH SCORE! Enter your name:", 10, -1);
        // The fill covers the same rectangle as the frame and so has to be drawn first, or it
        // would paint over the border.
        fillRect(frame, 70, 104, 180, 16, 1);
        drawFrame(frame, 70, 104, 180, 16, 14);
        const bool caret = (engine.stateTicks_ / kCaretBlinkTicks) % 2 == 1;
        drawText(frame, 78, 108, caret ? name + "_" : name, 15, -1);
        // The letter a controller edits is underlined (the keyboard always types at the end).
        if (nameCursorShown && nameCursor >= 0 && static_cast<std::size_t>(nameCursor) < name.size())
            drawText(frame, 78 + 8 * nameCursor, 110, "_", 14, -1);
        drawTextCentred(frame, 134, "{7}Press ENTER when finished", 7, -1);
    } else {
        drawTextCentred(frame, 110, "{15}Press any button for Title Menu", 15, -1);
    }
}

} // namespace romp
