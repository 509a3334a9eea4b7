#pragma once
// The engine's states and the modal overlays over them.

#include <cstdint>

namespace romp {

enum class GameState : std::uint8_t {
    Logo = 0,          // publisher logo picture
    Intro = 1,         // intro picture with the story lines
    Title = 2,         // title picture scrolling down; starts a demo when idle
    TitleMenu = 3,     // the eight-item title menu
    ChooseSkill = 4,   // skill choice
    Playing = 5,       // a level is being played
    Demo = 6,          // a level plays itself from a recorded demo
    LevelComplete = 7, // the level-complete tally
    EpisodeEnd = 8,    // the scrolling end text of the episode
    GameOver = 9,      // final score and high-score name entry
    HighScores = 10,   // the high-score table
    TextViewer = 11,   // a scrolling text page (story, instructions, hints)
};

// A modal layer over `TitleMenu` or `Playing`.
enum class Overlay : std::uint8_t {
    None = 0,
    StatusScreen = 1,
    PauseMenu = 2,
    ControlsConfig = 3,
    SlotDialog = 4, // save or restore
};

} // namespace romp
