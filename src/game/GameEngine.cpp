// The engine's lifecycle, its entry effects and the dispatch of the tick by state.

#include "game/GameEngine.h"

#include "audio/AudioSystem.h"
#include "input/TickInput.h"
#include "level/LevelLoader.h"

#include <utility>

namespace romp {

bool GameEngine::initialise(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
                            const std::filesystem::path& newWorkingFolder, std::string* error) {
    return start(newEpisode, newSettings, newAudio, newWorkingFolder, nullptr, error);
}

bool GameEngine::initialise(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
                            const std::filesystem::path& newWorkingFolder, const DatArchive& opened) {
    return start(newEpisode, newSettings, newAudio, newWorkingFolder, &opened, nullptr);
}

bool GameEngine::start(const Episode& newEpisode, Settings* newSettings, AudioSystem* newAudio,
                       const std::filesystem::path& newWorkingFolder, const DatArchive* opened, std::string* error) {
    episode = newEpisode;
    archivePath = episode.archivePath;
    settings = newSettings;
    audio = newAudio;
    workingFolder = newWorkingFolder;
    if (opened)
        archive = *opened;
    else if (!archive.open(archivePath, error))
        return false;
    highScores = loadHighScores(workingFolder / episode.scoreFile);
    unsavedHighScores.clear();
    setState(GameState::Logo);
    return true;
}

std::int32_t GameEngine::maxScrollY() const {
    if (!backdrop) return 0;
    const std::int32_t below = std::int32_t{backdrop->heightPixels} - kViewHeight;
    return below > 0 ? below : 0;
}

bool GameEngine::loadBackdrop(const std::string& mapName) {
    std::optional<Level> loaded = loadLevel(archive, mapName);
    if (!loaded) return false;
    backdrop = std::move(loaded);
    return true;
}

void GameEngine::showMessage(std::string title, std::string text, std::int32_t ticks) {
    message.show(std::move(title), std::move(text), ticks);
}

void GameEngine::playMusic(const std::string& name, bool loop) const {
    if (audio) audio->playMusic(name, loop);
}

void GameEngine::playSound(SoundId id, std::int32_t priority) const {
    if (audio) audio->playSound(id, priority);
}

void GameEngine::setState(GameState s) {
    state = s;
    overlay = Overlay::None;
    stateTicks = 0;
    fade = 255;
    menuCursor = 0;
    message.ticks = 0;
    switch (s) {
    case GameState::Logo:
        loadBackdrop(episode.logoPicture);
        world.cameraX = 0;
        world.cameraY = 0;
        playMusic(episode.logoMusic, false);
        break;
    case GameState::Intro:
        loadBackdrop(episode.introPicture);
        world.cameraX = 0;
        world.cameraY = 0;
        playMusic(episode.titleMusic, true);
        break;
    case GameState::Title:
        loadBackdrop(episode.titlePicture);
        world.cameraX = 0;
        if (backdrop) world.cameraY = 0;
        playMusic(episode.titleMusic, true);
        break;
    case GameState::TitleMenu:
        loadBackdrop(episode.titlePicture);
        world.cameraX = 0;
        if (backdrop) world.cameraY = maxScrollY();
        playMusic(episode.titleMusic, true);
        break;
    case GameState::ChooseSkill:
        loadBackdrop(episode.skillPicture);
        skillCursor = 1;
        world.cameraX = 0;
        world.cameraY = 0;
        playMusic(episode.titleMusic, true);
        break;
    case GameState::LevelComplete:
        loadBackdrop(episode.statusPicture);
        world.cameraX = 0;
        world.cameraY = 0;
        computeLevelBonus();
        playMusic(episode.titleMusic, true);
        break;
    case GameState::EpisodeEnd:
        loadBackdrop(episode.titlePicture);
        world.cameraX = 0;
        world.cameraY = backdrop ? maxScrollY() : 0;
        playMusic(episode.goodbyeMusic, true);
        buildEndText();
        break;
    case GameState::GameOver:
        // Nothing is loaded and the camera stays: the screen shows over the last picture.
        nameEntryActive = qualifies(highScores, stats.score);
        nameEntry.clear();
        nameCursor = 0;
        nameCursorShown = false;
        playMusic(episode.goodbyeMusic, false);
        break;
    case GameState::HighScores:
        if (!backdrop) loadBackdrop(episode.titlePicture);
        break;
    case GameState::Playing:
    case GameState::Demo:
    case GameState::TextViewer:
        break;
    }
}

GameEngine::TickRequests GameEngine::tick(const TickInput& input) {
    settingsChanged = false;
    rebindRequest.reset();
    // F12 keeps the frame shown before this tick, in every state; a pending key binding that took
    // the key has it alone.
    if (input.hotKey(HotKey::Screenshot) && !input.rebindTookKey) saveScreenshot();
    stateTicks += 1;
    switch (state) {
    case GameState::Logo:
        tickLogo(input);
        break;
    case GameState::Intro:
        tickIntro(input);
        break;
    case GameState::Title:
        tickTitle(input);
        break;
    case GameState::TitleMenu:
        tickTitleMenu(input);
        break;
    case GameState::ChooseSkill:
        tickChooseSkill(input);
        break;
    case GameState::Playing:
        tickPlaying(input);
        break;
    case GameState::Demo:
        tickDemo(input);
        break;
    case GameState::LevelComplete:
        tickLevelComplete(input);
        break;
    case GameState::EpisodeEnd:
        tickEpisodeEnd(input);
        break;
    case GameState::GameOver:
        tickGameOver(input);
        break;
    case GameState::HighScores:
        tickHighScores(input);
        break;
    case GameState::TextViewer:
        tickTextViewer(input);
        break;
    }
    TickRequests requests;
    requests.rebind = std::exchange(rebindRequest, std::nullopt);
    requests.settingsChanged = settingsChanged;
    return requests;
}

} // namespace romp
