// The save-slot files: their names, their two lines of text, writing and reading them.

#include "game/SaveSlots.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "world/GameStats.h"
#include "world/Weapons.h"

#include <algorithm>
#include <sstream>

namespace romp {
namespace {

// A slot file is two short lines; anything larger is not a save.
constexpr std::uintmax_t kMaxSlotFileBytes = 64u << 10;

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

} // namespace romp
