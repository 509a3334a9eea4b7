/*
 * Checks the drawing routines mostly by painting the same picture twice: once with the routine
 * into a FrameBuffer, and once pixel by pixel into a plain 320 x 200 byte array. firstDifference
 * then compares the two and names the first wrong pixel. The expected pictures built here use long
 * long for coordinates, so positions near INT_MIN and INT_MAX stay exact where int would overflow.
 * Panels and the foreground rules are checked at chosen pixels instead. Frames start from a known
 * background, so pixels that should stay untouched are compared too.
 */
#include "ui/Draw.h"

#include "authoring/Graphics.h"
#include "level/LevelFixtures.h"
#include "ui/ReferenceRender.h"

#include <gtest/gtest.h>

#include <climits>

using namespace romp;
using Bytes = std::vector<std::uint8_t>;

namespace {

// First differing pixel as "x,y: got g want w", or empty.
std::string firstDifference(const FrameBuffer& fb, const Bytes& want) {
    for (int i = 0; i < kScreenPixels; ++i)
        if (fb.pixels[i] != want[i])
            return std::to_string(i % 320) + "," + std::to_string(i / 320) + ": got " + std::to_string(fb.pixels[i]) +
                   " want " + std::to_string(want[i]);
    return {};
}

// A frame filled with `background` and the rectangle [x, x+w) x [y, y+h) in `colour`, per pixel.
Bytes rectPixels(long long x, long long y, long long w, long long h, int colour, int background) {
    // Only the colour is cut to its low four bits, so 0x1C is expected as 12; the background is
    // stored as given.
    Bytes out(kScreenPixels, static_cast<std::uint8_t>(background));
    for (long long py = 0; py < 200; ++py)
        for (long long px = 0; px < 320; ++px)
            if (px >= x && px < x + w && py >= y && py < y + h)
                out[static_cast<std::size_t>(py * 320 + px)] = static_cast<std::uint8_t>(colour & 15);
    return out;
}

struct Rect {
    int x, y, w, h;
};

// Rectangles inside, across every edge and corner, outside, empty and of extreme sizes.
const Rect kRects[] = {{10, 20, 30, 40},
                       {-5, 10, 20, 5},
                       {310, 10, 20, 5},
                       {10, -3, 5, 10},
                       {10, 195, 5, 10},
                       {-10, -10, 400, 300},
                       {319, 199, 1, 1},
                       {320, 0, 5, 5},
                       {0, 200, 5, 5},
                       {-5, 0, 5, 5},
                       {0, 0, 0, 5},
                       {0, 0, 5, -1},
                       {INT_MAX - 2, 0, 10, 10},
                       {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                       {-1, -1, INT_MAX, INT_MAX}};

} // namespace

TEST(FillRect, ClipsOnEverySide) {
    for (const Rect& r : kRects) {
        FrameBuffer fb;
        fb.clear(1);
        fillRect(fb, r.x, r.y, r.w, r.h, 0x1C);
        EXPECT_EQ(firstDifference(fb, rectPixels(r.x, r.y, r.w, r.h, 12, 1)), "") << r.x << " " << r.y;
    }
}

TEST(DrawFrame, OutlineOnly) {
    for (const Rect& r : kRects) {
        // There is no clear() here, so the expected picture relies on a new FrameBuffer being all
        // zero.
        FrameBuffer fb;
        drawFrame(fb, r.x, r.y, r.w, r.h, 9);
        Bytes want(kScreenPixels, 0);
        if (r.w > 0 && r.h > 0) {
            // Edges off the screen are dropped, not moved to its border. For {-10, -10, 400, 300}
            // the far corner is (389, 289), so all four edges lie outside and nothing is drawn.
            const long long x = r.x, y = r.y, x1 = x + r.w - 1, y1 = y + r.h - 1;
            for (long long py = 0; py < 200; ++py)
                for (long long px = 0; px < 320; ++px) {
                    const bool inside = px >= x && px <= x1 && py >= y && py <= y1;
                    if (inside && (px == x || px == x1 || py == y || py == y1)) want[py * 320 + px] = 9;
                }
        }
        EXPECT_EQ(firstDifference(fb, want), "") << r.x << " " << r.y << " " << r.w << " " << r.h;
    }
}

TEST(DrawPanel, BordersTabAndOverhangingTitle) {
    FrameBuffer fb;
    fb.clear(7);
    drawPanel(fb, 100, 50, 40, 30, "Much too long");
    EXPECT_EQ(fb.pixels[60 * 320 + 100], 4);  // outer frame
    EXPECT_EQ(fb.pixels[60 * 320 + 101], 12); // middle
    EXPECT_EQ(fb.pixels[60 * 320 + 102], 8);  // inner
    EXPECT_EQ(fb.pixels[60 * 320 + 110], 0);  // black inside
    // Bottom right corner of the outer frame: 100 + 40 - 1 = 139 and 50 + 30 - 1 = 79.
    EXPECT_EQ(fb.pixels[79 * 320 + 139], 4);
    // 13 characters: tx = 100 + (40 - 104) / 2 = 68; the tab spans 64..175, rows 48..57.
    EXPECT_EQ(fb.pixels[48 * 320 + 64], 0);
    EXPECT_EQ(fb.pixels[48 * 320 + 63], 7);
    EXPECT_EQ(fb.pixels[48 * 320 + 175], 0);
    EXPECT_EQ(fb.pixels[48 * 320 + 176], 7);
    EXPECT_EQ(fb.pixels[47 * 320 + 100], 7);
    // 'M' at (68, 49): its first row is 0xC6, drawn in colour 14.
    EXPECT_EQ(fb.pixels[49 * 320 + 68], 14);
    // 0xC6 is 11000110 in binary: column 0 is set and column 2 is clear, so the tab's black shows
    // at x = 70.
    EXPECT_EQ(fb.pixels[49 * 320 + 70], 0);

    FrameBuffer odd;
    // Rounding down would give -2, and the clear glyph column 2 would then land on x = 0 and fail
    // the check below.
    drawPanel(odd, 0, 10, 5, 20, "A");       // tx = 0 + (5 - 8) / 2 = -1 (truncated toward zero)
    EXPECT_EQ(odd.pixels[11 * 320 + 0], 14); // 'A' row 2 is 0xC6: its glyph column 1 lands on x = 0
    FrameBuffer none;
    // By the tab sums above, an empty title would still get a tab 8 pixels wide, covering this
    // corner in black. Colour 4 there means that no tab is drawn without a title.
    drawPanel(none, 0, 0, 2, 2, "");
    EXPECT_EQ(none.pixels[0], 4);
}

TEST(DrawTile, MaskedUnmaskedIndexAndClipping) {
    const TileSet plain = romptest::randomTileSet(3, false, 21);
    const TileSet masked = romptest::randomTileSet(3, true, 22);
    // clip is the first row not to draw: for a tile at y = 50, 58 keeps rows 50 to 57, 50 keeps
    // none, and 900 is cut to the screen height.
    const struct {
        int x, y, clip;
    } spots[] = {{5, 5, 200},     {-7, 20, 200},   {310, 20, 200},    {20, -9, 200},        {20, 190, 200},
                 {-15, -15, 200}, {319, 199, 200}, {-16, 0, 200},     {320, 0, 200},        {50, 50, 58},
                 {50, 50, 50},    {50, 50, 900},   {INT_MIN, 0, 200}, {0, INT_MAX, INT_MAX}};
    // Indexes 3 and 500 lie past the last of the three tiles, so the reference also decides what
    // an invalid index draws.
    for (const TileSet* set : {&plain, &masked})
        for (int index : {0, 2, 3, 500})
            for (auto s : spots) {
                FrameBuffer fb;
                fb.clear(6);
                drawTile(fb, *set, index, s.x, s.y, s.clip);
                Bytes want(kScreenPixels, 6);
                for (long long py = 0; py < std::min(200, s.clip); ++py)
                    for (long long px = 0; px < 320; ++px) {
                        const long long c = px - s.x, r = py - s.y;
                        if (c < 0 || c >= 16 || r < 0 || r >= 16) continue;
                        const int v = romptest::referenceTilePixel(*set, index, c, r);
                        // A negative value means a transparent pixel, which keeps the background.
                        if (v >= 0) want[py * 320 + px] = static_cast<std::uint8_t>(v);
                    }
                ASSERT_EQ(firstDifference(fb, want), "")
                    << (set->masked ? "masked " : "plain ") << index << " at " << s.x << "," << s.y;
            }
}

TEST(DrawSprite, WidthsOffsetsOverrideAndClipping) {
    const SpriteFrame frames[] = {
        romptest::randomFrame(2, 20, 0, -3, -5, 31),  // visibleWidth 0: whole stride
        romptest::randomFrame(3, 9, 17, 4, 2, 32),    // narrower than the stride
        romptest::randomFrame(1, 30, 200, 0, 7, 33),  // wider than the stride: the stride
        romptest::randomFrame(5, 11, 33, -40, 0, 34), // odd width
        romptest::randomFrame(0, 5, 0, 0, 0, 35),     // no pixels
        romptest::randomFrame(2, 0, 3, 0, 0, 36),     // no rows
    };
    // A clip of -5 hides the whole sprite. INT_MIN plus a negative offset does not fit an int, so
    // drawSprite has to cope with positions beyond that range.
    const struct {
        int x, y, clip;
    } spots[] = {{100, 100, 200}, {-5, 50, 200},   {300, 50, 200},          {50, -4, 200},
                 {50, 190, 200},  {-20, -25, 200}, {315, 195, 200},         {100, 100, 104},
                 {100, 100, -5},  {-300, 0, 200},  {INT_MIN, INT_MIN, 200}, {INT_MAX, 10, 200}};
    for (const SpriteFrame& f : frames)
        for (bool useOffsets : {false, true})
            for (int override : {-1, 0x1D})
                for (auto s : spots) {
                    FrameBuffer fb;
                    fb.clear(3);
                    drawSprite(fb, f, s.x, s.y, useOffsets, override, s.clip);
                    Bytes want(kScreenPixels, 3);
                    const long long x0 = static_cast<long long>(s.x) + (useOffsets ? f.offsetX : 0);
                    const long long y0 = static_cast<long long>(s.y) + (useOffsets ? f.offsetY : 0);
                    for (long long py = 0; py < std::min(200, s.clip); ++py)
                        for (long long px = 0; px < 320; ++px) {
                            const int v = romptest::referenceSpritePixel(f, px - x0, py - y0);
                            // The override recolours opaque pixels only: 0x1D gives 13, its low
                            // four bits, and -1 keeps the sprite's own colours.
                            if (v >= 0) want[py * 320 + px] = static_cast<std::uint8_t>(override >= 0 ? 13 : v);
                        }
                    ASSERT_EQ(firstDifference(fb, want), "")
                        << "stride " << f.stride() << " visible " << int(f.visibleWidth) << " offsets " << useOffsets
                        << " at " << s.x << "," << s.y << " clip " << s.clip;
                }
}

TEST(DrawTileMap, MatchesPixelByPixelReference) {
    const Level level = romptest::randomLevel("m", 27, 19, 41);
    // The map is 27 * 16 = 432 by 19 * 16 = 304 pixels. Camera (112, 104) shows its bottom right
    // corner exactly, (113, 97) runs one column past the edge, and (431, 303) leaves one map pixel
    // in view. At x = -400 the map starts beyond the right edge of the screen.
    const struct {
        int cx, cy, viewHeight;
    } cameras[] = {{0, 0, 200},
                   {7, 3, 200},
                   {-13, -29, 200},
                   {-400, 0, 200},
                   {0, -250, 200},
                   {120, 110, 200},
                   {113, 97, 200},
                   {432 - 320, 304 - 200, 200},
                   {300, 200, 200},
                   {431, 303, 200},
                   {5, 5, 150},
                   {5, 5, 999},
                   {5, 5, 0},
                   {5, 5, -40},
                   {-17, 130, 137},
                   {INT_MIN, INT_MIN, 200},
                   {INT_MAX, INT_MAX, INT_MAX}};
    for (auto cam : cameras) {
        FrameBuffer fb;
        drawTileMap(fb, level, cam.cx, cam.cy, cam.viewHeight);
        EXPECT_EQ(firstDifference(fb, romptest::referenceTileMap(level, cam.cx, cam.cy, cam.viewHeight)), "")
            << cam.cx << "," << cam.cy << " view " << cam.viewHeight;
    }
}

TEST(DrawTileMap, ForegroundRulesAndEmptyMap) {
    Level level;
    level.widthTiles = 3;
    level.heightTiles = 1;
    level.backgroundCells = {0x0201, 0x0001, 0xFE01}; // flags above the index are ignored
    // Bit 0x80 picks the high tile set and the low seven bits are the tile index, so 0x81 is tile
    // 1 of the high set and 0x01 tile 1 of the low set.
    level.foregroundCells = {0x80, 0x81, 0x01};
    level.backgroundTiles.count = 2;
    // Tile 0 is colour 5 and tile 1 colour 6. All three background cells have low byte 1, so a 5
    // on screen would mean a wrong index.
    level.backgroundTiles.pixels = authoring::solidTiles(Bytes{5, 6});
    level.foregroundTilesHigh.count = 2;
    level.foregroundTilesHigh.masked = true;
    level.foregroundTilesHigh.pixels = authoring::solidTiles(Bytes{kTransparent, 9});
    level.foregroundTilesLow.count = 2;
    level.foregroundTilesLow.masked = true;
    level.foregroundTilesLow.pixels = authoring::solidTiles(Bytes{kTransparent, 10});
    FrameBuffer fb;
    drawTileMap(fb, level, 0, 0, 200);
    EXPECT_EQ(fb.pixels[0], 6);   // 0x80: no foreground tile at all
    EXPECT_EQ(fb.pixels[16], 9);  // high set, tile 1
    EXPECT_EQ(fb.pixels[32], 10); // low set, tile 1
    // x = 48 is the first column right of the 3 * 16 pixel map.
    EXPECT_EQ(fb.pixels[48], 0);

    // A default level has no cells to read, so the call must leave the frame untouched instead of
    // clearing it.
    Level empty;
    FrameBuffer blank;
    blank.clear(4);
    drawTileMap(blank, empty, 0, 0, 200);
    EXPECT_EQ(blank.pixels[0], 4);
}
