#include "world/ActorUpdate.h"

#include "audio/AudioSystem.h"
#include "world/ActorSet.h"
#include "world/Camera.h"
#include "world/CellBits.h"
#include "world/Random.h"
#include "world/Weapons.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace romp {

namespace {

// The ground walker.
constexpr double kWalkerGravity = 0.28;
constexpr double kWalkerMaxFall = 5.0;
constexpr std::int32_t kLookAhead = 2; // pixels beyond the leading edge a careful walker checks

// The touch between an enemy and the hero: both boxes shrunk.
constexpr double kTouchInset = 2.0;       // the enemy's box, on every side
constexpr std::int32_t kTouchMinSize = 4; // the enemy's shrunk box is never smaller
constexpr double kHeroTouchInsetX = 2.0;  // the hero's box: (x+2, y+4, 10, 32)
constexpr double kHeroTouchInsetY = 4.0;
constexpr double kHeroTouchWidth = 10.0;
constexpr double kHeroTouchHeight = 32.0;

// Platforms, clouds and flying pickups.
constexpr double kPlatformRangeX = 64.0;
constexpr double kPlatformRangeY = 56.0;
constexpr double kCloudRestartX = -32.0;
constexpr double kPetGravity = 0.2;
constexpr double kPetMaxFall = 4.5;
constexpr double kPetBounce = -3.2;
constexpr std::int32_t kExtraLifePoints = 1000;

// Enemies.
constexpr std::int32_t kZombieFrames = 8; // the zombie counts frames modulo 8 whatever its sprite holds
constexpr std::int32_t kZombieFrameTicks = 7;
constexpr std::int32_t kSnakeHissTick = 90;
constexpr double kSnakeHissRange = 120.0;
constexpr std::int32_t kSnakeCycle = 140;
constexpr double kVultureSpeed = 1.6;
constexpr double kVultureSwing = 26.0;
constexpr double kVultureRate = 0.07;
constexpr double kVultureRange = 120.0;
constexpr double kCrusherReach = 36.0;
constexpr double kCrusherStartFall = 0.5;
constexpr double kCrusherGravity = 0.45;
constexpr double kCrusherMaxFall = 6.0;
constexpr double kCrusherMaxDrop = 120.0;
constexpr std::int32_t kCrusherRestTicks = 30;
constexpr double kCrusherRise = 1.0;
constexpr double kSawSpeed = 1.5;
constexpr double kSawRange = 72.0;
constexpr double kHomingSpeedX = 1.15;
constexpr double kHomingSpeedY = 0.9;
constexpr double kWitchSwingX = 85.0;
constexpr double kWitchRateX = 0.025;
constexpr double kWitchSwingY = 32.0;
constexpr double kWitchRateY = 0.04;
constexpr std::int32_t kWitchCastEvery = 95;
constexpr double kWitchZapSpeed = 3.0;
constexpr double kFlyerSwingX = 56.0;
constexpr double kFlyerRateX = 0.04;
constexpr double kFlyerSwingY = 20.0;
constexpr double kFlyerRateY = 0.06;
constexpr std::int32_t kCyclopsTurnEvery = 90;
constexpr std::int32_t kCyclopsJumpEvery = 110;
constexpr std::int32_t kCyclopsThrowEvery = 75;
constexpr double kCyclopsJump = -5.6;
constexpr double kCyclopsSpeed = 1.25;
constexpr double kCyclopsAngrySpeed = 1.8; // at half of its hit points or below

// Deaths.
constexpr std::int32_t kDeathEffectTicks = 3;
constexpr std::int32_t kBossExplosions = 6;
constexpr std::int32_t kBossExplosionTicks = 4;
constexpr std::uint32_t kBossScatterX = 40; // explosions land within this box from the boss's corner
constexpr std::uint32_t kBossScatterY = 48;

using worldmath::roundToInt;
using worldmath::truncToInt;

void faceHero(Actor& a, const HeroView& hero) { a.dir = hero.centreX() >= a.x ? 1 : -1; }

// Everything one behaviour may touch.
struct TickContext {
    ActorSet& set;
    WorldLevel& world;
    GameStats& stats;
    const HeroView& hero;
    AudioSystem* audio;
    std::uint32_t& randomState;
    WorldEventList& events;
    ActorReport& report;
};

// Every `n` ticks the next frame modulo `frames`.
void countFrames(Actor& a, std::int32_t n, std::int32_t frames) {
    a.animTicks += 1;
    if (a.animTicks >= n) {
        a.animTicks = 0;
        a.frame = (a.frame + 1) % frames;
    }
}

// ---- kinds that act wherever they are -----------------------------------------------------------

void horizontalPlatform(Actor& a, const TickContext& c) {
    a.x = static_cast<float>(double(a.x) + a.vx);
    const std::int32_t bx = truncToInt(a.x);
    const std::int32_t by = truncToInt(a.y);
    if (std::fabs(double(a.x) - a.homeX) > kPlatformRangeX || (a.vx < 0 && c.world.blockedLeft(bx, by, a.w, a.h)) ||
        (a.vx > 0 && c.world.blockedRight(bx, by, a.w, a.h)))
        a.vx = -a.vx;
    animateActor(a, c.world.level, 6);
}

void verticalPlatform(Actor& a, const TickContext& c) {
    a.y = static_cast<float>(double(a.y) + a.vy);
    const std::int32_t bx = truncToInt(a.x);
    const std::int32_t by = truncToInt(a.y);
    if (std::fabs(double(a.y) - a.homeY) > kPlatformRangeY || (a.vy < 0 && c.world.blockedAbove(bx, by, a.w, a.h)) ||
        (a.vy > 0 && c.world.standsOnFloor(bx, by, a.w, a.h)))
        a.vy = -a.vy;
    animateActor(a, c.world.level, 6);
}

void cloud(Actor& a, const TickContext& c) {
    a.x = static_cast<float>(double(a.x) + a.vx);
    if (a.x > c.world.level.widthPixels) a.x = static_cast<float>(kCloudRestartX);
}

void extraLife(Actor& a, const TickContext& c) {
    animateActor(a, c.world.level, 6);
    if (!c.hero.targetable) return;
    if (!boxesOverlap(c.hero.x, c.hero.y, c.hero.w, c.hero.h, a.x, a.y, a.w, a.h)) return;
    a.active = false;
    c.stats.lives = std::min(c.stats.lives + 1, kMaxLives);
    c.stats.addScore(kExtraLifePoints);
    c.set.spawnScorePopup(kExtraLifePoints, a.x, a.y);
    playWorldSound(c.audio, SoundId::OneUp, 9);
}

void freedPet(Actor& a, const TickContext& c) {
    a.vy = static_cast<float>(std::min(double(a.vy) + kPetGravity, kPetMaxFall));
    a.x = static_cast<float>(double(a.x) + a.vx);
    a.y = static_cast<float>(double(a.y) + a.vy);
    if (actorStandsOnFloor(c.world, a)) a.vy = static_cast<float>(kPetBounce);
    animateActor(a, c.world.level, 6);
    a.life -= 1;
    if (a.life <= 0) a.active = false;
}

void checkpointFlag(Actor& a, const TickContext& c) {
    if (a.y > a.homeY) a.y = static_cast<float>(double(a.y) + a.vy);
    animateActor(a, c.world.level, 6);
}

void scorePopup(Actor& a) {
    a.y = static_cast<float>(double(a.y) + a.vy);
    a.life -= 1;
    if (a.life <= 0) a.active = false;
}

// Placed decorations cycle their frames; effects (with a life) play once and vanish.
void decoration(Actor& a, const TickContext& c) {
    a.animTicks += 1;
    if (a.animTicks < std::max(a.timer, 1)) return;
    a.animTicks = 0;
    const SpriteSet* sprite = actorSprite(c.world.level, a);
    const auto count = sprite != nullptr ? static_cast<std::int32_t>(sprite->frames.size()) : 0;
    if (a.life != 0) {
        a.frame += 1;
        if (a.frame >= count) a.active = false;
    } else if (count > 0) {
        a.frame = (a.frame + 1) % count;
    }
}

void saw(Actor& a, const TickContext& c) {
    a.x = static_cast<float>(double(a.x) + kSawSpeed * a.dir);
    if (std::fabs(double(a.x) - a.homeX) > kSawRange) a.dir = -a.dir;
    animateActor(a, c.world.level, 3);
}

// ---- enemies, which act only near the view ------------------------------------------------------

void walkerAndAnimate(Actor& a, const TickContext& c, double speed, bool careful, std::int32_t every) {
    walkOnGround(a, c.world, speed, careful);
    animateActor(a, c.world.level, every);
}

void zombie(Actor& a, const TickContext& c) {
    walkOnGround(a, c.world, 0.75, true);
    countFrames(a, kZombieFrameTicks, kZombieFrames);
}

void skeleton(Actor& a, const TickContext& c) {
    walkerAndAnimate(a, c, 0.95, true, 6);
    a.timer += 1;
    if (a.timer > 109) {
        a.timer = 0;
        faceHero(a, c.hero);
        c.set.spawnMissile("bone1", "bone1", double(a.x) + 8, double(a.y) + 8, 2.5 * a.dir, -2.6, 120);
    }
}

void snake(Actor& a, const TickContext& c) {
    animateActor(a, c.world.level, 8);
    faceHero(a, c.hero);
    a.timer += 1;
    if (a.timer == kSnakeHissTick && std::fabs(c.hero.centreX() - a.x) < kSnakeHissRange)
        playWorldSound(c.audio, SoundId::Hiss, 4);
    if (a.timer > kSnakeCycle) a.timer = 0;
}

// A walker that hops: on the floor it counts, and past `wait` ticks it leaps toward the hero.
void hopper(Actor& a, const TickContext& c, double speed, std::int32_t wait, double leap, std::int32_t every) {
    walkOnGround(a, c.world, speed, false);
    if (actorStandsOnFloor(c.world, a)) {
        a.timer += 1;
        if (a.timer > wait) {
            a.timer = 0;
            a.vy = static_cast<float>(leap);
            faceHero(a, c.hero);
        }
    }
    animateActor(a, c.world.level, every);
}

void vulture(Actor& a, const TickContext& c) {
    a.timer += 1;
    a.x = static_cast<float>(double(a.x) + kVultureSpeed * a.dir);
    a.y = static_cast<float>(a.homeY + kVultureSwing * std::sin(kVultureRate * a.timer));
    if (std::fabs(double(a.x) - a.homeX) > kVultureRange) a.dir = -a.dir;
    animateActor(a, c.world.level, 5);
}

// Waits above its spot, falls when the hero comes below it, rests, and rises back.
void crusher(Actor& a, const TickContext& c) {
    switch (a.phase) {
    case 0:
        if (std::fabs(c.hero.centreX() - actorCentreX(a)) < kCrusherReach && c.hero.centreY() > a.y) {
            a.phase = 1;
            a.vy = static_cast<float>(kCrusherStartFall);
        }
        break;
    case 1:
        a.vy = static_cast<float>(std::min(double(a.vy) + kCrusherGravity, kCrusherMaxFall));
        a.y = static_cast<float>(double(a.y) + a.vy);
        if (actorStandsOnFloor(c.world, a) || a.y > a.homeY + kCrusherMaxDrop) {
            a.vy = 0.0f;
            a.phase = 2;
            a.timer = kCrusherRestTicks;
            playWorldSound(c.audio, SoundId::Thump2, 6);
        }
        break;
    case 2:
        a.timer -= 1;
        if (a.timer <= 0) a.phase = 3;
        break;
    case 3:
        a.y = static_cast<float>(double(a.y) - kCrusherRise);
        if (a.y <= a.homeY) {
            a.y = a.homeY;
            a.phase = 0;
        }
        break;
    default:
        break;
    }
    animateActor(a, c.world.level, 6);
}

void hatThrower(Actor& a, const TickContext& c) {
    walkerAndAnimate(a, c, 1.1, true, 6);
    a.timer += 1;
    if (a.timer > 129) {
        a.timer = 0;
        faceHero(a, c.hero);
        c.set.spawnMissile("hat", "hat", double(a.x) + 8, double(a.y) + 4, 2.8 * a.dir, 0.0, 110);
    }
}

void swampMonster(Actor& a, const TickContext& c) {
    walkerAndAnimate(a, c, 0.65, true, 7);
    a.timer += 1;
    if (a.timer > 119) {
        a.timer = 0;
        faceHero(a, c.hero);
        c.set.spawnMissile("swamp_scum_l", "swamp_scum_r", double(a.x) + 8, double(a.y) + 12, 2.4 * a.dir, -0.4, 110);
        playWorldSound(c.audio, SoundId::Puke, 5);
    }
}

void pelletShooter(Actor& a, const TickContext& c) {
    animateActor(a, c.world.level, 8);
    a.timer += 1;
    if (a.timer >= 100) {
        a.timer = 0;
        const double vx = c.hero.centreX() >= a.x ? 2.7 : -2.7;
        c.set.spawnMissile("pellet_h", "pellet_h", double(a.x) + 8, double(a.y) + 12, vx, 0.0, 120);
    }
}

void homingFlyer(Actor& a, const TickContext& c) {
    const double dx = c.hero.centreX() - actorCentreX(a);
    const double dy = c.hero.centreY() - actorCentreY(a);
    const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    a.x = static_cast<float>(double(a.x) + kHomingSpeedX * dx / d);
    a.y = static_cast<float>(double(a.y) + kHomingSpeedY * dy / d);
    a.dir = dx >= 0 ? 1 : -1;
    animateActor(a, c.world.level, 5);
}

void witch(Actor& a, const TickContext& c) {
    a.timer += 1;
    const double t = a.timer;
    a.x = static_cast<float>(a.homeX + kWitchSwingX * std::sin(kWitchRateX * t));
    a.y = static_cast<float>(a.homeY + kWitchSwingY * std::cos(kWitchRateY * t));
    faceHero(a, c.hero);
    animateActor(a, c.world.level, 5);
    if (a.timer % kWitchCastEvery == 0) {
        const double dx = c.hero.centreX() - a.x;
        const double dy = c.hero.centreY() - a.y;
        const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        c.set.spawnMissile("witch_zap", "witch_zap", double(a.x) + 8, double(a.y) + 14, kWitchZapSpeed * dx / d,
                           kWitchZapSpeed * dy / d, 130);
        playWorldSound(c.audio, SoundId::Witch, 6);
    }
}

// A missile from the side facing the hero: from the right edge, or 8 pixels left of the left edge.
void throwTowardHero(Actor& a, const TickContext& c, const std::string& left, const std::string& right, double dy,
                     double speed, double vy, std::int32_t life) {
    if (c.hero.centreX() >= a.x)
        c.set.spawnMissile(left, right, double(a.x) + a.w, double(a.y) + dy, speed, vy, life);
    else
        c.set.spawnMissile(left, right, double(a.x) - 8, double(a.y) + dy, -speed, vy, life);
}

void dragon(Actor& a, const TickContext& c) {
    animateActor(a, c.world.level, 8);
    a.timer += 1;
    if (a.timer >= 90) {
        a.timer = 0;
        throwTowardHero(a, c, "drag_fire", "drag_fire", 12.0, 3.2, 0.0, 110);
    }
}

void cyclops(Actor& a, const TickContext& c) {
    a.timer += 1;
    if (a.timer % kCyclopsTurnEvery == 0) faceHero(a, c.hero);
    walkOnGround(a, c.world, a.hp > a.maxHp / 2 ? kCyclopsSpeed : kCyclopsAngrySpeed, false);
    if (actorStandsOnFloor(c.world, a) && a.timer % kCyclopsJumpEvery == 0) {
        a.vy = static_cast<float>(kCyclopsJump);
        faceHero(a, c.hero);
        playWorldSound(c.audio, SoundId::Cyclops, 8);
    }
    if (a.timer % kCyclopsThrowEvery == 0) throwTowardHero(a, c, "cyc_horn_l", "cyc_horn_r", 18.0, 3.4, -0.5, 140);
    animateActor(a, c.world.level, 6);
}

void flyer(Actor& a, const TickContext& c) {
    a.timer += 1;
    const double t = a.timer;
    a.x = static_cast<float>(a.homeX + kFlyerSwingX * std::sin(kFlyerRateX * t));
    a.y = static_cast<float>(a.homeY + kFlyerSwingY * std::cos(kFlyerRateY * t));
    animateActor(a, c.world.level, 5);
}

// Whether the kind acts only while it is near the view.
bool actsOnlyInView(ActorKind kind) {
    switch (kind) {
    case ActorKind::HorizontalPlatform:
    case ActorKind::VerticalPlatform:
    case ActorKind::Cloud:
    case ActorKind::ExtraLife:
    case ActorKind::FreedDog:
    case ActorKind::FreedCat:
    case ActorKind::CheckpointFlag:
    case ActorKind::ScorePopup:
    case ActorKind::Decoration:
    case ActorKind::PlayerShot:
    case ActorKind::PlayerBomb:
    case ActorKind::EnemyMissile:
    case ActorKind::Saw:
        return false;
    default:
        return true;
    }
}

void runBehaviour(Actor& a, const TickContext& c) {
    switch (a.kind) {
    case ActorKind::HorizontalPlatform:
        horizontalPlatform(a, c);
        break;
    case ActorKind::VerticalPlatform:
        verticalPlatform(a, c);
        break;
    case ActorKind::Cloud:
        cloud(a, c);
        break;
    case ActorKind::Mouse:
        walkerAndAnimate(a, c, 1.3, true, 5);
        break;
    case ActorKind::ExtraLife:
        extraLife(a, c);
        break;
    case ActorKind::FreedDog:
    case ActorKind::FreedCat:
        freedPet(a, c);
        break;
    case ActorKind::CheckpointFlag:
        checkpointFlag(a, c);
        break;
    case ActorKind::ScorePopup:
        scorePopup(a);
        break;
    case ActorKind::Decoration:
        decoration(a, c);
        break;
    case ActorKind::PlayerShot:
        flyRock(a, c.set, c.world, c.stats, c.audio, c.events);
        break;
    case ActorKind::PlayerBomb:
        flyBomb(a, c.set, c.world, c.stats, c.audio, c.randomState, c.events, c.report);
        break;
    case ActorKind::EnemyMissile:
        flyEnemyMissile(a, c.world);
        break;
    case ActorKind::Zombie:
        zombie(a, c);
        break;
    case ActorKind::Hand:
        walkerAndAnimate(a, c, 1.45, true, 4);
        break;
    case ActorKind::Skeleton:
        skeleton(a, c);
        break;
    case ActorKind::Snake:
        snake(a, c);
        break;
    case ActorKind::HoppingTeeth:
        hopper(a, c, 1.3, 34, -4.2, 4);
        break;
    case ActorKind::Vulture:
        vulture(a, c);
        break;
    case ActorKind::Crusher:
        crusher(a, c);
        break;
    case ActorKind::HatThrower:
        hatThrower(a, c);
        break;
    case ActorKind::Saw:
        saw(a, c);
        break;
    case ActorKind::SwampMonster:
        swampMonster(a, c);
        break;
    case ActorKind::PelletShooter:
        pelletShooter(a, c);
        break;
    case ActorKind::Jumper:
        hopper(a, c, 1.0, 44, -5.0, 5);
        break;
    case ActorKind::HomingFlyer:
        homingFlyer(a, c);
        break;
    case ActorKind::Witch:
        witch(a, c);
        break;
    case ActorKind::Dragon:
        dragon(a, c);
        break;
    case ActorKind::Horse:
        walkerAndAnimate(a, c, 2.1, true, 4);
        break;
    case ActorKind::Cyclops:
        cyclops(a, c);
        break;
    case ActorKind::GenericWalker:
        walkerAndAnimate(a, c, 0.95, true, 6);
        break;
    case ActorKind::Flyer:
        flyer(a, c);
        break;
    }
}

// The first active harmful actor touching the hero hurts it; a missile that touches is used up.
void touchHero(ActorSet& set, const HeroView& hero, ActorReport& report) {
    if (!hero.targetable) return;
    for (Actor& a : set.actors) {
        if (!a.active || !a.harmful) continue;
        const std::int32_t w = std::max(kTouchMinSize, a.w - 4);
        const std::int32_t h = std::max(kTouchMinSize, a.h - 4);
        if (!boxesOverlap(double(a.x) + kTouchInset, double(a.y) + kTouchInset, w, h, double(hero.x) + kHeroTouchInsetX,
                          double(hero.y) + kHeroTouchInsetY, kHeroTouchWidth, kHeroTouchHeight))
            continue;
        report.heroHit = true;
        report.damage = 1;
        report.direction = hero.centreX() >= actorCentreX(a) ? 1 : -1;
        if (a.kind == ActorKind::EnemyMissile) a.active = false;
        return;
    }
}

} // namespace

