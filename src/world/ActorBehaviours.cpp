/*
 * Advances one actor by one tick: `runBehaviour` fetches the kind's row of numbers and hands the
 * actor to the function for that kind, which changes it in place. What a behaviour must remember
 * between ticks lives in the actor itself, so `timer`, `phase`, `life` and the home position mean
 * different things from kind to kind. Effects on the rest of the game, such as missiles, sounds,
 * score and lives, go through the context. Sums are done in double and stored back as float. An
 * actor that is finished is only marked inactive here, not removed.
 */
#include "world/ActorBehaviours.h"

#include "world/ActorMotion.h"
#include "world/ActorSet.h"
#include "world/Weapons.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace romp {

namespace {

// Columns: kind, speed (pixels per tick), ticks per frame, ticks per missile, ticks on the floor per
// leap, leap velocity. The platforms and the cloud move at the velocity the catalogue gives them,
// the hero's shots at the throw's; effects keep their own ticks per frame; a missile's period counts
// from the kind's timer (the witch and the cyclops count every tick, others restart at each throw).
// clang-format off
constexpr std::array<KindMotion, kActorKindCount> kKindMotion{{
    {ActorKind::HorizontalPlatform, 0.0,  6, 0,   0,   0.0},
    {ActorKind::VerticalPlatform,   0.0,  6, 0,   0,   0.0},
    {ActorKind::Cloud,              0.0,  0, 0,   0,   0.0},
    {ActorKind::Mouse,              1.3,  5, 0,   0,   0.0},
    {ActorKind::ExtraLife,          0.0,  6, 0,   0,   0.0},
    {ActorKind::FreedDog,           0.0,  6, 0,   0,   0.0},
    {ActorKind::FreedCat,           0.0,  6, 0,   0,   0.0},
    {ActorKind::CheckpointFlag,     0.0,  6, 0,   0,   0.0},
    {ActorKind::ScorePopup,         0.0,  0, 0,   0,   0.0},
    {ActorKind::Decoration,         0.0,  0, 0,   0,   0.0},
    {ActorKind::PlayerShot,         0.0,  4, 0,   0,   0.0},
    {ActorKind::PlayerBomb,         0.0,  4, 0,   0,   0.0},
    {ActorKind::EnemyMissile,       0.0,  4, 0,   0,   0.0},
    {ActorKind::Zombie,             0.75, 7, 0,   0,   0.0},
    {ActorKind::Hand,               1.45, 4, 0,   0,   0.0},
    {ActorKind::Skeleton,           0.95, 6, 110, 0,   0.0},
    {ActorKind::Snake,              0.0,  8, 0,   0,   0.0},
    {ActorKind::HoppingTeeth,       1.3,  4, 0,   35,  -4.2},
    {ActorKind::Vulture,            1.6,  5, 0,   0,   0.0},
    {ActorKind::Crusher,            0.0,  6, 0,   0,   0.0},
    {ActorKind::HatThrower,         1.1,  6, 130, 0,   0.0},
    {ActorKind::Saw,                1.5,  3, 0,   0,   0.0},
    {ActorKind::SwampMonster,       0.65, 7, 120, 0,   0.0},
    {ActorKind::PelletShooter,      0.0,  8, 100, 0,   0.0},
    {ActorKind::Jumper,             1.0,  5, 0,   45,  -5.0},
    {ActorKind::HomingFlyer,        1.15, 5, 0,   0,   0.0},
    {ActorKind::Witch,              0.0,  5, 95,  0,   0.0},
    {ActorKind::Dragon,             0.0,  8, 90,  0,   0.0},
    {ActorKind::Horse,              2.1,  4, 0,   0,   0.0},
    {ActorKind::Cyclops,            1.25, 6, 75,  110, -5.6},
    {ActorKind::GenericWalker,      0.95, 6, 0,   0,   0.0},
    {ActorKind::Flyer,              0.0,  5, 0,   0,   0.0},
}};
// clang-format on

constexpr bool rowsInKindOrder() {
    // `kindMotion` indexes the table by the kind's number without looking at `kind`, so a swapped
    // row would silently give one enemy another's numbers. A row left out is caught too: the array
    // would be filled up at its end with a zeroed row, whose kind 0 does not match its index.
    for (std::size_t i = 0; i < kKindMotion.size(); ++i)
        if (static_cast<std::size_t>(kKindMotion[i].kind) != i) return false;
    return true;
}
static_assert(rowsInKindOrder(), "one row per kind, in kind order");

// Platforms, clouds and flying pickups.
constexpr double kPlatformRangeX = 64.0;
constexpr double kPlatformRangeY = 56.0;
constexpr double kCloudRestartX = -32.0;
// Together these three set the pets' hop: from -3.2, with 0.2 added each tick, the speed reaches 0
// after 16 ticks, about 24 pixels up.
constexpr double kPetGravity = 0.2;
constexpr double kPetMaxFall = 4.5;
constexpr double kPetBounce = -3.2;
constexpr std::int32_t kExtraLifePoints = 1000;

// Enemies.
constexpr std::int32_t kZombieFrames = 8; // the zombie counts frames modulo 8 whatever its sprite holds
// The hiss comes at this count within the snake's cycle, so it has to stay at or below
// `kSnakeCycle` or it would not sound.
constexpr std::int32_t kSnakeHissTick = 90;
constexpr double kSnakeHissRange = 120.0;
constexpr std::int32_t kSnakeCycle = 140;
constexpr double kVultureSwing = 26.0;
// The rates of the swinging flights are radians per tick: 0.07 makes one full swing in about 90
// ticks.
constexpr double kVultureRate = 0.07;
constexpr double kVultureRange = 120.0;
constexpr double kCrusherReach = 36.0;
constexpr double kCrusherStartFall = 0.5;
constexpr double kCrusherGravity = 0.45;
constexpr double kCrusherMaxFall = 6.0;
// Limits the fall where there is no floor underneath, so the crusher still comes to rest and
// returns.
constexpr double kCrusherMaxDrop = 120.0;
constexpr std::int32_t kCrusherRestTicks = 30;
constexpr double kCrusherRise = 1.0;
constexpr double kSawRange = 72.0;
constexpr double kHomingSpeedY = 0.9; // the homing flyer's speed up and down
constexpr double kWitchSwingX = 85.0;
constexpr double kWitchRateX = 0.025;
constexpr double kWitchSwingY = 32.0;
constexpr double kWitchRateY = 0.04;
constexpr double kWitchZapSpeed = 3.0;
constexpr double kFlyerSwingX = 56.0;
constexpr double kFlyerRateX = 0.04;
constexpr double kFlyerSwingY = 20.0;
constexpr double kFlyerRateY = 0.06;
constexpr std::int32_t kCyclopsTurnEvery = 90;
constexpr double kCyclopsAngrySpeed = 1.8; // at half of its hit points or below

using worldmath::truncToInt;

// Compares the hero's centre with the actor's left edge, not its centre; on a tie the actor faces
// right.
void faceHero(Actor& a, const HeroView& hero) { a.dir = hero.centreX() >= a.x ? 1 : -1; }

// ---- kinds that act wherever they are -----------------------------------------------------------

void horizontalPlatform(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.x = static_cast<float>(double(a.x) + a.vx);
    const std::int32_t bx = truncToInt(a.x);
    const std::int32_t by = truncToInt(a.y);
    // The wall tests look only in the direction of travel, so a platform that has just turned away
    // from a wall is not turned back by it. The range test has no such guard, but works because
    // the speed stays the same: from home 100 at speed 1 it turns at 165, and the next step to 164
    // is back within the 64 pixels.
    if (std::fabs(double(a.x) - a.homeX) > kPlatformRangeX || (a.vx < 0 && c.world.blockedLeft(bx, by, a.w, a.h)) ||
        (a.vx > 0 && c.world.blockedRight(bx, by, a.w, a.h)))
        a.vx = -a.vx;
    animateActor(a, c.world.level, m.frameTicks);
}

void verticalPlatform(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.y = static_cast<float>(double(a.y) + a.vy);
    const std::int32_t bx = truncToInt(a.x);
    const std::int32_t by = truncToInt(a.y);
    // Same turning rule as the horizontal platform, with the ceiling tested while rising and the
    // floor while sinking.
    if (std::fabs(double(a.y) - a.homeY) > kPlatformRangeY || (a.vy < 0 && c.world.blockedAbove(bx, by, a.w, a.h)) ||
        (a.vy > 0 && c.world.standsOnFloor(bx, by, a.w, a.h)))
        a.vy = -a.vy;
    animateActor(a, c.world.level, m.frameTicks);
}

void cloud(Actor& a, const BehaviourContext& c) {
    a.x = static_cast<float>(double(a.x) + a.vx);
    // Past the level's right edge the cloud starts again 32 pixels left of its left edge, so it
    // drifts in instead of popping up in view.
    if (a.x > c.world.level.widthPixels) a.x = static_cast<float>(kCloudRestartX);
}

void extraLife(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    animateActor(a, c.world.level, m.frameTicks);
    // The animation has already run, so the pickup keeps moving on screen while the hero cannot
    // collect it.
    if (!c.hero.targetable) return;
    if (!boxesOverlap(c.hero.x, c.hero.y, c.hero.w, c.hero.h, a.x, a.y, a.w, a.h)) return;
    a.active = false;
    // At the cap the life is lost but the score and the pop-up are still given.
    c.stats.lives = std::min(c.stats.lives + 1, kMaxLives);
    c.stats.addScore(kExtraLifePoints);
    c.set.spawnScorePopup(kExtraLifePoints, a.x, a.y);
    playWorldSound(c.audio, SoundId::OneUp, 9);
}

void freedPet(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.vy = static_cast<float>(std::min(double(a.vy) + kPetGravity, kPetMaxFall));
    a.x = static_cast<float>(double(a.x) + a.vx);
    a.y = static_cast<float>(double(a.y) + a.vy);
    // The bounce replaces the falling speed rather than reflecting it, so each hop is the same
    // height however far the pet fell.
    if (actorStandsOnFloor(c.world, a)) a.vy = static_cast<float>(kPetBounce);
    animateActor(a, c.world.level, m.frameTicks);
    // The pet needs a positive `life` when it is created. Here 0 does not mean "no limit": it
    // would drop to -1 and end the pet on its first tick.
    a.life -= 1;
    if (a.life <= 0) a.active = false;
}

void checkpointFlag(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    // Moves only while the flag is below its home height, so it needs a negative `vy` to get
    // there. It stops at the first step that reaches or passes `homeY`, without being set exactly
    // on it.
    if (a.y > a.homeY) a.y = static_cast<float>(double(a.y) + a.vy);
    animateActor(a, c.world.level, m.frameTicks);
}

void scorePopup(Actor& a) {
    a.y = static_cast<float>(double(a.y) + a.vy);
    // As with the freed pets, a pop-up created with `life` 0 would vanish on its first tick.
    a.life -= 1;
    if (a.life <= 0) a.active = false;
}

// Placed decorations cycle their frames; effects (with a life) play once and vanish.
void decoration(Actor& a, const BehaviourContext& c) {
    a.animTicks += 1;
    // `timer` holds the ticks per frame here and is not counted; 0 is treated as 1.
    if (a.animTicks < std::max(a.timer, 1)) return;
    a.animTicks = 0;
    const SpriteSet* sprite = actorSprite(c.world.level, a);
    const auto count = sprite != nullptr ? static_cast<std::int32_t>(sprite->frames.size()) : 0;
    // `life` serves only as a flag and is not counted down: the number of frames decides when an
    // effect ends. With 4 frames at 3 ticks each it is gone on tick 12. If the sprite is not found
    // the count is 0, so an effect ends at its first frame change, while a placed decoration keeps
    // its frame and avoids a division by zero.
    if (a.life != 0) {
        a.frame += 1;
        if (a.frame >= count) a.active = false;
    } else if (count > 0) {
        a.frame = (a.frame + 1) % count;
    }
}

void saw(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.x = static_cast<float>(double(a.x) + m.speed * a.dir);
    // The saw turns on distance from home alone and no wall is tested. The step back after turning
    // equals the step out, so it does not flip again on the next tick.
    if (std::fabs(double(a.x) - a.homeX) > kSawRange) a.dir = -a.dir;
    animateActor(a, c.world.level, m.frameTicks);
}

// ---- enemies, which act only near the view ------------------------------------------------------

// A walker at its kind's speed, animated at its frame rate.
void walker(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walkOnGround(a, c.world, m.speed, true);
    animateActor(a, c.world.level, m.frameTicks);
}

void zombie(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walkOnGround(a, c.world, m.speed, true);
    countFrames(a, m.frameTicks, kZombieFrames);
}

void skeleton(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walker(a, c, m);
    a.timer += 1;
    if (a.timer >= m.missileEvery) {
        a.timer = 0;
        // Turning comes before the throw because the bone's horizontal speed is taken from `dir`.
        // The new direction also stays after the throw. The bone starts upward at 2.6 pixels per
        // tick.
        faceHero(a, c.hero);
        c.set.spawnMissile("bone1", "bone1", double(a.x) + 8, double(a.y) + 8, 2.5 * a.dir, -2.6, 120);
    }
}

void snake(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    animateActor(a, c.world.level, m.frameTicks);
    faceHero(a, c.hero);
    a.timer += 1;
    // Testing for equality gives at most one hiss per cycle; if the hero is 120 pixels or more
    // away across at that tick, the cycle passes in silence. Height does not matter.
    if (a.timer == kSnakeHissTick && std::fabs(c.hero.centreX() - a.x) < kSnakeHissRange)
        playWorldSound(c.audio, SoundId::Hiss, 4);
    // The count is reset on reaching 141, so a cycle lasts 141 ticks.
    if (a.timer > kSnakeCycle) a.timer = 0;
}

// A walker that hops: on the floor it counts, and at its leap period it leaps toward the hero.
void hopper(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walkOnGround(a, c.world, m.speed, false);
    // Only ticks on the floor are counted, so time in the air does not shorten the wait: the teeth
    // leap after 35 floor ticks. The leap speed is set after this tick's walk and first moves the
    // actor on the next tick.
    if (actorStandsOnFloor(c.world, a)) {
        a.timer += 1;
        if (a.timer >= m.leapEvery) {
            a.timer = 0;
            a.vy = static_cast<float>(m.leapSpeed);
            faceHero(a, c.hero);
        }
    }
    animateActor(a, c.world.level, m.frameTicks);
}

void vulture(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.timer += 1;
    a.x = static_cast<float>(double(a.x) + m.speed * a.dir);
    // Height is worked out afresh from `homeY` and the running count, so it cannot drift, whereas
    // the sideways position is built up step by step. Resetting `timer` would make the vulture
    // jump in height.
    a.y = static_cast<float>(a.homeY + kVultureSwing * std::sin(kVultureRate * a.timer));
    if (std::fabs(double(a.x) - a.homeX) > kVultureRange) a.dir = -a.dir;
    animateActor(a, c.world.level, m.frameTicks);
}

// Waits above its spot, falls when the hero comes below it, rests, and rises back.
void crusher(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    switch (a.phase) {
    case 0:
        // The drop starts when the hero's centre is less than 36 pixels to either side of the
        // crusher's centre and lower than its top edge.
        if (std::fabs(c.hero.centreX() - actorCentreX(a)) < kCrusherReach && c.hero.centreY() > a.y) {
            a.phase = 1;
            a.vy = static_cast<float>(kCrusherStartFall);
        }
        break;
    case 1:
        // Speed is raised before the move, so the first falling tick covers 0.95 pixels, and the
        // limit of 6 is reached on the 13th.
        a.vy = static_cast<float>(std::min(double(a.vy) + kCrusherGravity, kCrusherMaxFall));
        a.y = static_cast<float>(double(a.y) + a.vy);
        if (actorStandsOnFloor(c.world, a) || a.y > a.homeY + kCrusherMaxDrop) {
            a.vy = 0.0f;
            a.phase = 2;
            // In this kind `timer` is used only for the rest and counts down, so it must be loaded
            // on entering phase 2.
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
            // Set exactly on the home height so that repeated drops start from the same place.
            // From here the crusher can be triggered again on the next tick.
            a.y = a.homeY;
            a.phase = 0;
        }
        break;
    default:
        break;
    }
    animateActor(a, c.world.level, m.frameTicks);
}

void hatThrower(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walker(a, c, m);
    a.timer += 1;
    if (a.timer >= m.missileEvery) {
        a.timer = 0;
        faceHero(a, c.hero);
        // Turned first, as the hat's direction comes from `dir`; the hat leaves level, with no
        // vertical speed.
        c.set.spawnMissile("hat", "hat", double(a.x) + 8, double(a.y) + 4, 2.8 * a.dir, 0.0, 110);
    }
}

void swampMonster(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    walker(a, c, m);
    a.timer += 1;
    if (a.timer >= m.missileEvery) {
        a.timer = 0;
        faceHero(a, c.hero);
        // Different sprites are passed for left and right, unlike the bone and the hat, and the
        // throw starts slightly upward.
        c.set.spawnMissile("swamp_scum_l", "swamp_scum_r", double(a.x) + 8, double(a.y) + 12, 2.4 * a.dir, -0.4, 110);
        playWorldSound(c.audio, SoundId::Puke, 5);
    }
}

void pelletShooter(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    animateActor(a, c.world.level, m.frameTicks);
    a.timer += 1;
    if (a.timer >= m.missileEvery) {
        a.timer = 0;
        // The side is chosen here without touching `dir`, so the shooter itself does not turn when
        // it fires.
        const double vx = c.hero.centreX() >= a.x ? 2.7 : -2.7;
        c.set.spawnMissile("pellet_h", "pellet_h", double(a.x) + 8, double(a.y) + 12, vx, 0.0, 120);
    }
}

void homingFlyer(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    const double dx = c.hero.centreX() - actorCentreX(a);
    const double dy = c.hero.centreY() - actorCentreY(a);
    // The lower limit of 1 prevents a division by zero when the two centres meet, and shrinks the
    // step when they are closer than a pixel. With the hero 30 right and 40 down, the distance is
    // 50 and the step is 0.69 across and 0.72 down. Tiles are not tested, so the flyer passes
    // through walls.
    const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
    a.x = static_cast<float>(double(a.x) + m.speed * dx / d);
    a.y = static_cast<float>(double(a.y) + kHomingSpeedY * dy / d);
    a.dir = dx >= 0 ? 1 : -1;
    animateActor(a, c.world.level, m.frameTicks);
}

void witch(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.timer += 1;
    const double t = a.timer;
    // The position depends only on the home position and the count, so `timer` must keep running:
    // a reset would throw the witch back to the start of her path. The cosine starts at 1, which
    // puts her 32 pixels below home at the start.
    a.x = static_cast<float>(a.homeX + kWitchSwingX * std::sin(kWitchRateX * t));
    a.y = static_cast<float>(a.homeY + kWitchSwingY * std::cos(kWitchRateY * t));
    faceHero(a, c.hero);
    animateActor(a, c.world.level, m.frameTicks);
    // The modulo times the casts without resetting the count that the flight path needs. It
    // requires a `missileEvery` other than 0 in the table.
    if (a.timer % m.missileEvery == 0) {
        const double dx = c.hero.centreX() - a.x;
        const double dy = c.hero.centreY() - a.y;
        const double d = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        // Dividing by the distance gives the zap the same speed in every direction: with the hero
        // 60 right and 80 down it flies at 1.8 and 2.4, which is 3 pixels per tick overall.
        c.set.spawnMissile("witch_zap", "witch_zap", double(a.x) + 8, double(a.y) + 14, kWitchZapSpeed * dx / d,
                           kWitchZapSpeed * dy / d, 130);
        playWorldSound(c.audio, SoundId::Witch, 6);
    }
}

// A missile from the side facing the hero: from the right edge, or 8 pixels left of the left edge.
void throwTowardHero(Actor& a, const BehaviourContext& c, const std::string& left, const std::string& right, double dy,
                     double speed, double vy, std::int32_t life) {
    // `speed` is a magnitude and gets its sign here from the hero's side, so the caller need not
    // turn the actor first, and `dir` is left alone. `dy` is measured down from the actor's top
    // edge.
    if (c.hero.centreX() >= a.x)
        c.set.spawnMissile(left, right, double(a.x) + a.w, double(a.y) + dy, speed, vy, life);
    else
        c.set.spawnMissile(left, right, double(a.x) - 8, double(a.y) + dy, -speed, vy, life);
}

void dragon(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    animateActor(a, c.world.level, m.frameTicks);
    a.timer += 1;
    // The dragon does not move, so its count serves only the fire and can restart at each throw.
    if (a.timer >= m.missileEvery) {
        a.timer = 0;
        throwTowardHero(a, c, "drag_fire", "drag_fire", 12.0, 3.2, 0.0, 110);
    }
}

void cyclops(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    // Turning, leaping and throwing share this one count, so it is never reset and each is timed
    // by its own modulo. Turns every 90 ticks and throws every 75 fall on the same tick every 450.
    a.timer += 1;
    if (a.timer % kCyclopsTurnEvery == 0) faceHero(a, c.hero);
    // The half is an integer division: with 25 hit points at creation the faster walk begins at
    // 12.
    walkOnGround(a, c.world, a.hp > a.maxHp / 2 ? m.speed : kCyclopsAngrySpeed, false);
    // Unlike the hoppers, which count floor ticks, the cyclops must be on the floor exactly on a
    // multiple of 110; if it is in the air then, that leap is skipped until the next multiple.
    if (actorStandsOnFloor(c.world, a) && a.timer % m.leapEvery == 0) {
        a.vy = static_cast<float>(m.leapSpeed);
        faceHero(a, c.hero);
        playWorldSound(c.audio, SoundId::Cyclops, 8);
    }
    if (a.timer % m.missileEvery == 0) throwTowardHero(a, c, "cyc_horn_l", "cyc_horn_r", 18.0, 3.4, -0.5, 140);
    animateActor(a, c.world.level, m.frameTicks);
}

void flyer(Actor& a, const BehaviourContext& c, const KindMotion& m) {
    a.timer += 1;
    const double t = a.timer;
    // As for the witch, the path comes from the home position and a count that must not be reset.
    // The two rates stand at 2 to 3, so the whole figure repeats about every 314 ticks. `dir` is
    // not changed.
    a.x = static_cast<float>(a.homeX + kFlyerSwingX * std::sin(kFlyerRateX * t));
    a.y = static_cast<float>(a.homeY + kFlyerSwingY * std::cos(kFlyerRateY * t));
    animateActor(a, c.world.level, m.frameTicks);
}

} // namespace

