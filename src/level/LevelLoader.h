#pragma once
// Gathers a map's entries from the episode archive by name, checks and decodes them into a Level.

#include "archive/DatArchive.h"
#include "display/FrameBuffer.h"
#include "level/Level.h"

#include <optional>
#include <span>
#include <string>

namespace romp {

constexpr std::size_t kMapInfoBytes = 194;        // shortest valid map info entry
constexpr std::size_t kMapNameWidth = 31;         // width of a name field in map info and sprite lists
constexpr std::size_t kSpareShortNameWidth = 8;   // width of the last map info field
constexpr std::size_t kLayerHeaderBytes = 8;      // background layer header
constexpr std::size_t kPlacementHeaderBytes = 44; // placement record before its texts
constexpr std::size_t kPaletteBytes = 16;         // palette entry: 16 colour numbers, then an optional border

// The palette of a palette entry; nothing when it has fewer than 16 bytes.
std::optional<Palette> decodePalette(std::span<const std::uint8_t> bytes);

// Loads the map `mapName`. On failure returns nothing and, when `error` is given, stores the one
// message that says which entry was missing or malformed.
std::optional<Level> loadLevel(const DatArchive& archive, const std::string& mapName, std::string* error = nullptr);

} // namespace romp
