/*
 * Turns weapon numbers into hero shots, flies shots, bombs and enemy missiles by one tick, and
 * settles what the hero's shots strike. spawnPlayerShot only queues into `pending`; the hit test
 * and the bomb's blast search `actors`. A shot carries its damage in `hp` and ends by having
 * `active` cleared, which both searches check first. Flight moves the shot and then tests a single
 * point against the tiles, while contact with actors uses the whole box.
 */
#include "world/Weapons.h"

#include "world/ActorBehaviours.h"
#include "world/ActorUpdate.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace romp {

namespace {

constexpr double kThrowSpeed = 5.5;      // a rock's speed, sideways or up
constexpr double kSpreadSlowdown = 0.92; // the two outer rocks of a spread fly a little slower sideways
constexpr double kSpreadFan = 1.4;       // and this much up or down
constexpr double kPowerBoost = 1.15;
constexpr double kMegaBoost = 1.25;
constexpr double kBombThrowX = 4.0; // a bomb is lobbed whatever the aim
constexpr double kBombThrowY = -3.5;
constexpr double kBombGravity = 0.22;
constexpr double kBombMaxFall = 5.5;
constexpr double kBoneGravity = 0.14; // thrown bones fall in an arc
constexpr double kBoneMaxFall = 4.5;
constexpr std::int32_t kPierceFrameA = 5;
constexpr std::int32_t kPierceFrameB = 6;
constexpr double kShotPointOffset = 4.0; // the point of a shot that meets tiles: its box's centre

constexpr const char* kRockSprite = "rock";
constexpr const char* kGrenadeSprite = "grenade";

using worldmath::truncToInt;

// The point of a shot that meets tiles: trunc() of its box's centre.
std::int32_t shotPointX(const Actor& shot) { return truncToInt(double(shot.x) + kShotPointOffset); }
std::int32_t shotPointY(const Actor& shot) { return truncToInt(double(shot.y) + kShotPointOffset); }

// A shot of the hero: an 8 x 8 box dealing `damage`, facing the way it flies, 90 ticks of life.
Actor heroShot(ActorKind kind, const char* sprite, double x, double y, double vx, double vy, std::int32_t frame,
               std::int32_t damage, bool blast, bool pierce) {
    Actor a = makeActor(kind, sprite, static_cast<float>(x), static_cast<float>(y));
    a.w = kShotSize;
    a.h = kShotSize;
    a.vx = static_cast<float>(vx);
    a.vy = static_cast<float>(vy);
    a.frame = frame;
    // The damage rides in `hp`, which hitActorsWithShots passes on as the strength of the hit.
    a.hp = damage;
    a.maxHp = damage;
    a.dir = vx < 0 ? -1 : 1;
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

// Aiming up adds upward speed without taking the sideways speed away, so a plain rock thrown right
// and up leaves at (5.5, -5.5). A number outside 0..4 queues no shot.
void ActorSet::spawnPlayerShot(std::int32_t weapon, double x, double y, std::int32_t direction, bool aimUp) {
    const double dx = direction;
    const double vx = kThrowSpeed * dx;
    const double vy = aimUp ? -kThrowSpeed : 0.0;
    const ActorKind rock = ActorKind::PlayerShot;
    switch (weapon) {
    case kWeaponRocks:
        pending.push_back(heroShot(rock, kRockSprite, x, y, vx, vy, 0, 1, false, false));
        break;
    case kWeaponSpread:
        pending.push_back(heroShot(rock, kRockSprite, x, y, vx, vy, 3, 1, false, false));
        // Thrown level to the right, the outer rocks leave at vx 0.92 x 5.5 = 5.06 with vy -1.4
        // and +1.4; aimed up, their vy is -6.9 and -4.1.
        pending.push_back(heroShot(rock, kRockSprite, x, y, kSpreadSlowdown * vx, vy - kSpreadFan, 3, 1, false, false));
        pending.push_back(heroShot(rock, kRockSprite, x, y, kSpreadSlowdown * vx, vy + kSpreadFan, 3, 1, false, false));
        break;
    case kWeaponPower:
        // The boost applies to the sideways speed only: 1.15 x 5.5 = 6.325, and 6.875 for the mega
        // shot below. Both stay under a 16-pixel cell per tick, so the tested point can't leap
        // over a column.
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

void flyRock(Actor& shot, ActorSet& set, WorldLevel& world, AudioSystem* audio, WorldEventList& events) {
    shot.x = static_cast<float>(double(shot.x) + shot.vx);
    shot.y = static_cast<float>(double(shot.y) + shot.vy);
    if (shot.pierce) {
        shot.animTicks += 1;
        if (shot.animTicks >= kindMotion(ActorKind::PlayerShot).frameTicks) {
            shot.animTicks = 0;
            shot.frame = shot.frame == kPierceFrameA ? kPierceFrameB : kPierceFrameA;
        }
    }
    shot.life -= 1;
    // A rock whose life ran out falls apart in the air without touching the tiles.
    if (shot.life <= 0 || world.shotHitsTile(shotPointX(shot), shotPointY(shot), shot.blast, events)) {
        shot.active = false;
        set.spawnEffect("smoke1", shot.x, shot.y, 2);
        playWorldSound(audio, SoundId::Bump, 2);
    }
}

// Gravity is added before the move, so a bomb thrown at vy -3.5 rises 3.28 pixels in its first
// tick, turns downward in the 16th and falls at the 5.5 cap from the 41st.
void flyBomb(Actor& bomb, ActorSet& set, WorldLevel& world, GameStats& stats, AudioSystem* audio,
             std::uint32_t& randomState, WorldEventList& events, ActorReport& report) {
    bomb.vy = static_cast<float>(std::min(double(bomb.vy) + kBombGravity, kBombMaxFall));
    bomb.x = static_cast<float>(double(bomb.x) + bomb.vx);
    bomb.y = static_cast<float>(double(bomb.y) + bomb.vy);
    animateActor(bomb, world.level, kindMotion(ActorKind::PlayerBomb).frameTicks);
    bomb.life -= 1;
    // A spent life skips the tile test, so such a bomb breaks no blocks but still hurts the actors
    // around it.
    if (bomb.life > 0 && !world.shotHitsTile(shotPointX(bomb), shotPointY(bomb), true, events)) return;

    // The burst clears `active` first, so the loop below passes over the bomb itself.
    burst(bomb, set, audio);
    const double bx = bomb.x;
    const double by = bomb.y;
    for (Actor& target : set.actors) {
        if (!target.active || !target.shootable) continue;
        // Measured from the bomb's top-left corner to the target's centre and compared squared:
        // offsets of 30 and 23 give 1429 and hit, 30 and 24 give 1476 and miss.
        const double dx = actorCentreX(target) - bx;
        const double dy = actorCentreY(target) - by;
        if (dx * dx + dy * dy <= kBombBlastRadiusSquared)
            set.damage(target, kBombBlastDamage, stats, audio, randomState, report);
    }
}

// Asks solidAt instead of shotHitsTile, so an enemy missile ends on solid tiles without breaking
// blocks or freeing pets. The gravity of bones comes after the move and first shows in the next
// tick's flight.
void flyEnemyMissile(Actor& missile, const WorldLevel& world) {
    missile.x = static_cast<float>(double(missile.x) + missile.vx);
    missile.y = static_cast<float>(double(missile.y) + missile.vy);
    if (std::string_view(missile.name).starts_with("bone"))
        missile.vy = static_cast<float>(std::min(double(missile.vy) + kBoneGravity, kBoneMaxFall));
    animateActor(missile, world.level, kindMotion(ActorKind::EnemyMissile).frameTicks);
    missile.life -= 1;
    if (missile.life <= 0)
        missile.active = false;
    else if (world.solidAt(shotPointX(missile), shotPointY(missile)))
        missile.active = false;
}

// A shot without `pierce` spends itself on the first overlapping target in list order. A piercing
// one goes on through the list and stays active, so it is tested again at the next call.
void hitActorsWithShots(ActorSet& set, GameStats& stats, AudioSystem* audio, std::uint32_t& randomState,
                        ActorReport& report) {
    for (Actor& shot : set.actors) {
        if (!shot.active || (shot.kind != ActorKind::PlayerShot && shot.kind != ActorKind::PlayerBomb)) continue;
        for (Actor& target : set.actors) {
            if (!target.active || !target.shootable) continue;
            if (!boxesOverlap(shot.x, shot.y, shot.w, shot.h, target.x, target.y, target.w, target.h)) continue;
            set.damage(target, shot.hp, stats, audio, randomState, report);
            if (shot.pierce) continue;
            // Here a bomb hurts only the actor it touched, by its own `hp`; the blast around it
            // belongs to flyBomb.
            if (shot.kind == ActorKind::PlayerBomb)
                burst(shot, set, audio);
            else
                shot.active = false;
            break;
        }
    }
}

} // namespace romp
