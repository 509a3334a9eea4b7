// The world's working map: cell reads, the edge contacts, slopes and the ground probe, point
// solidity, special tiles, shots, pets, exit doors and the level start, on small maps built in code.

#include "world/WorldLevel.h"
#include "level/LevelFixtures.h"
#include "world/CellBits.h"
#include "world/MapFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

using romp::WorldEvent;
using romp::WorldEventKind;
using romp::WorldEventList;
using romp::WorldLevel;
namespace cell = romp::cell;

// Builds small maps in memory, hands each one to prepare, and checks what the world then reads
// from its cells, which events it appends and how its own copy of the map changes. Most questions
// are asked in pixels and the maps are laid out in cells of 16 pixels, so expected values come
// from cell times 16 plus a fixed offset. Rules with many boundaries are written as tables of
// cases run through one loop. Within a test the same world and event list usually live through
// several calls, so the order of the calls matters and the list is cleared between steps. The
// source level stays unchanged and serves as the reference for comparisons.
constexpr std::uint16_t kExitSign = 500 | cell::kSpecial;

using maptest::bg;
using maptest::emptyLevel;
using maptest::fg;

// The default number 5 lies outside the level-specific rules for rising zombies and for the closed
// cell of level 7; tests of level-specific rules pass their own number. The world is returned by
// value, with cells that are separate from the level passed in.
WorldLevel prepared(const romp::Level& level, int number = 5) {
    WorldLevel world;
    world.prepare(level, number);
    return world;
}

// ---- cells ----------------------------------------------------------------------------------------

TEST(WorldLevelCells, OutsideReadsAsSolidEmptyAndIgnoresWrites) {
    // The marked cell (2, 1) is the last one of the 3 x 2 map, so reading it back proves that both
    // lists are indexed correctly up to their end.
    romp::Level level = emptyLevel(3, 2);
    bg(level, 2, 1) = 0x1234;
    fg(level, 2, 1) = 77;
    WorldLevel world = prepared(level);
    EXPECT_EQ(world.cellAt(2, 1), 0x1234);
    EXPECT_EQ(world.foregroundAt(2, 1), 77);
    // The first four pairs lie one step past each side of the map, the last one far away. (3, 0)
    // matters most: in a row by row list its index 3 would be cell (0, 1), so a write checked only
    // against the list length would damage a real cell. Reads give 0x1E00, a cell with its solid
    // bits set and tile 0, so the outside acts as wall.
    for (auto [tx, ty] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {-100000, 100000}}) {
        EXPECT_EQ(world.cellAt(tx, ty), 0x1E00) << tx << "," << ty;
        EXPECT_EQ(world.foregroundAt(tx, ty), 0) << tx << "," << ty;
        world.setCell(tx, ty, 0xFFFF);
        world.setForeground(tx, ty, 0xFF);
        world.clearSpecial(tx, ty);
    }
    // Comparing the whole lists catches a stray write anywhere, not just at the coordinates used
    // above.
    EXPECT_EQ(world.level.backgroundCells, level.backgroundCells);
    EXPECT_EQ(world.level.foregroundCells, level.foregroundCells);

    // A record whose cell lists are shorter than its size says still reads safely.
    world.level.backgroundCells.resize(2);
    // Cell (2, 1) is still inside the stated 3 x 2 size, but its index 5 is past the two
    // background cells that are left and past the empty foreground list. Checking the size alone
    // would therefore let the read through.
    world.level.foregroundCells.clear();
    EXPECT_EQ(world.cellAt(2, 1), 0x1E00);
    EXPECT_EQ(world.foregroundAt(2, 1), 0);
    // A write to a cell the list does not hold must be dropped, without growing the list to make
    // room.
    world.setCell(2, 1, 0);
    EXPECT_EQ(world.level.backgroundCells.size(), 2u);
}

TEST(WorldLevelCells, ClearSpecialEmptiesTheForegroundAndKeepsOtherBits) {
    romp::Level level = emptyLevel(2, 2);
    bg(level, 1, 1) = 0xFFFF;
    fg(level, 1, 1) = 254;
    WorldLevel world = prepared(level);
    world.clearSpecial(1, 1);
    // 0xFFFF minus the Special bit 0x2000 is 0xDFFF, so solidity, slope, climbing and the tile
    // number all survive.
    EXPECT_EQ(world.cellAt(1, 1), 0xDFFF);
    EXPECT_EQ(world.foregroundAt(1, 1), 0);
}

// ---- edge contacts --------------------------------------------------------------------------------

enum class Edge { Above, Floor, Left, Right };

// One box and one contact question: x and y are the top left corner in pixels, w and h the size.
// The text is printed on failure, because the numbers alone do not tell which boundary was missed.
struct EdgeCase {
    const char* what;
    Edge edge;
    int x, y, w, h;
    bool expected;
};

// A 6 x 5 map (96 x 80 pixels): (2, 2) is solid on all four sides; (4, 0) has only a ceiling
// underside; (0, 4) has only a floor top.
TEST(WorldLevelEdges, FourContactTestsAtTheirBoundaries) {
    // A side contact counts only when the box edge lies exactly on a cell boundary. With x = 48
    // the cell to the left is column 48 / 16 - 1 = 2, so the right face of (2, 2) answers; with x
    // = 49 nothing is touched.
    romp::Level level = emptyLevel(6, 5);
    bg(level, 2, 2) = cell::kAllSolid;
    bg(level, 4, 0) = cell::kSolidBottom;
    bg(level, 0, 4) = cell::kSolidTop;
    // The rows of a side test run to the last pixel inside the box: y = 17 with height 16 ends at
    // pixel 32, which is row 2, while y = 16 ends at 31 and stays in row 1. On the right, 82 + 14
    // = 96 reaches the map width. At x = -30 the right edge is -16, column -1, which reads as
    // solid like any outside cell.
    const WorldLevel world = prepared(level);

    // clang-format off
    const EdgeCase cases[] = {
        {"left edge of the map is a wall",          Edge::Left,  0,   40, 14, 16, true},
        {"left of the map is a wall",               Edge::Left,  -7,  40, 14, 16, true},
        {"not on a boundary",                       Edge::Left,  49,  32, 14, 16, false},
        {"against the right face of (2,2)",         Edge::Left,  48,  32, 14, 16, true},
        {"row below the block",                     Edge::Left,  48,  48, 14, 16, false},
        {"last row of the box reaches the block",   Edge::Left,  48,  17, 14, 16, true},
        {"box one pixel above the block's row",     Edge::Left,  48,  16, 14, 16, false},
        {"box wholly below the map spans no rows",  Edge::Left,  48,  80, 14, 16, false},
        {"right edge reaches widthPixels",          Edge::Right, 82,  0,  14, 16, true},
        {"right edge past widthPixels",             Edge::Right, 90,  0,  14, 16, true},
        {"right edge one short of widthPixels",     Edge::Right, 81,  0,  14, 16, false},
        {"against the left face of (2,2)",          Edge::Right, 18,  32, 14, 16, true},
        {"one pixel short of that face",            Edge::Right, 17,  32, 14, 16, false},
        {"empty cell to the right",                 Edge::Right, 18,  0,  14, 16, false},
        {"left of the map, cell column negative",   Edge::Right, -30, 0,  14, 16, true},
        {"y = 0 is a ceiling",                      Edge::Above, 0,   0,  14, 16, true},
        {"y = 0 is a ceiling right of the map too", Edge::Above, 100, 0,  14, 16, true},
        {"above the map is a ceiling",              Edge::Above, 0,   -16, 14, 16, true},
        {"not on a boundary",                       Edge::Above, 32,  49, 14, 16, false},
        {"under the block's underside",             Edge::Above, 32,  48, 14, 16,     true},
        {"under an open cell",                      Edge::Above, 0,   48, 14, 16, false},
        {"under a ceiling-only cell",               Edge::Above, 64,  16, 14, 16, true},
        {"last column of the box reaches it",       Edge::Above, 50,  16, 15, 16, true},
        {"box left of the map reads only column 0", Edge::Above, -20, 16, 30, 16, false},
        {"box right of the map spans no columns",   Edge::Above, 100, 16, 14, 16, false},
        {"on the top of the block",                 Edge::Floor, 32,  0,  14, 32, true},
        {"one pixel above it",                      Edge::Floor, 32,  -1, 14, 32, false},
        {"on a floor-only cell",                    Edge::Floor, 0,   26, 14, 38, true},
        {"no floor below the map",                  Edge::Floor, 0,   42, 14, 38, false},
        {"bottom edge above the map",               Edge::Floor, 32,  -40, 14, 8, false},
        {"on an open cell",                         Edge::Floor, 48,  0,  14, 32, false},
        {"box left of the map uses column 0",       Edge::Floor, -20, 26, 30, 38, true},
        {"box starting at x = 15 uses column 0",    Edge::Floor, 15,  26, 2,  38, true},
        {"box starting at x = 16 does not",         Edge::Floor, 16,  26, 2,  38, false},
    };
    // clang-format on
    for (const EdgeCase& c : cases) {
        bool got = false;
        switch (c.edge) {
        case Edge::Above:
            got = world.blockedAbove(c.x, c.y, c.w, c.h);
            break;
        case Edge::Floor:
            got = world.standsOnFloor(c.x, c.y, c.w, c.h);
            break;
        case Edge::Left:
            got = world.blockedLeft(c.x, c.y, c.w, c.h);
            break;
        case Edge::Right:
            got = world.blockedRight(c.x, c.y, c.w, c.h);
            break;
        }
        EXPECT_EQ(got, c.expected) << c.what << " (" << c.x << "," << c.y << "," << c.w << "," << c.h << ")";
    }
}

