#pragma once
// Maps in the Tiled map editor's own files: a level exported as a TMX map with its tile sets as
// TSX tilesets (each with a PNG image drawn in the level's palette), and a TMX map, as written by
// the export or saved again by Tiled, read back into the cells, names and placements of a map.
//
// The map: background layer (tile numbers 0..511 through the tileset "background"), flags layer
// (the flag bits 9..15 of each background cell through the tileset "flags", whose tiles carry
// them as the properties left, right, top, bottom, special, slope and climb), foreground layer
// (values 1..127 through the tileset "low", 128..255 through "high"), and the object layer
// "placements" (one object per placement: its sprite name, x and y, and the rest of the record as
// the properties kind, extra and word0..word20). The map info names are the map properties tiles,
// high, low, sprites and palette, as in a text map, and spareName, spareShortName, headerWord,
// widthPixels and heightPixels where they differ from the usual.

#include "level/Level.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

// Whether this build reads and writes Tiled maps (it needs the XML and zlib libraries).
bool tiledMapsAvailable();

// Whether it also reads layers compressed with zstd (it needs libzstd).
bool tiledZstdLayersAvailable();

// The message of a build without them.
inline constexpr const char* kNoTiledMapSupport = "this romp-dat was built without Tiled map support";

// The tilesets of an exported map, in the order of their first tile numbers.
inline constexpr const char* kTilesetBackground = "background";
inline constexpr const char* kTilesetFlags = "flags";
inline constexpr const char* kTilesetLow = "low";
inline constexpr const char* kTilesetHigh = "high";

// What a TMX map gives a content build.
struct TiledMapData {
    MapInfo info;
    int width = 0;
    int height = 0;
    std::uint16_t widthPixels = 0;
    std::uint16_t heightPixels = 0;
    std::uint16_t headerWord = 0;
    std::vector<std::uint16_t> cells;
    std::vector<std::uint8_t> foreground;
    std::vector<ActorPlacement> placements;
    // The line of the map property naming each tile set (background, high, low), the palette and
    // the sprite list; 0 when the property is absent or empty.
    int tileSetLines[3] = {0, 0, 0};
    int paletteLine = 0;
    int spriteListLine = 0;
};

// Reads a TMX map. Errors read "path:line: message" and name the layer and the cell (x, y) where
// there is one.
std::optional<TiledMapData> readTiledMap(const std::filesystem::path& file, std::string* error = nullptr);
// The same for the map's bytes; `file` names it in messages and is where its tilesets are found.
std::optional<TiledMapData> readTiledMapText(std::span<const std::uint8_t> bytes, const std::filesystem::path& file,
                                             std::string* error = nullptr);

// Writes OUT_DIR/MAP.tmx and its tilesets MAP.background.tsx, MAP.flags.tsx, MAP.low.tsx and
// MAP.high.tsx with a PNG image each, MAP being the level's map name. Creates the folder.
bool exportTiledMap(const Level& level, const std::filesystem::path& outDir, std::string* error = nullptr);

} // namespace romp::authoring
