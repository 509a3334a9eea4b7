/*
 * Takes measurements of finished levels and of recorded play. One part slides a fixed window over
 * each level and counts the windows whose cells come back elsewhere; another notes which tiles of
 * each tile set are drawn and which are placed. Both work on the level data alone and share no
 * state. The last part starts a game engine on one level, feeds it recorded input a byte per step
 * and gathers a report from the engine's state, comparing counts taken before the first step with
 * the same counts at the end.
 */
#include "mapcheck/MapMeasures.h"

#include "level/LevelLoader.h"
#include "mapcheck/Reachability.h"
#include "settings/Settings.h"
#include "world/CellBits.h"
#include "world/Player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace romp::mapcheck {

namespace {

constexpr std::size_t kWindowCells = std::size_t{kWindowWidth} * kWindowHeight;

// A window's top left cell, with the level as an index into the measured span.
struct WindowPlace {
    std::uint32_t level = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One cell as the window sees it: the background tile number and the foreground value.
std::uint32_t windowCell(const Level& level, std::int32_t x, std::int32_t y) {
    // Cells are stored row by row; the caller must have checked x, y and the sizes of both cell
    // lists.
    const std::size_t i = static_cast<std::size_t>(y) * level.widthTiles + static_cast<std::size_t>(x);
    // The foreground value takes the low byte, so tile 300 with foreground 5 gives 300 * 256 + 5 =
    // 76805. The cell's flag bits are left out: windows that differ only in flags are equal.
    return std::uint32_t{cell::tileNumber(level.backgroundCells[i])} << 8 | level.foregroundCells[i];
}

// At least four different cells, and no one of them in more than 85 % of the window.
bool windowCounts(std::array<std::uint32_t, kWindowCells> cells) {
    // Sorting brings equal cells together, so the length of a run is the number of times that cell
    // occurs. The array is a copy; the caller's keeps its order.
    std::sort(cells.begin(), cells.end());
    std::size_t distinct = 0;
    std::size_t run = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i == 0 || cells[i] != cells[i - 1]) {
            distinct += 1;
            run = 0;
        }
        run += 1;
        longest = std::max(longest, run);
    }
    // Multiplied out to stay in whole numbers: at 85 %, a window of 100 cells passes with 85 equal
    // ones and fails with 86.
    return distinct >= kWindowMinDistinct && longest * 100 <= kWindowMaxSharePercent * kWindowCells;
}

// Far enough apart to count as a repeat: another level, or a window's width or height away.
bool farApart(const WindowPlace& a, const WindowPlace& b) {
    // Within one level this means that the two windows do not overlap.
    return a.level != b.level || std::abs(a.x - b.x) >= kWindowWidth || std::abs(a.y - b.y) >= kWindowHeight;
}

std::string lowerName(std::string_view text) { return lowerAscii(text); }

// Finds the record by name, ignoring case, or adds one. The first set seen under a name fixes the
// tile count and the drawn flags. The reference points into the vector, so use it before another
// call can add a record.
TileSetUse& useOf(std::vector<TileSetUse>& uses, const std::string& name, const TileSet& set) {
    const std::string key = lowerName(name);
    for (TileSetUse& u : uses)
        if (lowerName(u.name) == key) return u;
    TileSetUse u;
    u.name = name;
    u.tileCount = set.count;
    u.placed.assign(set.count, false);
    u.drawn.assign(set.count, false);
    // A tile is 256 pixels and counts as drawn when one differs from its first, so a tile of a
    // single colour does not. Tiles beyond the end of the pixel data stay undrawn.
    for (std::size_t t = 0; t < set.count && (t + 1) * 256 <= set.pixels.size(); ++t) {
        const auto first = set.pixels.begin() + static_cast<std::ptrdiff_t>(t * 256);
        u.drawn[t] = std::any_of(first, first + 256, [&](std::uint8_t p) { return p != *first; });
    }
    uses.push_back(std::move(u));
    return uses.back();
}

void markPlaced(TileSetUse& use, std::size_t tile) {
    if (tile < use.placed.size()) use.placed[tile] = true;
}

// Levels arrive in rising order, so looking at the last entry is enough to keep each level listed
// once.
void noteLevel(TileSetUse& use, std::size_t level) {
    if (use.levels.empty() || use.levels.back() != level) use.levels.push_back(level);
}

// The hero stands on a moving platform: its feet within a pixel of the platform's top and its box
// over the platform's.
bool onPlatform(const World& world) {
    const Player& hero = world.player;
    const double feet = double(hero.y) + kPlayerHeight;
    for (const Actor& a : world.actors.actors) {
        if (!a.active || !a.platform) continue;
        if (double(hero.x) + kPlayerWidth > a.x && double(hero.x) < double(a.x) + a.w && std::abs(feet - a.y) <= 1.0)
            return true;
    }
    return false;
}

} // namespace

