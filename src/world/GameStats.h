#pragma once
// The running tally of one game: skill, level, score and extra lives, health, weapon and ammunition,
// and the god-mode cheat. The skill sets the starting lives, the health pool and whether the pet
// pointer is shown. What belongs to the level being played (its pets, exit, checkpoint and time)
// is the world level's own state (world/WorldLevel.h).

#include <cstdint>

namespace romp {

// Skill numbers; the skill screen lists them Easy, Medium, Hard from the top.
inline constexpr std::int32_t kSkillHard = 0;
inline constexpr std::int32_t kSkillMedium = 1;
inline constexpr std::int32_t kSkillEasy = 2;

inline constexpr std::int32_t kMaxLives = 9;
inline constexpr std::int32_t kExtraLifeStep = 20000; // points between extra lives

// "Hard" for 0, "Easy" for 2 and "Medium" for anything else.
const char* skillName(std::int32_t skill);

// The lives a new game starts with: 4 on Easy, else 3.
std::int32_t skillStartLives(std::int32_t skill);
// The health after a refill: 3 on Hard, 9 on Easy, else 6.
std::int32_t skillMaxHealth(std::int32_t skill);
// Whether the pet pointer is shown: never on Hard, on the first five levels on Medium, always on Easy.
bool skillShowsPetPointer(std::int32_t skill, std::int32_t levelIndex);

struct GameStats {
    std::int32_t skill = kSkillMedium;
    std::int32_t levelIndex = 0; // into the episode's level list
    std::int32_t score = 0;
    std::int32_t nextLifeScore = kExtraLifeStep;
    std::int32_t lives = 3;
    std::int32_t health = 6;
    std::int32_t maxHealth = 6;
    std::uint8_t weapon = 0; // 0..4
    std::int32_t ammo = 0;
    bool godMode = false;

    // A new game at `skill`: everything back to its start, lives and health from the skill.
    void resetForNewGame(std::int32_t skill);

    // The start of level `index`: the health pool of the skill; score, lives, weapon, ammunition and
    // god mode carry over, and so does health unless it ran out.
    void resetForLevel(std::int32_t index);

    // Adds points and gives a life for every threshold reached (at most 9 lives); `extraLife`, when
    // given, tells whether at least one threshold was reached.
    void addScore(std::int32_t points, bool* extraLife = nullptr);

    bool operator==(const GameStats&) const = default;
};

} // namespace romp
