#pragma once
// Empty maps built in code for the world tests, and access to their cells by tile.

#include "level/Level.h"

#include <cstddef>
#include <cstdint>

namespace maptest {

// A w x h map of empty cells; the three tile sets have attribute tables but no pixels.
inline romp::Level emptyLevel(std::uint16_t w, std::uint16_t h) {
    romp::Level level;
    level.mapName = "test";
    level.widthTiles = w;
    level.heightTiles = h;
    level.widthPixels = static_cast<std::uint16_t>(w * 16);
    level.heightPixels = static_cast<std::uint16_t>(h * 16);
    level.backgroundCells.assign(std::size_t{w} * h, 0);
    level.foregroundCells.assign(std::size_t{w} * h, 0);
    level.backgroundTiles.attributes.assign(16, 0);
    level.foregroundTilesLow.attributes.assign(16, 0);
    level.foregroundTilesHigh.attributes.assign(16, 0);
    return level;
}

inline std::uint16_t& bg(romp::Level& level, int tx, int ty) {
    return level.backgroundCells[static_cast<std::size_t>(ty * level.widthTiles + tx)];
}
inline std::uint8_t& fg(romp::Level& level, int tx, int ty) {
    return level.foregroundCells[static_cast<std::size_t>(ty * level.widthTiles + tx)];
}

} // namespace maptest