std::vector<WindowCount> measureRepeatedWindows(std::span<const Level* const> levels) {
    std::vector<WindowCount> counts(levels.size());
    // Every window that counts, grouped by its cells.
    std::unordered_map<std::string, std::vector<WindowPlace>> groups;
    for (std::size_t li = 0; li < levels.size(); ++li) {
        const Level& level = *levels[li];
        const std::int32_t w = level.widthTiles;
        const std::int32_t h = level.heightTiles;
        // A level with too few cells is skipped, but keeps its zero entry so that the results
        // still match the levels by index.
        if (level.backgroundCells.size() < std::size_t(w) * std::size_t(h) ||
            level.foregroundCells.size() < std::size_t(w) * std::size_t(h))
            continue;
        for (std::int32_t y = 0; y + kWindowHeight <= h; ++y) {
            for (std::int32_t x = 0; x + kWindowWidth <= w; ++x) {
                std::array<std::uint32_t, kWindowCells> cells{};
                std::string key;
                key.reserve(kWindowCells * 3);
                std::size_t n = 0;
                for (std::int32_t dy = 0; dy < kWindowHeight; ++dy) {
                    for (std::int32_t dx = 0; dx < kWindowWidth; ++dx) {
                        const std::uint32_t c = windowCell(level, x + dx, y + dy);
                        cells[n++] = c;
                        // Three bytes hold a 9-bit tile number and the foreground byte. The key is
                        // the full content, so only identical windows share a group.
                        key.push_back(static_cast<char>(c >> 16));
                        key.push_back(static_cast<char>(c >> 8));
                        key.push_back(static_cast<char>(c));
                    }
                }
                if (!windowCounts(cells)) continue;
                counts[li].counted += 1;
                groups[std::move(key)].push_back({static_cast<std::uint32_t>(li), x, y});
            }
        }
    }
    for (const auto& [key, places] : groups) {
        if (places.size() < 2) continue;
        for (const WindowPlace& p : places) {
            // A window is never far from itself. Two equal windows one cell apart do not count,
            // but with a third in another level all three do.
            const bool repeated =
                std::any_of(places.begin(), places.end(), [&p](const WindowPlace& q) { return farApart(p, q); });
            if (repeated) counts[p.level].repeated += 1;
        }
    }
    return counts;
}

std::vector<std::size_t> TileSetUse::drawnUnplaced() const {
    std::vector<std::size_t> out;
    for (std::size_t t = 0; t < drawn.size(); ++t)
        if (drawn[t] && !placed[t]) out.push_back(t);
    return out;
}

std::size_t TileSetUse::drawnCount() const {
    return static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), true));
}

TileUse measureTileUse(std::span<const Level* const> levels) {
    TileUse use;
    for (std::size_t li = 0; li < levels.size(); ++li) {
        const Level& level = *levels[li];
        const bool hasBackground = !level.info.backgroundTileSetName.empty();
        const bool hasHigh = !level.info.foregroundHighTileSetName.empty();
        const bool hasLow = !level.info.foregroundLowTileSetName.empty();
        // Noted before the cells are read, so a level is listed even if it places no tile of the
        // set.
        if (hasBackground)
            noteLevel(useOf(use.background, level.info.backgroundTileSetName, level.backgroundTiles), li);
        if (hasHigh)
            noteLevel(useOf(use.foreground, level.info.foregroundHighTileSetName, level.foregroundTilesHigh), li);
        if (hasLow) noteLevel(useOf(use.foreground, level.info.foregroundLowTileSetName, level.foregroundTilesLow), li);
        for (std::size_t i = 0; i < level.backgroundCells.size(); ++i) {
            if (hasBackground)
                markPlaced(useOf(use.background, level.info.backgroundTileSetName, level.backgroundTiles),
                           cell::tileNumber(level.backgroundCells[i]));
            const std::uint8_t v = i < level.foregroundCells.size() ? level.foregroundCells[i] : 0;
            // Bit 7 picks the set and the rest is the tile: 0x85 is tile 5 of the high set, 0x05
            // tile 5 of the low one. Index 0 places nothing in either.
            const std::size_t index = v & 0x7F;
            if (index == 0) continue;
            if ((v & 0x80) != 0 && hasHigh)
                markPlaced(useOf(use.foreground, level.info.foregroundHighTileSetName, level.foregroundTilesHigh),
                           index);
            else if ((v & 0x80) == 0 && hasLow)
                markPlaced(useOf(use.foreground, level.info.foregroundLowTileSetName, level.foregroundTilesLow), index);
        }
    }
    return use;
}

