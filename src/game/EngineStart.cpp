// Starting a game and a level.

#include "game/GameEngine.h"

#include "audio/AudioSystem.h"
#include "level/LevelLoader.h"

#include <algorithm>

namespace romp {

// Starts play: a cursor is turned into a skill, the tally is reset for it, then the map is loaded
// and the world, the state and the music are set up. The tally comes before the world because
// world_.start takes the skill from it. startLevel changes nothing until the map has loaded, but
// startNewGame has already reset the tally by then.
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
    stats_.resetForNewGame(skill);
    return startLevel(levelIndex);
}

bool GameEngine::startLevel(std::int32_t levelIndex) {
    if (episode_.levels.empty()) return false;
    // The empty check above keeps size() - 1 from wrapping round.
    const auto last = static_cast<std::int32_t>(episode_.levels.size() - 1);
    const std::int32_t index = std::clamp(levelIndex, 0, last);
    const LevelInfo& info = episode_.levels[static_cast<std::size_t>(index)];
    std::optional<Level> loaded = loadLevel(archive_, info.mapName);
    if (!loaded) return false;

    stats_.resetForLevel(index);

    // The world's share: the level, its pets and exits, the actors, the hero and the camera.
    world_.start(*loaded, info.number, stats_.skill);
    if (playLog_) {
        playLog_->levelStarts += 1;
        playLog_->randomAtLevelStart = world_.randomState;
    }

    world_.victoryTicks = 0;
    enterState(GameState::Playing, StateEntry::Level);

    if (audio && !info.music.empty()) audio->playMusic(info.music, true);
    return true;
}

} // namespace romp
