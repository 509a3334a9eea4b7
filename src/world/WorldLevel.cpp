/*
 * Answers where the map blocks, carries or can be climbed, and turns touches and shots into map
 * changes plus events for the caller. prepare() has to run first: it takes the map and gathers the
 * cages and exit signs that later calls search. Boxes meet cells by side bits at 16-pixel
 * boundaries, feet on slopes use surface profiles, and shots ask about single points. Freeing the
 * last pet, or touching the sign with none left caged, opens the exits once. Pickups, checkpoints
 * and zombie spots lose their Special bit when used, so they count once.
 */
#include "world/WorldLevel.h"

#include "world/CellBits.h"

#include <algorithm>
#include <array>

namespace romp {

namespace {

using Profile = std::array<std::int8_t, 16>;

// clang-format off
// Floor offsets from the top of a slope cell for pixel columns 0..15 of the cell.
constexpr Profile kHalfFloor   = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr Profile kFullFloor   = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Read from column 0 at the left. An offset of 16 is the top of the row below, so a steep fall
// runs on smoothly into the cell diagonally below: column 15 gives 16, and the next column gives
// 16 + 1 = 17.
constexpr Profile kSteepFall   = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr Profile kSteepRise   = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
// Gentle ramps, three cells each, 5 to 6 pixels per cell, indexed by the height bits >> 2.
constexpr std::array<Profile, 3> kGentleRise = {{
    {6, 5, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1},
    {11, 11, 10, 10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6},
    {16, 16, 15, 15, 15, 14, 14, 14, 13, 13, 13, 12, 12, 12, 12, 11},
}};
// Index 0 is the highest third and 2 the lowest, in both tables. Neighbouring thirds meet at the
// same height, as 6 ends the first and begins the second here, so a foot crosses the seam level.
constexpr std::array<Profile, 3> kGentleFall = {{
    {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6},
    {6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11},
    {11, 12, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16},
}};
// clang-format on

// Tile numbers with a meaning of their own.
constexpr std::uint16_t kDeadlyTile = 2;     // kills at once, on level 1 only
constexpr std::uint16_t kDogCageTileA = 491; // two cells right of a cage anchor: the pet is a dog
constexpr std::uint16_t kDogCageTileB = 492;
constexpr std::uint16_t kExitSignTile = 500;
constexpr std::uint16_t kFreedSignTile = 509; // the sign beside a cage once its pet is free

// Foreground values with a meaning of their own.
constexpr std::uint8_t kZombieSpotLeft = 7; // a zombie spot, levels 1 and 2; 9 and 10 once risen
constexpr std::uint8_t kZombieSpotRight = 8;
constexpr std::uint8_t kZombieRisenLeft = 9;
constexpr std::uint8_t kZombieRisenRight = 10;
constexpr std::uint8_t kCheckpointA = 120; // the cells of a checkpoint post
constexpr std::uint8_t kCheckpointB = 121;
constexpr std::uint8_t kCagePart = 124;
constexpr std::uint8_t kCageAnchor = 126;
constexpr std::uint8_t kNoSlopeA = 135; // slope cells with these values have no surface
constexpr std::uint8_t kNoSlopeB = 136;
constexpr std::array<std::uint8_t, 12> kBreakable = {1, 3, 40, 41, 42, 43, 60, 61, 62, 63, 125, 127};

constexpr std::int32_t kDeadlyDamage = 99;
constexpr std::int32_t kHarmDamage = 1;
constexpr std::int32_t kCheckpointPoints = 500;

struct Pickup {
    std::uint8_t value;
    WorldEventKind kind;
    std::int32_t amount;
};
// Looked up last in touchSpecialTiles, so a value that an earlier branch claims would not be
// collected there. The harmful values end at 247, just short of the 249 to 255 used here.
constexpr std::array<Pickup, 8> kPickups = {{
    {254, WorldEventKind::Points, 100},
    {250, WorldEventKind::Points, 250},
    {251, WorldEventKind::Points, 500},
    {249, WorldEventKind::Health, 1000},
    {123, WorldEventKind::Weapon, 1},
    {252, WorldEventKind::Weapon, 2},
    {253, WorldEventKind::Weapon, 3},
    {255, WorldEventKind::Weapon, 4},
}};

// Tiles (inclusive) covered by a box edge running from `start` over `length` pixels: from start >> 4
// (0 when start <= 15) to the smaller of (start + length - 1) >> 4 and the last tile of the map.
struct TileSpan {
    std::int32_t first;
    std::int32_t last;
};
// The span is empty when `first` exceeds `last`, and loops over it then do nothing: start -20 with
// length 14 gives 0 and -1. The sum is taken in 64 bits so that a large start can't overflow it.
TileSpan spanOf(std::int32_t start, std::int32_t length, std::int32_t tiles) {
    const std::int64_t end = (std::int64_t{start} + length - 1) >> 4;
    return {start <= 15 ? 0 : (start >> 4), static_cast<std::int32_t>(std::min<std::int64_t>(end, tiles - 1))};
}

bool onTileBoundary(std::int64_t v) { return (v & 15) == 0; }

bool isCheckpointValue(std::uint8_t v) { return v == kCheckpointA || v == kCheckpointB; }

// The range 153 to 156 hurts on any level; the rest depends on the level number, and from level 10
// on nothing else does.
bool isHarmful(std::uint8_t v, std::int32_t levelNumber) {
    if (v >= 153 && v <= 156) return true;
    if (levelNumber >= 4 && levelNumber <= 9) return v >= 228 && v <= 247;
    if (levelNumber <= 3) {
        switch (v) {
        case 185:
        case 186:
        case 187:
        case 202:
        case 203:
        case 204:
        case 241:
        case 242:
            return true;
        default:
            return v >= 220 && v <= 226;
        }
    }
    return false;
}

std::uint8_t attributeAt(const TileSet& set, std::size_t index) {
    return index < set.attributes.size() ? set.attributes[index] : 0;
}

} // namespace

// ---- cells --------------------------------------------------------------------------------------

bool WorldLevel::inside(std::int32_t tx, std::int32_t ty) const {
    return tx >= 0 && ty >= 0 && tx < level.widthTiles && ty < level.heightTiles;
}

// Off the map, or where the cell array is shorter than the map's size says, this yields kOutside,
// which the side tests read as solid. Callers can therefore look past the edge without checking
// first.
std::uint16_t WorldLevel::cellAt(std::int32_t tx, std::int32_t ty) const {
    if (!inside(tx, ty)) return cell::kOutside;
    const std::size_t i = std::size_t(ty) * level.widthTiles + std::size_t(tx);
    return i < level.backgroundCells.size() ? level.backgroundCells[i] : cell::kOutside;
}

std::uint8_t WorldLevel::foregroundAt(std::int32_t tx, std::int32_t ty) const {
    if (!inside(tx, ty)) return 0;
    const std::size_t i = std::size_t(ty) * level.widthTiles + std::size_t(tx);
    return i < level.foregroundCells.size() ? level.foregroundCells[i] : 0;
}

void WorldLevel::setCell(std::int32_t tx, std::int32_t ty, std::uint16_t word) {
    if (!inside(tx, ty)) return;
    const std::size_t i = std::size_t(ty) * level.widthTiles + std::size_t(tx);
    if (i < level.backgroundCells.size()) level.backgroundCells[i] = word;
}

void WorldLevel::setForeground(std::int32_t tx, std::int32_t ty, std::uint8_t value) {
    if (!inside(tx, ty)) return;
    const std::size_t i = std::size_t(ty) * level.widthTiles + std::size_t(tx);
    if (i < level.foregroundCells.size()) level.foregroundCells[i] = value;
}

// Both parts have to go: the bit makes touchSpecialTiles visit the cell, and the value is what
// solidAt and the block and pickup lookups go by.
void WorldLevel::clearSpecial(std::int32_t tx, std::int32_t ty) {
    if (!inside(tx, ty)) return;
    setForeground(tx, ty, 0);
    setCell(tx, ty, static_cast<std::uint16_t>(cellAt(tx, ty) & ~cell::kSpecial));
}

// A foreground tile decides the shape alone; the background's attribute counts only where the
// value maps to tile index 0.
std::uint8_t WorldLevel::shapeByte(std::uint8_t foreground, std::uint16_t word) const {
    const std::uint8_t index = foregroundTileIndex(foreground);
    if (index != 0)
        return attributeAt(isForegroundHigh(foreground) ? level.foregroundTilesHigh : level.foregroundTilesLow, index);
    return attributeAt(level.backgroundTiles, cell::tileNumber(word));
}

// ---- edge contacts ------------------------------------------------------------------------------

bool WorldLevel::blockedAbove(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t) const {
    // Contact exists only with the edge exactly on a boundary: y 32 looks at the bottoms of row 1,
    // y 33 finds nothing. A mover that skips over the boundary gets no contact from it.
    if (!onTileBoundary(y)) return false;
    if (y < 16) return true; // the top of the map is a ceiling
    const std::int32_t row = (y >> 4) - 1;
    const TileSpan cols = spanOf(x, w, level.widthTiles);
    for (std::int32_t c = cols.first; c <= cols.last; ++c)
        if (cell::hasSolidBottom(cellAt(c, row))) return true; // outside reads as solid
    return false;
}

bool WorldLevel::standsOnFloor(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    // `b` is the first pixel row under the box: y 58 with height 38 gives 96, the top of row 6.
    // Only solid tops count here; slanted surfaces come from groundProbe.
    const std::int64_t b = std::int64_t{y} + h;
    if (!onTileBoundary(b) || b < 0 || (b >> 4) >= level.heightTiles) return false; // no floor below the map
    const std::int32_t row = static_cast<std::int32_t>(b >> 4);
    const TileSpan cols = spanOf(x, w, level.widthTiles);
    for (std::int32_t c = cols.first; c <= cols.last; ++c)
        if (cell::hasSolidTop(cellAt(c, row))) return true;
    return false;
}

bool WorldLevel::blockedLeft(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t h) const {
    // Tested before the boundary, so a box already past the edge, at x -5 say, is blocked too.
    if (x <= 0) return true; // the left edge of the map is a wall
    if (!onTileBoundary(x)) return false;
    const std::int32_t col = (x >> 4) - 1;
    const TileSpan rows = spanOf(y, h, level.heightTiles);
    for (std::int32_t r = rows.first; r <= rows.last; ++r)
        if (cell::hasSolidRight(cellAt(col, r))) return true;
    return false;
}

bool WorldLevel::blockedRight(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    const std::int64_t a = std::int64_t{x} + w;
    if (a >= level.widthPixels) return true; // the right edge of the map is a wall
    if (!onTileBoundary(a)) return false;
    if ((a >> 4) >= level.widthTiles) return true;
    const std::int32_t col = static_cast<std::int32_t>(a >> 4);
    const TileSpan rows = spanOf(y, h, level.heightTiles);
    for (std::int32_t r = rows.first; r <= rows.last; ++r)
        if (cell::hasSolidLeft(cellAt(col, r))) return true;
    return false;
}

// ---- slopes -------------------------------------------------------------------------------------

std::optional<std::int32_t> WorldLevel::slopeSurface(std::int32_t px, std::int32_t ty) const {
    // Gives the y of the surface under `px` within one cell, or nothing where the cell has none.
    // The solid-top bit overrides the shape and is checked before the two values that mean no
    // surface.
    const std::int32_t tx = px >> 4;
    if (!inside(tx, ty)) return std::nullopt;
    const std::uint16_t word = cellAt(tx, ty);
    if (!cell::isSlope(word)) return std::nullopt;
    const std::int32_t top = ty * 16;
    if (cell::hasSolidTop(word)) return top; // a flat top
    const std::uint8_t v = foregroundAt(tx, ty);
    if (v == kNoSlopeA || v == kNoSlopeB) return std::nullopt;

    const std::uint8_t shape = shapeByte(v, word);
    const Profile* profile = nullptr;
    if (cell::shapeFlat(shape)) {
        profile = cell::shapeFalls(shape) ? &kHalfFloor : &kFullFloor;
    } else if (!cell::shapeGentle(shape)) {
        profile = cell::shapeFalls(shape) ? &kSteepFall : &kSteepRise;
    } else {
        const std::size_t third = cell::shapeHeight(shape) >> 2; // 0, 1 or 2 here
        profile = cell::shapeFalls(shape) ? &kGentleFall[third] : &kGentleRise[third];
    }
    // On a steep rise in row 5, px 37 falls in column 5 with offset 11, so the surface lies at 80
    // + 11 = 91.
    return top + (*profile)[px & 15];
}

// Finds the slope surface for a foot moving from `fromY` to `toY`. A foot on the ground sticks to
// surfaces from 6 pixels above to 8 below its start, which keeps it on a ramp both up and down;
// one in the air finds a surface only when it isn't rising.
std::optional<std::int32_t> WorldLevel::groundProbe(std::int32_t footX, std::int32_t fromY, std::int32_t toY,
                                                    bool wasOnGround) const {
    const std::int64_t from = fromY;
    const std::int64_t to = toY;
    const std::int64_t firstRow = std::max<std::int64_t>(0, (std::min(from, to) - 16) >> 4);
    const std::int64_t lastRow = std::min<std::int64_t>(level.heightTiles - 1, (std::max(from, to) + 16) >> 4);
    std::optional<std::int32_t> result;
    for (std::int64_t row = firstRow; row <= lastRow; ++row) {
        const std::optional<std::int32_t> surface = slopeSurface(footX, static_cast<std::int32_t>(row));
        if (!surface) continue;
        const std::int64_t s = *surface;
        // With `from` 100 and `to` 103, a foot on the ground accepts surfaces from 94 to 108 and
        // one in the air from 96 to 103. The 4 pixels of slack catch a foot already slightly below
        // the surface.
        if (wasOnGround && from - 6 <= s && s <= from + 8) {
            // Following the slope: the surface nearest the foot; the first of equals stays.
            const auto distance = [from](std::int64_t v) { return v > from ? v - from : from - v; };
            if (!result || distance(s) < distance(*result)) result = *surface;
        } else if (to >= from && s + 4 >= from && to >= s) {
            // Falling: the highest surface crossed.
            if (!result || s < *result) result = *surface;
        }
    }
    return result;
}

// ---- points -------------------------------------------------------------------------------------

bool WorldLevel::isClimbable(std::int32_t px, std::int32_t py) const {
    return cell::isClimbable(cellAt(px >> 4, py >> 4)); // outside has no Climbable bit
}

bool WorldLevel::solidAt(std::int32_t px, std::int32_t py) const {
    // Points off any side are solid, even below the map, where standsOnFloor finds no floor: a
    // shot ends there, while a box can fall out.
    if (px < 0 || py < 0 || px >= level.widthPixels || py >= level.heightPixels) return true;
    const std::int32_t tx = px >> 4;
    const std::int32_t ty = py >> 4;
    const std::uint16_t word = cellAt(tx, ty);
    if (cell::blocksPoints(word)) return true;
    const std::uint8_t v = foregroundAt(tx, ty);
    if (v == kCagePart || v == kCageAnchor) return true;
    return foregroundTileIndex(v) != 0 && cell::shapeBlocks(shapeByte(v, word));
}

// ---- special tiles ------------------------------------------------------------------------------

void WorldLevel::touchSpecialTiles(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                   WorldEventList& events) {
    // Only cells with the Special bit are looked at, and each takes the first branch that fits, so
    // the order of the branches decides when a tile number and a foreground value both have a
    // meaning.
    bool touchedSign = false;
    const TileSpan rows = spanOf(y, h, level.heightTiles);
    const TileSpan cols = spanOf(x, w, level.widthTiles);
    for (std::int32_t r = rows.first; r <= rows.last; ++r) {
        for (std::int32_t c = cols.first; c <= cols.last; ++c) {
            const std::uint16_t word = cellAt(c, r);
            if (!cell::isSpecial(word)) continue;
            const std::uint8_t v = foregroundAt(c, r);
            const std::uint16_t n = cell::tileNumber(word);
            const std::int32_t cx = c * 16 + 8;
            const std::int32_t ry = r * 16;

            if (v == 0 && n == kExitSignTile) {
                touchedSign = true;
                if (petsRescued < petsTotal) {
                    // The latch holds back further messages while the box stays on the sign; the
                    // end of this function releases it after a call that touches no sign.
                    if (!exitSignLatch) {
                        exitSignLatch = true;
                        events.push_back({WorldEventKind::ExitLocked, cx, ry, petsTotal - petsRescued});
                    }
                } else if (openExitsOnce()) {
                    events.push_back({WorldEventKind::ExitUnlocked, cx, ry, 0});
                }
            } else if ((v == kZombieSpotLeft || v == kZombieSpotRight) && (levelNumber == 1 || levelNumber == 2)) {
                // Either half leads to the pair's left cell. Both halves change at once, so a box
                // over the two raises one zombie, not two.
                const std::int32_t left = v == kZombieSpotLeft ? c : c - 1;
                setForeground(left, r, kZombieRisenLeft);
                setForeground(left + 1, r, kZombieRisenRight);
                setCell(left, r, static_cast<std::uint16_t>(cellAt(left, r) & ~cell::kSpecial));
                setCell(left + 1, r, static_cast<std::uint16_t>(cellAt(left + 1, r) & ~cell::kSpecial));
                events.push_back({WorldEventKind::ZombieRises, left * 16 + 8, ry - 24, 0});
            } else if (levelNumber == 1 && n == kDeadlyTile) {
                events.push_back({WorldEventKind::Hurt, cx, ry, kDeadlyDamage});
            } else if (isHarmful(v, levelNumber)) {
                events.push_back({WorldEventKind::Hurt, cx, ry, kHarmDamage}); // stays harmful
            } else if (isCheckpointValue(v)) {
                // Whichever cell of the post is touched, the walk goes to its lowest one and then
                // clears the Special bit cell by cell upwards. The post thus counts once and saves
                // the same place for any touch, while its foreground values stay.
                std::int32_t bottom = r;
                while (inside(c, bottom + 1) && cell::isSpecial(cellAt(c, bottom + 1)) &&
                       isCheckpointValue(foregroundAt(c, bottom + 1)))
                    ++bottom;
                for (std::int32_t row = bottom;
                     row >= 0 && cell::isSpecial(cellAt(c, row)) && isCheckpointValue(foregroundAt(c, row)); --row)
                    setCell(c, row, static_cast<std::uint16_t>(cellAt(c, row) & ~cell::kSpecial));
                checkpointSaved = true;
                checkpointX = c * 16;
                // A post whose lowest cell is in row 10 saves y 160 - 48 = 112; one ending in rows
                // 0 to 2 saves 0 rather than a place above the map.
                checkpointY = std::max(0, bottom * 16 - 48);
                events.push_back({WorldEventKind::Checkpoint, c * 16 + 10, bottom * 16 - 8, kCheckpointPoints});
            } else {
                for (const Pickup& p : kPickups) {
                    if (p.value != v) continue;
                    clearSpecial(c, r);
                    events.push_back({p.kind, cx, ry, p.amount});
                    break;
                }
            }
        }
    }
    if (!touchedSign) exitSignLatch = false; // the locked-exit message comes once per approach
}

// ---- shots, blocks and pets ---------------------------------------------------------------------

bool WorldLevel::shotHitsTile(std::int32_t px, std::int32_t py, bool blast, WorldEventList& events) {
    if (px < 0 || py < 0 || px >= level.widthPixels || py >= level.heightPixels) return true;
    const std::int32_t tx = px >> 4;
    const std::int32_t ty = py >> 4;
    // A direct hit on a cage or block ends the shot here, without the wider blast.
    if (freePetAt(tx, ty, events) || breakTileAt(tx, ty, events)) return true;
    if (blast) {
        // Covers the 3 x 3 cells around the point. What breaks here doesn't stop the shot; only
        // solidAt on the point itself does.
        for (std::int32_t r = ty - 1; r <= ty + 1; ++r) {
            for (std::int32_t c = tx - 1; c <= tx + 1; ++c) {
                freePetAt(c, r, events);
                breakTileAt(c, r, events);
            }
        }
    }
    return solidAt(px, py);
}

bool WorldLevel::breakTileAt(std::int32_t tx, std::int32_t ty, WorldEventList& events) {
    const std::uint8_t v = foregroundAt(tx, ty);
    if (std::find(kBreakable.begin(), kBreakable.end(), v) == kBreakable.end()) return false;
    setForeground(tx, ty, 0);
    constexpr std::uint16_t kLost = cell::kSpecial | cell::kAllSolid; // slope, climbing and tile stay
    setCell(tx, ty, static_cast<std::uint16_t>(cellAt(tx, ty) & ~kLost));
    events.push_back({WorldEventKind::TileBroken, tx * 16 + 8, ty * 16 + 8, v});
    return true;
}

// A cage with its anchor at (20, 9) is opened through (20, 9), (21, 9) or (21, 8). Freed cages are
// passed over, so a blast that covers all three cells frees the pet and reports it once.
bool WorldLevel::freePetAt(std::int32_t tx, std::int32_t ty, WorldEventList& events) {
    PetCage* cage = nullptr;
    for (PetCage& p : pets) {
        if (p.freed) continue;
        if ((tx == p.tileX && ty == p.tileY) || (tx == p.tileX + 1 && (ty == p.tileY || ty == p.tileY - 1))) {
            cage = &p;
            break;
        }
    }
    if (!cage) return false;

    const std::int32_t X = cage->tileX;
    const std::int32_t Y = cage->tileY;
    cage->freed = true;
    clearSpecial(X, Y);
    clearSpecial(X + 1, Y);
    clearSpecial(X + 1, Y - 1);
    if (inside(X + 2, Y)) setCell(X + 2, Y, cell::withTileNumber(cellAt(X + 2, Y), kFreedSignTile));

    petsRescued =
        static_cast<std::int32_t>(std::count_if(pets.begin(), pets.end(), [](const PetCage& p) { return p.freed; }));
    events.push_back({WorldEventKind::PetFreed, (X + 1) * 16, Y * 16 - 12, cage->dog ? 1 : 0});
    if (petsRescued >= petsTotal && openExitsOnce())
        events.push_back({WorldEventKind::ExitUnlocked, X * 16, Y * 16, 0});
    return true;
}

// ---- exits --------------------------------------------------------------------------------------

void WorldLevel::unlockExits() {
    // The door is the column right of the sign. With the sign in row 8 and rows 6 to 10 locked,
    // the first pass runs down to 11 and clears 10 up to 6; the second then finds nothing. If row
    // 8 itself is open, the passes clear a locked run directly above it and one directly below.
    const std::int32_t height = level.heightTiles;
    for (const ExitSign& sign : exits) {
        const std::int32_t door = sign.tileX + 1;
        if (!inside(door, 0)) continue;
        const auto locked = [&](std::int32_t row) { return cell::hasSolidLeft(cellAt(door, row)); };
        const auto open = [&](std::int32_t row) {
            // Only the left side opens, the one blockedRight reads for a box moving right; the
            // cell's other bits stay.
            setCell(door, row, static_cast<std::uint16_t>(cellAt(door, row) & ~cell::kSolidLeft));
        };
        // Down past the locked cells from the sign's row, then clear upwards from just above the
        // first open one.
        std::int32_t row = sign.tileY;
        while (row < height && locked(row)) ++row;
        for (row = row - 1; row >= 0 && locked(row); --row) open(row);
        // The same the other way round: up past the locked cells, then clear downwards from just
        // below the first open one.
        row = sign.tileY;
        while (row >= 0 && locked(row)) --row;
        for (row = row + 1; row < height && locked(row); ++row) open(row);
    }
}

// True just for the call that did the opening, so callers can report it once. prepare() ignores
// the answer, and a level without cages opens its exits without an event.
bool WorldLevel::openExitsOnce() {
    if (exitUnlocked) return false;
    exitUnlocked = true;
    unlockExits();
    return true;
}

bool WorldLevel::atExit(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const {
    if (petsRescued < petsTotal) return false;
    const std::int64_t right = std::int64_t{x} + w;
    const std::int64_t middle = std::int64_t{y} + h / 2;
    for (const ExitSign& sign : exits) {
        const std::int64_t signX = std::int64_t{sign.tileX} * 16;
        const std::int64_t dy = middle - std::int64_t{sign.tileY} * 16;
        // With a sign in column 50 and a box 14 wide, x from 810 to 864 counts, as long as the
        // box's middle is less than 64 pixels above or below the top of the sign's cell.
        if (right >= signX + 24 && x <= signX + 64 && (dy < 0 ? -dy : dy) < 64) return true;
    }
    // A level with a sign can also be left at any height once the box's right edge is within 24
    // pixels of the map's.
    return right >= std::int64_t{level.widthPixels} - 24 && !exits.empty();
}

// Squared distances rank the cages just as real ones would and stay in whole numbers. On a tie the
// cage found first by prepare() stays; the result is empty once all are free.
std::optional<LevelPoint> WorldLevel::nearestPet(std::int32_t px, std::int32_t py) const {
    std::optional<LevelPoint> best;
    std::int64_t bestDistance = 0;
    for (const PetCage& p : pets) {
        if (p.freed) continue;
        const LevelPoint point{p.tileX * 16 + 24, p.tileY * 16};
        const std::int64_t dx = std::int64_t{point.x} - px;
        const std::int64_t dy = std::int64_t{point.y} - py;
        const std::int64_t distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best;
}

// ---- level start --------------------------------------------------------------------------------

void WorldLevel::prepare(const Level& loaded, std::int32_t number) {
    // The map has to be in place before the rest, since cellAt, setCell and the scan all work on
    // `level`. Clearing the lists keeps the last level's cages and signs out of this one.
    level = loaded;
    pets.clear();
    exits.clear();
    levelNumber = number;
    exitSignLatch = false;
    petsTotal = 0;
    petsRescued = 0;
    levelTicks = 0;
    exitUnlocked = false;
    allFreeAnnounced = false;
    checkpointSaved = false;
    checkpointX = 0;
    checkpointY = 0;

    // On level 7 the cell (85, 11) is played as solid on every side, whatever its map says.
    if (levelNumber == 7 && level.widthTiles > 85 && level.heightTiles > 11)
        setCell(85, 11, static_cast<std::uint16_t>(cellAt(85, 11) | cell::kAllSolid));

    // The scan runs row by row, so `pets` is ordered from the top down and from left to right, the
    // order in which freePetAt and nearestPet go through it.
    for (std::int32_t r = 0; r < level.heightTiles; ++r) {
        for (std::int32_t c = 0; c < level.widthTiles; ++c) {
            if (foregroundAt(c, r) == kCageAnchor) {
                const std::uint16_t beside = cell::tileNumber(cellAt(c + 2, r));
                const bool dog = inside(c + 2, r) && (beside == kDogCageTileA || beside == kDogCageTileB);
                pets.push_back({c, r, dog, false});
            }
            const std::uint16_t word = cellAt(c, r);
            if (cell::tileNumber(word) == kExitSignTile && cell::isSpecial(word)) exits.push_back({c, r});
        }
    }
    petsTotal = static_cast<std::int32_t>(pets.size());
    // Has to follow the scan, because unlockExits walks the signs gathered there.
    if (petsTotal == 0) openExitsOnce();
}

} // namespace romp