// For each face the four boxes touch cell (1, 1), which covers pixels 16 to 31, from its four
// sides: right edge 2 + 14 = 16, left edge 32, bottom edge -16 + 32 = 16 and top edge 32. Exactly
// one of them may report contact, namely the one that meets the single solid face.
TEST(WorldLevelEdges, EachTestReadsOnlyItsOwnFace) {
    const std::uint16_t faces[] = {cell::kSolidLeft, cell::kSolidRight, cell::kSolidTop, cell::kSolidBottom};
    for (std::uint16_t face : faces) {
        romp::Level level = emptyLevel(4, 4);
        bg(level, 1, 1) = face;
        const WorldLevel world = prepared(level);
        EXPECT_EQ(world.blockedRight(2, 16, 14, 16), face == cell::kSolidLeft) << face;
        EXPECT_EQ(world.blockedLeft(32, 16, 14, 16), face == cell::kSolidRight) << face;
        EXPECT_EQ(world.standsOnFloor(16, -16, 14, 32), face == cell::kSolidTop) << face;
        EXPECT_EQ(world.blockedAbove(16, 32, 14, 16), face == cell::kSolidBottom) << face;
    }
}

TEST(WorldLevelEdges, PixelWidthWiderThanTheTilesIsAWallAtTheLastTile) {
    romp::Level level = emptyLevel(4, 2);
    // The two widths disagree on purpose, so that a wall at pixel 64 can come only from reading a
    // cell outside the tiles and not from the test against widthPixels.
    level.widthPixels = 100; // wider than the 64 pixels of the tiles
    const WorldLevel world = prepared(level);
    EXPECT_TRUE(world.blockedRight(50, 0, 14, 16));  // 64 >> 4 is past the tiles
    EXPECT_FALSE(world.blockedRight(34, 0, 14, 16)); // 48: the open cell (3, 0)
}

// ---- slopes -------------------------------------------------------------------------------------

using Profile = std::array<int, 16>;

// The offsets are the distance in pixels from the top of the cell's row down to the surface, one
// for each of the 16 pixel columns from left to right. Larger means lower, and 16 is already the
// top of the next row.
struct ShapeCase {
    std::uint8_t shape;
    Profile offsets;
};

