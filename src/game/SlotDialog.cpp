// The slot dialog over the title menu or play (drawing and input), the record of the running game
// and its restoring, and the quick save and restore keys of play.

#include "game/GameEngine.h"
#include "game/SaveSlots.h"
#include "input/TickInput.h"
#include "ui/Draw.h"

#include <algorithm>
#include <string>

namespace romp {
namespace {

constexpr std::size_t kSlotLabelLength = 31; // characters of a label shown at most
constexpr std::int32_t kQuickSlot = 0;

} // namespace

SaveRecord GameEngine::saveRecordFromGame(std::string name) const {
    SaveRecord r;
    r.valid = true;
    r.episodeNumber = episode_.number;
    r.levelIndex = stats_.levelIndex;
    r.skill = stats_.skill;
    r.score = stats_.score;
    r.lives = stats_.lives;
    r.health = stats_.health;
    r.weapon = stats_.weapon;
    r.ammo = stats_.ammo;
    r.name = std::move(name);
    return r;
}

bool GameEngine::applySaveRecord(const SaveRecord& record) {
    stats_.skill = record.skill;
    stats_.score = record.score;
    stats_.lives = record.lives;
    stats_.health = record.health;
    stats_.weapon = record.weapon;
    stats_.ammo = record.ammo;
    // Restarts the level: the health pool for the skill, a refill only when health ran out, no
    // checkpoint, and Playing with no overlay.
    return startLevel(record.levelIndex);
}

void SlotDialogOverlay::tick(GameEngine& engine, const TickInput& input) {
    if (input.isPressed(Action::Up)) {
        cursor = (cursor + kSlotCount - 1) % kSlotCount;
    } else if (input.isPressed(Action::Down)) {
        cursor = (cursor + 1) % kSlotCount;
    } else if (input.isPressed(Action::Back)) {
        engine.backFromOverlay();
    } else if (input.isPressed(Action::Confirm) || input.isPressed(Action::Jump)) {
        const std::int32_t slot = std::clamp(cursor, 0, kSlotCount - 1);
        const GameStats& stats = engine.stats_;
        if (saves) {
            const std::string name = "Lv" + std::to_string(stats.levelIndex + 1) + " " + skillName(stats.skill) + " " +
                                     std::to_string(stats.score);
            const bool saved = writeSlot(engine.workingFolder_, slot, engine.saveRecordFromGame(name));
            engine.closeOverlay();
            // A save that failed is reported as such, never as saved.
            engine.showMessage(
                "SAVE GAME", (saved ? "Saved to slot " : "Could not save to slot ") + std::to_string(slot) + ".", 100);
        } else {
            const SaveRecord record = readSlot(engine.workingFolder_, engine.episode_.number, slot);
            if (record.valid) engine.applySaveRecord(record);
        }
    }
}

void PlayScreen::tickSaveKeys(GameEngine& engine, std::int32_t scancode) {
    if (scancode == scancodeOf(HotKey::QuickSave)) {
        const bool saved =
            writeSlot(engine.workingFolder_, kQuickSlot,
                      engine.saveRecordFromGame("Quick Save - Level " + std::to_string(engine.stats_.levelIndex + 1)));
        if (saved) {
            engine.showMessage("QUICK SAVE", "Your current game has been saved\nat SAVE POSITION 0.", 120);
        } else {
            engine.showMessage("QUICK SAVE", "Quick save failed.", 120);
        }
    } else if (scancode == scancodeOf(HotKey::QuickRestore)) {
        const SaveRecord record = readSlot(engine.workingFolder_, engine.episode_.number, kQuickSlot);
        // "Loaded" only when the level did start again; a level that cannot load leaves play as it
        // was (with the tally taken) and says nothing.
        if (record.valid && engine.applySaveRecord(record))
            engine.showMessage("RESTORE GAME", "Loaded SAVE POSITION 0.", 100);
    }
}

void SlotDialogOverlay::draw(const GameEngine& engine, FrameBuffer& frame) const {
    drawPanel(frame, 24, 16, 272, 168, saves ? "{14}SAVE GAME (0-9)" : "{14}RESTORE GAME (0-9)");
    for (std::int32_t s = 0; s < kSlotCount; ++s) {
        const int y = 32 + 13 * s;
        const bool selected = s == cursor;
        if (selected) fillRect(frame, 30, y - 1, 260, 11, 1);
        // Read at every drawing, so a save just made shows at once.
        const SaveRecord record = readSlot(engine.workingFolder_, engine.episode_.number, s);
        std::string label = std::to_string(s) + ": " + (record.valid ? record.name : std::string("(Empty)"));
        if (label.size() > kSlotLabelLength) label.resize(kSlotLabelLength);
        const int colour = selected ? 14 : (record.valid ? 15 : 8);
        drawText(frame, 36, y, label, colour, -1);
    }
    drawTextCentred(frame, 168, "{7}Enter/A: Confirm   Esc/B: Cancel", 7, -1);
}

} // namespace romp
