#pragma once
// The map sources of our content: text maps (a grid of characters, a legend of keys, shared legends
// by `include`, actors placed by pixel) and maps saved by the Tiled map editor, both read into one
// parsed map that the content build turns into the map's entries.

#include "level/Level.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace romp::authoring {

// One line of a text map with the file and line it came from (an included legend names its own).
struct SourceLine {
    std::string text;
    std::string path;
    int line = 0;
};

// A map as its sources give it, before it becomes entries.
struct ParsedMap {
    std::string name;
    MapInfo info;
    std::vector<std::uint16_t> cells;
    std::vector<std::uint8_t> foreground;
    int width = 0;
    int height = 0;
    // The background layer's header: pixel sizes (the cell counts times 16 unless a Tiled map says
    // otherwise) and its third word.
    std::uint16_t widthPixels = 0;
    std::uint16_t heightPixels = 0;
    std::uint16_t headerWord = 0;
    std::vector<ActorPlacement> placements;
    // Where each tile set and palette name was asked for, for messages.
    std::vector<std::pair<std::string, SourceLine>> tileSetUses[3];
    std::optional<SourceLine> paletteUse;
    std::optional<SourceLine> spriteListUse;
};

// A text map (maps/NAME.map). `spriteLevel` holds every sprite of the art: it sizes the actors a
// legend places, so they stand on the floor of their cell, and tells which actors are known.
std::optional<ParsedMap> parseMap(const std::filesystem::path& file, const Level& spriteLevel, std::string* error);

// A map saved by the Tiled map editor: its cells, names and placements exactly as it holds them.
std::optional<ParsedMap> parseTiledMap(const std::filesystem::path& file, std::string* error);

// The map sources of a folder: text maps and Tiled maps, in the order the text maps alone would
// have (by name, as if every source ended in .map), one source per map name.
std::optional<std::vector<std::filesystem::path>> mapSources(const std::filesystem::path& folder, std::string* error);

} // namespace romp::authoring
