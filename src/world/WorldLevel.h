#pragma once
// The world's working copy of the played map and every query and change made on its tiles: the
// four edge-contact tests that stop a moving box, slope surfaces and the ground probe, point
// solidity, the special tiles the hero touches, shots breaking blocks and freeing pets, and the exit.
//
// Positions are level pixels (origin top-left, y downwards); a tile is 16 x 16 and a tile
// coordinate is a pixel coordinate shifted right by 4 (arithmetically: negative pixels give
// negative tiles). A box (x, y, w, h) covers columns x..x+w-1 and rows y..y+h-1.

#include "level/Level.h"
#include "world/WorldEvent.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace romp {

struct PetCage {
    std::int32_t tileX = 0; // anchor cell; the cage also covers the cell right of it and the one above that
    std::int32_t tileY = 0;
    bool dog = false; // else a cat
    bool freed = false;

    bool operator==(const PetCage&) const = default;
};

struct ExitSign {
    std::int32_t tileX = 0;
    std::int32_t tileY = 0;

    bool operator==(const ExitSign&) const = default;
};

struct LevelPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const LevelPoint&) const = default;
};

struct WorldLevel {
    Level level;                  // deep copy of the loaded map; play changes its cells
    std::int32_t levelNumber = 0; // 1 for an episode's first level; some tile rules depend on it
    std::vector<PetCage> pets;    // in scan order
    std::vector<ExitSign> exits;  // in scan order
    bool exitSignLatch = false;   // the hero still touches a sign after "exit locked" was raised

    // The level's own state, begun afresh by `prepare`; the game's tally (GameStats) carries over.
    std::int32_t petsTotal = 0;    // cages found at the level start
    std::int32_t petsRescued = 0;  // cages opened
    std::uint32_t levelTicks = 0;  // world steps spent in the level
    bool exitUnlocked = false;     // the exit doors are open
    bool allFreeAnnounced = false; // the hint that every pet is free has been shown
    bool checkpointSaved = false;  // a checkpoint post was touched: the hero respawns there
    std::int32_t checkpointX = 0;
    std::int32_t checkpointY = 0;

    // The level start: copies `loaded` in, scans its cages and exit signs and begins the level's
    // state; a level without pets starts with its exits unlocked.
    void prepare(const Level& loaded, std::int32_t number);

    // Cells. Outside the map the background reads 0x1E00 (all four solid bits) and the foreground 0.
    bool inside(std::int32_t tx, std::int32_t ty) const;
    std::uint16_t cellAt(std::int32_t tx, std::int32_t ty) const;
    std::uint8_t foregroundAt(std::int32_t tx, std::int32_t ty) const;
    // Writes; ignored outside the map.
    void setCell(std::int32_t tx, std::int32_t ty, std::uint16_t word);
    void setForeground(std::int32_t tx, std::int32_t ty, std::uint8_t value);
    // Inside the map: foreground value 0 and Special cleared.
    void clearSpecial(std::int32_t tx, std::int32_t ty);
    // The shape byte of a cell with foreground value `foreground` over background word `word`.
    std::uint8_t shapeByte(std::uint8_t foreground, std::uint16_t word) const;

    // Edge-contact tests: whether the box, its edge on a tile boundary, may not move one more pixel.
    bool blockedAbove(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    bool standsOnFloor(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    bool blockedLeft(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    bool blockedRight(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;

    // The floor height of row `ty` at pixel column `px`, for slope cells.
    std::optional<std::int32_t> slopeSurface(std::int32_t px, std::int32_t ty) const;
    // The surface to stand on for a foot at `footX` moving from `fromY` to `toY`.
    std::optional<std::int32_t> groundProbe(std::int32_t footX, std::int32_t fromY, std::int32_t toY,
                                            bool wasOnGround) const;

    bool isClimbable(std::int32_t px, std::int32_t py) const;
    // Point solidity for actors and shots.
    bool solidAt(std::int32_t px, std::int32_t py) const;

    // A shot at (px, py): frees a pet, breaks a block or stops; `blast` also works the eight
    // neighbouring cells.
    bool shotHitsTile(std::int32_t px, std::int32_t py, bool blast, WorldEventList& events);
    // The hero's box touching special cells: pickups, hazards, zombie spots, checkpoints, exit signs.
    void touchSpecialTiles(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, WorldEventList& events);
    bool freePetAt(std::int32_t tx, std::int32_t ty, WorldEventList& events);
    bool breakTileAt(std::int32_t tx, std::int32_t ty, WorldEventList& events);
    // Opens the door column beside every exit sign.
    void unlockExits();
    // Unlocks the exits unless they are open already; true when this opened them.
    bool openExitsOnce();
    bool atExit(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    // The pointer target of the nearest caged pet; nothing when all are free.
    std::optional<LevelPoint> nearestPet(std::int32_t px, std::int32_t py) const;
};

} // namespace romp
