// Starting a game, a level and a demo.

#include "game/GameEngine.h"

#include "audio/AudioSystem.h"
#include "level/LevelLoader.h"

#include <algorithm>
#include <cstdlib>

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

    state = GameState::Playing;
    overlay = Overlay::None;
    stateTicks = 0;
    world.victoryTicks = 0;
    message.ticks = 0;

    if (audio && !info.music.empty()) audio->playMusic(info.music, true);
    return true;
}

void GameEngine::startDemo() {
    if (episode.demoFiles.empty()) return;
    // The counter's magnitude picks the file; worked in 64 bits so that no value overflows.
    const std::int64_t k = std::llabs(std::int64_t{demoCounter});
    demoCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(demoCounter) + 1u);
    const auto i = static_cast<std::size_t>(k % static_cast<std::int64_t>(episode.demoFiles.size()));

    std::optional<std::vector<std::uint8_t>> bytes = archive.read(kDemoEntryKind, episode.demoFiles[i]);
    if (!bytes || bytes->empty()) return; // the next tick tries the next file

    demoData = std::move(*bytes);
    demoPosition = 0;
    stats.resetForNewGame(kSkillMedium);
    if (episode.levels.empty()) return;
    const auto level = static_cast<std::int32_t>(i % episode.levels.size());
    if (startLevel(level)) state = GameState::Demo;
}

} // namespace romp