TEST(WorldLevelSlopes, ShapeBitsChooseTheProfile) {
    // clang-format off
    const ShapeCase cases[] = {
        {0x1C, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
        {0x0C, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x0E, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {0x18, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {0x00, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {0x05, {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {0x02, {6, 5, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1}},
        {0x06, {11, 11, 10, 10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6}},
        {0x0A, {16, 16, 15, 15, 15, 14, 14, 14, 13, 13, 13, 12, 12, 12, 12, 11}},
        {0x12, {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6}},
        {0x16, {6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11}},
        {0xFB, {11, 12, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16}},
    };
    // clang-format on
    for (const ShapeCase& c : cases) {
        // A fresh map for each shape keeps the cases apart. Cell (1, 2) starts at pixel (16, 32),
        // hence the 16 + i and the 32 in the check below: shape 0x10 at column 15 gives 32 + 16 =
        // 48, and shape 0x1C gives 40 everywhere.
        romp::Level level = emptyLevel(3, 4);
        bg(level, 1, 2) = cell::kSlope;
        // Bit 7 of the foreground value chooses the high set and the remaining bits are the index,
        // so 0x83 leads to attributes[3] there.
        fg(level, 1, 2) = 0x83; // high set, index 3
        level.foregroundTilesHigh.attributes[3] = c.shape;
        const WorldLevel world = prepared(level);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(world.slopeSurface(16 + i, 2), 32 + c.offsets[i]) << "shape " << int(c.shape) << " column " << i;
    }
}

TEST(WorldLevelSlopes, WhereTheShapeByteComesFrom) {
    romp::Level level = emptyLevel(6, 2);
    level.backgroundTiles.attributes[7] = 0x0C;     // full floor
    level.foregroundTilesLow.attributes[5] = 0x1C;  // half floor
    level.foregroundTilesHigh.attributes[5] = 0x10; // steep fall
    // Each cell gets background tile 7 first, whose shape is a full floor. A foreground value that
    // should override it but does not would therefore show up as surface 16.
    for (int c = 0; c < 6; ++c) bg(level, c, 1) = cell::kSlope | 7;
    fg(level, 0, 1) = 0x00;               // background tile 7
    fg(level, 1, 1) = 0x05;               // low set
    fg(level, 2, 1) = 0x85;               // high set
    fg(level, 3, 1) = 0x7F;               // index past the attribute list: shape 0, steep rise
    fg(level, 4, 1) = 0x80;               // index 0 in the high set: the background tile's byte
    bg(level, 5, 1) = cell::kSlope | 300; // tile past the background attribute list
    const WorldLevel world = prepared(level);
    // Row 1 starts at pixel 16 and each x is the first pixel column of its cell. The shapes then
    // give 16 + 0 = 16 for the background tile, 16 + 8 = 24 for the half floor, 16 + 1 = 17 for
    // the steep fall and 16 + 16 = 32 for shape 0.
    EXPECT_EQ(world.slopeSurface(0, 1), 16);
    EXPECT_EQ(world.slopeSurface(16, 1), 24);
    EXPECT_EQ(world.slopeSurface(32, 1), 17);
    EXPECT_EQ(world.slopeSurface(48, 1), 32);
    EXPECT_EQ(world.slopeSurface(64, 1), 16);
    EXPECT_EQ(world.slopeSurface(80, 1), 32);
}

TEST(WorldLevelSlopes, CellsWithoutAProfile) {
    romp::Level level = emptyLevel(4, 2);
    // This gives cell (1, 1) a steep fall that its solid top must outrank. At x = 21, pixel column
    // 5, the profile would put the surface at 16 + 6 = 22; the flat top puts it at 16.
    level.foregroundTilesLow.attributes[7] = 0x10;
    bg(level, 0, 1) = cell::kSolidTop | cell::kSolidLeft; // floor but no slope
    bg(level, 1, 1) = cell::kSlope | cell::kSolidTop;     // slope with a flat top
    fg(level, 1, 1) = 7;
    bg(level, 2, 1) = cell::kSlope;
    // The foreground values 135 and 136 leave a slope cell without any surface, while other values
    // of the high set, such as 0x83 and 0x85, do supply a profile.
    fg(level, 2, 1) = 135;
    bg(level, 3, 1) = cell::kSlope;
    fg(level, 3, 1) = 136;
    const WorldLevel world = prepared(level);
    EXPECT_EQ(world.slopeSurface(5, 1), std::nullopt);
    EXPECT_EQ(world.slopeSurface(21, 1), 16);
    EXPECT_EQ(world.slopeSurface(37, 1), std::nullopt);
    EXPECT_EQ(world.slopeSurface(53, 1), std::nullopt);
    // Outside cells read as solid on every side, but they have no slope, so there is no surface to
    // follow past any edge of the map.
    EXPECT_EQ(world.slopeSurface(-1, 1), std::nullopt);
    EXPECT_EQ(world.slopeSurface(64, 1), std::nullopt);
    EXPECT_EQ(world.slopeSurface(21, -1), std::nullopt);
    EXPECT_EQ(world.slopeSurface(21, 2), std::nullopt);
}

// A column of slope cells in column 0 whose surfaces are given per row (offsets from the row top).
WorldLevel slopeColumn(std::uint16_t height, const std::vector<std::pair<int, std::uint8_t>>& rows) {
    // The map is one column wide and every listed row gets a foreground value of its own, so each
    // can have its own shape. The value is row + 1 because a foreground value of 0 would take the
    // shape from the background tile. Rows must stay below 127, since row + 1 indexes the 128
    // attributes and has to leave bit 7 clear to select the low set.
    romp::Level level = emptyLevel(1, height);
    level.foregroundTilesLow.attributes.assign(128, 0);
    for (auto [row, shape] : rows) {
        bg(level, 0, row) = cell::kSlope;
        fg(level, 0, row) = static_cast<std::uint8_t>(row + 1);
        level.foregroundTilesLow.attributes[row + 1] = shape;
    }
    return prepared(level);
}

// fromY and toY are the height of the foot before and after the move, and onGround tells a walker
// from a faller. The expected value is the surface the foot is put on, or nothing when it finds
// none.
struct ProbeCase {
    const char* what;
    int fromY, toY;
    bool onGround;
    std::optional<int> expected;
};

TEST(WorldLevelSlopes, GroundProbeFollowsAndLands) {
    // Row 2 full floor (surface 32), row 4 half floor (surface 72).
    const WorldLevel world = slopeColumn(8, {{2, 0x0C}, {4, 0x1C}});
    // clang-format off
    const ProbeCase cases[] = {
        {"walker 6 below the surface steps up",    38, 38, true,  32},
        {"walker 7 below does not step up",        39, 39, true,  std::nullopt},
        {"walker 8 above steps down",              24, 24, true,  32},
        {"walker 9 above does not",                23, 23, true,  std::nullopt},
        {"faller crossing the surface lands",      28, 40, false, 32},
        {"faller reaching it exactly lands",       28, 32, false, 32},
        {"faller stopping short does not",         28, 31, false, std::nullopt},
        {"faller 4 below the surface still lands", 36, 40, false, 32},
        {"faller 5 below does not",                37, 40, false, std::nullopt},
        {"a rising foot never lands",              40, 28, false, std::nullopt},
        {"faller crossing both: the higher wins",  20, 80, false, 32},
        {"walker out of reach falls onto one",     50, 75, true,  72},
    };
    // clang-format on
    for (const ProbeCase& c : cases) EXPECT_EQ(world.groundProbe(5, c.fromY, c.toY, c.onGround), c.expected) << c.what;
}

TEST(WorldLevelSlopes, GroundProbeEqualDistancesKeepTheUpperSurface) {
    // Row 1 half floor (surface 24), row 2 full floor (surface 32): a walker at 28 is 4 from both.
    const WorldLevel world = slopeColumn(5, {{1, 0x1C}, {2, 0x0C}});
    // Foot 28 is 4 from both surfaces and takes the upper one. Foot 29 is 5 below 24 and 3 above
    // 32, so the lower one is nearer; foot 27 is 3 from 24 and 5 from 32, so it goes back to the
    // upper one.
    EXPECT_EQ(world.groundProbe(3, 28, 28, true), 24);
    EXPECT_EQ(world.groundProbe(3, 29, 29, true), 32);
    // With a surface strictly nearer further down, the nearer one wins.
    EXPECT_EQ(world.groundProbe(3, 27, 27, true), 24);
}

TEST(WorldLevelSlopes, GroundProbeRowWindowAndEdges) {
    // Row 0 has its surface at 0 and row 3 at 48 + 8 = 56. These are the first and last rows of
    // the map, so a search window that is cut one row too short loses one of them.
    const WorldLevel world = slopeColumn(4, {{0, 0x0C}, {3, 0x1C}});
    EXPECT_EQ(world.groundProbe(0, -10, 4, false), 0);             // rows from 0 even above the map
    EXPECT_EQ(world.groundProbe(0, 40, 60, false), 56);            // row 3 = the last row
    EXPECT_EQ(world.groundProbe(0, 40, 200, false), 56);           // window clipped at the map bottom
    EXPECT_EQ(world.groundProbe(-1, 40, 60, false), std::nullopt); // foot left of the map
    EXPECT_EQ(world.groundProbe(16, 40, 60, false), std::nullopt); // foot right of the map
}

// ---- points -------------------------------------------------------------------------------------

TEST(WorldLevelPoints, SolidityAndClimbing) {
    romp::Level level = emptyLevel(10, 2);
    // Column 9 covers pixels 144 to 159, so the pixel width ends in the middle of it: the point at
    // 149 is open and the one at 150 is solid, though both lie in the same cell.
    level.widthPixels = 150; // ten tiles, but the map ends at pixel 150
    // Index 4 is marked blocking in both foreground sets, so that the values 4 and 0x84 show that
    // a point looks in either one.
    level.foregroundTilesLow.attributes[4] = 0x01;
    level.foregroundTilesHigh.attributes[4] = 0x01;
    level.backgroundTiles.attributes[9] = 0x01;
    // A floor top alone leaves a point open, while a solid left, right or bottom face each closes
    // the whole cell. This lets a body pass up through a platform without counting as inside a
    // wall.
    bg(level, 0, 0) = cell::kSolidTop;
    bg(level, 1, 0) = cell::kSolidLeft;
    bg(level, 2, 0) = cell::kSolidRight;
    bg(level, 3, 0) = cell::kSolidBottom;
    fg(level, 4, 0) = 124;
    fg(level, 5, 0) = 126;
    fg(level, 6, 0) = 4;
    fg(level, 7, 0) = 0x84;
    bg(level, 8, 0) = 9; // blocking shape only on the background tile: not read for points
    // Climbing, Special and slope bits do not make a point solid, which the case (8, 31) relies
    // on.
    bg(level, 0, 1) = cell::kClimbable | cell::kSpecial | cell::kSlope;
    const WorldLevel world = prepared(level);

    struct PointCase {
        int x, y;
        bool solid;
    };
    // clang-format off
    const PointCase cases[] = {
        {8, 8, false}, {24, 8, true}, {40, 8, true}, {56, 8, true}, {72, 8, true}, {88, 8, true},
        {104, 8, true}, {120, 8, true}, {136, 8, false}, {149, 8, false}, {150, 8, true}, {-1, 8, true},
        {8, -1, true}, {8, 31, false}, {8, 32, true},
    };
    // clang-format on
    for (const PointCase& c : cases) EXPECT_EQ(world.solidAt(c.x, c.y), c.solid) << c.x << "," << c.y;

    // Cell (0, 1) covers x 0 to 15 and y 16 to 31, and both extreme corners are tried. The points
    // past the left and bottom edges read an outside cell, which is solid but cannot be climbed.
    EXPECT_TRUE(world.isClimbable(0, 16));
    EXPECT_TRUE(world.isClimbable(15, 31));
    EXPECT_FALSE(world.isClimbable(16, 16));
    EXPECT_FALSE(world.isClimbable(-1, 16));
    EXPECT_FALSE(world.isClimbable(0, 32));
}

// ---- shots --------------------------------------------------------------------------------------

TEST(WorldLevelShots, FloorOnlyPassesCagePartsStopAndOutsideHits) {
    romp::Level level = emptyLevel(4, 2);
    bg(level, 0, 0) = cell::kSolidTop;
    fg(level, 1, 0) = 124;
    bg(level, 2, 0) = cell::kSolidBottom;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // The four cells in row 0 are a platform, a cage part, a solid underside and an open cell. A
    // shot flies through the platform and the open cell, and the other two stop it without an
    // event because nothing in them breaks.
    EXPECT_FALSE(world.shotHitsTile(8, 8, false, events));
    EXPECT_TRUE(world.shotHitsTile(24, 8, false, events));
    EXPECT_TRUE(world.shotHitsTile(40, 8, false, events));
    EXPECT_FALSE(world.shotHitsTile(56, 8, true, events));
    // Leaving the map ends a shot as a hit, so it does not fly on forever. With the blast on, the
    // cells around the point are partly outside and must be skipped.
    EXPECT_TRUE(world.shotHitsTile(-1, 8, true, events));
    EXPECT_TRUE(world.shotHitsTile(8, 32, true, events));
    EXPECT_TRUE(events.empty());
}

TEST(WorldLevelShots, BreakableBlocksLoseSolidityAndKeepTheRest) {
    const std::uint8_t breakable[] = {1, 3, 40, 41, 42, 43, 60, 61, 62, 63, 125, 127};
    for (std::uint8_t v : breakable) {
        romp::Level level = emptyLevel(3, 3);
        // Every bit is set so that the result shows exactly what breaking removes: the four solid
        // bits and Special. Slope, climbing and the nine tile bits 0x01FF remain.
        bg(level, 1, 1) = 0xFFFF;
        fg(level, 1, 1) = v;
        WorldLevel world = prepared(level);
        WorldEventList events;
        EXPECT_TRUE(world.shotHitsTile(20, 30, false, events)) << int(v);
        EXPECT_EQ(world.cellAt(1, 1), cell::kSlope | cell::kClimbable | 0x01FF) << int(v);
        EXPECT_EQ(world.foregroundAt(1, 1), 0);
        // The event carries the centre of the cell, 16 + 8 = 24 in both directions, and the
        // foreground value as it was before it was cleared.
        EXPECT_EQ(events, (WorldEventList{{WorldEventKind::TileBroken, 24, 24, v}})) << int(v);
        // The first hit set the foreground to 0, which is not a breakable value, so a second call
        // finds nothing to do.
        EXPECT_FALSE(world.breakTileAt(1, 1, events)); // already broken
    }
    // These are mostly the neighbours of the breakable values, such as 39 and 44 around 40 to 43.
    // 124 and 126 belong to cages and must not break, and 129 checks that 1 with bit 7 set is not
    // mistaken for 1.
    for (std::uint8_t v : {0, 2, 4, 39, 44, 59, 64, 124, 126, 128, 129, 255}) {
        romp::Level level = emptyLevel(3, 3);
        fg(level, 1, 1) = v;
        WorldLevel world = prepared(level);
        WorldEventList events;
        EXPECT_FALSE(world.breakTileAt(1, 1, events)) << int(v);
        EXPECT_TRUE(events.empty());
    }
    WorldLevel world = prepared(emptyLevel(3, 3));
    WorldEventList events;
    EXPECT_FALSE(world.breakTileAt(-1, 0, events));
}

TEST(WorldLevelShots, BlastWorksTheNineCellsRowByRow) {
    // Breakable blocks all around a wall at (2, 2); the shot itself hits the wall.
    romp::Level level = emptyLevel(5, 5);
    // The rows get the values 40, 41 and 42, so each event shows by its value which row it came
    // from and by its x which column.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) fg(level, c, r) = static_cast<std::uint8_t>(40 + (r - 1) * 1);
    // The middle must hold something that stops the shot but does not break. A breakable block
    // there would end the shot before the blast.
    fg(level, 2, 2) = 0;
    bg(level, 2, 2) = cell::kSolidLeft;
    fg(level, 0, 0) = 1; // outside the 3 x 3: stays
    WorldLevel world = prepared(level);
    WorldEventList events;
    EXPECT_TRUE(world.shotHitsTile(40, 40, true, events));
    // The order is part of the rule: row by row from the top and left to right in each row. The
    // middle row gives two events instead of three, because its centre is a wall, for eight in
    // all.
    const WorldEventList expected = {
        {WorldEventKind::TileBroken, 24, 24, 40}, {WorldEventKind::TileBroken, 40, 24, 40},
        {WorldEventKind::TileBroken, 56, 24, 40}, {WorldEventKind::TileBroken, 24, 40, 41},
        {WorldEventKind::TileBroken, 56, 40, 41}, {WorldEventKind::TileBroken, 24, 56, 42},
        {WorldEventKind::TileBroken, 40, 56, 42}, {WorldEventKind::TileBroken, 56, 56, 42},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(world.foregroundAt(0, 0), 1);

    // Without the blast only the wall answers.
    WorldLevel plain = prepared(level);
    events.clear();
    EXPECT_TRUE(plain.shotHitsTile(40, 40, false, events));
    EXPECT_TRUE(events.empty());
}

TEST(WorldLevelShots, ABreakableBlockHitDirectlyEndsTheShotBeforeTheBlast) {
    romp::Level level = emptyLevel(3, 3);
    fg(level, 1, 1) = 60;
    fg(level, 2, 1) = 61;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // Pixel (16, 16) is the first one of cell (1, 1). That block breaks and the shot returns at
    // once, so the block at (2, 1) stays although it is next to the hit and the blast was asked
    // for.
    EXPECT_TRUE(world.shotHitsTile(16, 16, true, events));
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::TileBroken, 24, 24, 60}}));
    EXPECT_EQ(world.foregroundAt(2, 1), 61);
}

// ---- pets ---------------------------------------------------------------------------------------

// A 10 x 6 map with a cage anchored at (2, 3) (dog: tile 491 two to the right), another at (6, 3)
// (cat), and an exit sign at (8, 4) whose door column 9 is locked in rows 2..4.
romp::Level petLevel() {
    romp::Level level = emptyLevel(10, 6);
    // A full cage is 126 at the anchor, 127 to its right and 124 above that one, each with
    // Special. Freeing the pet has to clear all three.
    fg(level, 2, 3) = 126;
    bg(level, 2, 3) = cell::kSpecial;
    fg(level, 3, 3) = 127;
    bg(level, 3, 3) = cell::kSpecial;
    fg(level, 3, 2) = 124;
    bg(level, 3, 2) = cell::kSpecial;
    bg(level, 4, 3) = cell::kSolidTop | 491;
    // This cage has just its anchor, so the cells to its right and above that are empty and open.
    // A shot there can be stopped only by the cage itself, which a later test depends on.
    fg(level, 6, 3) = 126;
    bg(level, 8, 2) = 491; // a row above: not the dog sign of (6, 3)
    bg(level, 8, 4) = kExitSign;
    // The doors carry tile 33 next to the solid bit, so a test can tell removing the bit from
    // wiping the whole cell.
    for (int r = 2; r <= 4; ++r) bg(level, 9, r) = cell::kSolidLeft | 33;
    return level;
}

TEST(WorldLevelPets, TheCageCoversItsAnchorTheCellRightAndTheOneAboveThat) {
    struct CoverCase {
        int tx, ty;
        bool frees;
    };
    // The first three cells are the cage; the rest surround it, including (2, 2) straight above
    // the anchor, which completes the square but is not covered.
    const CoverCase cases[] = {{2, 3, true},  {3, 3, true},  {3, 2, true},  {2, 2, false},
                               {1, 3, false}, {3, 4, false}, {4, 3, false}, {3, 1, false}};
    for (const CoverCase& c : cases) {
        // Each case needs a new world, because a freed pet stays freed and would make the next
        // case fail. pets[0] is the cage at (2, 3), which the scan finds first.
        WorldLevel world = prepared(petLevel());
        WorldEventList events;
        EXPECT_EQ(world.freePetAt(c.tx, c.ty, events), c.frees) << c.tx << "," << c.ty;
        EXPECT_EQ(world.pets[0].freed, c.frees);
        EXPECT_EQ(world.petsRescued, c.frees ? 1 : 0);
    }
}

TEST(WorldLevelPets, FreeingOnePetChangesTheCageAndTheSign) {
    WorldLevel world = prepared(petLevel());
    ASSERT_EQ(world.petsTotal, 2);
    EXPECT_FALSE(world.exitUnlocked);
    WorldEventList events;
    EXPECT_TRUE(world.freePetAt(3, 2, events));
    // The event sits 16 right of and 12 above the anchor's corner: 32 + 16 = 48 and 48 - 12 = 36.
    // Its last number is 1 for a dog and 0 for a cat.
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::PetFreed, 48, 36, 1}}));
    for (auto [c, r] : std::vector<std::pair<int, int>>{{2, 3}, {3, 3}, {3, 2}}) {
        EXPECT_EQ(world.foregroundAt(c, r), 0);
        EXPECT_FALSE(cell::isSpecial(world.cellAt(c, r)));
    }
    // The sign changes its tile from 491 to 509 and keeps its solid top, so a platform drawn with
    // a sign still carries the player.
    EXPECT_EQ(world.cellAt(4, 3), cell::kSolidTop | 509);
    // Trying again from another cell of the same cage must not count the pet twice. A double count
    // would reach 2 of 2 and open the exit with the cat still caged.
    EXPECT_FALSE(world.freePetAt(2, 3, events)); // already free
    EXPECT_EQ(world.petsRescued, 1);
    EXPECT_FALSE(world.exitUnlocked);
    EXPECT_TRUE(cell::hasSolidLeft(world.cellAt(9, 3)));
}

