/*
 * Turns the events raised during a world step into score, pickups, spawned actors, sounds and
 * messages. The list is walked in order, and each event is dispatched by its kind to one small
 * handler that reads its value and position. Handlers keep nothing between calls: lasting state
 * sits in the objects the context refers to, so a const context still lets them change the tally,
 * the hero and the level. An event therefore sees whatever the ones before it left behind.
 */
#include "world/WorldRules.h"

#include "audio/SoundCatalogue.h"
#include "world/ActorUpdate.h"
#include "world/Weapons.h"

namespace romp {

namespace {

// Sounds with their priorities.
struct RuleSound {
    SoundId id;
    std::int32_t priority;
};

constexpr RuleSound kPointsSound{SoundId::Prize, 5};
constexpr RuleSound kExtraLifeSound{SoundId::OneUp, 10};
constexpr RuleSound kHealthSound{SoundId::Awesome2, 7};
constexpr RuleSound kWeaponSound{SoundId::RokRoll, 7};
constexpr RuleSound kCheckpointSound{SoundId::Flag, 8};
constexpr RuleSound kCageSound{SoundId::Clank, 6};
constexpr RuleSound kDogSound{SoundId::Dog, 8};
constexpr RuleSound kCatSound{SoundId::Cat, 8};
constexpr RuleSound kBreakSound{SoundId::Explo1, 5};
constexpr RuleSound kZombieSound{SoundId::Creak, 6};
constexpr RuleSound kExitUnlockedSound{SoundId::Cool, 8};

// The hero's hurt sound does not pass through here; hurtHero hands the audio pointer to the player
// instead.
void play(const WorldRulesContext& world, RuleSound sound) { playWorldSound(world.audio, sound.id, sound.priority); }

// A double holds every 32-bit integer exactly, so nothing is lost; callers add their offsets in
// integers first.
double px(std::int32_t v) { return v; }

void collectPoints(const WorldEvent& e, const WorldRulesContext& world) {
    bool extraLife = false;
    world.stats.addScore(e.value, &extraLife);
    world.actors.spawnScorePopup(e.value, px(e.x), px(e.y));
    // The extra-life sound replaces the points sound here, whereas freePet plays it on top of its
    // others.
    play(world, extraLife ? kExtraLifeSound : kPointsSound);
}

// At full health the pickup pays its value as points instead, so it is never wasted; the sound is
// the same either way.
void collectHealth(const WorldEvent& e, const WorldRulesContext& world) {
    if (world.stats.health < world.stats.maxHealth) {
        world.stats.health = world.stats.maxHealth; // always a full refill
    } else {
        world.stats.addScore(e.value);
        world.actors.spawnScorePopup(e.value, px(e.x), px(e.y));
    }
    play(world, kHealthSound);
}

void collectWeapon(const WorldEvent& e, const WorldRulesContext& world) {
    // The tally holds weapons 0..4; any other number is read as rocks, the weapon its message names.
    const bool known = e.value >= kWeaponRocks && e.value <= kWeaponMega;
    world.stats.weapon = static_cast<std::uint8_t>(known ? e.value : kWeaponRocks);
    // Ammo is set, not added, so shots left from the previous weapon do not carry over.
    world.stats.ammo = kWeaponAmmo;
    play(world, kWeaponSound);
    world.message.show(kWeaponTitle, weaponMessageText(e.value), kWeaponMessageTicks);
}

void saveCheckpoint(const WorldEvent& e, const WorldRulesContext& world) {
    // The respawn point itself was stored when the post was touched.
    world.stats.addScore(e.value);
    world.actors.spawnCheckpointFlag(px(e.x), px(e.y));
    world.actors.spawnScorePopup(e.value, px(e.x), px(e.y - kCheckpointPopupRise));
    play(world, kCheckpointSound);
    world.message.show(kCheckpointTitle, kCheckpointText, kCheckpointMessageTicks);
}

void freePet(const WorldEvent& e, const WorldRulesContext& world) {
    const bool dog = e.value != 0;
    bool extraLife = false;
    world.stats.addScore(kPetRescuePoints, &extraLife);
    world.actors.spawnFreedPet(dog, px(e.x), px(e.y));
    world.actors.spawnScorePopup(kPetRescuePoints, px(e.x), px(e.y - kPetPopupRise));
    // An event at (100, 50) puts the glass at (92, 58) and the pop-up at (100, 42).
    world.actors.spawnEffect("glass", px(e.x + kGlassOffsetX), px(e.y + kGlassOffsetY), kGlassTicksPerFrame);
    play(world, kCageSound);
    play(world, dog ? kDogSound : kCatSound);
    if (extraLife) play(world, kExtraLifeSound);
    // The rescue is not counted here, only compared. If two cages were already counted when their
    // events arrive, both pass the first test, and the flag keeps the hint to one showing.
    if (world.level.petsRescued >= world.level.petsTotal && !world.level.allFreeAnnounced) {
        world.level.allFreeAnnounced = true;
        world.message.show(kAllPetsFreeTitle, kAllPetsFreeText, kAllPetsFreeMessageTicks);
    }
}

void breakTile(const WorldEvent& e, const WorldRulesContext& world) {
    world.actors.spawnEffect("chunk", px(e.x), px(e.y), kChunkTicksPerFrame);
    play(world, kBreakSound);
}

void raiseZombie(const WorldEvent& e, const WorldRulesContext& world) {
    world.actors.spawnRisingZombie(px(e.x), px(e.y), world.stats.skill);
    world.actors.spawnEffect("dirt_l", px(e.x), px(e.y + kDirtOffsetY), kDirtTicksPerFrame);
    play(world, kZombieSound);
}

void hurtHero(const WorldEvent& e, const WorldRulesContext& world) {
    // Harmful cells push the hero back the way it came.
    Player& hero = world.player;
    // The push follows the hero's facing, not the position of the harmful cell: facing 1 passes
    // -1.
    hero.hurt(e.value, -hero.facing, world.stats, world.audio, world.randomState);
}

} // namespace

std::string weaponMessageText(std::int32_t weapon) { return std::string("Equipped ") + weaponName(weapon) + "!"; }

std::string exitLockedMessageText(std::int32_t petsRemaining) {
    return "Never leave a pet behind!\nPets remaining: " + std::to_string(petsRemaining);
}

void handleEvent(const WorldEvent& event, const WorldRulesContext& world) {
    // The kind decides what the value means: points for a prize, dog or cat for a freed pet, pets
    // remaining for a locked exit.
    switch (event.kind) {
    case WorldEventKind::Points:
        collectPoints(event, world);
        break;
    case WorldEventKind::Health:
        collectHealth(event, world);
        break;
    case WorldEventKind::Weapon:
        collectWeapon(event, world);
        break;
    case WorldEventKind::Checkpoint:
        saveCheckpoint(event, world);
        break;
    case WorldEventKind::PetFreed:
        freePet(event, world);
        break;
    case WorldEventKind::TileBroken:
        breakTile(event, world);
        break;
    case WorldEventKind::ZombieRises:
        raiseZombie(event, world);
        break;
    case WorldEventKind::Hurt:
        hurtHero(event, world);
        break;
    case WorldEventKind::ExitLocked:
        world.message.show(kExitLockedTitle, exitLockedMessageText(event.value), kExitLockedMessageTicks);
        break;
    case WorldEventKind::ExitUnlocked:
        // Only the sound is made here; the door cells are left alone.
        play(world, kExitUnlockedSound);
        break;
    }
}

void handleEvents(const WorldEventList& events, const WorldRulesContext& world) {
    for (const WorldEvent& event : events) handleEvent(event, world);
}

} // namespace romp
