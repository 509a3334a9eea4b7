#pragma once
// The ten save slots of an episode: small text files "save<slot>.qz<episode>" in the working folder,
// each holding the tally and the level number of a saved game and the label the slot dialog shows.
// Line 1 holds episode, level index, skill, score, lives, health, weapon and ammunition as decimal
// numbers separated by one space; line 2 holds the label.

#include <cstdint>
#include <filesystem>
#include <string>

namespace romp {

inline constexpr std::int32_t kSlotCount = 10; // slots 0..9; slot 0 is also the quick-save slot

struct SaveRecord {
    bool valid = false; // the slot holds a readable save (not stored: a readable file is valid)
    std::int32_t episodeNumber = 1;
    std::int32_t levelIndex = 0;
    std::int32_t skill = 1; // 0 Hard, 1 Medium, 2 Easy
    std::int32_t score = 0;
    std::int32_t lives = 3;
    std::int32_t health = 6;
    std::uint8_t weapon = 0; // 0..4
    std::int32_t ammo = 0;
    std::string name; // the label shown in the slot dialog

    bool operator==(const SaveRecord&) const = default;
};

// "save" + slot digit + ".qz" + episode number, for example "save3.qz1".
std::string slotFileName(std::int32_t episodeNumber, std::int32_t slot);

// The two lines of a slot file, each ended by '\n'.
std::string slotFileText(const SaveRecord& record);

// Writes the record into `slot` of its episode in `folder`, replacing an older file only once the
// new one is complete. False for a slot outside 0..9 or when the file could not be written.
bool writeSlot(const std::filesystem::path& folder, std::int32_t slot, const SaveRecord& record);

// The record in `slot` of episode `episodeNumber`; the default record (not valid) when the slot is
// outside 0..9 or its file is missing, too large or not readable as a save. Every number is held to
// the range a game can reach (skill 0..2, weapon 0..4, lives 0..9, health 0..9, ammunition 0..50,
// score not below 0, level index 0..9999, episode number 1..9999), so nothing restored can
// overflow later.
SaveRecord readSlot(const std::filesystem::path& folder, std::int32_t episodeNumber, std::int32_t slot);

// The record as read from the bytes of a slot file.
SaveRecord parseSlotFile(const std::string& bytes);

} // namespace romp