TEST(WorldLevelPets, TheLastPetFreedByAShotUnlocksTheExitsFromAfar) {
    WorldLevel world = prepared(petLevel());
    WorldEventList events;
    EXPECT_TRUE(world.shotHitsTile(40, 56, false, events)); // (2, 3)
    events.clear();
    // The cat's cage: the shot hits the cell right of the anchor, which is empty and open.
    EXPECT_TRUE(world.shotHitsTile(7 * 16 + 3, 3 * 16 + 5, false, events));
    const WorldEventList expected = {{WorldEventKind::PetFreed, 112, 36, 0}, {WorldEventKind::ExitUnlocked, 96, 48, 0}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(world.petsRescued, 2);
    EXPECT_TRUE(world.exitUnlocked);
    // The cell two right of the anchor held no sign tile before. It is set to 509 all the same,
    // for a cat as for a dog.
    EXPECT_EQ(world.cellAt(8, 3), 509); // the sign beside the cat's cage
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(world.cellAt(9, r), 33) << r;
    EXPECT_EQ(world.nearestPet(0, 0), std::nullopt);
}

TEST(WorldLevelPets, ABlastNextToACageFreesThePetThoughTheShotHitAWall) {
    romp::Level level = petLevel();
    bg(level, 1, 4) = cell::kAllSolid;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // The point lies in cell (1, 4), so the blast covers columns 0 to 2 and rows 3 to 5. The
    // anchor at (2, 3) is its upper right corner.
    EXPECT_TRUE(world.shotHitsTile(20, 70, true, events)); // in the wall at (1, 4)
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::PetFreed, 48, 36, 1}}));
    EXPECT_TRUE(world.pets[0].freed);

    // The same shot without the blast leaves the pet caged.
    WorldLevel plain = prepared(level);
    events.clear();
    EXPECT_TRUE(plain.shotHitsTile(20, 70, false, events));
    EXPECT_TRUE(events.empty());
}

