#include "authoring/Graphics.h"
#include "level/Graphics.h"
#include "level/LevelFixtures.h"

#include <gtest/gtest.h>

using namespace romp;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes plane(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

} // namespace

TEST(TileDecoding, PlaneWeightsAndBitOrder) {
    // Plane 0 (weight 8): only the leftmost pixel of row 0; plane 3 (weight 1): row 15's last pixel.
    Bytes tile(128, 0);
    tile[0] = 0x80;
    tile[96 + 31] = 0x01;
    tile[32 + 2] = 0x40; // plane 1 (weight 4), row 1, pixel 1
    tile[64 + 3] = 0x80; // plane 2 (weight 2), row 1, pixel 8
    auto set = decodeTiles(tile, {});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count, 1);
    EXPECT_FALSE(set->masked);
    EXPECT_EQ(set->pixels[0], 8);
    EXPECT_EQ(set->pixels[255], 1);
    EXPECT_EQ(set->pixels[16 + 1], 4);
    EXPECT_EQ(set->pixels[16 + 8], 2);
    EXPECT_EQ(set->pixels[1], 0);

    auto white = decodeTiles(plane(128, 0xFF), {});
    ASSERT_TRUE(white);
    EXPECT_EQ(white->pixels, Bytes(256, 15));
}

TEST(TileDecoding, MaskedTilesMaskWinsOverColour) {
    auto hidden = decodeMaskedTiles(plane(160, 0xFF), {});
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(hidden->masked);
    EXPECT_EQ(hidden->pixels, Bytes(256, kTransparent));

    Bytes tile(160, 0);
    tile[32] = 0x80;     // plane 1, weight 8
    tile[128] = 0x80;    // plane 4, weight 1
    tile[64 + 1] = 0x01; // plane 2, weight 4, row 0, pixel 15
    tile[0 + 1] = 0x01;  // mask of the same pixel
    auto set = decodeMaskedTiles(tile, {});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->pixels[0], 9);
    EXPECT_EQ(set->pixels[15], kTransparent);
}

TEST(TileDecoding, InvalidSizes) {
    for (std::size_t size : {0u, 1u, 127u, 129u, 255u}) EXPECT_FALSE(decodeTiles(Bytes(size, 0), {})) << size;
    for (std::size_t size : {0u, 128u, 159u, 161u, 320u - 1})
        EXPECT_FALSE(decodeMaskedTiles(Bytes(size, 0), {})) << size;
    EXPECT_TRUE(decodeTiles(Bytes(256, 0), {}));
    EXPECT_TRUE(decodeMaskedTiles(Bytes(320, 0), {}));
    // 160 bytes are a masked tile but not a whole number of unmasked ones, and 256 the other way round.
    EXPECT_FALSE(decodeTiles(Bytes(160, 0), {}));
    EXPECT_FALSE(decodeMaskedTiles(Bytes(256, 0), {}));
}

TEST(TileDecoding, AttributesPaddedOrKeptWhole) {
    auto padded = decodeTiles(Bytes(10 * 128, 0), Bytes{7, 8, 9});
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->attributes, (Bytes{7, 8, 9, 0, 0, 0, 0, 0, 0, 0}));
    auto longer = decodeMaskedTiles(Bytes(2 * 160, 0), Bytes{1, 2, 3, 4, 5});
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->attributes, (Bytes{1, 2, 3, 4, 5}));
    auto none = decodeTiles(Bytes(3 * 128, 0), {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->attributes, Bytes(3, 0));
}

TEST(TileDecoding, EncodersRoundTrip) {
    const TileSet plain = romptest::randomTileSet(9, false, 1);
    const TileSet masked = romptest::randomTileSet(9, true, 2);
    auto a = decodeTiles(encodeTiles(plain.pixels), plain.attributes);
    auto b = decodeMaskedTiles(encodeMaskedTiles(masked.pixels), masked.attributes);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixels, plain.pixels);
    EXPECT_EQ(b->pixels, masked.pixels);
    EXPECT_EQ(b->attributes, masked.attributes);
    EXPECT_EQ(a->count, 9);
}

namespace {

// One frame of height 1 and widthBytes 1, made by hand.
RawSpriteFrame tinyFrame() {
    RawSpriteFrame f;
    f.height = 1;
    f.widthBytes = 1;
    f.mask = {0x0F};
    return f;
}

} // namespace

