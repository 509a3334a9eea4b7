#include "world/GameStats.h"

#include <algorithm>
#include <limits>

namespace romp {

const char* skillName(std::int32_t skill) {
    switch (skill) {
    case kSkillHard:
        return "Hard";
    case kSkillEasy:
        return "Easy";
    default:
        return "Medium";
    }
}

std::int32_t skillStartLives(std::int32_t skill) { return skill == kSkillEasy ? 4 : 3; }

std::int32_t skillMaxHealth(std::int32_t skill) {
    switch (skill) {
    case kSkillHard:
        return 3;
    case kSkillEasy:
        return 9;
    default:
        return 6;
    }
}

bool skillShowsPetPointer(std::int32_t skill, std::int32_t levelIndex) {
    switch (skill) {
    case kSkillHard:
        return false;
    case kSkillEasy:
        return true;
    default:
        return levelIndex < 5;
    }
}

void GameStats::resetForNewGame(std::int32_t newSkill) {
    skill = newSkill;
    levelIndex = 0;
    score = 0;
    nextLifeScore = kExtraLifeStep;
    lives = skillStartLives(newSkill);
    maxHealth = skillMaxHealth(newSkill);
    health = maxHealth;
    weapon = 0;
    ammo = 0;
    godMode = false;
}

void GameStats::resetForLevel(std::int32_t index) {
    levelIndex = index;
    maxHealth = skillMaxHealth(skill);
    if (health <= 0) health = maxHealth;
}

void GameStats::addScore(std::int32_t points, bool* extraLife) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    if (extraLife) *extraLife = false;
    // Worked in 64 bits and held to the 32-bit range, so that a huge score (a restored or edited
    // save) can neither overflow nor push the threshold past what the field can hold.
    score = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{score} + points, kMin, kMax));
    if (score < nextLifeScore) return;
    // One life per threshold reached: the same as stepping the threshold until it passes the score.
    const std::int64_t steps = (std::int64_t{score} - nextLifeScore) / kExtraLifeStep + 1;
    nextLifeScore = static_cast<std::int32_t>(std::min(nextLifeScore + steps * kExtraLifeStep, kMax));
    lives = static_cast<std::int32_t>(std::min<std::int64_t>(lives + steps, kMaxLives));
    if (extraLife) *extraLife = true;
}

} // namespace romp
