// The overlays over play: the status screen (tally and the nearest pet's direction) and the pause
// menu with its ten items and four settings toggles.

#include "game/GameEngine.h"

#include "input/TickInput.h"
#include "settings/Settings.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string>

namespace romp {
namespace {

// Must agree with both the cases in PauseMenuOverlay::tick and the list of labels in its draw.
constexpr std::int32_t kPauseItems = 10;
constexpr std::int64_t kNearbyPixels = 24; // a pet closer than this on an axis gives no direction on it

// The level-list entry of the level being played, or null when the index is outside the list.
const LevelInfo* currentLevel(const Episode& episode, std::int32_t index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= episode.levels.size()) return nullptr;
    return &episode.levels[static_cast<std::size_t>(index)];
}

} // namespace

// Joins a vertical and a horizontal word, each left out when the pet is within 24 pixels on that
// axis. With dx -100 and dy 10 the text is "LEFT"; with both offsets at 24 or less it is
// "NEARBY!". No pet found gives the message about the exit.
std::string GameEngine::petDirectionText() const {
    const std::optional<PetDirection> pet = nearestPetDirection();
    if (!pet) return "ALL FREE - HEAD TO EXIT!";
    std::string direction;
    if (pet->dy < -kNearbyPixels) {
        direction += "UP ";
    } else if (pet->dy > kNearbyPixels) {
        direction += "DOWN ";
    }
    if (pet->dx < -kNearbyPixels) {
        direction += "LEFT";
    } else if (pet->dx > kNearbyPixels) {
        direction += "RIGHT";
    }
    return direction.empty() ? "NEARBY!" : direction;
}

// Status is among the closing actions, so the same action can dismiss the screen again.
void StatusOverlay::tick(GameEngine& engine, const TickInput& input) {
    if (input.isPressed(Action::Status) || input.isPressed(Action::Back) || input.isPressed(Action::Confirm) ||
        input.isPressed(Action::Pause))
        engine.closeOverlay();
}

void StatusOverlay::draw(const GameEngine& engine, FrameBuffer& frame) const {
    const GameStats& stats = engine.stats_;
    const World& world = engine.world_;
    const LevelInfo* level = currentLevel(engine.episode_, stats.levelIndex);
    // The number comes from the level list, which need not match the index; the index plus one
    // stands in when the list has no such entry.
    const std::int32_t number = level ? level->number : stats.levelIndex + 1;
    drawPanel(frame, 24, 24, 272, 152, "{14}Level " + std::to_string(number) + " Status / " + skillName(stats.skill));
    // Held at zero so that a rescue count above the total never shows as a negative number.
    const std::int32_t unsaved = std::max(world.level.petsTotal - world.level.petsRescued, 0);
    const std::string direction = engine.petDirectionText();
    const auto line = [&frame](int y, const std::string& text) { drawText(frame, 38, y, text, 15, -1); };
    line(44, "{14}Score:         {15}" + std::to_string(stats.score));
    line(58, "{14}Lives:         {15}" + std::to_string(stats.lives));
    line(72, "{14}Health:        {15}" + std::to_string(stats.health) + " / " + std::to_string(stats.maxHealth));
    // Sixty level ticks count as one second and the remainder is dropped: 3750 ticks show as 62
    // seconds.
    line(86, "{14}Time:          {15}" + timeText(static_cast<std::int32_t>(world.level.levelTicks / 60)));
    // Par time is looked up by the displayed level number, not by the index.
    line(100, "{14}Par Time:      {15}" + timeText(parSeconds(number)));
    line(114, "{14}Pets Unsaved:  {10}" + std::to_string(unsaved) + " / " + std::to_string(world.level.petsTotal));
    line(128, "{14}Nearest Pet:   {11}" + direction);
    drawTextCentred(frame, 156, "{7}Press TAB / ESC / B to resume", 7, -1);
}

