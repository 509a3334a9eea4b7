// The world step of play and of demos, and what the game makes of it: the next state after the
// exit, a lost life or game over, the episode end after the boss.

#include "game/GameEngine.h"

namespace romp {

void GameEngine::followCamera(bool snap) { world_.followCamera(snap); }

void GameEngine::worldStep(const Controls& controls) {
    if (state_ != GameState::Playing && state_ != GameState::Demo) return;
    const bool demo = state_ == GameState::Demo;
    if (playLog_ && !demo) playLog_->steps.push_back(controls);

    stateTicks_ += 1;
    const WorldStepResult step = world_.step(controls, stats_, message_, audio);

    if (step.victoryOver) {
        setState(GameState::EpisodeEnd);
    } else if (step.exitDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (std::int64_t{stats_.levelIndex} + 1 < static_cast<std::int64_t>(episode_.levels.size())) {
            setState(GameState::LevelComplete);
        } else {
            setState(GameState::EpisodeEnd);
        }
    } else if (step.deathDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (stats_.lives > 1) {
            stats_.lives -= 1;
            stats_.health = stats_.maxHealth;
            stats_.weapon = 0; // rocks
            stats_.ammo = 0;
            world_.respawn();
        } else {
            stats_.lives = 0;
            setState(GameState::GameOver);
        }
    }
}

} // namespace romp