TEST(WorldLevelPets, TheSignBesideACageAtTheRightEdgeIsLeftAlone) {
    romp::Level level = emptyLevel(3, 2);
    // The sign of this cage would be in column 1 + 2 = 3, one past the last column. Neither the
    // search for a dog sign nor the change of the sign on freeing may touch a cell there.
    fg(level, 1, 1) = 126;
    WorldLevel world = prepared(level);
    ASSERT_EQ(world.pets.size(), 1u);
    EXPECT_FALSE(world.pets[0].dog);
    WorldEventList events;
    EXPECT_TRUE(world.freePetAt(2, 0, events));
    // The cage cells have no background bits to clear here, so any difference would come from a
    // sign written in the wrong place.
    EXPECT_EQ(world.level.backgroundCells, level.backgroundCells);
    // No exit sign in the level: the exits unlock with nothing to open.
    EXPECT_EQ(events.back(), (WorldEvent{WorldEventKind::ExitUnlocked, 16, 16, 0}));
}

TEST(WorldLevelPets, NearestPetTakesTheFirstOfEquals) {
    romp::Level level = emptyLevel(12, 4);
    // The pointer is 24 pixels right of the anchor's corner at the same height, so the anchor (6,
    // 1) gives 96 + 24 = 120 and 16.
    fg(level, 0, 1) = 126;  // pointer (24, 16)
    fg(level, 6, 1) = 126;  // pointer (120, 16)
    fg(level, 10, 3) = 126; // pointer (184, 48)
    WorldLevel world = prepared(level);
    // From 72 it is 48 to both 24 and 120, and the first cage found wins. One pixel further right
    // the distances are 49 and 47, so the second wins.
    EXPECT_EQ(world.nearestPet(72, 16), (romp::LevelPoint{24, 16})); // 48 from both
    EXPECT_EQ(world.nearestPet(73, 16), (romp::LevelPoint{120, 16}));
    EXPECT_EQ(world.nearestPet(180, 100), (romp::LevelPoint{184, 48}));
    world.pets[0].freed = true;
    // Freed pets are left out, which makes the second cage the first candidate. The distance is
    // about 2,000,000,000: it still fits 32 bits, but its square would not.
    EXPECT_EQ(world.nearestPet(-2000000000, 16), (romp::LevelPoint{120, 16})); // no overflow
    world.pets[1].freed = world.pets[2].freed = true;
    EXPECT_EQ(world.nearestPet(0, 0), std::nullopt);
}

// ---- exits --------------------------------------------------------------------------------------

TEST(WorldLevelExits, UnlockOpensTheDoorRunThroughTheSignRow) {
    // Door column 3 (sign at (2, 4)): rows 2..5 locked, row 6 open, row 7 and row 0 locked apart.
    romp::Level level = emptyLevel(4, 9);
    bg(level, 2, 4) = kExitSign;
    // From the sign row 4 the run reaches up to row 2 and down to row 5. The open rows 1 and 6 end
    // it, so the locked cells at 0 and 7 are not part of this door.
    for (int r : {0, 2, 3, 4, 5, 7}) bg(level, 3, r) = cell::kSolidLeft | cell::kSolidTop | 12;
    bg(level, 1, 3) = cell::kSolidLeft; // not a door column
    // A map without cages already counts as unlocked after prepare. The explicit call must
    // therefore also give the right result as a repeat, without reaching past a gap to the doors
    // beyond.
    WorldLevel world = prepared(level);
    world.unlockExits();
    for (int r = 0; r < 9; ++r) {
        const bool stillLocked = r == 0 || r == 7;
        EXPECT_EQ(cell::hasSolidLeft(world.cellAt(3, r)), stillLocked) << r;
    }
    // Opening takes away the solid left side alone; the floor top and tile 12 stay.
    EXPECT_EQ(world.cellAt(3, 3), cell::kSolidTop | 12);
    EXPECT_TRUE(cell::hasSolidLeft(world.cellAt(1, 3)));
}

TEST(WorldLevelExits, UnlockOpensBothRunsBesideAnOpenSignRow) {
    // The sign's own row is open in the door column: the run above and the run below both open.
    romp::Level level = emptyLevel(4, 9);
    bg(level, 2, 4) = kExitSign;
    // Row 4 is open, so a search that starts there and stops at the first open cell would open
    // nothing. The runs 2 to 3 and 5 to 6 have to be followed separately, and the gaps at 1 and 7
    // protect rows 0 and 8.
    for (int r : {0, 2, 3, 5, 6, 8}) bg(level, 3, r) = cell::kSolidLeft;
    WorldLevel world = prepared(level);
    world.unlockExits();
    for (int r = 0; r < 9; ++r) {
        const bool stillLocked = r == 0 || r == 8;
        EXPECT_EQ(cell::hasSolidLeft(world.cellAt(3, r)), stillLocked) << r;
    }
}