// Handles one action per tick. Moving the cursor comes first, then leaving, then choosing, so a
// tick with both Up and Confirm only moves the cursor.
void PauseMenuOverlay::tick(GameEngine& engine, const TickInput& input) {
    Settings* settings = engine.settings_;
    if (input.isPressed(Action::Up)) {
        // The item count is added first because the remainder of a negative number is negative in
        // C++: from 0 this gives 9 % 10 = 9, the last item.
        cursor = (cursor + kPauseItems - 1) % kPauseItems;
        engine.playSound(SoundId::Tick, 3);
        return;
    }
    if (input.isPressed(Action::Down)) {
        cursor = (cursor + 1) % kPauseItems;
        engine.playSound(SoundId::Tick, 3);
        return;
    }
    if (input.isPressed(Action::Back) || input.isPressed(Action::Pause)) {
        engine.closeOverlay();
        return;
    }
    // Jump chooses an item just as Confirm does.
    if (!input.isPressed(Action::Confirm) && !input.isPressed(Action::Jump)) return;
    switch (cursor) {
    case 0:
        engine.closeOverlay();
        break;
    case 1:
        // The flag tells the shared slot dialog which way to work: true for the save item, false
        // for the restore item.
        engine.openSlotDialog(true);
        break;
    case 2:
        engine.openSlotDialog(false);
        break;
    case 3: {
        // The pause overlay is closed before the text viewer takes over. A level outside the list
        // passes an empty file name.
        engine.closeOverlay();
        const LevelInfo* level = currentLevel(engine.episode_, engine.stats_.levelIndex);
        engine.openTextViewer("HINTS & TRICKS", level ? level->hintFile : std::string(), GameState::Playing);
        break;
    }
    case 4:
        engine.openControls();
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // Without settings there is nothing to toggle, and the change flag stays as it was.
        if (!settings) break;
        if (cursor == 5) settings->musicEnabled = !settings->musicEnabled;
        if (cursor == 6) settings->soundBlaster = !settings->soundBlaster;
        // Any mode other than Integer switches to Integer, matching the label, which calls every
        // such mode "Sharp Fit".
        if (cursor == 7)
            settings->scaleMode = settings->scaleMode == ScaleMode::Integer ? ScaleMode::Fit : ScaleMode::Integer;
        if (cursor == 8) settings->aspect43 = !settings->aspect43;
        // Only the flag is raised here; this method itself neither applies nor stores the new
        // values.
        engine.settingsChanged_ = true; // the menu stays open
        break;
    case 9:
        engine.setState(GameState::TitleMenu); // the game is abandoned without a high-score check
        break;
    default:
        break;
    }
}

// Reads the settings anew on each draw, so a toggle shows at once. Without settings the labels
// fall back to OFF, PC Speaker, Sharp Fit and 16:10 Square.
void PauseMenuOverlay::draw(const GameEngine& engine, FrameBuffer& frame) const {
    const Settings* settings = engine.settings_;
    const bool music = settings && settings->musicEnabled;
    const bool blaster = settings && settings->soundBlaster;
    const bool sharp = !settings || settings->scaleMode != ScaleMode::Integer;
    const bool crt = settings && settings->aspect43;
    // The order is the meaning of the cursor: moving a label here without moving its case in tick
    // would make the item do something else.
    const std::string items[kPauseItems] = {
        "Resume Game",
        "Save Game (0-9)",
        "Restore Game (0-9)",
        "Hints For This Level",
        "Controls & Gamepad Config",
        std::string("AdLib Music: ") + (music ? "ON" : "OFF"),
        std::string("SFX Mode: ") + (blaster ? "Sound Blaster" : "PC Speaker"),
        std::string("Scaling: ") + (sharp ? "Sharp Fit" : "Integer"),
        std::string("Aspect: ") + (crt ? "4:3 CRT" : "16:10 Square"),
        "Quit to Title Menu",
    };
    drawPanel(frame, 48, 18, 224, 164, "{14}GHOUL ROMP PAUSED");
    for (std::int32_t i = 0; i < kPauseItems; ++i) {
        // Rows are 13 pixels apart, so the tenth starts at 34 + 117 = 151, clear of the footer at
        // 168.
        const int y = 34 + 13 * i;
        if (i == cursor) {
            // The highlight is filled before the text, which would otherwise be covered. Other
            // rows start with two spaces in place of the marker.
            fillRect(frame, 56, y - 1, 208, 11, 1);
            drawText(frame, 62, y, "{14}> " + items[i], 14, -1);
        } else {
            drawText(frame, 62, y, "  " + items[i], 15, -1);
        }
    }
    drawTextCentred(frame, 168, "{8}Alt+Enter:Fullscreen  F2:QuickSave", 8, -1);
}

} // namespace romp
