// The save-slot files, the slot dialog (drawing and input) and the quick save and restore keys of
// play.

#include "game/SaveSlots.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "game/GameEngine.h"
#include "input/TickInput.h"
#include "ui/Draw.h"
#include "world/Weapons.h"

#include <algorithm>
#include <sstream>

namespace romp {
namespace {

// A slot file is two short lines; anything larger is not a save.
constexpr std::uintmax_t kMaxSlotFileBytes = 64u << 10;

constexpr std::size_t kSlotLabelLength = 31; // characters of a label shown at most
constexpr std::int32_t kQuickSlot = 0;

// The ranges a game can reach, to which every number read from a slot is held, so that an edited
// or damaged slot can never make a later step overflow. The level index is held to the longest
// level list an episode can have (the engine then holds it to its own list); health is at most the
// largest pool (Easy) and ammunition at most the cheat's refill, more than any pickup gives.
constexpr std::int32_t kMaxEpisodeNumber = 9999;
constexpr std::int32_t kMaxLevelIndex = 9999;
constexpr std::int32_t kMaxAmmo = 50;
static_assert(kMaxAmmo >= kWeaponAmmo);

bool slotInRange(std::int32_t slot) { return slot >= 0 && slot < kSlotCount; }

} // namespace

std::string slotFileName(std::int32_t episodeNumber, std::int32_t slot) {
    return "save" + std::to_string(slot) + ".qz" + std::to_string(episodeNumber);
}

std::string slotFileText(const SaveRecord& r) {
    std::string text;
    for (const std::int32_t n :
         {r.episodeNumber, r.levelIndex, r.skill, r.score, r.lives, r.health, std::int32_t{r.weapon}, r.ammo}) {
        if (!text.empty()) text += ' ';
        text += std::to_string(n);
    }
    text += '\n';
    text += r.name;
    text += '\n';
    return text;
}

bool writeSlot(const std::filesystem::path& folder, std::int32_t slot, const SaveRecord& record) {
    if (!slotInRange(slot)) return false;
    // Text with the platform's line ends; the old slot stays whole until the new file is complete.
    return writeTextFileSafely(folder / slotFileName(record.episodeNumber, slot), slotFileText(record));
}

SaveRecord parseSlotFile(const std::string& bytes) {
    std::istringstream in(bytes);
    std::int32_t n[8] = {};
    for (std::int32_t& value : n)
        if (!(in >> value)) return {};
    SaveRecord r;
    r.episodeNumber = std::clamp(n[0], 1, kMaxEpisodeNumber);
    r.levelIndex = std::clamp(n[1], 0, kMaxLevelIndex);
    r.skill = std::clamp(n[2], 0, 2);
    r.score = std::max(n[3], 0); // the tally only grows, and stops at the largest 32-bit value
    r.lives = std::clamp(n[4], 0, kMaxLives);
    r.health = std::clamp(n[5], 0, skillMaxHealth(kSkillEasy));
    r.weapon = static_cast<std::uint8_t>(std::clamp(n[6], 0, kWeaponCount - 1));
    r.ammo = std::clamp(n[7], 0, kMaxAmmo);
    std::string rest;
    std::getline(in, rest); // the rest of line 1
    std::getline(in, r.name);
    if (!r.name.empty() && r.name.back() == '\r') r.name.pop_back();
    r.valid = true;
    return r;
}

SaveRecord readSlot(const std::filesystem::path& folder, std::int32_t episodeNumber, std::int32_t slot) {
    if (!slotInRange(slot)) return {};
    // Read as the platform reads text, as the file was written.
    const auto text = readTextFile(folder / slotFileName(episodeNumber, slot), kMaxSlotFileBytes);
    if (!text) return {};
    return parseSlotFile(*text);
}

void GameEngine::openSlotDialog(bool saves) {
    slotDialogSaves = saves;
    slotCursor = 0;
    overlay = Overlay::SlotDialog;
}

SaveRecord GameEngine::saveRecordFromGame(std::string name) const {
    SaveRecord r;
    r.valid = true;
    r.episodeNumber = episode.number;
    r.levelIndex = stats.levelIndex;
    r.skill = stats.skill;
    r.score = stats.score;
    r.lives = stats.lives;
    r.health = stats.health;
    r.weapon = stats.weapon;
    r.ammo = stats.ammo;
    r.name = std::move(name);
    return r;
}

bool GameEngine::applySaveRecord(const SaveRecord& record) {
    stats.skill = record.skill;
    stats.score = record.score;
    stats.lives = record.lives;
    stats.health = record.health;
    stats.weapon = record.weapon;
    stats.ammo = record.ammo;
    // Restarts the level: the health pool for the skill, a refill only when health ran out, no
    // checkpoint, and Playing with no overlay.
    return startLevel(record.levelIndex);
}

void GameEngine::tickSlotDialog(const TickInput& input) {
    if (input.isPressed(Action::Up)) {
        slotCursor = (slotCursor + kSlotCount - 1) % kSlotCount;
    } else if (input.isPressed(Action::Down)) {
        slotCursor = (slotCursor + 1) % kSlotCount;
    } else if (input.isPressed(Action::Back)) {
        overlay = state == GameState::Playing ? Overlay::PauseMenu : Overlay::None;
    } else if (input.isPressed(Action::Confirm) || input.isPressed(Action::Jump)) {
        const std::int32_t slot = std::clamp(slotCursor, 0, kSlotCount - 1);
        if (slotDialogSaves) {
            const std::string name = "Lv" + std::to_string(stats.levelIndex + 1) + " " + skillName(stats.skill) + " " +
                                     std::to_string(stats.score);
            const bool saved = writeSlot(workingFolder, slot, saveRecordFromGame(name));
            overlay = Overlay::None;
            // A save that failed is reported as such, never as saved.
            showMessage("SAVE GAME",
                        (saved ? "Saved to slot " : "Could not save to slot ") + std::to_string(slot) + ".", 100);
        } else {
            const SaveRecord record = readSlot(workingFolder, episode.number, slot);
            if (record.valid) applySaveRecord(record);
        }
    }
}

void GameEngine::tickSaveKeys(std::int32_t scancode) {
    if (scancode == scancodeOf(HotKey::QuickSave)) {
        const bool saved = writeSlot(workingFolder, kQuickSlot,
                                     saveRecordFromGame("Quick Save - Level " + std::to_string(stats.levelIndex + 1)));
        if (saved) {
            showMessage("QUICK SAVE", "Your current game has been saved\nat SAVE POSITION 0.", 120);
        } else {
            showMessage("QUICK SAVE", "Quick save failed.", 120);
        }
    } else if (scancode == scancodeOf(HotKey::QuickRestore)) {
        const SaveRecord record = readSlot(workingFolder, episode.number, kQuickSlot);
        // "Loaded" only when the level did start again; a level that cannot load leaves play as it
        // was (with the tally taken) and says nothing.
        if (record.valid && applySaveRecord(record)) showMessage("RESTORE GAME", "Loaded SAVE POSITION 0.", 100);
    }
}

void GameEngine::drawSlotDialog(FrameBuffer& frame) const {
    drawPanel(frame, 24, 16, 272, 168, slotDialogSaves ? "{14}SAVE GAME (0-9)" : "{14}RESTORE GAME (0-9)");
    for (std::int32_t s = 0; s < kSlotCount; ++s) {
        const int y = 32 + 13 * s;
        const bool selected = s == slotCursor;
        if (selected) fillRect(frame, 30, y - 1, 260, 11, 1);
        // Read at every drawing, so a save just made shows at once.
        const SaveRecord record = readSlot(workingFolder, episode.number, s);
        std::string label = std::to_string(s) + ": " + (record.valid ? record.name : std::string("(Empty)"));
        if (label.size() > kSlotLabelLength) label.resize(kSlotLabelLength);
        const int colour = selected ? 14 : (record.valid ? 15 : 8);
        drawText(frame, 36, y, label, colour, -1);
    }
    drawTextCentred(frame, 168, "{7}Enter/A: Confirm   Esc/B: Cancel", 7, -1);
}

} // namespace romp