// The index is not checked, so `kind` must be one of the listed values. The row lives as long as
// the program, so the reference may be kept.
const KindMotion& kindMotion(ActorKind kind) { return kKindMotion[static_cast<std::size_t>(kind)]; }

// Kinds listed here keep running away from the view; otherwise shots would hang in place and
// pop-ups would not expire there. A kind added without a case falls to the default and acts only
// in view.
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

void runBehaviour(Actor& a, const BehaviourContext& c) {
    const KindMotion& m = kindMotion(a.kind);
    // There is no default case, so a compiler's switch warning can point out a new kind that has
    // no behaviour; such a kind would otherwise just do nothing.
    switch (a.kind) {
    case ActorKind::HorizontalPlatform:
        horizontalPlatform(a, c, m);
        break;
    case ActorKind::VerticalPlatform:
        verticalPlatform(a, c, m);
        break;
    case ActorKind::Cloud:
        cloud(a, c);
        break;
    case ActorKind::ExtraLife:
        extraLife(a, c, m);
        break;
    case ActorKind::FreedDog:
    case ActorKind::FreedCat:
        freedPet(a, c, m);
        break;
    case ActorKind::CheckpointFlag:
        checkpointFlag(a, c, m);
        break;
    case ActorKind::ScorePopup:
        scorePopup(a);
        break;
    case ActorKind::Decoration:
        decoration(a, c);
        break;
    case ActorKind::PlayerShot:
        // The shots and missiles are moved by the weapon functions, which are not given the table
        // row.
        flyRock(a, c.set, c.world, c.audio, c.events);
        break;
    case ActorKind::PlayerBomb:
        flyBomb(a, c.set, c.world, c.stats, c.audio, c.randomState, c.events, c.report);
        break;
    case ActorKind::EnemyMissile:
        flyEnemyMissile(a, c.world);
        break;
    // These kinds differ only in their table rows, so a plain new walker needs a row and a case
    // here but no function of its own.
    case ActorKind::Mouse:
    case ActorKind::Hand:
    case ActorKind::Horse:
    case ActorKind::GenericWalker:
        walker(a, c, m);
        break;
    case ActorKind::Zombie:
        zombie(a, c, m);
        break;
    case ActorKind::Skeleton:
        skeleton(a, c, m);
        break;
    case ActorKind::Snake:
        snake(a, c, m);
        break;
    case ActorKind::HoppingTeeth:
    case ActorKind::Jumper:
        hopper(a, c, m);
        break;
    case ActorKind::Vulture:
        vulture(a, c, m);
        break;
    case ActorKind::Crusher:
        crusher(a, c, m);
        break;
    case ActorKind::HatThrower:
        hatThrower(a, c, m);
        break;
    case ActorKind::Saw:
        saw(a, c, m);
        break;
    case ActorKind::SwampMonster:
        swampMonster(a, c, m);
        break;
    case ActorKind::PelletShooter:
        pelletShooter(a, c, m);
        break;
    case ActorKind::HomingFlyer:
        homingFlyer(a, c, m);
        break;
    case ActorKind::Witch:
        witch(a, c, m);
        break;
    case ActorKind::Dragon:
        dragon(a, c, m);
        break;
    case ActorKind::Cyclops:
        cyclops(a, c, m);
        break;
    case ActorKind::Flyer:
        flyer(a, c, m);
        break;
    }
}

} // namespace romp
