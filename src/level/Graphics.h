#pragma once
// Tile and sprite graphics: EGA bit planes in the archive, decoded to one byte per pixel holding a
// colour index 0..15, or kTransparent for a pixel that is not drawn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp {

constexpr std::uint8_t kTransparent = 255;    // decoded pixel value of a transparent pixel
constexpr int kTileSize = 16;                 // tiles are 16 x 16 pixels
constexpr std::size_t kTilePixels = 256;      // bytes of one decoded tile
constexpr std::size_t kTileBytes = 128;       // stored unmasked tile: four 32-byte planes
constexpr std::size_t kMaskedTileBytes = 160; // stored masked tile: mask plane and four colour planes

struct TileSet {
    std::uint16_t count = 0;
    bool masked = false;                  // true: pixel value 255 is transparent
    std::vector<std::uint8_t> pixels;     // count x 256 bytes; tile i at i x 256, 16 rows of 16
    std::vector<std::uint8_t> attributes; // at least `count` bytes, raw from the attribute entry

    // The 256 pixels of tile `index`; only for index < count.
    const std::uint8_t* tile(std::size_t index) const { return pixels.data() + index * kTilePixels; }
};

struct SpriteFrame {
    std::uint8_t tag = 0;          // stored, not interpreted
    std::uint8_t visibleWidth = 0; // drawn width; 0 = the whole stride
    std::uint8_t height = 0;
    std::uint8_t widthBytes = 0; // bytes per plane row; stride = 8 x widthBytes pixels
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    std::uint16_t extra1 = 0;         // stored, not interpreted
    std::uint16_t extra2 = 0;         // stored, not interpreted
    std::vector<std::uint8_t> pixels; // height x stride, row by row

    int stride() const { return 8 * widthBytes; }
    // Width drawn: min(visibleWidth, stride), or the stride when visibleWidth is 0.
    int drawnWidth() const { return (visibleWidth != 0 && visibleWidth < stride()) ? visibleWidth : stride(); }
};

struct SpriteSet {
    std::string name; // exactly as it was requested from the archive
    std::vector<SpriteFrame> frames;

    // Frame i; callers check the frame count first.
    const SpriteFrame& frame(std::size_t i) const { return frames[i]; }
};

// Unmasked 16 x 16 tiles (four planes each) with their attribute table.
std::optional<TileSet> decodeTiles(std::span<const std::uint8_t> graphics, std::span<const std::uint8_t> attributes);

// Masked 16 x 16 tiles (mask plane and four colour planes each) with their attribute table.
std::optional<TileSet> decodeMaskedTiles(std::span<const std::uint8_t> graphics,
                                         std::span<const std::uint8_t> attributes);

// All frames of one sprite entry; nothing when any frame is malformed.
std::optional<SpriteSet> decodeSprite(const std::string& name, std::span<const std::uint8_t> bytes);

} // namespace romp
