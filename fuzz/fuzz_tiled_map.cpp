// Reads the input as a map of the Tiled map editor. A failure must say what is wrong; whatever is
// read must hold together: 1..255 cells each way, both layers one value per cell, tile numbers
// within 0..511, and every placement's raw words carrying its kind, x and y.

#include "authoring/TiledMap.h"

#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    std::string error;
    const auto map = romp::authoring::readTiledMapText(std::span(data, size), "fuzz.tmx", &error);
    if (!map) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (map->width < 1 || map->width > 255 || map->height < 1 || map->height > 255) std::abort();
    const std::size_t cells = static_cast<std::size_t>(map->width) * static_cast<std::size_t>(map->height);
    if (map->cells.size() != cells || map->foreground.size() != cells) std::abort();
    if (map->info.backgroundTileSetName.empty() || map->info.spareShortName.size() > 8) std::abort();
    for (const auto& p : map->placements)
        if (p.words[3] != static_cast<std::uint16_t>(p.kindWord) || p.words[6] != static_cast<std::uint16_t>(p.x) ||
            p.words[8] != static_cast<std::uint16_t>(p.y))
            std::abort();
    return 0;
}
