// Builds a small world map from the input and sweeps every tile query and change over it.
//
// Bytes 0..7: level number, width and height in tiles (0..95, 0..23), pixel width and height adjustments
// (signed, added to the tile size), then the lengths of the three attribute lists; the attribute
// bytes follow, then three bytes per cell (background word, foreground value). Missing bytes are 0.
// The last two bytes of the input also choose the window of the map that is swept: 8 x 4 tiles
// from the column and row they name, and 24 pixels past the map's edges where the window meets
// them, so a large map costs no more than a small one.

#include "world/WorldLevel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::uint8_t next() { return pos < size ? data[pos++] : 0; }
};

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr int kWindowWidth = 8 * 16; // pixels of the map swept, from the chosen cell
constexpr int kWindowHeight = 4 * 16;
constexpr int kMargin = 24; // pixels swept past an edge of the map

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in{data, size};
    const std::int32_t number = in.next() % 12;
    romp::Level level;
    level.widthTiles = in.next() % 96;
    level.heightTiles = in.next() % 24;
    level.widthPixels =
        static_cast<std::uint16_t>(std::max(0, level.widthTiles * 16 + static_cast<std::int8_t>(in.next())));
    level.heightPixels =
        static_cast<std::uint16_t>(std::max(0, level.heightTiles * 16 + static_cast<std::int8_t>(in.next())));
    romp::TileSet* sets[] = {&level.backgroundTiles, &level.foregroundTilesHigh, &level.foregroundTilesLow};
    std::size_t lengths[3];
    for (std::size_t& n : lengths) n = in.next();
    for (int s = 0; s < 3; ++s)
        for (std::size_t i = 0; i < lengths[s]; ++i) sets[s]->attributes.push_back(in.next());
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint8_t lo = in.next();
        level.backgroundCells.push_back(static_cast<std::uint16_t>(lo | in.next() << 8));
        level.foregroundCells.push_back(in.next());
    }

    romp::WorldLevel world;
    world.prepare(level, number);
    romp::WorldEventList events;

    const int w = level.widthPixels;
    const int h = level.heightPixels;
    const int column = size >= 2 && level.widthTiles > 0 ? data[size - 2] % level.widthTiles : 0;
    const int row = size >= 1 && level.heightTiles > 0 ? data[size - 1] % level.heightTiles : 0;
    // The margin past the map's edges only where the window meets them.
    const int x0 = column == 0 ? -kMargin : column * 16;
    const int y0 = row == 0 ? -kMargin : row * 16;
    const int x1 = column * 16 + kWindowWidth >= w ? w + kMargin : column * 16 + kWindowWidth;
    const int y1 = row * 16 + kWindowHeight >= h ? h + kMargin : row * 16 + kWindowHeight;
    for (int y = y0; y <= y1; y += 8) {
        world.nearestPet(x0, y);
        for (int x = x0; x <= x1; x += 8) {
            world.solidAt(x, y);
            world.isClimbable(x, y);
            world.slopeSurface(x, y >> 4);
            world.groundProbe(x, y, y + 9, (x & 8) != 0);
            world.groundProbe(x, y, y - 5, true);
            world.blockedAbove(x, y, 14, 38);
            world.standsOnFloor(x, y - 6, 14, 38);
            world.blockedLeft(x, y, 14, 38);
            world.blockedRight(x + 2, y, 14, 38);
            world.atExit(x, y, 14, 38);
            world.touchSpecialTiles(x, y, 14, 38, events);
            world.shotHitsTile(x + 3, y + 5, ((x ^ y) & 16) != 0, events);
        }
    }
    check(world.level.backgroundCells.size() == cells && world.level.foregroundCells.size() == cells);
    check(world.petsRescued <= world.petsTotal);
    check(world.petsRescued < world.petsTotal || world.exitUnlocked);
    for (const romp::WorldEvent& e : events) check(static_cast<int>(e.kind) <= 9);
    return 0;
}
