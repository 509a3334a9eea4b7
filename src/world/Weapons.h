#pragma once
// The hero's weapons and the shots each makes, the flight of the hero's shots, bombs and the enemies'
// missiles, and the hero's shots hitting actors.

#include "world/Actor.h"
#include "world/ActorSet.h"
#include "world/WorldEvent.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

class AudioSystem;
struct ActorReport;

// Weapon numbers, as `GameStats::weapon` holds them.
inline constexpr std::int32_t kWeaponRocks = 0;
inline constexpr std::int32_t kWeaponSpread = 1;
inline constexpr std::int32_t kWeaponPower = 2;
inline constexpr std::int32_t kWeaponBombs = 3;
inline constexpr std::int32_t kWeaponMega = 4;
inline constexpr std::int32_t kWeaponCount = 5; // weapon numbers are 0..4

inline constexpr std::int32_t kWeaponAmmo = 25;           // charges a weapon pickup gives (rocks never run out)
inline constexpr std::int32_t kShotLimit = 3;             // live hero shots at which a throw is refused
inline constexpr std::int32_t kSpreadShotLimit = 9;       // the same for the spread weapon
inline constexpr std::int32_t kShotSize = 8;              // box of a hero's shot or bomb
inline constexpr std::int32_t kShotLife = 90;             // ticks a hero's shot flies at most
inline constexpr std::int32_t kBombBlastDamage = 3;       // to every shootable actor near an exploding bomb
inline constexpr double kBombBlastRadiusSquared = 1444.0; // 38 pixels, squared

// "Rocks", "Spread", "Power", "Bombs" or "Mega"; any number outside 1..4 is "Rocks".
const char* weaponName(std::int32_t weapon);

// Live hero shots at which a throw of `weapon` is refused: 9 for the spread weapon, else 3.
std::int32_t weaponShotLimit(std::int32_t weapon);

// One tick of flight, each kind's behaviour in the actor update. The rock and the bomb may hit
// tiles (breaking blocks, freeing pets); an exploding bomb hurts shootable actors around it.
void flyRock(Actor& shot, ActorSet& set, WorldLevel& world, AudioSystem* audio, WorldEventList& events);
void flyBomb(Actor& bomb, ActorSet& set, WorldLevel& world, GameStats& stats, AudioSystem* audio,
             std::uint32_t& randomState, WorldEventList& events, ActorReport& report);
void flyEnemyMissile(Actor& missile, const WorldLevel& world);

// The hero's live shots and bombs against every active shootable actor they overlap, in list order.
void hitActorsWithShots(ActorSet& set, GameStats& stats, AudioSystem* audio, std::uint32_t& randomState,
                        ActorReport& report);

} // namespace romp