TEST(SpriteDecoding, HeaderFieldsAndChunks) {
    RawSpriteFrame f = tinyFrame();
    f.tag = 0xAB;
    f.visibleWidth = 5;
    f.unused = 0x77;
    f.offsetX = -3;
    f.offsetY = 300;
    f.extra1 = 0xBEEF;
    f.extra2 = 0x0102;
    // 0x13 ORs only 3; a second chunk ORs 8 into pixels 0 and 4 (pixel 4 is masked: stays 255).
    f.chunks = {{0x13, {0xC0}}, {0x08, {0x88}}};
    auto set = decodeSprite("Bat", encodeRawSprite(std::vector{f}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, "Bat");
    ASSERT_EQ(set->frames.size(), 1u);
    const SpriteFrame& d = set->frame(0);
    EXPECT_EQ(d.tag, 0xAB);
    EXPECT_EQ(d.visibleWidth, 5);
    EXPECT_EQ(d.height, 1);
    EXPECT_EQ(d.widthBytes, 1);
    EXPECT_EQ(d.offsetX, -3);
    EXPECT_EQ(d.offsetY, 300);
    EXPECT_EQ(d.extra1, 0xBEEF);
    EXPECT_EQ(d.extra2, 0x0102);
    EXPECT_EQ(d.pixels, (Bytes{11, 3, 0, 0, 255, 255, 255, 255}));
}

TEST(SpriteDecoding, ChunksStopAtColourZero) {
    RawSpriteFrame f = tinyFrame();
    f.chunks = {{0x02, {0xFF}}};
    f.trailing = {0x05, 0xFF, 0x05}; // after the terminator: ignored, even though malformed
    auto set = decodeSprite("s", encodeRawSprite(std::vector{f}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->frame(0).pixels, (Bytes{2, 2, 2, 2, 255, 255, 255, 255}));

    // Without a terminator, chunks run to the end of the frame data.
    RawSpriteFrame g = tinyFrame();
    g.chunks = {{0x01, {0x80}}, {0x04, {0x80}}};
    g.terminator = false;
    auto end = decodeSprite("s", encodeRawSprite(std::vector{g}));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->frame(0).pixels[0], 5);

    // Only a colour byte of 0 ends the chunks: 0x10 has no colour bits but is a chunk all the same,
    // so the chunk after it still colours its pixels.
    RawSpriteFrame h = tinyFrame();
    h.chunks = {{0x10, {0xFF}}, {0x06, {0x40}}};
    auto after = decodeSprite("s", encodeRawSprite(std::vector{h}));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->frame(0).pixels, (Bytes{0, 6, 0, 0, 255, 255, 255, 255}));
}

TEST(SpriteDecoding, EmptyFramesAndFrameSequence) {
    RawSpriteFrame noRows;
    noRows.widthBytes = 4;
    RawSpriteFrame noWidth;
    noWidth.height = 9;
    RawSpriteFrame two = tinyFrame();
    two.chunks = {{0x0F, {0xF0}}};
    Bytes entry = encodeRawSprite(std::vector{noRows, noWidth, two});
    entry.push_back(0x99); // exactly one byte after the last frame is ignored
    auto set = decodeSprite("x", entry);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->frames.size(), 3u);
    EXPECT_TRUE(set->frame(0).pixels.empty());
    EXPECT_TRUE(set->frame(1).pixels.empty());
    EXPECT_EQ(set->frame(1).height, 9);
    EXPECT_EQ(set->frame(2).pixels, (Bytes{15, 15, 15, 15, 255, 255, 255, 255}));

    // Two bytes after a frame are read as the next frame's length, which is then too short.
    Bytes two_more = encodeRawSprite(std::vector{two});
    two_more.push_back(0);
    two_more.push_back(0);
    EXPECT_FALSE(decodeSprite("x", two_more));
}

TEST(SpriteDecoding, InvalidEntries) {
    const auto withLength = [](std::uint16_t n) {
        RawSpriteFrame f = tinyFrame();
        f.lengthOverride = n;
        return encodeRawSprite(std::vector{f});
    };
    RawSpriteFrame badChunk = tinyFrame();
    badChunk.chunks = {{0x03, {}}}; // colour byte but its plane runs past the frame
    badChunk.terminator = false;
    RawSpriteFrame bigMask;
    bigMask.height = 2;
    bigMask.widthBytes = 1;
    bigMask.mask = {0, 0};
    bigMask.terminator = false; // 13 + 2 bytes: the length must be at least 14 + L
    RawSpriteFrame good = tinyFrame();
    struct Case {
        const char* what;
        Bytes entry;
    };
    const Case cases[] = {
        {"two bytes", Bytes{0, 14}},
        {"empty", Bytes{}},
        {"frame length 13", withLength(13)},
        {"frame runs past the end", withLength(16)},
        {"chunk plane past the frame", encodeRawSprite(std::vector{badChunk})},
        {"mask leaves no spare byte", encodeRawSprite(std::vector{bigMask})},
        {"one bad frame after a good one", encodeRawSprite(std::vector{good, badChunk})},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeSprite("s", c.entry)) << c.what;
    EXPECT_TRUE(decodeSprite("s", withLength(15)));
}

TEST(SpriteDecoding, EncoderRoundTrip) {
    std::vector<SpriteFrame> frames{romptest::randomFrame(3, 17, 20, -8, 4, 1), romptest::randomFrame(1, 1, 0, 0, 0, 2),
                                    romptest::randomFrame(0, 4, 0, 1, 1, 3), romptest::randomFrame(6, 0, 9, 2, 2, 4)};
    std::string error;
    auto bytes = encodeSprite(frames, &error);
    ASSERT_TRUE(bytes) << error;
    auto set = decodeSprite("Ghoul", *bytes);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SpriteFrame& a = frames[i];
        const SpriteFrame& b = set->frame(i);
        EXPECT_EQ(b.pixels, a.pixels) << i;
        EXPECT_EQ(std::tie(b.tag, b.visibleWidth, b.height, b.widthBytes, b.offsetX, b.offsetY, b.extra1, b.extra2),
                  std::tie(a.tag, a.visibleWidth, a.height, a.widthBytes, a.offsetX, a.offsetY, a.extra1, a.extra2));
    }
    EXPECT_FALSE(encodeSprite(std::vector<SpriteFrame>{}, &error));
    SpriteFrame wrong = frames[0];
    wrong.pixels.pop_back();
    EXPECT_FALSE(encodeSprite(std::vector{wrong}, &error));
}
