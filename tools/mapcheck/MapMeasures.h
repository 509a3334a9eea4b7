#pragma once
// Measures of an episode's maps for their designer: how much of the maps repeats, which tile sets
// and palettes they use, and what a recorded route does on its level.

#include "catalogue/Episode.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "settings/Settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::mapcheck {

// A window is 16 x 8 cells, each cell its background tile number and its foreground value.
inline constexpr std::int32_t kWindowWidth = 16;
inline constexpr std::int32_t kWindowHeight = 8;
// It counts when it holds at least 4 different cells and no one cell fills more than 85 % of it
// (so walls, fill and sky do not count).
inline constexpr std::size_t kWindowMinDistinct = 4;
inline constexpr std::size_t kWindowMaxSharePercent = 85;

struct WindowCount {
    std::size_t counted = 0;  // windows that count
    std::size_t repeated = 0; // of those, the ones whose cells stand again elsewhere
    double percent() const { return counted == 0 ? 0.0 : 100.0 * double(repeated) / double(counted); }
};

// For each level, its windows at every cell position and how many of those that count are repeated:
// the same cells stand at another place at least a window's width across or its height up or
// down away, in the same level, or anywhere in another.
std::vector<WindowCount> measureRepeatedWindows(std::span<const Level* const> levels);

// How the levels use one tile set: the levels naming it and the tiles placed.
struct TileSetUse {
    std::string name;
    std::size_t tileCount = 0;       // tiles in the set (of the first level naming it)
    std::vector<bool> drawn;         // per tile: its pixels are not all of one value (not a blank filler)
    std::vector<bool> placed;        // per tile: some cell of a level naming the set shows it
    std::vector<std::size_t> levels; // indices of the levels naming it
    // Drawn tiles that no level places.
    std::vector<std::size_t> drawnUnplaced() const;
    std::size_t drawnCount() const;
};

struct TileUse {
    std::vector<TileSetUse> background; // by name, in order of first use
    std::vector<TileSetUse> foreground; // the high and the low sets together, by name
};

// Tile set names compare as archive names do (letter case of A..Z ignored).
TileUse measureTileUse(std::span<const Level* const> levels);

// A route replayed from the start of level `levelIndex` of a new game at `skill`, one world step
// per input byte, as `romp-dat play` replays it.
struct RouteReport {
    std::size_t inputTicks = 0;
    std::size_t ticks = 0;   // world steps until the level ended, else all of the input
    bool levelEnded = false; // the level was left (level complete or episode end)
    GameState endState = GameState::Playing;
    std::vector<std::int32_t> standingHeights; // distinct rounded y of the hero on the ground, ascending
    // Distinct tile rows the hero's feet stand in (the row of the bottom pixel of its box): slopes and
    // small steps give many heights but few rows.
    std::vector<std::int32_t> standingRows;
    std::int32_t hits = 0; // steps in which health dropped
    // Steps the hero ended standing on a moving platform (its feet on the platform's top, its box
    // over it).
    std::size_t platformSteps = 0;
    std::int32_t deaths = 0;
    std::int32_t healthAtEnd = 0;
    std::int32_t maxHealth = 0;
    std::int32_t livesAtStart = 0;
    std::int32_t livesAtEnd = 0;
    std::size_t pickupsTotal = 0;
    std::size_t pickupsCollected = 0;
    std::size_t extraLivesTotal = 0;
    std::size_t extraLivesCollected = 0;
    std::int32_t petsTotal = 0;
    std::int32_t petsFreed = 0;
    std::int32_t score = 0;
};

// Where a recorded route begins: a new game at level `levelIndex` at `skill`, and the random state the
// recorded level began with when the recording holds it (else a fresh engine's).
struct RouteStart {
    std::int32_t levelIndex = 0;
    std::int32_t skill = 0;
    std::optional<std::uint32_t> randomState;
};

// Starts `engine`, which keeps `settings`, where the route begins, as every replay of a recording does.
// Fails, with the engine's or the loader's message ("cannot start level MAP" when neither has one),
// when the archive or the level cannot be started.
bool startRoute(GameEngine& engine, Settings& settings, const Episode& episode, const RouteStart& start,
                std::string* error = nullptr);

// Fails as `startRoute` does.
std::optional<RouteReport> replayRoute(const Episode& episode, const RouteStart& start,
                                       std::span<const std::uint8_t> input, std::string* error = nullptr);

} // namespace romp::mapcheck