void playWorldSound(AudioSystem* audio, SoundId id, std::int32_t priority) {
    if (audio != nullptr) audio->playSound(id, priority);
}

bool boxesOverlap(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) {
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

double actorCentreX(const Actor& a) { return double(a.x) + a.w / 2; }
double actorCentreY(const Actor& a) { return double(a.y) + a.h / 2; }

bool actorInView(const Actor& a, std::int32_t cameraX, std::int32_t cameraY) {
    const double left = double(cameraX) - kViewMargin;
    const double right = double(cameraX) + kViewWidth + kViewMargin;
    const double top = double(cameraY) - kViewMargin;
    const double bottom = double(cameraY) + kViewHeight + kViewMargin;
    return double(a.x) + a.w >= left && a.x <= right && double(a.y) + a.h >= top && a.y <= bottom;
}

bool actorStandsOnFloor(const WorldLevel& world, const Actor& a) {
    return world.standsOnFloor(truncToInt(a.x), truncToInt(a.y), a.w, a.h);
}

void animateActor(Actor& a, const Level& level, std::int32_t n) {
    const SpriteSet* sprite = actorSprite(level, a);
    if (sprite == nullptr || sprite->frames.size() < 2) return;
    countFrames(a, n, static_cast<std::int32_t>(sprite->frames.size()));
}

void walkOnGround(Actor& a, const WorldLevel& world, double speed, bool careful) {
    bool grounded = false;

    // Fall: land on a slope or floor the foot crosses, else move a pixel at a time.
    const std::int32_t footY = roundToInt(a.y) + a.h;
    a.vy = static_cast<float>(std::min(double(a.vy) + kWalkerGravity, kWalkerMaxFall));
    std::optional<std::int32_t> surface;
    if (a.vy >= 0)
        surface = world.groundProbe(roundToInt(a.x) + a.w / 2, footY, roundToInt(double(a.y) + a.vy) + a.h, true);
    if (surface) {
        a.y = static_cast<float>(*surface - a.h);
        a.vy = 0.0f;
        grounded = true;
    } else {
        // r = Y, Y+-1, ... up to but not including T; y ends on the r where a test hit, else on T.
        const std::int32_t bx = truncToInt(a.x);
        const std::int32_t target = roundToInt(double(a.y) + a.vy);
        std::int32_t r = roundToInt(a.y);
        while (r != target) {
            if (target > r) {
                if (world.standsOnFloor(bx, r, a.w, a.h)) {
                    a.vy = 0.0f;
                    grounded = true;
                    break;
                }
                ++r;
            } else {
                if (world.blockedAbove(bx, r, a.w, a.h)) {
                    a.vy = 0.0f;
                    break;
                }
                --r;
            }
        }
        a.y = static_cast<float>(r);
        if (world.standsOnFloor(bx, r, a.w, a.h)) {
            a.vy = 0.0f;
            grounded = true;
        }
    }

    // Walk: a wall turns it back without a step.
    a.vx = static_cast<float>(a.dir * speed);
    const double next = double(a.x) + a.vx;
    const std::int32_t nextX = roundToInt(next);
    const std::int32_t by = truncToInt(a.y);
    if (a.dir < 0 && world.blockedLeft(nextX, by, a.w, a.h)) {
        a.dir = 1;
        return;
    }
    if (a.dir > 0 && world.blockedRight(nextX, by, a.w, a.h)) {
        a.dir = -1;
        return;
    }

    // A careful walker on the ground turns back at a sheer edge, but walks onto a slope.
    if (careful && grounded) {
        const std::int32_t px = a.dir > 0 ? nextX + a.w + kLookAhead : nextX - kLookAhead;
        const std::int32_t row = (by + a.h) >> 4;
        const std::uint16_t ahead = world.cellAt(px >> 4, row);
        const std::uint16_t aboveAhead = world.cellAt(px >> 4, row - 1);
        if (!cell::hasSolidTop(ahead) && !cell::isSlope(ahead) && !cell::isSlope(aboveAhead)) {
            a.dir = -a.dir;
            return;
        }
    }
    a.x = static_cast<float>(next);
}

void ActorSet::update(WorldLevel& world, GameStats& stats, const HeroView& hero, std::int32_t cameraX,
                      std::int32_t cameraY, AudioSystem* audio, std::uint32_t& randomState, WorldEventList& events,
                      ActorReport& report) {
    // 1. What was made during the last tick joins now.
    for (Actor& a : pending) actors.push_back(std::move(a));
    pending.clear();

    // 2. Every active actor by its kind; anything made now waits in `pending`.
    const TickContext context{*this, world, stats, hero, audio, randomState, events, report};
    for (std::size_t i = 0; i < actors.size(); ++i) {
        Actor& a = actors[i];
        if (!a.active) continue;
        a.prevX = a.x;
        a.prevY = a.y;
        if (a.flashTicks > 0) a.flashTicks -= 1;
        if (actsOnlyInView(a.kind) && !actorInView(a, cameraX, cameraY)) continue;
        runBehaviour(a, context);
    }

    // 3. The hero's shots against the actors.
    hitActorsWithShots(*this, stats, audio, randomState, report);

    // 4. At most one enemy touch per tick.
    touchHero(*this, hero, report);

    // 5. The dead and expired go.
    std::erase_if(actors, [](const Actor& a) { return !a.active; });
}

void ActorSet::damage(Actor& actor, std::int32_t amount, GameStats& stats, AudioSystem* audio,
                      std::uint32_t& randomState, ActorReport& report) {
    actor.hp -= amount;
    actor.flashTicks = kHitFlashTicks;

    const bool skeleton = actor.kind == ActorKind::Skeleton;
    const bool cyclops = actor.kind == ActorKind::Cyclops;
    if (actor.hp > 0) {
        if (skeleton)
            playWorldSound(audio, SoundId::SkelHit, 5);
        else if (cyclops)
            playWorldSound(audio, SoundId::Cyclops, 8);
        else
            playWorldSound(audio, SoundId::Bonk, 5);
        return;
    }

    // Copies: the spawns below must not read through a reference into a list that may grow.
    const Actor dead = actor;
    actor.active = false;
    bool extraLife = false;
    stats.addScore(dead.points, &extraLife);
    spawnScorePopup(dead.points, actorCentreX(dead), dead.y);
    spawnEffect(dead.boss ? "explode" : "splat", actorCentreX(dead), actorCentreY(dead), kDeathEffectTicks);

    if (extraLife) {
        // The extra-life fanfare replaces every kill sound.
        playWorldSound(audio, SoundId::OneUp, 10);
    } else if (skeleton) {
        playWorldSound(audio, SoundId::SkelDie, 7);
    } else if (cyclops) {
        playWorldSound(audio, SoundId::Explo2, 10);
        playWorldSound(audio, SoundId::Awesome2, 10);
    } else {
        static constexpr SoundId kSplats[3] = {SoundId::Splat1, SoundId::Splat4, SoundId::Splat5};
        playWorldSound(audio, kSplats[randomDraw(randomState) % 3], 6);
    }

    if (!dead.boss) return;
    report.bossDefeated = true;
    for (std::int32_t i = 0; i < kBossExplosions; ++i) {
        randomDraw(randomState);
        const std::uint32_t a = randomState;
        randomDraw(randomState);
        const std::uint32_t b = randomState;
        spawnEffect("explode", double(dead.x) + (b >> 8) % kBossScatterX, double(dead.y) + (a >> 8) % kBossScatterY,
                    kBossExplosionTicks);
    }
}

} // namespace romp