TEST(WorldLevelExits, UnlockRunsToTheMapEdgesAndSkipsSignsAtTheRightEdge) {
    romp::Level level = emptyLevel(4, 5);
    bg(level, 2, 2) = kExitSign;
    // This sign is in the last column, so its door column 4 would be outside the map and it has
    // nothing to open. It also lies in the door column of the other sign.
    bg(level, 3, 0) = kExitSign;
    // The bit is added with |= so that the sign at (3, 0) keeps its tile and Special. After
    // unlocking, that cell must again equal kExitSign exactly.
    for (int r = 0; r < 5; ++r) bg(level, 3, r) |= cell::kSolidLeft;
    WorldLevel world = prepared(level);
    ASSERT_EQ(world.exits.size(), 2u);
    world.unlockExits();
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(cell::hasSolidLeft(world.cellAt(3, r))) << r;
    EXPECT_EQ(world.cellAt(3, 0), kExitSign);
}

TEST(WorldLevelExits, ALevelWithoutCagesStartsUnlocked) {
    romp::Level level = emptyLevel(4, 4);
    bg(level, 1, 2) = kExitSign;
    bg(level, 2, 2) = cell::kSolidLeft;
    bg(level, 2, 1) = cell::kSolidLeft;
    WorldLevel world = prepared(level);
    EXPECT_TRUE(world.exitUnlocked);
    EXPECT_FALSE(world.blockedRight(2, 32, 14, 16));
    // The sign's corner is (16, 32). The right edge 30 + 14 = 44 is past 16 + 24 = 40, and the
    // middle height 20 + 19 = 39 is 7 from 32, so the box is at the exit.
    EXPECT_TRUE(world.atExit(30, 20, 14, 38));
}

TEST(WorldLevelExits, AtExitBoundaries) {
    // Sign at (10, 5): x + w >= 184, x <= 224 and |y + h/2 - 80| < 64. The map is 320 wide.
    romp::Level level = emptyLevel(20, 12);
    bg(level, 10, 5) = kExitSign;
    WorldLevel world = prepared(level);
    // The counts are set by hand because the map has no cages. They let the same world be tried
    // with all pets free and, at the end, with one missing.
    world.petsTotal = 2;
    world.petsRescued = 2;
    struct ExitCase {
        int x, y, w, h;
        bool at;
    };
    // clang-format off
    const ExitCase cases[] = {
        {170, 60, 14, 38, true}, {169, 60, 14, 38, false}, {224, 60, 14, 38, true}, {225, 60, 14, 38, false},
        {200, 124, 14, 38, true}, {200, 125, 14, 38, false}, {200, -2, 14, 38, true}, {200, -3, 14, 38, false},
        {200, 143, 14, 1, true},  {200, 144, 14, 1, false},  {200, 144, 14, -3, true}, {200, 145, 14, -3, false},
        {282, 180, 14, 38, true}, {281, 180, 14, 38, false},
    };
    // clang-format on
    for (const ExitCase& c : cases)
        EXPECT_EQ(world.atExit(c.x, c.y, c.w, c.h), c.at) << c.x << "," << c.y << "," << c.h;

    // The number of rescued pets is checked on its own here: one missing pet closes both the sign
    // and the right edge of the map.
    world.petsRescued = 1;
    EXPECT_FALSE(world.atExit(200, 60, 14, 38));
    EXPECT_FALSE(world.atExit(300, 180, 14, 38));

    // Without an exit sign the right edge is no exit.
    WorldLevel noSign = prepared(emptyLevel(20, 12));
    EXPECT_FALSE(noSign.atExit(300, 180, 14, 38));
}

// ---- special tiles ------------------------------------------------------------------------------

TEST(WorldLevelSpecials, ExitLockedComesOncePerApproach) {
    romp::Level level = emptyLevel(8, 4);
    bg(level, 2, 1) = kExitSign;
    bg(level, 3, 1) = kExitSign;
    bg(level, 6, 1) = 500; // without Special: no sign
    // One cage is needed to start with a locked exit; without it prepare would leave the level
    // unlocked and no ExitLocked event could come.
    fg(level, 0, 3) = 126;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // The box covers columns 2 and 3 and so both signs. One event is enough for the approach, and
    // it comes from the first sign visited, at 2 * 16 + 8 = 40.
    world.touchSpecialTiles(34, 10, 20, 20, events); // both sign cells
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::ExitLocked, 40, 16, 1}}));
    EXPECT_TRUE(world.exitSignLatch);
    world.touchSpecialTiles(50, 10, 14, 20, events); // still on a sign
    EXPECT_EQ(events.size(), 1u);
    // Column 6 shows tile 500 without Special, so it does not count as a sign. The latch is
    // released, and the next touch is a new approach with a second event.
    world.touchSpecialTiles(96, 10, 14, 20, events); // off every sign cell
    EXPECT_FALSE(world.exitSignLatch);
    world.touchSpecialTiles(50, 10, 14, 20, events);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back(), (WorldEvent{WorldEventKind::ExitLocked, 56, 16, 1}));

    // With every pet free, the first touch unlocks the exits once.
    world.petsRescued = 1;
    events.clear();
    world.touchSpecialTiles(34, 10, 20, 20, events);
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::ExitUnlocked, 40, 16, 0}}));
    EXPECT_TRUE(world.exitUnlocked);
    world.touchSpecialTiles(34, 10, 20, 20, events);
    EXPECT_EQ(events.size(), 1u);
}

TEST(WorldLevelSpecials, PickupsAreTakenOnceInVisitOrder) {
    // The order of the values matches the order of the expected events, four cells to a row. It is
    // not sorted, so the events can follow only the visit order.
    const std::uint8_t values[] = {254, 250, 251, 249, 123, 252, 253, 255};
    romp::Level level = emptyLevel(4, 3);
    for (int i = 0; i < 8; ++i) {
        bg(level, i % 4, i / 4) = cell::kSpecial | cell::kClimbable | 5;
        fg(level, i % 4, i / 4) = values[i];
    }
    // These two cells show that both conditions are needed: Special together with a known value.
    // Both must keep their foreground value.
    fg(level, 0, 2) = 200; // Special with a value of no meaning
    bg(level, 0, 2) = cell::kSpecial;
    fg(level, 1, 2) = 254; // a pickup value without Special
    WorldLevel world = prepared(level);
    WorldEventList events;
    world.touchSpecialTiles(0, 0, 64, 48, events);
    const WorldEventList expected = {
        {WorldEventKind::Points, 8, 0, 100},  {WorldEventKind::Points, 24, 0, 250},
        {WorldEventKind::Points, 40, 0, 500}, {WorldEventKind::Health, 56, 0, 1000},
        {WorldEventKind::Weapon, 8, 16, 1},   {WorldEventKind::Weapon, 24, 16, 2},
        {WorldEventKind::Weapon, 40, 16, 3},  {WorldEventKind::Weapon, 56, 16, 4},
    };
    EXPECT_EQ(events, expected);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(world.foregroundAt(i % 4, i / 4), 0);
        // Taking a pickup clears Special and the foreground but keeps climbing and tile 5, so a
        // ladder behind a pickup still works. The cleared Special is also why the second pass
        // finds nothing.
        EXPECT_EQ(world.cellAt(i % 4, i / 4), cell::kClimbable | 5);
    }
    EXPECT_EQ(world.foregroundAt(0, 2), 200);
    EXPECT_EQ(world.foregroundAt(1, 2), 254);
    events.clear();
    world.touchSpecialTiles(0, 0, 64, 48, events);
    EXPECT_TRUE(events.empty());
}

