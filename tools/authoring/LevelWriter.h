#pragma once
// Encoders for the entries of a map: map info, the two cell layers, sprite lists and actor
// placements, and the whole entry set of a Level. What they write loads back exactly.

#include "authoring/DatWriter.h"
#include "level/Level.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

// Map info (kind 0): six 31-byte names and the 8-byte short name, 194 bytes. Longer names are cut.
std::vector<std::uint8_t> encodeMapInfo(const MapInfo& info);

// Background layer (kind 1): the header and one word per cell.
std::vector<std::uint8_t> encodeBackgroundLayer(std::uint8_t widthTiles, std::uint8_t heightTiles,
                                                std::span<const std::uint16_t> cells, std::uint16_t widthPixels,
                                                std::uint16_t heightPixels, std::uint16_t headerWord = 0);

// Foreground layer (kind 2): the width and height bytes (never read), then one byte per cell.
std::vector<std::uint8_t> encodeForegroundLayer(std::uint8_t widthTiles, std::uint8_t heightTiles,
                                                std::span<const std::uint8_t> cells);

// Sprite list (kind 6): one 31-byte field per name.
std::vector<std::uint8_t> encodeSpriteList(std::span<const std::string> names);

// One placement record: its words with kindWord, x and y written over words 3, 6 and 8, then the
// sprite name and the extra text, each ended by a zero byte.
std::vector<std::uint8_t> encodePlacementRecord(const ActorPlacement& placement);

// Placement entry (kind 7): two leading bytes (the record count, never read), then the records.
std::vector<std::uint8_t> encodePlacements(std::span<const ActorPlacement> placements);

// A placement of sprite `name` at (x, y) with all other words 0.
ActorPlacement makePlacement(std::string name, std::int16_t x, std::int16_t y);

// Every entry a loader needs for `level`, named after its map name and map info: kinds 0, 1, 2,
// the tile sets present (3/12, 4/13, 5/16), the palette (14), the sprite list (6), every sprite
// (64, stored under the set's name) and the placements (7). Empty names leave their entries out.
std::optional<std::vector<DatWriterEntry>> levelEntries(const Level& level, std::string* error = nullptr);

} // namespace romp::authoring
