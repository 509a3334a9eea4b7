// drawTileMap over a full screen of a map with both foreground sets filled, on and off the grid.

#include "level/Level.h"
#include "ui/Draw.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Fills a tile set with random pixels. In a masked set, draws of 16..19 out of 0..19 become
// transparent, about one pixel in five. In an unmasked set they fold back to colours 0..3, so
// every pixel is opaque.
romp::TileSet tiles(std::size_t count, bool masked, std::uint32_t seed) {
    std::mt19937 rng(seed);
    romp::TileSet set;
    set.count = static_cast<std::uint16_t>(count);
    set.masked = masked;
    set.pixels.resize(count * romp::kTilePixels);
    for (auto& p : set.pixels) {
        const unsigned v = rng() % 20;
        p = (masked && v >= 16) ? romp::kTransparent : static_cast<std::uint8_t>(v % 16);
    }
    set.attributes.assign(count, 0);
    return set;
}

romp::Level benchLevel() {
    std::mt19937 rng(1);
    romp::Level level;
    level.widthTiles = 64;
    level.heightTiles = 40;
    level.backgroundTiles = tiles(200, false, 2);
    level.foregroundTilesHigh = tiles(100, true, 3);
    level.foregroundTilesLow = tiles(100, true, 4);
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    level.backgroundCells.resize(cells);
    level.foregroundCells.resize(cells);
    // Foreground numbers are 1..99, so no cell is left at 0 and each fits the 100-tile sets. The
    // map is 64 cells wide, an even number, so the parity of i is that of the column and the sets
    // alternate by column: 5 stays 5 in an even one and becomes 0x85 in an odd one.
    for (std::size_t i = 0; i < cells; ++i) {
        level.backgroundCells[i] = static_cast<std::uint16_t>(rng() % 200);
        // Every cell has a foreground tile, alternating between the two sets.
        level.foregroundCells[i] = static_cast<std::uint8_t>(1 + rng() % 99) | ((i & 1) ? 0x80 : 0);
    }
    return level;
}

// The level is built before the loop, so only drawing is timed.
void drawMap(benchmark::State& state, int cx, int cy) {
    const romp::Level level = benchLevel();
    romp::FrameBuffer fb;
    for (auto _ : state) {
        romp::drawTileMap(fb, level, cx, cy, romp::kScreenHeight);
        benchmark::DoNotOptimize(fb.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * romp::kScreenPixels); // screen pixels per second
}

// Tiles are 16 pixels wide, so 160 and 96 fall on tile edges (10 and 6 tiles).
void BM_TileMapOnGrid(benchmark::State& state) { drawMap(state, 160, 96); }
// 167 and 101 lie 7 and 5 pixels past a tile edge, so tiles are cut at the screen border.
void BM_TileMapOffGrid(benchmark::State& state) { drawMap(state, 167, 101); }

} // namespace

BENCHMARK(BM_TileMapOnGrid);
BENCHMARK(BM_TileMapOffGrid);
