#pragma once
// A tile set source of our content: text pixel art, sixteen rows of sixteen pixels a tile, with
// each tile's attribute byte and copies of tiles turned over.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

// A tile set source compiled to its two entries: the graphics and the attribute bytes.
struct CompiledTileSet {
    bool masked = false;
    std::vector<std::uint8_t> graphics;
    std::vector<std::uint8_t> attributes;
};
// `path` only names the source in messages.
std::optional<CompiledTileSet> compileTileSet(const std::string& text, const std::string& path,
                                              std::string* error = nullptr);

} // namespace romp::authoring
