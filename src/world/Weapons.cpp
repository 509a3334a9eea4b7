#include "world/Weapons.h"

#include "world/ActorUpdate.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace romp {

namespace {

constexpr float kThrowSpeed = 5.5f;      // a rock's speed, sideways or up
constexpr float kSpreadSlowdown = 0.92f; // the two outer rocks of a spread fly a little slower sideways
constexpr float kSpreadFan = 1.4f;       // and this much up or down
constexpr float kPowerBoost = 1.15f;
constexpr float kMegaBoost = 1.25f;
constexpr float kBombThrowX = 4.0f; // a bomb is lobbed whatever the aim
constexpr float kBombThrowY = -3.5f;
constexpr float kBombGravity = 0.22f;
constexpr float kBombMaxFall = 5.5f;
constexpr float kBoneGravity = 0.14f; // thrown bones fall in an arc
constexpr float kBoneMaxFall = 4.5f;
constexpr std::int32_t kPierceFrameTicks = 4; // a piercing rock switches between frames 5 and 6
constexpr std::int32_t kPierceFrameA = 5;
constexpr std::int32_t kPierceFrameB = 6;
constexpr float kShotPointOffset = 4.0f; // the point of a shot that meets tiles: its box's centre

constexpr const char* kRockSprite = "rock";
constexpr const char* kGrenadeSprite = "grenade";

std::int32_t truncPoint(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), -1073741824.0f, 1073741824.0f));
}

// A shot of the hero: an 8 x 8 box dealing `damage`, facing the way it flies, 90 ticks of life.
Actor heroShot(ActorKind kind, const char* sprite, float x, float y, float vx, float vy, std::int32_t frame,
               std::int32_t damage, bool blast, bool pierce) {
    Actor a = makeActor(kind, sprite, x, y);
    a.w = kShotSize;
    a.h = kShotSize;
    a.vx = vx;
    a.vy = vy;
    a.frame = frame;
    a.hp = damage;
    a.maxHp = damage;
    a.dir = vx < 0.0f ? -1 : 1;
    a.life = kShotLife;
    a.blast = blast;
    a.pierce = pierce;
    return a;
}

// The bomb bursts: its effect and sound, no area damage.
void burst(Actor& bomb, ActorSet& set, AudioSystem* audio) {
    bomb.active = false;
    set.spawnEffect("explode", bomb.x, bomb.y, 3);
    playWorldSound(audio, SoundId::Explo1, 7);
}

} // namespace

const char* weaponName(std::int32_t weapon) {
    switch (weapon) {
    case kWeaponSpread:
        return "Spread";
    case kWeaponPower:
        return "Power";
    case kWeaponBombs:
        return "Bombs";
    case kWeaponMega:
        return "Mega";
    default:
        return "Rocks";
    }
}

std::int32_t weaponShotLimit(std::int32_t weapon) { return weapon == kWeaponSpread ? kSpreadShotLimit : kShotLimit; }

void ActorSet::spawnPlayerShot(std::int32_t weapon, float x, float y, std::int32_t direction, bool aimUp) {
    const float dx = static_cast<float>(direction);
    const float vx = kThrowSpeed * dx;
    const float vy = aimUp ? -kThrowSpeed : 0.0f;
    const ActorKind rock = ActorKind::PlayerShot;
    switch (weapon) {
    case kWeaponRocks:
        pending.push_back(heroShot(rock, kRockSprite, x, y, vx, vy, 0, 1, false, false));
        break;
    case kWeaponSpread:
        pending.push_back(heroShot(rock, kRockSprite, x, y, vx, vy, 3, 1, false, false));
        pending.push_back(heroShot(rock, kRockSprite, x, y, kSpreadSlowdown * vx, vy - kSpreadFan, 3, 1, false, false));
        pending.push_back(heroShot(rock, kRockSprite, x, y, kSpreadSlowdown * vx, vy + kSpreadFan, 3, 1, false, false));
        break;
    case kWeaponPower:
        pending.push_back(heroShot(rock, kRockSprite, x, y, kPowerBoost * vx, vy, 1, 2, true, false));
        break;
    case kWeaponBombs:
        pending.push_back(
            heroShot(ActorKind::PlayerBomb, kGrenadeSprite, x, y, kBombThrowX * dx, kBombThrowY, 0, 2, true, false));
        break;
    case kWeaponMega:
        pending.push_back(heroShot(rock, kRockSprite, x, y, kMegaBoost * vx, vy, 5, 2, true, true));
        break;
    default:
        break;
    }
}

