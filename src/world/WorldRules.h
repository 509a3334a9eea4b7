#pragma once
// The rules of play applied once per world step to the events the tick raised: points, health and
// weapon pickups, checkpoints, freed pets, broken blocks, rising zombies, harmful cells and the exit.
// Each event changes the tally, spawns its actors, starts its sound and may show a message.

#include "world/ActorSet.h"
#include "world/GameStats.h"
#include "world/MessageBox.h"
#include "world/Player.h"
#include "world/WorldEvent.h"

#include <cstdint>
#include <string>

namespace romp {

class AudioSystem;

inline constexpr std::int32_t kPetRescuePoints = 1000; // for every pet let out of its cage

// How long each message stays up, in world steps.
inline constexpr std::int32_t kWeaponMessageTicks = 110;
inline constexpr std::int32_t kCheckpointMessageTicks = 100;
inline constexpr std::int32_t kAllPetsFreeMessageTicks = 200;
inline constexpr std::int32_t kExitLockedMessageTicks = 160;

// Effect timing, ticks per frame.
inline constexpr std::int32_t kGlassTicksPerFrame = 3; // the cage shattering
inline constexpr std::int32_t kChunkTicksPerFrame = 3; // a broken block
inline constexpr std::int32_t kDirtTicksPerFrame = 4;  // earth thrown up by a rising zombie

// Offsets from the event's point.
inline constexpr std::int32_t kCheckpointPopupRise = 10; // the pop-up above the flag
inline constexpr std::int32_t kPetPopupRise = 8;         // the pop-up above the freed pet
inline constexpr std::int32_t kGlassOffsetX = -8;        // the shattering glass, from the pet
inline constexpr std::int32_t kGlassOffsetY = 8;
inline constexpr std::int32_t kDirtOffsetY = 20; // the dirt, below where the zombie rises

// The message texts ("\n" breaks a line).
inline constexpr const char* kWeaponTitle = "WEAPON UPGRADE";
inline constexpr const char* kCheckpointTitle = "CHECKPOINT";
inline constexpr const char* kCheckpointText = "Respawn point saved!";
inline constexpr const char* kAllPetsFreeTitle = "HINT BOX";
inline constexpr const char* kAllPetsFreeText = "All of the pets are free on\nthis level. Robbie may now\nexit.";
inline constexpr const char* kExitLockedTitle = "EXIT LOCKED";

// "Equipped " + the weapon's name + "!".
std::string weaponMessageText(std::int32_t weapon);
// "Never leave a pet behind!\nPets remaining: " + the count in decimal.
std::string exitLockedMessageText(std::int32_t petsRemaining);

// The parts of the running game the rules act on. `audio` may be null (silence).
struct WorldRulesContext {
    WorldLevel& level;
    Player& player;
    ActorSet& actors;
    GameStats& stats;
    MessageBox& message;
    AudioSystem* audio = nullptr;
    std::uint32_t& randomState; // the hero's hurt sound draws from it
};

// Applies one event.
void handleEvent(const WorldEvent& event, const WorldRulesContext& world);

// Applies every event of the tick's list, in list order.
void handleEvents(const WorldEventList& events, const WorldRulesContext& world);

} // namespace romp
