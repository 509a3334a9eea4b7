#pragma once
// The tests' door into the engine's data: mutable references to what a test sets to put the engine
// into a situation its input does not reach simply (a hero placed by a cage, a tally before a
// save, a tick count before a golden frame, an archive made in memory). Everything a test only
// reads goes through the engine's own read-only accessors.

#include "game/GameEngine.h"

struct romp::GameEngine::TestAccess {
    static Episode& episode(GameEngine& e) { return e.episode_; }
    static DatArchive& archive(GameEngine& e) { return e.archive_; }
    static Settings*& settings(GameEngine& e) { return e.settings_; }
    static std::filesystem::path& workingFolder(GameEngine& e) { return e.workingFolder_; }
    static GameState& state(GameEngine& e) { return e.state_; }
    static Overlay& overlay(GameEngine& e) { return e.overlay_; }
    static std::optional<Level>& backdrop(GameEngine& e) { return e.backdrop_; }
    static World& world(GameEngine& e) { return e.world_; }
    static GameStats& stats(GameEngine& e) { return e.stats_; }
    static std::vector<HighScoreEntry>& highScores(GameEngine& e) { return e.highScores_; }
    static std::vector<HighScoreEntry>& unsavedHighScores(GameEngine& e) { return e.unsavedHighScores_; }
    static std::uint32_t& stateTicks(GameEngine& e) { return e.stateTicks_; }
    static std::int32_t& fade(GameEngine& e) { return e.fade_; }
    static MessageBox& message(GameEngine& e) { return e.message_; }
    static bool& quitRequested(GameEngine& e) { return e.quitRequested_; }
    static bool& settingsChanged(GameEngine& e) { return e.settingsChanged_; }
    static ScreenTable& screens(GameEngine& e) { return e.screens_; }
    static OverlayTable& overlays(GameEngine& e) { return e.overlays_; }
};

using EngineAccess = romp::GameEngine::TestAccess;
