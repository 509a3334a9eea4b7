// Starting a game and a level.

#include "game/GameEngine.h"

#include "audio/AudioSystem.h"
#include "level/LevelLoader.h"

#include <algorithm>

namespace romp {

std::int32_t skillForCursor(std::int32_t cursor) {
    switch (cursor) {
    case 0:
        return kSkillEasy;
    case 2:
        return kSkillHard;
    default:
        return kSkillMedium;
    }
}

bool GameEngine::startNewGame(std::int32_t skill, std::int32_t levelIndex) {
    stats.resetForNewGame(skill);
    return startLevel(levelIndex);
}

bool GameEngine::startLevel(std::int32_t levelIndex) {
    if (episode.levels.empty()) return false;
    const auto last = static_cast<std::int32_t>(episode.levels.size() - 1);
    const std::int32_t index = std::clamp(levelIndex, 0, last);
    const LevelInfo& info = episode.levels[static_cast<std::size_t>(index)];
    std::optional<Level> loaded = loadLevel(archive, info.mapName);
    if (!loaded) return false;

    stats.resetForLevel(index);

    // The world's share: the level, its pets and exits, the actors, the hero and the camera.
    world.start(*loaded, info.number, stats.skill);
    if (playLog) {
        playLog->levelStarts += 1;
        playLog->randomAtLevelStart = world.randomState;
    }

    world.victoryTicks = 0;
    enterState(GameState::Playing, StateEntry::Level);

    if (audio && !info.music.empty()) audio->playMusic(info.music, true);
    return true;
}

} // namespace romp
