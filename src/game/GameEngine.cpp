// The engine's lifecycle, the one entry into a state, the dispatch of the tick by state and by
// overlay, and the openings of the overlays and the text viewer.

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

void GameEngine::setState(GameState s) { enterState(s, StateEntry::Fresh); }

void GameEngine::enterState(GameState s, StateEntry entry) {
    state = s;
    switch (entry) {
    case StateEntry::Over:
        return;
    case StateEntry::Resume:
        stateTicks = 0;
        return;
    case StateEntry::Level:
        overlay = Overlay::None;
        stateTicks = 0;
        message.ticks = 0;
        return;
    case StateEntry::Fresh:
        break;
    }
    overlay = Overlay::None;
    stateTicks = 0;
    fade = 255;
    // The menus' cursors go back to their first items: the title menu always opens there, and so
    // does the pause menu when play comes back to it.
    screens.titleMenu.cursor = 0;
    overlays.pauseMenu.cursor = 0;
    message.ticks = 0;
    switch (s) {
    case GameState::Logo:
        screens.logo.enter(*this);
        break;
    case GameState::Intro:
        screens.intro.enter(*this);
        break;
    case GameState::Title:
        screens.title.enter(*this);
        break;
    case GameState::TitleMenu:
        screens.titleMenu.enter(*this);
        break;
    case GameState::ChooseSkill:
        screens.chooseSkill.enter(*this);
        break;
    case GameState::LevelComplete:
        screens.levelComplete.enter(*this);
        break;
    case GameState::EpisodeEnd:
        screens.episodeEnd.enter(*this);
        break;
    case GameState::GameOver:
        screens.gameOver.enter(*this);
        break;
    case GameState::HighScores:
        screens.highScores.enter(*this);
        break;
    case GameState::Playing:
    case GameState::Demo:
    case GameState::TextViewer:
        break; // entered by the level start, the demo start and the text viewer's opening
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
        screens.logo.tick(*this, input);
        break;
    case GameState::Intro:
        screens.intro.tick(*this, input);
        break;
    case GameState::Title:
        screens.title.tick(*this, input);
        break;
    case GameState::TitleMenu:
        screens.titleMenu.tick(*this, input);
        break;
    case GameState::ChooseSkill:
        screens.chooseSkill.tick(*this, input);
        break;
    case GameState::Playing:
        screens.playing.tick(*this, input);
        break;
    case GameState::Demo:
        screens.demo.tick(*this, input);
        break;
    case GameState::LevelComplete:
        screens.levelComplete.tick(*this, input);
        break;
    case GameState::EpisodeEnd:
        screens.episodeEnd.tick(*this, input);
        break;
    case GameState::GameOver:
        screens.gameOver.tick(*this, input);
        break;
    case GameState::HighScores:
        screens.highScores.tick(*this, input);
        break;
    case GameState::TextViewer:
        screens.textViewer.tick(*this, input);
        break;
    }
    TickRequests requests;
    requests.rebind = std::exchange(rebindRequest, std::nullopt);
    requests.settingsChanged = settingsChanged;
    return requests;
}

void GameEngine::openStatus() { overlay = Overlay::StatusScreen; }

void GameEngine::openPauseMenu() {
    overlays.pauseMenu.cursor = 0;
    overlay = Overlay::PauseMenu;
}

void GameEngine::openControls() {
    overlays.controls.cursor = 0; // the column choice stays as it was last set
    overlay = Overlay::ControlsConfig;
}

void GameEngine::openSlotDialog(bool saves) {
    overlays.slotDialog.saves = saves;
    overlays.slotDialog.cursor = 0;
    overlay = Overlay::SlotDialog;
}

void GameEngine::closeOverlay() { overlay = Overlay::None; }

void GameEngine::backFromOverlay() { overlay = state == GameState::Playing ? Overlay::PauseMenu : Overlay::None; }

void GameEngine::openTextViewer(std::string title, const std::string& entryName, GameState returnTo) {
    screens.textViewer.open(*this, std::move(title), entryName, returnTo);
    // Not an entry through setState: backdrop, music, overlay, fade and the tick count stay.
    enterState(GameState::TextViewer, StateEntry::Over);
}

void GameEngine::tickOverlay(const TickInput& input) {
    switch (overlay) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        overlays.status.tick(*this, input);
        break;
    case Overlay::PauseMenu:
        overlays.pauseMenu.tick(*this, input);
        break;
    case Overlay::ControlsConfig:
        overlays.controls.tick(*this, input);
        break;
    case Overlay::SlotDialog:
        overlays.slotDialog.tick(*this, input);
        break;
    }
}

} // namespace romp
