#include "level/Graphics.h"

#include "archive/ByteReader.h"

#include <limits>

namespace romp {

namespace {

constexpr std::size_t kPlaneBytes = 32;        // one 16 x 16 plane: 16 rows of two bytes
constexpr std::size_t kSpriteHeaderBytes = 13; // frame header before the mask plane
constexpr std::size_t kMinFrameLength = 14;    // shortest frame data accepted

// Row `row` of a 16 x 16 plane as 16 bits, the leftmost pixel in bit 15: the row is bytes 2 row and
// 2 row + 1, bit 7 of each leftmost.
unsigned planeRow(const std::uint8_t* plane, int row) {
    return static_cast<unsigned>(plane[2 * row]) << 8 | plane[2 * row + 1];
}

// Attribute table: the entry's bytes, lengthened with zeros to at least one byte per tile.
std::vector<std::uint8_t> attributeTable(std::span<const std::uint8_t> attributes, std::size_t count) {
    std::vector<std::uint8_t> table(attributes.begin(), attributes.end());
    if (table.size() < count) table.resize(count, 0);
    return table;
}

// Shared stage 1 of both tile formats: a non-empty whole number of stored tiles.
std::optional<std::uint16_t> tileCount(std::size_t size, std::size_t tileBytes) {
    if (size == 0 || size % tileBytes != 0) return std::nullopt;
    const std::size_t count = size / tileBytes;
    if (count > std::numeric_limits<std::uint16_t>::max()) return std::nullopt; // count is 16-bit
    return static_cast<std::uint16_t>(count);
}

} // namespace

std::optional<TileSet> decodeTiles(std::span<const std::uint8_t> graphics, std::span<const std::uint8_t> attributes) {
    const auto count = tileCount(graphics.size(), kTileBytes);
    if (!count) return std::nullopt;

    // Planes 0..3 carry the colour bits of weight 8, 4, 2 and 1.
    constexpr std::uint8_t kWeights[4] = {8, 4, 2, 1};
    TileSet set;
    set.count = *count;
    set.masked = false;
    set.pixels.resize(std::size_t{*count} * kTilePixels);
    for (std::size_t t = 0; t < *count; ++t) {
        const std::uint8_t* src = graphics.data() + t * kTileBytes;
        std::uint8_t* dst = set.pixels.data() + t * kTilePixels;
        for (int r = 0; r < kTileSize; ++r) {
            // The row's 16 pixels of each plane, the leftmost in bit 15.
            unsigned rows[4];
            for (int p = 0; p < 4; ++p) rows[p] = planeRow(src + p * kPlaneBytes, r);
            for (int c = 0; c < kTileSize; ++c) {
                const int shift = 15 - c;
                // The weights are distinct bits: their sum is their union.
                dst[r * kTileSize + c] = static_cast<std::uint8_t>(
                    (((rows[0] >> shift) & 1u) * kWeights[0]) | (((rows[1] >> shift) & 1u) * kWeights[1]) |
                    (((rows[2] >> shift) & 1u) * kWeights[2]) | (((rows[3] >> shift) & 1u) * kWeights[3]));
            }
        }
    }
    set.attributes = attributeTable(attributes, set.count);
    return set;
}

std::optional<TileSet> decodeMaskedTiles(std::span<const std::uint8_t> graphics,
                                         std::span<const std::uint8_t> attributes) {
    const auto count = tileCount(graphics.size(), kMaskedTileBytes);
    if (!count) return std::nullopt;

    // Plane 0 is the mask (set = transparent); planes 1..4 carry weights 8, 4, 2 and 1.
    constexpr std::uint8_t kWeights[4] = {8, 4, 2, 1};
    TileSet set;
    set.count = *count;
    set.masked = true;
    set.pixels.resize(std::size_t{*count} * kTilePixels);
    for (std::size_t t = 0; t < *count; ++t) {
        const std::uint8_t* src = graphics.data() + t * kMaskedTileBytes;
        std::uint8_t* dst = set.pixels.data() + t * kTilePixels;
        for (int r = 0; r < kTileSize; ++r) {
            const unsigned mask = planeRow(src, r);
            unsigned rows[4];
            for (int p = 0; p < 4; ++p) rows[p] = planeRow(src + (p + 1) * kPlaneBytes, r);
            for (int c = 0; c < kTileSize; ++c) {
                const int shift = 15 - c;
                const auto colour = static_cast<std::uint8_t>(
                    (((rows[0] >> shift) & 1u) * kWeights[0]) | (((rows[1] >> shift) & 1u) * kWeights[1]) |
                    (((rows[2] >> shift) & 1u) * kWeights[2]) | (((rows[3] >> shift) & 1u) * kWeights[3]));
                dst[r * kTileSize + c] = ((mask >> shift) & 1u) != 0 ? kTransparent : colour;
            }
        }
    }
    set.attributes = attributeTable(attributes, set.count);
    return set;
}

namespace {

// Calls `f(pixelIndex)` for every set bit of a sprite plane of `height` rows of `widthBytes` bytes.
template <typename F>
void forEachSetBit(const std::uint8_t* plane, int height, int widthBytes, F&& f) {
    const int stride = 8 * widthBytes;
    for (int r = 0; r < height; ++r)
        for (int b = 0; b < widthBytes; ++b) {
            const std::uint8_t byte = plane[r * widthBytes + b];
            if (byte == 0) continue;
            for (int bit = 0; bit < 8; ++bit)
                if ((byte >> (7 - bit)) & 1u) f(static_cast<std::size_t>(r * stride + b * 8 + bit));
        }
}

// One frame's data (the N bytes after its length); nothing when it is malformed.
std::optional<SpriteFrame> decodeFrame(std::span<const std::uint8_t> data) {
    // Stage 1: header.
    ByteReader in(data);
    SpriteFrame frame;
    frame.tag = in.u8();
    frame.height = in.u8();
    frame.visibleWidth = in.u8();
    in.skip(1);
    frame.offsetX = in.i16();
    frame.offsetY = in.i16();
    frame.extra1 = in.u16();
    frame.extra2 = in.u16();
    frame.widthBytes = in.u8();
    if (!in.ok()) return std::nullopt;

    const std::size_t n = data.size();
    const std::size_t planeSize = std::size_t{frame.height} * frame.widthBytes; // L
    if (kMinFrameLength + planeSize > n) return std::nullopt;

    // Stage 2: the mask plane marks transparent pixels.
    frame.pixels.assign(planeSize * 8, 0);
    forEachSetBit(data.data() + kSpriteHeaderBytes, frame.height, frame.widthBytes,
                  [&](std::size_t i) { frame.pixels[i] = kTransparent; });

    // Stage 3: colour chunks OR their colour bits into the pixels the mask leaves opaque.
    std::size_t pos = kSpriteHeaderBytes + planeSize;
    while (pos < n) {
        const std::uint8_t colour = data[pos];
        if (colour == 0) break;
        if (pos + 1 + planeSize > n) return std::nullopt;
        const std::uint8_t bits = colour & 0x0F;
        forEachSetBit(data.data() + pos + 1, frame.height, frame.widthBytes, [&](std::size_t i) {
            if (frame.pixels[i] != kTransparent) frame.pixels[i] |= bits;
        });
        pos += 1 + planeSize;
    }
    return frame;
}

} // namespace

std::optional<SpriteSet> decodeSprite(const std::string& name, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3) return std::nullopt;
    SpriteSet set;
    set.name = name;
    std::size_t pos = 1; // byte 0 is skipped
    for (;;) {
        const std::size_t n = static_cast<std::size_t>(bytes[pos] | (bytes[pos + 1] << 8));
        if (n < kMinFrameLength) return std::nullopt;
        if (pos + 2 + n > bytes.size()) return std::nullopt;
        auto frame = decodeFrame(bytes.subspan(pos + 2, n));
        if (!frame) return std::nullopt;
        set.frames.push_back(std::move(*frame));
        pos += 2 + n;
        if (bytes.size() - pos < 2) break;
    }
    return set;
}

} // namespace romp
