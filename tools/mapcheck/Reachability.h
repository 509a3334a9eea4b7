#pragma once
// Which pets, pickups and exits of a map the hero can reach from its start, found by the game's own
// movement code: copies of the hero are stepped tick by tick with chosen controls through the
// world's `Player::update`, over the map's own tiles, and the hero states reached are kept apart by a
// quantised key. Only the terrain decides: enemies are removed; moving platforms keep moving by
// their own behaviour; extra-life actors stay to be collected.
//
// What the search models:
// - moves: for a few ticks at a time, left, right or neither, with up or down near a ladder, and a
//   jump pressed (tapped or held on) from the ground or a ladder, or kept held while it still lifts;
// - harmful cells are walked through (their one point of damage and its push are left out), unless
//   the options ask to avoid them; deadly cells and falling out of the map end a path;
// - pets and breakable blocks are hit by a rock thrown (left, right, up, or crouching) from a state
//   reached; a block broken that way opens the map and the search runs again from the start, and
//   so it does once every pet can be freed and the exit doors open;
// - the exit counts when the hero reaches it with every pet free (the doors open).

#include "level/Level.h"
#include "world/GameStats.h"
#include "world/WorldEvent.h"
#include "world/WorldLevel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace romp::mapcheck {

struct ReachOptions {
    std::size_t maxStates = 20000000; // hero states kept per search run
    double maxSeconds = 120.0;        // for all the runs of one map; 0 for no limit
    std::int32_t ticksPerMove = 4;    // ticks one chosen control is held
    bool avoidHarm = false;           // harmful cells end a path too, as deadly ones do
};

enum class ReachTargetKind : std::uint8_t {
    Pet,       // a caged pet, freed by a shot
    Pickup,    // a pickup cell: points, health or a weapon
    ExtraLife, // an extra-life actor
};

struct ReachTarget {
    ReachTargetKind kind = ReachTargetKind::Pickup;
    std::int32_t tileX = 0; // pets: the cage's anchor cell; pickups: the cell; extra lives: the actor's top-left cell
    std::int32_t tileY = 0;
    WorldEventKind event = WorldEventKind::Points; // pickups: the event the cell raises
    std::int32_t value = 0;                        // pickups: the event's value; pets: 1 for a dog
    bool reached = false;
};

struct ReachReport {
    std::int32_t startX = 0; // the hero's start, level pixels
    std::int32_t startY = 0;
    std::vector<ReachTarget> targets; // pets in scan order, then pickup cells row by row, then extra lives
    bool hasExit = false;             // the map has an exit sign
    bool exitReached = false;         // reached with every pet free
    bool exitBehindDoors = false;     // not every pet can be freed, but with the doors open the exit is reached
    std::int32_t platforms = 0;       // moving platforms kept
    std::int32_t enemiesRemoved = 0;  // actors left out of the search
    std::int32_t breakableBlocks = 0;
    std::int32_t blocksBroken = 0; // by the search's shots
    std::size_t states = 0;        // hero states kept, all runs
    std::size_t shotTests = 0;     // rocks thrown
    std::int32_t runs = 0;         // search runs (one more after each change of the terrain)
    bool cutOff = false;           // a run stopped at the state or time limit
    double seconds = 0.0;

    std::size_t count(ReachTargetKind kind) const;
    std::size_t reachedCount(ReachTargetKind kind) const;
    // Everything there is can be reached, and the exit too when there is one.
    bool allReachable() const;
};

// The pickup cells of a prepared map, row by row: each special cell touched alone, on a copy of the
// map, by the world's own touch; those that raise a points, health or weapon event are pickups.
std::vector<ReachTarget> pickupCells(const WorldLevel& world);

// The search on a loaded map played as level `levelNumber` at `skill` (the hit points and spawning
// of the actors follow the skill).
ReachReport checkReachability(const Level& level, std::int32_t levelNumber, std::int32_t skill,
                              const ReachOptions& options);

// "100 points", "health", "weapon Spread", "dog", "cat", "extra life".
std::string targetName(const ReachTarget& target);

} // namespace romp::mapcheck
