#pragma once
// One loaded map: names, palette, the two cell layers, the tile sets, the sprites and the actor
// placements, all owned by value with no reference back into the archive.

#include "display/FrameBuffer.h"
#include "level/Graphics.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace romp {

// Background cell word:
//
//   15 14 13 12 11 10  9  8 ............ 0
//  [ flags (meanings in the world code) ][ tile index into backgroundTiles ]
constexpr std::uint16_t kBackgroundTileMask = 0x01FF;
constexpr std::uint16_t backgroundTileIndex(std::uint16_t cell) { return cell & kBackgroundTileMask; }

// Foreground cell byte:
//
//    7  6 ........ 0
//  [set][ tile index ]   set 1: foregroundTilesHigh, 0: foregroundTilesLow; index 0 = empty cell
constexpr std::uint8_t kForegroundHighBit = 0x80;
constexpr std::uint8_t kForegroundIndexMask = 0x7F;
constexpr std::uint8_t foregroundTileIndex(std::uint8_t cell) { return cell & kForegroundIndexMask; }
constexpr bool isForegroundHigh(std::uint8_t cell) { return (cell & kForegroundHighBit) != 0; }

// The seven names of the map info entry, in file order.
struct MapInfo {
    std::string backgroundTileSetName;
    std::string foregroundHighTileSetName;
    std::string foregroundLowTileSetName;
    std::string spriteListName;
    std::string paletteName;
    std::string spareName;      // stored, read by nothing
    std::string spareShortName; // at most 8 characters; stored, read by nothing
};

constexpr std::size_t kPlacementWords = 21; // raw words of a placement record, byte offsets 2..43

struct ActorPlacement {
    std::string spriteName; // as written in the map, any case
    std::string extraText;  // read by nothing
    std::int16_t x = 0;     // left edge in map pixels
    std::int16_t y = 0;     // top edge in map pixels
    std::int16_t kindWord = 0;
    std::array<std::uint16_t, kPlacementWords> words{}; // includes kindWord (3), x (6) and y (8)
};

// Lower-cases A..Z only, byte by byte.
std::string lowerAscii(std::string_view text);

struct Level {
    std::string mapName; // in the case the caller used
    MapInfo info;
    Palette palette; // default-constructed in an empty Level; the map's or the default palette once loaded
    std::uint16_t widthTiles = 0;
    std::uint16_t heightTiles = 0;
    std::uint16_t headerWord = 0;
    std::uint16_t widthPixels = 0;
    std::uint16_t heightPixels = 0;
    std::vector<std::uint16_t> backgroundCells; // cell (x, y) at y x widthTiles + x
    std::vector<std::uint8_t> foregroundCells;
    TileSet backgroundTiles;
    TileSet foregroundTilesHigh; // foreground bytes 0x81..0xFF
    TileSet foregroundTilesLow;  // foreground bytes 0x01..0x7F
    std::vector<std::string> spriteListNames;
    std::unordered_map<std::string, SpriteSet> sprites; // keyed by lower-case name
    std::vector<ActorPlacement> placements;

    Level() = default;
    Level(const Level&) = default;
    Level& operator=(const Level&) = default;
    // Moving hands over every container; the source keeps no texts, cells, tiles, sprites or placements.
    Level(Level&& other) noexcept;
    Level& operator=(Level&& other) noexcept;
    ~Level() = default;

    // The set stored under the lower-cased name, or null. Valid until this Level changes hands.
    const SpriteSet* findSprite(std::string_view name) const;

private:
    void emptyContainers();
};

} // namespace romp
