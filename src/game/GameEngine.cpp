// The engine's lifecycle, the one entry into a state, the dispatch of the tick by state and by
// overlay, and the openings of the overlays and the text viewer.

#include "game/GameEngine.h"

#include "audio/AudioSystem.h"
#include "input/TickInput.h"
#include "level/LevelLoader.h"

#include <utility>

namespace romp {

// Sets the engine up from an episode, moves it between states and hands each tick to the screen or
// overlay in charge. Both initialise forms meet in start, which stores the audio and the archive
// before entering Logo, since that screen's entry already uses them. A screen asks for a change
// through setState, which passes to enterState; the new screen gets its first tick on the next
// call, because tick reads state_ once. The front-end screens share stateTicks_ as their clock and
// the world's camera as the scroll position of their backdrop.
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
    episode_ = newEpisode;
    archivePath = episode_.archivePath;
    settings_ = newSettings;
    audio = newAudio;
    workingFolder_ = newWorkingFolder;
    // An archive handed in is used as it is and no file is opened here. Otherwise a failed open
    // ends the start before the score table is read and before Logo's entry effects have run.
    if (opened)
        archive_ = *opened;
    else if (!archive_.open(archivePath, error))
        return false;
    highScores_ = loadHighScores(workingFolder_ / episode_.scoreFile);
    unsavedHighScores_.clear();
    setState(GameState::Logo);
    return true;
}

std::int32_t GameEngine::maxScrollY() const {
    if (!backdrop_) return 0;
    // With a view of 200 pixels, a picture 480 high gives 280; one 150 high gives -50 and so 0,
    // which holds the scrolling screens at the top.
    const std::int32_t below = std::int32_t{backdrop_->heightPixels} - kViewHeight;
    return below > 0 ? below : 0;
}

bool GameEngine::loadBackdrop(const std::string& mapName) {
    // The map goes into a local first and is moved over only on success, so the screen entries
    // that ignore the result run on over the previous picture, or over none.
    std::optional<Level> loaded = loadLevel(archive_, mapName);
    if (!loaded) return false;
    backdrop_ = std::move(loaded);
    return true;
}

void GameEngine::showMessage(std::string title, std::string text, std::int32_t ticks) {
    message_.show(std::move(title), std::move(text), ticks);
}

void GameEngine::playMusic(const std::string& name, bool loop) const {
    if (audio) audio->playMusic(name, loop);
}

void GameEngine::playSound(SoundId id, std::int32_t priority) const {
    if (audio) audio->playSound(id, priority);
}

void GameEngine::setState(GameState s) { enterState(s, StateEntry::Fresh); }

void GameEngine::enterState(GameState s, StateEntry entry) {
    state_ = s;
    switch (entry) {
    case StateEntry::Over:
        return;
    case StateEntry::Resume:
        stateTicks_ = 0;
        return;
    case StateEntry::Level:
        overlay_ = Overlay::None;
        stateTicks_ = 0;
        message_.ticks = 0;
        return;
    case StateEntry::Fresh:
        break;
    }
    // The shared resets run before the screen's own enter, so whatever an entry sets after them
    // stands, and a screen that leaves fade_ alone is drawn at full brightness.
    overlay_ = Overlay::None;
    stateTicks_ = 0;
    fade_ = 255;
    // The menus' cursors go back to their first items: the title menu always opens there, and so
    // does the pause menu when play comes back to it.
    screens_.titleMenu.cursor = 0;
    overlays_.pauseMenu.cursor = 0;
    message_.ticks = 0;
    switch (s) {
    case GameState::Logo:
        screens_.logo.enter(*this);
        break;
    case GameState::Intro:
        screens_.intro.enter(*this);
        break;
    case GameState::Title:
        screens_.title.enter(*this);
        break;
    case GameState::TitleMenu:
        screens_.titleMenu.enter(*this);
        break;
    case GameState::ChooseSkill:
        screens_.chooseSkill.enter(*this);
        break;
    case GameState::LevelComplete:
        screens_.levelComplete.enter(*this);
        break;
    case GameState::EpisodeEnd:
        screens_.episodeEnd.enter(*this);
        break;
    case GameState::GameOver:
        screens_.gameOver.enter(*this);
        break;
    case GameState::HighScores:
        screens_.highScores.enter(*this);
        break;
    case GameState::Playing:
    case GameState::Demo:
    case GameState::TextViewer:
        break; // entered by the level start, the demo start and the text viewer's opening
    }
}

