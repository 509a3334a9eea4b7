#pragma once
// Encoders for tile, sprite and palette entries: byte-per-pixel images (colour 0..15, 255 for a
// transparent pixel) to the archive's bit-plane forms. What they write decodes back exactly.

#include "display/FrameBuffer.h"
#include "level/Graphics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

// Unmasked tiles: `pixels` holds whole 256-byte tiles (values taken by their low four bits).
std::vector<std::uint8_t> encodeTiles(std::span<const std::uint8_t> pixels);

// Masked tiles: 255 becomes a set mask bit; other values are taken by their low four bits.
std::vector<std::uint8_t> encodeMaskedTiles(std::span<const std::uint8_t> pixels);

// A TileSet's pixels as one flat buffer of `count` tiles of a single colour each, for fixtures.
std::vector<std::uint8_t> solidTiles(std::span<const std::uint8_t> colours);

// One sprite colour chunk as stored: a colour byte and a plane of height x widthBytes bytes.
struct SpriteChunk {
    std::uint8_t colour = 0;
    std::vector<std::uint8_t> plane;
};

// A sprite frame spelled out as stored, for building unusual or broken frames by hand.
struct RawSpriteFrame {
    std::uint8_t tag = 0;
    std::uint8_t height = 0;
    std::uint8_t visibleWidth = 0;
    std::uint8_t unused = 0; // header byte 3, never read
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    std::uint16_t extra1 = 0;
    std::uint16_t extra2 = 0;
    std::uint8_t widthBytes = 0;
    std::vector<std::uint8_t> mask;              // height x widthBytes bytes
    std::vector<SpriteChunk> chunks;             // written in order
    bool terminator = true;                      // a colour byte 0 after the chunks
    std::vector<std::uint8_t> trailing;          // bytes after the terminator, inside the frame
    std::optional<std::uint16_t> lengthOverride; // store this frame length instead of the real one
};

// A frame's stored bytes: its 16-bit length and its data.
std::vector<std::uint8_t> encodeRawSpriteFrame(const RawSpriteFrame& frame);

// The stored form of a decoded frame: its mask plane and one chunk per colour bit in use.
RawSpriteFrame rawFromFrame(const SpriteFrame& frame);

// A whole sprite entry (leading byte, then every frame). Fails when a frame does not fit its
// 16-bit length or its pixel count does not match height x 8 x widthBytes.
std::optional<std::vector<std::uint8_t>> encodeSprite(std::span<const SpriteFrame> frames,
                                                      std::string* error = nullptr);

// A sprite entry from frames already in stored form.
std::vector<std::uint8_t> encodeRawSprite(std::span<const RawSpriteFrame> frames);

// A frame of the given size whose pixels are `pixels` (row by row, stride 8 x widthBytes).
SpriteFrame makeFrame(std::uint8_t widthBytes, std::uint8_t height, std::vector<std::uint8_t> pixels,
                      std::uint8_t visibleWidth = 0, std::int16_t offsetX = 0, std::int16_t offsetY = 0);

// A palette entry: 16 EGA colour numbers and, when given, the border colour number.
std::vector<std::uint8_t> encodePalette(std::span<const std::uint8_t, 16> colourNumbers,
                                        std::optional<std::uint8_t> border = std::nullopt);
// The entry for a Palette's registers (all 17 bytes).
std::vector<std::uint8_t> encodePalette(const Palette& palette);

} // namespace romp::authoring
