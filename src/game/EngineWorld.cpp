// The world step of play and of demos, and what the game makes of it: the next state after the
// exit, a lost life or game over, the episode end after the boss.

#include "game/GameEngine.h"

namespace romp {

void GameEngine::followCamera(bool snap) { world.followCamera(snap); }

void GameEngine::worldStep(const Controls& controls) {
    if (state != GameState::Playing && state != GameState::Demo) return;
    const bool demo = state == GameState::Demo;
    if (playLog && !demo) playLog->steps.push_back(controls);

    stateTicks += 1;
    const WorldStepResult step = world.step(controls, stats, message, audio);

    if (step.victoryOver) {
        setState(GameState::EpisodeEnd);
    } else if (step.exitDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (std::int64_t{stats.levelIndex} + 1 < static_cast<std::int64_t>(episode.levels.size())) {
            setState(GameState::LevelComplete);
        } else {
            setState(GameState::EpisodeEnd);
        }
    } else if (step.deathDone) {
        if (demo) {
            setState(GameState::Title);
        } else if (stats.lives > 1) {
            stats.lives -= 1;
            stats.health = stats.maxHealth;
            stats.weapon = 0; // rocks
            stats.ammo = 0;
            world.respawn();
        } else {
            stats.lives = 0;
            setState(GameState::GameOver);
        }
    }
}

} // namespace romp