GameEngine::TickRequests GameEngine::tick(const TickInput& input) {
    // Both are cleared before anything runs, so what the tick returns was asked for in this tick
    // alone.
    settingsChanged_ = false;
    rebindRequest.reset();
    // F12 keeps the frame shown before this tick, in every state; a pending key binding that took
    // the key has it alone.
    if (input.hotKey(HotKey::Screenshot) && !input.rebindTookKey) saveScreenshot();
    // Counted before the dispatch: a front-end screen's first tick after a fresh entry sees 1, and
    // a wait written as t > 60 is first over on tick 61.
    stateTicks_ += 1;
    switch (state_) {
    case GameState::Logo:
        screens_.logo.tick(*this, input);
        break;
    case GameState::Intro:
        screens_.intro.tick(*this, input);
        break;
    case GameState::Title:
        screens_.title.tick(*this, input);
        break;
    case GameState::TitleMenu:
        screens_.titleMenu.tick(*this, input);
        break;
    case GameState::ChooseSkill:
        screens_.chooseSkill.tick(*this, input);
        break;
    case GameState::Playing:
        screens_.playing.tick(*this, input);
        break;
    case GameState::Demo:
        screens_.demo.tick(*this, input);
        break;
    case GameState::LevelComplete:
        screens_.levelComplete.tick(*this, input);
        break;
    case GameState::EpisodeEnd:
        screens_.episodeEnd.tick(*this, input);
        break;
    case GameState::GameOver:
        screens_.gameOver.tick(*this, input);
        break;
    case GameState::HighScores:
        screens_.highScores.tick(*this, input);
        break;
    case GameState::TextViewer:
        screens_.textViewer.tick(*this, input);
        break;
    }
    TickRequests requests;
    // exchange empties the member as it hands the request on, while settingsChanged_ is only
    // copied and stays readable through its accessor until the next tick.
    requests.rebind = std::exchange(rebindRequest, std::nullopt);
    requests.settingsChanged = settingsChanged_;
    return requests;
}

void GameEngine::openStatus() { overlay_ = Overlay::StatusScreen; }

void GameEngine::openPauseMenu() {
    overlays_.pauseMenu.cursor = 0;
    overlay_ = Overlay::PauseMenu;
}

void GameEngine::openControls() {
    overlays_.controls.cursor = 0; // the column choice stays as it was last set
    overlay_ = Overlay::ControlsConfig;
}

void GameEngine::openSlotDialog(bool saves) {
    overlays_.slotDialog.saves = saves;
    overlays_.slotDialog.cursor = 0;
    overlay_ = Overlay::SlotDialog;
}

void GameEngine::closeOverlay() { overlay_ = Overlay::None; }

// Unlike openPauseMenu this leaves the pause menu's cursor alone, so the menu shows again on the
// row where it was.
void GameEngine::backFromOverlay() { overlay_ = state_ == GameState::Playing ? Overlay::PauseMenu : Overlay::None; }

void GameEngine::openTextViewer(std::string title, const std::string& entryName, GameState returnTo) {
    // state_ is overwritten next and the previous state is not noted here, which is why the caller
    // has to name returnTo.
    screens_.textViewer.open(*this, std::move(title), entryName, returnTo);
    // Not an entry through setState: backdrop, music, overlay, fade and the tick count stay.
    enterState(GameState::TextViewer, StateEntry::Over);
}

void GameEngine::tickOverlay(const TickInput& input) {
    // overlay_ is read once, so an overlay that closes itself or opens another during its tick
    // does not pass the same input on to the next one.
    switch (overlay_) {
    case Overlay::None:
        break;
    case Overlay::StatusScreen:
        overlays_.status.tick(*this, input);
        break;
    case Overlay::PauseMenu:
        overlays_.pauseMenu.tick(*this, input);
        break;
    case Overlay::ControlsConfig:
        overlays_.controls.tick(*this, input);
        break;
    case Overlay::SlotDialog:
        overlays_.slotDialog.tick(*this, input);
        break;
    }
}

} // namespace romp
