/*
 * Fills and queries the list of actors in play. Level start builds actors straight into the live
 * list, while the spawn methods here build one from its catalogue row, adjust a few fields and
 * queue it in the pending list, which the update moves into the live list at the start of its next
 * run. Sprite choice for drawing and animation also lives here, with a fallback to the left-hand
 * name.
 */
#include "world/ActorSet.h"

#include "world/ActorCatalogue.h"
#include "world/GameStats.h"

#include <algorithm>
#include <cmath>

namespace romp {

namespace {

constexpr const char* kScoreSprite = "score";
constexpr const char* kFlagSprite = "flag";
constexpr const char* kDogSprite = "dog";
constexpr const char* kCatSprite = "cat";
constexpr const char* kZombieLeft = "zb_l";
constexpr const char* kZombieRight = "zb_r";

// An actor of `kind` with the catalogue's settings for it over the defaults.
Actor catalogueActor(ActorKind kind, std::string name, double x, double y, std::int32_t skill = kSkillMedium) {
    // The default skill only suits kinds with equal hit points on every skill, as all its users
    // here have; the zombie passes its own.
    Actor a = makeActor(kind, std::move(name), static_cast<float>(x), static_cast<float>(y));
    applyKindInfo(a, actorKindInfo(kind), skill);
    return a;
}

bool hasFrames(const SpriteSet* sprite) { return sprite != nullptr && !sprite->frames.empty(); }

} // namespace

// Thresholds are inclusive and tested from the top: 450 gives frame 2, 500 gives frame 3.
std::int32_t scorePopupFrame(std::int32_t amount) {
    if (amount >= 1000) return 4;
    if (amount >= 500) return 3;
    if (amount >= 250) return 2;
    return 0;
}

void ActorSet::spawnFromPlacements(const WorldLevel& world, std::int32_t skill) {
    spawnFromPlacements(world.level, skill);
}

void ActorSet::spawnFromPlacements(const Level& level, std::int32_t skill) {
    // Clearing both lists keeps leftovers of the previous level from joining the new one.
    actors.clear();
    pending.clear();
    for (const ActorPlacement& placement : level.placements)
        if (std::optional<Actor> actor = actorFromPlacement(placement, level, skill)) actors.push_back(*actor);
}

void ActorSet::spawnEffect(const std::string& spriteName, double x, double y, std::int32_t ticksPerFrame) {
    Actor a = catalogueActor(ActorKind::Decoration, spriteName, x, y);
    a.timer = ticksPerFrame;
    a.life = kEffectLife;
    // Queued because the update holds references into the live list, which growth could
    // invalidate.
    pending.push_back(std::move(a));
}

void ActorSet::spawnMissile(const std::string& leftName, const std::string& rightName, double x, double y, double vx,
                            double vy, std::int32_t life) {
    Actor a = catalogueActor(ActorKind::EnemyMissile, leftName, x, y);
    a.nameRight = rightName;
    a.vx = static_cast<float>(vx);
    a.vy = static_cast<float>(vy);
    a.life = life;
    // Zero horizontal speed counts as facing right, matching actorSprite's test.
    a.dir = vx >= 0 ? 1 : -1;
    pending.push_back(std::move(a));
}

void ActorSet::spawnScorePopup(std::int32_t amount, double x, double y) {
    Actor a = catalogueActor(ActorKind::ScorePopup, kScoreSprite, x, y);
    a.points = amount;
    a.vy = static_cast<float>(kPopupRise);
    a.life = kPopupLife;
    a.frame = scorePopupFrame(amount);
    pending.push_back(std::move(a));
}

void ActorSet::spawnCheckpointFlag(double x, double y) {
    Actor a = catalogueActor(ActorKind::CheckpointFlag, kFlagSprite, x, y);
    a.vy = static_cast<float>(kFlagRise);
    // A flag made at y 300 gets homeY 272.
    a.homeY = static_cast<float>(y - kFlagRiseHeight);
    pending.push_back(std::move(a));
}

void ActorSet::spawnFreedPet(bool dog, double x, double y) {
    Actor a = dog ? catalogueActor(ActorKind::FreedDog, kDogSprite, x, y)
                  : catalogueActor(ActorKind::FreedCat, kCatSprite, x, y);
    a.vx = static_cast<float>(kFreedPetVx);
    a.vy = static_cast<float>(kFreedPetVy);
    a.life = kFreedPetLife;
    pending.push_back(std::move(a));
}

void ActorSet::spawnRisingZombie(double x, double y, std::int32_t skill) {
    Actor a = catalogueActor(ActorKind::Zombie, kZombieLeft, x, y, skill);
    a.nameRight = kZombieRight;
    pending.push_back(std::move(a));
}

// Queued shots are not counted until an update has moved them into the live list.
std::int32_t ActorSet::playerShotCount() const {
    return static_cast<std::int32_t>(std::count_if(actors.begin(), actors.end(), [](const Actor& a) {
        return a.active && (a.kind == ActorKind::PlayerShot || a.kind == ActorKind::PlayerBomb);
    }));
}

// The pointer refers into the vector, so it must not be kept across an update or a spawn into the
// live list.
const Actor* ActorSet::boss() const {
    for (const Actor& a : actors)
        if (a.active && a.boss) return &a;
    return nullptr;
}

// The cast to const selects the other overload; without it this would call itself forever.
Actor* ActorSet::boss() { return const_cast<Actor*>(static_cast<const ActorSet*>(this)->boss()); }

const SpriteSet* actorSprite(const Level& level, const Actor& actor) {
    const std::string& preferred = (actor.dir >= 0 && !actor.nameRight.empty()) ? actor.nameRight : actor.name;
    const SpriteSet* sprite = level.findSprite(preferred);
    // Covers a right-hand sprite that is missing or empty.
    if (!hasFrames(sprite)) sprite = level.findSprite(actor.name);
    return hasFrames(sprite) ? sprite : nullptr;
}

} // namespace romp