void flyRock(Actor& shot, ActorSet& set, WorldLevel& world, GameStats& stats, AudioSystem* audio,
             WorldEventList& events) {
    shot.x += shot.vx;
    shot.y += shot.vy;
    if (shot.pierce) {
        shot.animTicks += 1;
        if (shot.animTicks >= kPierceFrameTicks) {
            shot.animTicks = 0;
            shot.frame = shot.frame == kPierceFrameA ? kPierceFrameB : kPierceFrameA;
        }
    }
    shot.life -= 1;
    // A rock whose life ran out falls apart in the air without touching the tiles.
    if (shot.life == 0 || world.shotHitsTile(truncPoint(shot.x + kShotPointOffset),
                                             truncPoint(shot.y + kShotPointOffset), shot.blast, stats, events)) {
        shot.active = false;
        set.spawnEffect("smoke1", shot.x, shot.y, 2);
        playWorldSound(audio, SoundId::Bump, 2);
    }
}

void flyBomb(Actor& bomb, ActorSet& set, WorldLevel& world, GameStats& stats, AudioSystem* audio,
             std::uint32_t& randomState, WorldEventList& events, ActorReport& report) {
    bomb.vy = std::min(bomb.vy + kBombGravity, kBombMaxFall);
    bomb.x += bomb.vx;
    bomb.y += bomb.vy;
    animateActor(bomb, world.level, 4);
    bomb.life -= 1;
    if (bomb.life != 0 && !world.shotHitsTile(truncPoint(bomb.x + kShotPointOffset),
                                              truncPoint(bomb.y + kShotPointOffset), true, stats, events))
        return;

    burst(bomb, set, audio);
    const float bx = bomb.x;
    const float by = bomb.y;
    for (Actor& target : set.actors) {
        if (!target.active || !target.shootable) continue;
        const float dx = actorCentreX(target) - bx;
        const float dy = actorCentreY(target) - by;
        if (dx * dx + dy * dy <= kBombBlastRadiusSquared)
            set.damage(target, kBombBlastDamage, stats, audio, randomState, report);
    }
}

void flyEnemyMissile(Actor& missile, const WorldLevel& world) {
    missile.x += missile.vx;
    missile.y += missile.vy;
    if (std::string_view(missile.name).starts_with("bone"))
        missile.vy = std::min(missile.vy + kBoneGravity, kBoneMaxFall);
    animateActor(missile, world.level, 4);
    missile.life -= 1;
    if (missile.life == 0)
        missile.active = false;
    else if (world.solidAt(truncPoint(missile.x + kShotPointOffset), truncPoint(missile.y + kShotPointOffset)))
        missile.active = false;
}

void hitActorsWithShots(ActorSet& set, GameStats& stats, AudioSystem* audio, std::uint32_t& randomState,
                        ActorReport& report) {
    for (Actor& shot : set.actors) {
        if (!shot.active || (shot.kind != ActorKind::PlayerShot && shot.kind != ActorKind::PlayerBomb)) continue;
        for (Actor& target : set.actors) {
            if (!target.active || !target.shootable) continue;
            if (!boxesOverlap(shot.x, shot.y, static_cast<float>(shot.w), static_cast<float>(shot.h), target.x,
                              target.y, static_cast<float>(target.w), static_cast<float>(target.h)))
                continue;
            set.damage(target, shot.hp, stats, audio, randomState, report);
            if (shot.pierce) continue;
            if (shot.kind == ActorKind::PlayerBomb)
                burst(shot, set, audio);
            else
                shot.active = false;
            break;
        }
    }
}

} // namespace romp
