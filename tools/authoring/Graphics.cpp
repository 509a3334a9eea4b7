/*
 * Converts byte-per-pixel tiles, sprite frames and palettes into the byte strings that are stored.
 * Tiles go straight from pixels to bit planes. Sprites take two steps: rawFromFrame splits the
 * pixels into a mask and colour chunks, then encodeRawSprite writes each frame behind its length.
 * encodeSprite checks the sizes before either step runs, while the raw functions write what they
 * are given.
 */
#include "authoring/Graphics.h"

namespace romp::authoring {

namespace {

constexpr std::size_t kPlaneBytes = 32; // 16 rows of two bytes

// Sets the bit of pixel (row, col) in a 16 x 16 plane: bit 7 of each byte is the leftmost pixel.
void setPlaneBit(std::uint8_t* plane, int row, int col) {
    // Row 3, column 10 lands in byte 7 (2 * 3 + 1) as 0x20. Bits are only ORed in, so the plane
    // must start zeroed.
    plane[2 * row + (col >> 3)] |= static_cast<std::uint8_t>(0x80u >> (col & 7));
}

// Planes of tile `src` into `dst`: the mask (when masked) first, then weights 8, 4, 2 and 1.
void encodeTile(const std::uint8_t* src, std::uint8_t* dst, bool masked) {
    std::uint8_t* colourPlanes = masked ? dst + kPlaneBytes : dst;
    for (int r = 0; r < kTileSize; ++r)
        for (int c = 0; c < kTileSize; ++c) {
            const std::uint8_t v = src[r * kTileSize + c];
            // The mask bit stands alone here: going on to the colour loop would set all four
            // colour bits, since 255 has them all. In an unmasked tile 255 does go on and is
            // stored as 15.
            if (masked && v == kTransparent) {
                setPlaneBit(dst, r, c);
                continue;
            }
            // Plane 0 holds the heaviest bit, so colour 10 (binary 1010) sets its pixel in planes
            // 0 and 2.
            for (int p = 0; p < 4; ++p)
                if (v & (8 >> p)) setPlaneBit(colourPlanes + p * kPlaneBytes, r, c);
        }
}

std::vector<std::uint8_t> encodeTileSet(std::span<const std::uint8_t> pixels, bool masked) {
    // The division rounds down, so pixels after the last whole tile are left out; 300 pixels give
    // one tile.
    const std::size_t count = pixels.size() / kTilePixels;
    const std::size_t tileBytes = masked ? kMaskedTileBytes : kTileBytes;
    std::vector<std::uint8_t> out(count * tileBytes, 0);
    for (std::size_t t = 0; t < count; ++t)
        encodeTile(pixels.data() + t * kTilePixels, out.data() + t * tileBytes, masked);
    return out;
}

// Low byte first: 0x1234 is stored as 34 12.
void push16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

std::vector<std::uint8_t> encodeTiles(std::span<const std::uint8_t> pixels) { return encodeTileSet(pixels, false); }

std::vector<std::uint8_t> encodeMaskedTiles(std::span<const std::uint8_t> pixels) {
    return encodeTileSet(pixels, true);
}

// The result is still one byte per pixel and needs encodeTiles or encodeMaskedTiles to become
// planes.
std::vector<std::uint8_t> solidTiles(std::span<const std::uint8_t> colours) {
    std::vector<std::uint8_t> out;
    out.reserve(colours.size() * kTilePixels);
    for (std::uint8_t c : colours) out.insert(out.end(), kTilePixels, c);
    return out;
}

std::vector<std::uint8_t> encodeRawSpriteFrame(const RawSpriteFrame& f) {
    std::vector<std::uint8_t> data;
    data.push_back(f.tag);
    data.push_back(f.height);
    data.push_back(f.visibleWidth);
    data.push_back(f.unused);
    push16(data, static_cast<std::uint16_t>(f.offsetX));
    push16(data, static_cast<std::uint16_t>(f.offsetY));
    push16(data, f.extra1);
    push16(data, f.extra2);
    data.push_back(f.widthBytes);
    data.insert(data.end(), f.mask.begin(), f.mask.end());
    for (const SpriteChunk& chunk : f.chunks) {
        data.push_back(chunk.colour);
        data.insert(data.end(), chunk.plane.begin(), chunk.plane.end());
    }
    if (f.terminator) data.push_back(0);
    data.insert(data.end(), f.trailing.begin(), f.trailing.end());

    std::vector<std::uint8_t> out;
    // The length counts the data only, not its own two bytes, which is why the data is built
    // first.
    push16(out, f.lengthOverride ? *f.lengthOverride : static_cast<std::uint16_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Reads height x widthBytes x 8 pixels without checking the count, so the caller must ensure it,
// as encodeSprite does. The unused byte, terminator, trailing bytes and length override keep their
// defaults.
RawSpriteFrame rawFromFrame(const SpriteFrame& frame) {
    RawSpriteFrame raw;
    raw.tag = frame.tag;
    raw.height = frame.height;
    raw.visibleWidth = frame.visibleWidth;
    raw.offsetX = frame.offsetX;
    raw.offsetY = frame.offsetY;
    raw.extra1 = frame.extra1;
    raw.extra2 = frame.extra2;
    raw.widthBytes = frame.widthBytes;
    const std::size_t planeSize = std::size_t{frame.height} * frame.widthBytes;
    const std::size_t stride = std::size_t{frame.widthBytes} * 8;
    // Builds one plane from a yes/no test on each pixel. With widthBytes 2, row 1 and column 11
    // set 0x10 in byte 3.
    const auto plane = [&](auto&& isSet) {
        std::vector<std::uint8_t> bits(planeSize, 0);
        for (std::size_t r = 0; r < frame.height; ++r)
            for (std::size_t c = 0; c < stride; ++c)
                if (isSet(frame.pixels[r * stride + c]))
                    bits[r * frame.widthBytes + c / 8] |= static_cast<std::uint8_t>(0x80u >> (c % 8));
        return bits;
    };
    raw.mask = plane([](std::uint8_t v) { return v == kTransparent; });
    // The plane's weight doubles as the chunk's colour byte. It is never 0, so it can't be
    // mistaken for the terminator.
    for (std::uint8_t bit : {8, 4, 2, 1}) {
        auto bits = plane([bit](std::uint8_t v) { return v != kTransparent && (v & bit) != 0; });
        bool any = false;
        for (std::uint8_t b : bits) any = any || b != 0;
        // A plane with no bits set gets no chunk: a frame using just colours 1 and 3 stores chunks
        // 2 and 1, and one that is wholly colour 0 stores none.
        if (any) raw.chunks.push_back({bit, std::move(bits)});
    }
    return raw;
}

// Frames follow each other with no count or end mark, so their lengths alone tell where the next
// one starts.
std::vector<std::uint8_t> encodeRawSprite(std::span<const RawSpriteFrame> frames) {
    std::vector<std::uint8_t> out{0}; // leading byte, never read
    for (const RawSpriteFrame& f : frames) {
        const auto bytes = encodeRawSpriteFrame(f);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> encodeSprite(std::span<const SpriteFrame> frames, std::string* error) {
    if (frames.empty()) {
        if (error) *error = "a sprite needs at least one frame";
        return std::nullopt;
    }
    std::vector<RawSpriteFrame> raw;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SpriteFrame& f = frames[i];
        const std::size_t planeSize = std::size_t{f.height} * f.widthBytes;
        if (f.pixels.size() != planeSize * 8) {
            if (error) *error = "sprite frame " + std::to_string(i) + " has the wrong number of pixels";
            return std::nullopt;
        }
        // Header, mask, up to four chunks and the terminating colour byte.
        if (13 + 5 * (planeSize + 1) + 1 > 0xFFFF) {
            if (error) *error = "sprite frame " + std::to_string(i) + " is too large for one frame";
            return std::nullopt;
        }
        raw.push_back(rawFromFrame(f));
    }
    return encodeRawSprite(raw);
}

SpriteFrame makeFrame(std::uint8_t widthBytes, std::uint8_t height, std::vector<std::uint8_t> pixels,
                      std::uint8_t visibleWidth, std::int16_t offsetX, std::int16_t offsetY) {
    SpriteFrame f;
    f.widthBytes = widthBytes;
    f.height = height;
    f.visibleWidth = visibleWidth;
    f.offsetX = offsetX;
    f.offsetY = offsetY;
    f.pixels = std::move(pixels);
    // Missing pixels become opaque colour 0, not transparent, and surplus ones are cut, so the
    // frame meets the pixel count encodeSprite demands.
    f.pixels.resize(std::size_t{widthBytes} * 8 * height, 0);
    return f;
}

std::vector<std::uint8_t> encodePalette(std::span<const std::uint8_t, 16> colourNumbers,
                                        std::optional<std::uint8_t> border) {
    std::vector<std::uint8_t> out(colourNumbers.begin(), colourNumbers.end());
    if (border) out.push_back(*border);
    return out;
}

std::vector<std::uint8_t> encodePalette(const Palette& palette) {
    return std::vector<std::uint8_t>(palette.egaRegisters.begin(), palette.egaRegisters.end());
}

} // namespace romp::authoring
