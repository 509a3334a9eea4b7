#pragma once
// What the tile operations of the world report during one tick: pickups, pets, broken blocks,
// zombies, harm and the exit. The world step applies them in the order they were added.

#include <cstdint>
#include <vector>

namespace romp {

enum class WorldEventKind : std::uint8_t {
    Points = 0,       // value: points
    Health = 1,       // value: points given instead when health is full
    Weapon = 2,       // value: weapon number
    Checkpoint = 3,   // at the flag; value: points
    PetFreed = 4,     // where the freed pet is placed; value: 1 for a dog, 0 for a cat
    TileBroken = 5,   // centre of the broken cell; value: the foreground value that was broken
    ZombieRises = 6,  // where the zombie rises; value 0
    Hurt = 7,         // the harmful cell; value: damage
    ExitLocked = 8,   // the exit sign cell; value: pets still caged
    ExitUnlocked = 9, // the cell that completed the rescue; value 0
};

struct WorldEvent {
    WorldEventKind kind = WorldEventKind::Points;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t value = 0;

    bool operator==(const WorldEvent&) const = default;
};

// One tick's events, owned by the caller; appended to, never searched.
using WorldEventList = std::vector<WorldEvent>;

} // namespace romp