TEST(WorldLevelSpecials, ZombieSpotsRiseOnceOnTheFirstTwoLevels) {
    for (int number : {1, 2, 3}) {
        romp::Level level = emptyLevel(6, 4);
        // The spot is two cells wide, 7 on the left and 8 on the right. The different tiles 40 and
        // 41 show afterwards that each half kept its own.
        bg(level, 2, 3) = cell::kSpecial | 40;
        fg(level, 2, 3) = 7;
        bg(level, 3, 3) = cell::kSpecial | 41;
        fg(level, 3, 3) = 8;
        WorldLevel world = prepared(level, number);
        WorldEventList events;
        // The box spans pixels 50 to 63 and thus column 3 alone. Touching one half has to raise
        // the zombie and change both halves.
        world.touchSpecialTiles(50, 20, 14, 38, events); // only the right half (3, 3)
        if (number == 3) {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(world.foregroundAt(2, 3), 7);
            continue;
        }
        // The position is taken from the left half even when the right one is touched: 2 * 16 + 8
        // = 40 and 3 * 16 - 24 = 24.
        EXPECT_EQ(events, (WorldEventList{{WorldEventKind::ZombieRises, 40, 24, 0}})) << number;
        EXPECT_EQ(world.foregroundAt(2, 3), 9);
        EXPECT_EQ(world.foregroundAt(3, 3), 10);
        EXPECT_EQ(world.cellAt(2, 3), 40);
        EXPECT_EQ(world.cellAt(3, 3), 41);
        events.clear();
        world.touchSpecialTiles(32, 20, 32, 38, events);
        EXPECT_TRUE(events.empty());
    }
}

TEST(WorldLevelSpecials, ZombieHalvesAtTheMapEdgesWriteOnlyInside) {
    romp::Level level = emptyLevel(2, 2);
    bg(level, 0, 1) = cell::kSpecial;
    fg(level, 0, 1) = 8; // a right half in column 0: its left half would be column -1
    bg(level, 1, 0) = cell::kSpecial;
    fg(level, 1, 0) = 7; // a left half in the last column
    WorldLevel world = prepared(level, 1);
    WorldEventList events;
    world.touchSpecialTiles(0, 0, 32, 32, events);
    // The same offsets apply past the edges. The left half at (1, 0) gives 24 and 0 - 24 = -24.
    // For the right half at (0, 1) the left half would be column -1, which gives -16 + 8 = -8 and
    // 16 - 24 = -8. Row 0 is visited first.
    const WorldEventList expected = {{WorldEventKind::ZombieRises, 24, -24, 0},
                                     {WorldEventKind::ZombieRises, -8, -8, 0}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(world.foregroundAt(1, 0), 9);
    EXPECT_EQ(world.foregroundAt(0, 1), 10);
}

TEST(WorldLevelSpecials, HarmfulCellsByLevel) {
    // A level number, the foreground value and background tile of one Special cell, and the damage
    // expected from it.
    struct HarmCase {
        int level;
        std::uint8_t v;
        std::uint16_t tile;
        int damage; // 0: nothing
    };
    // clang-format off
    const HarmCase cases[] = {
        {1, 0, 2, 99},    {2, 0, 2, 0},     {1, 0, 3, 0},     {1, 153, 2, 99},
        {1, 153, 0, 1},   {12, 156, 0, 1},  {12, 152, 0, 0},  {12, 157, 0, 0},
        {4, 228, 0, 1},   {9, 247, 0, 1},   {9, 248, 0, 0},   {10, 228, 0, 0},  {3, 228, 0, 0},
        {3, 185, 0, 1},   {3, 187, 0, 1},   {3, 188, 0, 0},   {2, 202, 0, 1},   {2, 204, 0, 1},
        {3, 219, 0, 0},   {3, 220, 0, 1},   {3, 226, 0, 1},   {3, 227, 0, 0},   {3, 241, 0, 1},
        {3, 242, 0, 1},   {3, 243, 0, 0},   {4, 185, 0, 0},   {0, 220, 0, 1},   {4, 241, 0, 1},
    };
    // clang-format on
    for (const HarmCase& c : cases) {
        romp::Level level = emptyLevel(3, 3);
        bg(level, 1, 2) = cell::kSpecial | c.tile;
        fg(level, 1, 2) = c.v;
        WorldLevel world = prepared(level, c.level);
        WorldEventList events;
        // The box covers pixel rows 0 to 37 and so reaches the cell in row 2. Harm does not clear
        // the cell, unlike a pickup, so both calls must add the same event.
        world.touchSpecialTiles(16, 0, 14, 38, events);
        world.touchSpecialTiles(16, 0, 14, 38, events); // harm stays
        const WorldEventList expected = c.damage ? WorldEventList{{WorldEventKind::Hurt, 24, 32, c.damage},
                                                                  {WorldEventKind::Hurt, 24, 32, c.damage}}
                                                 : WorldEventList{};
        EXPECT_EQ(events, expected) << "level " << c.level << " value " << int(c.v) << " tile " << c.tile;
    }
}

TEST(WorldLevelSpecials, CheckpointPostIsSavedOnceFromItsBottom) {
    // A post in column 2, rows 1..4 (values 120 and 121, all Special); row 0 is a 120 without
    // Special and row 5 a Special 122, so the run ends on both sides.
    romp::Level level = emptyLevel(5, 7);
    // The two values alternate so that the run has to accept either of them; a search for equal
    // neighbours would stop after one cell.
    for (int r = 1; r <= 4; ++r) {
        bg(level, 2, r) = cell::kSpecial | cell::kSolidTop;
        fg(level, 2, r) = r % 2 ? 120 : 121;
    }
    fg(level, 2, 0) = 120;
    bg(level, 2, 5) = cell::kSpecial;
    fg(level, 2, 5) = 122;
    WorldLevel world = prepared(level);
    WorldEventList events;
    world.touchSpecialTiles(36, 40, 6, 10, events); // touches rows 2 and 3 only
    // The touch starts at row 2, but the event belongs to the lowest cell, row 4: 2 * 16 + 10 = 42
    // and 4 * 16 - 8 = 56.
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::Checkpoint, 42, 56, 500}}));
    EXPECT_TRUE(world.checkpointSaved);
    // The restart point is the column's left edge, 32, and 48 pixels above the top of the lowest
    // cell: 64 - 48 = 16.
    EXPECT_EQ(world.checkpointX, 32);
    EXPECT_EQ(world.checkpointY, 16);
    for (int r = 1; r <= 4; ++r) {
        // Clearing Special on all four rows is what makes the post count once. If a row kept it,
        // touching that row later would save again.
        EXPECT_EQ(world.cellAt(2, r), cell::kSolidTop) << r; // the whole post, also above the touch
        EXPECT_EQ(world.foregroundAt(2, r), r % 2 ? 120 : 121);
    }
    EXPECT_TRUE(cell::isSpecial(world.cellAt(2, 5)));
    events.clear();
    world.touchSpecialTiles(32, 0, 16, 80, events);
    EXPECT_TRUE(events.empty());
}

TEST(WorldLevelSpecials, CheckpointNearTheTopClampsTheRestartHeight) {
    romp::Level level = emptyLevel(2, 3);
    bg(level, 1, 0) = cell::kSpecial;
    fg(level, 1, 0) = 121;
    bg(level, 1, 1) = cell::kSpecial;
    fg(level, 1, 1) = 120;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // The touch meets row 0 only, and the run goes down to row 1. The restart height would be 16 -
    // 48 = -32, which is raised to 0, while the event keeps its plain 16 - 8 = 8.
    world.touchSpecialTiles(16, 0, 4, 4, events);
    EXPECT_EQ(events, (WorldEventList{{WorldEventKind::Checkpoint, 26, 8, 500}}));
    EXPECT_EQ(world.checkpointX, 16);
    EXPECT_EQ(world.checkpointY, 0);
    EXPECT_FALSE(cell::isSpecial(world.cellAt(1, 0)));
    EXPECT_FALSE(cell::isSpecial(world.cellAt(1, 1)));
}