bool startRoute(GameEngine& engine, Settings& settings, const Episode& episode, const RouteStart& start,
                std::string* error) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!engine.initialise(episode, &settings, nullptr, here, error)) return false;
    if (!engine.startNewGame(start.skill, start.levelIndex)) {
        if (error) {
            // The failed start gives no message, so the map is loaded again just to get the
            // loader's; the general text is used when that load reports nothing.
            const std::string& map = episode.levels[static_cast<std::size_t>(start.levelIndex)].mapName;
            error->clear();
            loadLevel(engine.archive(), map, error);
            if (error->empty()) *error = "cannot start level " + map;
        }
        return false;
    }
    // Set after the start, so that nothing the start does can alter the state the first step sees.
    if (start.randomState) engine.setRandomState(*start.randomState);
    return true;
}

std::optional<RouteReport> replayRoute(const Episode& episode, const RouteStart& start,
                                       std::span<const std::uint8_t> input, std::string* error) {
    // Declared before the engine, which receives its address, and so destroyed after it.
    Settings settings = defaultSettings();
    GameEngine engine;
    if (!startRoute(engine, settings, episode, start, error)) return std::nullopt;

    RouteReport r;
    r.inputTicks = input.size();
    r.livesAtStart = engine.stats().lives;
    r.maxHealth = engine.stats().maxHealth;
    r.petsTotal = engine.world().level.petsTotal;
    const std::vector<ReachTarget> pickups = pickupCells(engine.world().level);
    r.pickupsTotal = pickups.size();
    const auto extraLives = [&engine] {
        std::size_t n = 0;
        for (const Actor& a : engine.world().actors.actors) n += a.kind == ActorKind::ExtraLife && a.active ? 1 : 0;
        for (const Actor& a : engine.world().actors.pending) n += a.kind == ActorKind::ExtraLife && a.active ? 1 : 0;
        return n;
    };
    r.extraLivesTotal = extraLives();

    std::set<std::int32_t> heights;
    std::set<std::int32_t> rows;
    std::uint8_t previous = 0;
    std::int32_t health = engine.stats().health;
    bool dying = false;
    for (std::size_t n = 0; n < input.size(); ++n) {
        const std::uint8_t byte = input[n];
        engine.worldStep(decodeDemoByte(byte, previous));
        previous = byte;
        r.ticks = n + 1;
        // Counts steps in which health fell, not points lost: 5 to 3 is one hit. A gain only moves
        // the level compared with next.
        if (engine.stats().health < health) r.hits += 1;
        health = engine.stats().health;
        // Only the change into dying counts, so a death lasting many steps is one.
        if (engine.world().player.dying && !dying) r.deaths += 1;
        dying = engine.world().player.dying;
        if (engine.state() == GameState::Playing && engine.world().player.onGround && !engine.world().player.dying &&
            !engine.world().player.exiting) {
            const auto y = static_cast<std::int32_t>(std::lround(double(engine.world().player.y)));
            heights.insert(y);
            // The row of the hero's lowest pixel, at 16 pixels a row: pixel 47 is in row 2, pixel
            // 48 in row 3.
            rows.insert((y + kPlayerHeight - 1) >> 4);
            if (onPlatform(engine.world())) r.platformSteps += 1;
        }
        // Checked last, so the step that ends play is counted: 100 bytes ending at the 40th give
        // 40 ticks and 100 input ticks.
        if (engine.state() != GameState::Playing) break;
    }
    r.endState = engine.state();
    r.levelEnded = engine.state() == GameState::LevelComplete || engine.state() == GameState::EpisodeEnd;
    r.standingHeights.assign(heights.begin(), heights.end());
    r.standingRows.assign(rows.begin(), rows.end());
    r.healthAtEnd = engine.stats().health;
    r.livesAtEnd = engine.stats().lives;
    r.petsFreed = engine.world().level.petsRescued;
    r.score = engine.stats().score;
    // A pickup counts as collected once its cell has lost the special flag.
    for (const ReachTarget& p : pickups)
        if (!cell::isSpecial(engine.world().level.cellAt(p.tileX, p.tileY))) r.pickupsCollected += 1;
    const std::size_t left = extraLives();
    // Extra lives may also appear during play; with 1 at the start and 2 left the result is 0,
    // where the unsigned subtraction would wrap.
    r.extraLivesCollected = r.extraLivesTotal > left ? r.extraLivesTotal - left : 0;
    return r;
}

} // namespace romp::mapcheck
