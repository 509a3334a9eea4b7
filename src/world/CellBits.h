#pragma once
// The meaning the world gives to the bits of a map cell: the background word's attribute flags and
// the shape byte that tile sets store per tile.

#include "level/Level.h"

#include <cstdint>

namespace romp::cell {

// Background cell word:
//
//    15    14     13      12        11       10       9      8 ........... 0
//  [Climb][Slope][Special][SolidBot][SolidTop][SolidR][SolidL][ tile number ]
//
//  SolidLeft   the left face stops a box moving right (locked exit doors carry it)
//  SolidRight  the right face stops a box moving left
//  SolidTop    the top is a floor
//  SolidBottom the underside is a ceiling
//  Special     touching the cell triggers something; the foreground value (or the tile number) says what
//  Slope       the floor of the cell follows a height profile
//  Climbable   ladder, vine or rope
constexpr std::uint16_t kTileNumberMask = kBackgroundTileMask; // 0x01FF
constexpr std::uint16_t kSolidLeft = 0x0200;
constexpr std::uint16_t kSolidRight = 0x0400;
constexpr std::uint16_t kSolidTop = 0x0800;
constexpr std::uint16_t kSolidBottom = 0x1000;
constexpr std::uint16_t kSpecial = 0x2000;
constexpr std::uint16_t kSlope = 0x4000;
constexpr std::uint16_t kClimbable = 0x8000;

constexpr std::uint16_t kAllSolid = kSolidLeft | kSolidRight | kSolidTop | kSolidBottom; // 0x1E00
constexpr std::uint16_t kOutside = kAllSolid;                                    // what a cell outside the map reads as
constexpr std::uint16_t kBlocksPoints = kSolidLeft | kSolidRight | kSolidBottom; // 0x1600: stops actors, shots
constexpr std::uint16_t kAttributeMask = static_cast<std::uint16_t>(~kTileNumberMask); // 0xFE00

constexpr std::uint16_t tileNumber(std::uint16_t word) { return word & kTileNumberMask; }
constexpr bool hasSolidLeft(std::uint16_t word) { return (word & kSolidLeft) != 0; }
constexpr bool hasSolidRight(std::uint16_t word) { return (word & kSolidRight) != 0; }
constexpr bool hasSolidTop(std::uint16_t word) { return (word & kSolidTop) != 0; }
constexpr bool hasSolidBottom(std::uint16_t word) { return (word & kSolidBottom) != 0; }
constexpr bool isSpecial(std::uint16_t word) { return (word & kSpecial) != 0; }
constexpr bool isSlope(std::uint16_t word) { return (word & kSlope) != 0; }
constexpr bool isClimbable(std::uint16_t word) { return (word & kClimbable) != 0; }
constexpr bool blocksPoints(std::uint16_t word) { return (word & kBlocksPoints) != 0; }
// The word with its tile number replaced and every attribute bit kept.
constexpr std::uint16_t withTileNumber(std::uint16_t word, std::uint16_t tile) {
    return static_cast<std::uint16_t>((word & kAttributeMask) | (tile & kTileNumberMask));
}

// Shape byte (a tile set's attribute byte for one tile):
//
//    7  6  5    4      3  2       1        0
//  [ unused ][Fall][ Height ][Gentle][ Blocks ]
//
//  Blocks  the cell blocks actors and shots
//  Gentle  a gentle slope, one third of a three-tile ramp (Height picks the third)
//  Height  0x0C: a flat floor; else 0x00, 0x04 or 0x08: the third of a gentle ramp
//  Fall    the floor falls to the right (else rises); with a flat floor, half height
constexpr std::uint8_t kShapeBlocks = 0x01;
constexpr std::uint8_t kShapeGentle = 0x02;
constexpr std::uint8_t kShapeHeightMask = 0x0C;
constexpr std::uint8_t kShapeFlat = 0x0C;
constexpr std::uint8_t kShapeFall = 0x10;

constexpr bool shapeBlocks(std::uint8_t shape) { return (shape & kShapeBlocks) != 0; }
constexpr bool shapeGentle(std::uint8_t shape) { return (shape & kShapeGentle) != 0; }
constexpr std::uint8_t shapeHeight(std::uint8_t shape) { return shape & kShapeHeightMask; }
constexpr bool shapeFlat(std::uint8_t shape) { return shapeHeight(shape) == kShapeFlat; }
constexpr bool shapeFalls(std::uint8_t shape) { return (shape & kShapeFall) != 0; }

} // namespace romp::cell