TEST(WorldLevelSpecials, BoxesPartlyOutsideTheMapVisitOnlyInsideCells) {
    romp::Level level = emptyLevel(3, 3);
    bg(level, 0, 0) = cell::kSpecial;
    fg(level, 0, 0) = 254;
    bg(level, 2, 2) = cell::kSpecial;
    fg(level, 2, 2) = 250;
    WorldLevel world = prepared(level);
    WorldEventList events;
    // The box runs from -100 to 99 and covers the whole map with room to spare. Cells outside must
    // be cut off first, and the two pickups in opposite corners show that no inside cell is lost.
    world.touchSpecialTiles(-100, -100, 200, 200, events);
    const WorldEventList expected = {{WorldEventKind::Points, 8, 0, 100}, {WorldEventKind::Points, 40, 32, 250}};
    EXPECT_EQ(events, expected);
    events.clear();
    world.touchSpecialTiles(1000, -1000, 14, 38, events);
    EXPECT_TRUE(events.empty());
}

// ---- level start --------------------------------------------------------------------------------

TEST(WorldLevelPrepare, ScansCagesAndSignsAndCopiesTheMap) {
    romp::Level level = petLevel();
    fg(level, 8, 5) = 126; // cage whose dog sign would be past the right edge
    bg(level, 1, 0) = 500; // a sign tile without Special is no exit
    WorldLevel world;
    // The latch and a stray pet are left in the world before prepare, so that a scan which only
    // adds to old state would be noticed.
    world.exitSignLatch = true;
    world.pets.push_back({});
    world.prepare(level, 3);
    // The fields are column, row, dog and freed, in the scan's row by row order. The cage at (8,
    // 5) would need a sign in column 10 of a map with columns 0 to 9, so it holds a cat.
    const std::vector<romp::PetCage> pets = {{2, 3, true, false}, {6, 3, false, false}, {8, 5, false, false}};
    EXPECT_EQ(world.pets, pets);
    EXPECT_EQ(world.exits, (std::vector<romp::ExitSign>{{8, 4}}));
    EXPECT_EQ(world.levelNumber, 3);
    EXPECT_FALSE(world.exitSignLatch);

    // The world's cells are its own.
    WorldEventList events;
    // Freeing a pet writes to the cage and to the sign. Both must still be unchanged in the source
    // level, otherwise restarting the level would find an open cage.
    world.freePetAt(2, 3, events);
    EXPECT_EQ(fg(level, 2, 3), 126);
    EXPECT_EQ(bg(level, 4, 3), cell::kSolidTop | 491);
}

TEST(WorldLevelPrepare, DogSignsAre491Or492TwoColumnsRight) {
    for (std::uint16_t tile : {490, 491, 492, 493}) {
        romp::Level level = emptyLevel(4, 1);
        fg(level, 0, 0) = 126;
        // Special is set together with the tile, so the comparison has to use the tile number
        // alone and not the whole cell.
        bg(level, 2, 0) = cell::kSpecial | tile;
        bg(level, 1, 0) = 491; // the cell right of the anchor does not count
        const WorldLevel world = prepared(level);
        ASSERT_EQ(world.pets.size(), 1u);
        EXPECT_EQ(world.pets[0].dog, tile == 491 || tile == 492) << tile;
    }
}

TEST(WorldLevelPrepare, LevelSevenClosesCell85By11) {
    struct PatchCase {
        int number;
        std::uint16_t w, h;
        bool patched;
    };
    // A map of 86 x 12 is the smallest that contains cell (85, 11). The others change one
    // condition each: the level number, the width or the height.
    const PatchCase cases[] = {{7, 86, 12, true}, {6, 86, 12, false}, {7, 85, 12, false}, {7, 86, 11, false}};
    for (const PatchCase& c : cases) {
        romp::Level level = emptyLevel(c.w, c.h);
        // The test must not write to a cell its map does not have, so the cell is filled only
        // where it exists. Slope and tile 44 have to survive when the solid sides are added.
        if (c.w > 85 && c.h > 11) bg(level, 85, 11) = cell::kSlope | 44;
        const WorldLevel world = prepared(level, c.number);
        if (c.patched) {
            EXPECT_EQ(world.cellAt(85, 11), cell::kSlope | cell::kAllSolid | 44);
        } else {
            EXPECT_EQ(world.level.backgroundCells, level.backgroundCells) << c.number << " " << c.w << "x" << c.h;
        }
    }
}

TEST(WorldLevelPrepare, ASecondPrepareForgetsEverythingOfThePlayedLevel) {
    WorldLevel world = prepared(petLevel());
    WorldEventList events;
    world.freePetAt(2, 3, events);
    ASSERT_EQ(world.petsRescued, 1);
    // Fields that freeing one pet does not reach are set by hand to values other than their start
    // values, so a field that prepare forgets cannot pass by accident.
    world.exitSignLatch = true;
    world.levelTicks = 600;
    world.exitUnlocked = world.allFreeAnnounced = world.checkpointSaved = true;
    world.checkpointX = 16;
    world.checkpointY = 32;
    world.prepare(petLevel(), 5);
    EXPECT_EQ(world.pets.size(), 2u);
    EXPECT_FALSE(world.pets[0].freed);
    EXPECT_EQ(world.foregroundAt(2, 3), 126);
    EXPECT_EQ(world.exits.size(), 1u);
    // The level's own state begins again: two cages to open, the exit locked, no time, no checkpoint.
    EXPECT_EQ(world.petsTotal, 2);
    EXPECT_EQ(world.petsRescued, 0);
    EXPECT_FALSE(world.exitSignLatch);
    EXPECT_EQ(world.levelTicks, 0u);
    EXPECT_FALSE(world.exitUnlocked);
    EXPECT_FALSE(world.allFreeAnnounced);
    EXPECT_FALSE(world.checkpointSaved);
    EXPECT_EQ(world.checkpointX, 0);
    EXPECT_EQ(world.checkpointY, 0);
}

TEST(WorldLevelPrepare, AMapLoadedFromAnArchivePlaysThroughToTheExit) {
    romp::Level source = petLevel();
    // This name must match the one given to loadLevel below, since the map is looked up in the
    // archive by it.
    source.mapName = "pets";
    source.info.backgroundTileSetName = "bg";
    source.info.foregroundHighTileSetName = "hi";
    source.info.foregroundLowTileSetName = "lo";
    source.backgroundTiles = romptest::randomTileSet(3, false, 1);
    source.foregroundTilesHigh = romptest::randomTileSet(2, true, 2);
    source.foregroundTilesLow = romptest::randomTileSet(2, true, 3);
    std::string error;
    auto entries = romp::authoring::levelEntries(source, &error);
    // Each step is asserted because the next one dereferences its result; going on with an empty
    // optional would be undefined behaviour.
    ASSERT_TRUE(entries) << error;
    const romp::DatArchive archive = romptest::archiveOf(*entries);
    std::optional<romp::Level> loaded = romp::loadLevel(archive, "pets", &error);
    ASSERT_TRUE(loaded) << error;

    WorldLevel world;
    world.prepare(*loaded, 1);
    EXPECT_EQ(world.pets.size(), 2u);
    EXPECT_EQ(world.exits, (std::vector<romp::ExitSign>{{8, 4}}));
    WorldEventList events;
    // The right edge 130 + 14 = 144 lies on the left face of column 9, and the box spans rows 2 to
    // 4, the locked part of the door.
    EXPECT_TRUE(world.blockedRight(130, 40, 14, 38)); // the locked door at column 9
    EXPECT_FALSE(world.atExit(130, 40, 14, 38));
    world.shotHitsTile(2 * 16, 3 * 16, true, events);
    world.shotHitsTile(6 * 16, 3 * 16, false, events);
    EXPECT_TRUE(world.exitUnlocked);
    EXPECT_FALSE(world.blockedRight(130, 40, 14, 38));
    // The edge at 144 falls short of the sign's own limit 128 + 24 = 152. It passes because the
    // level has a sign and 144 is beyond 160 - 24 = 136, the limit for the right edge of the map.
    EXPECT_TRUE(world.atExit(130, 40, 14, 38));
    EXPECT_EQ(loaded->foregroundCells, source.foregroundCells); // the loaded map keeps its cells
}

} // namespace
