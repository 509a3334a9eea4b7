#include "world/Player.h"

#include "audio/SoundCatalogue.h"
#include "game/Random.h"
#include "ui/Draw.h"
#include "world/ActorUpdate.h"
#include "world/Weapons.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace romp {

static_assert(kPlayerWidth == kHeroWidth && kPlayerHeight == kHeroHeight, "the actors see the hero's own box");

namespace {

// Box points: the hands column, the chest and the knees, from the top-left corner.
constexpr std::int32_t kHandsX = 7;
constexpr std::int32_t kChestY = 8;
constexpr std::int32_t kKneesY = 30;

constexpr float kStartPosition = 64.0f; // where the hero starts on a map without a start placement

// Death and exit.
constexpr float kDeathGravity = 0.25f;
constexpr float kDeathMaxFall = 5.5f;
constexpr float kDeathLeap = -4.2f;

// Being hit.
constexpr float kHurtPushX = 2.1f;
constexpr float kHurtPushY = -3.0f;

// Platforms: the hero's box overlaps the platform's box narrowed by 2 on each side, and its feet
// are between 2 above where the platform was and 8 below its top.
constexpr float kRideInsetX = 2.0f;
constexpr float kRideAbove = 2.0f;
constexpr float kRideBelow = 8.0f;

// Ladders.
constexpr float kClimbSpeedY = 1.85f;
constexpr float kClimbSpeedX = 1.0f;
constexpr float kLadderJump = -4.455f;
constexpr std::int32_t kLadderJumpHold = 5;

// Looking up and down.
constexpr std::int32_t kLookDelay = 22; // ticks of standing still before the view moves
constexpr std::int32_t kLookStep = 2;
constexpr std::int32_t kLookReturnStep = 3;

// Running.
constexpr float kGroundAcceleration = 0.24f;
constexpr float kAirAcceleration = 0.16f;
constexpr float kRunSpeed = 2.65f;
constexpr float kFriction = 0.12f;
constexpr std::int32_t kSkidRunTicks = 45; // a run longer than this, released fast, skids
constexpr float kSkidSpeed = 2.2525f;
constexpr std::int32_t kSkidSmokeTicksPerFrame = 3;

// Jumping and falling.
constexpr float kJumpSpeed = -4.95f;
constexpr std::int32_t kJumpHold = 11;
constexpr float kJumpHoldLift = 0.19f;
constexpr float kGravity = 0.27f;
constexpr float kMaxFall = 5.6f;

// Throwing.
constexpr std::int32_t kShootPoseTicks = 12;
constexpr std::int32_t kFireCooldown = 9;
constexpr float kShotAheadRight = 14.0f; // start of a shot from the box's left edge
constexpr float kShotAheadLeft = -6.0f;
constexpr float kShotHeight = 12.0f;
constexpr float kShotHeightCrouching = 22.0f;

// Walls and floors.
constexpr float kBumpSpeed = 2.385f; // running into a wall faster than this bumps
constexpr std::int32_t kBumpTicks = 12;
constexpr std::int32_t kStepUp = 4;   // walking on, the hero finds a floor this far above
constexpr std::int32_t kStepDown = 6; // ... or this far below
constexpr std::int32_t kFallOutMargin = 16;

// Walking animation.
constexpr float kWalkAnimSpeed = 0.25f;
constexpr std::int32_t kWalkFrameTicks = 4;
constexpr std::int32_t kWalkFrames = 6;

// Drawing: the pose frames of "main_l" / "main_r".
constexpr std::int32_t kFrameRising = 7;
constexpr std::int32_t kFrameFalling = 8;
constexpr std::int32_t kFrameClimbA = 9;
constexpr std::int32_t kFrameClimbB = 10;
constexpr std::int32_t kFrameCrouch = 11;
constexpr std::int32_t kFrameThrowEnd = 12;
constexpr std::int32_t kFrameThrow = 13;
constexpr std::int32_t kFrameSkid = 14;
constexpr std::int32_t kFrameBump = 18;
constexpr std::int32_t kThrowEndTicks = 6; // the last ticks of the throwing pose show its end frame
constexpr std::int32_t kClimbFramePixels = 8;
constexpr std::int32_t kDeathFrameTicks = 8;
constexpr std::int32_t kExitFrameTicks = 12;
constexpr std::int32_t kBlinkTicks = 3;

// Whole-pixel positions saturate at 2^30, far outside any map, so the small offsets the tests add
// to them (the box size, a few pixels of search) never overflow.
constexpr double kCoordinateLimit = 1073741824.0;

// A real number as a whole pixel, saturating (NaN gives 0).
std::int32_t clampedInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}
// round(): halves away from zero.
std::int32_t roundToInt(float v) { return clampedInt(std::round(static_cast<double>(v))); }
// trunc(): toward zero.
std::int32_t truncToInt(float v) { return clampedInt(std::trunc(static_cast<double>(v))); }

std::int32_t moveToward(std::int32_t value, std::int32_t target, std::int32_t step) {
    if (value < target) return std::min(value + step, target);
    if (value > target) return std::max(value - step, target);
    return value;
}

// Highest left edge of the box on a map `widthPixels` wide (0 on a map narrower than the box).
float maxBoxX(const WorldLevel& world) {
    return static_cast<float>(std::max(0, static_cast<std::int32_t>(world.level.widthPixels) - kPlayerWidth));
}
float maxBoxY(const WorldLevel& world) {
    return static_cast<float>(std::max(0, static_cast<std::int32_t>(world.level.heightPixels) - kPlayerHeight));
}

bool atLadder(const WorldLevel& world, std::int32_t handsX, std::int32_t top) {
    return world.isClimbable(handsX, top + kChestY) || world.isClimbable(handsX, top + kKneesY);
}

bool hasFrames(const SpriteSet* sprite) { return sprite != nullptr && !sprite->frames.empty(); }

std::size_t wrapFrame(std::int64_t frame, std::size_t count) {
    const auto n = static_cast<std::int64_t>(count);
    return static_cast<std::size_t>(((frame % n) + n) % n);
}

} // namespace

void Player::reset(const WorldLevel& world, const GameStats& stats) {
    *this = Player{};
    facing = 1;
    invulnerableTicks = kPlayerStartInvulnerable;
    alive = true;
    if (stats.checkpointSaved) {
        x = static_cast<float>(stats.checkpointX);
        y = static_cast<float>(stats.checkpointY);
        return;
    }
    for (const ActorPlacement& p : world.level.placements) {
        const std::string name = lowerAscii(p.spriteName);
        if (name != "main_r" && name != "main_l") continue;
        x = static_cast<float>(p.x);
        y = static_cast<float>(p.y);
        if (name == "main_l") facing = -1;
        return;
    }
    x = kStartPosition;
    y = kStartPosition;
}

void Player::update(const Controls& controls, WorldLevel& world, ActorSet& actors, GameStats& stats, AudioSystem* audio,
                    std::uint32_t& randomState, WorldEventList& events) {
    // 1-2. The death and exit animations replace the whole tick.
    if (dying) {
        vy = std::min(vy + kDeathGravity, kDeathMaxFall);
        y += vy;
        dyingTicks -= 1;
        if (dyingTicks <= 0) deathDone = true;
        return;
    }
    if (exiting) {
        exitTicks -= 1;
        if (exitTicks <= 0) exitDone = true;
        return;
    }

    // 3. Timers.
    if (invulnerableTicks > 0) --invulnerableTicks;
    if (shootTicks > 0) --shootTicks;
    if (fireCooldown > 0) --fireCooldown;
    if (bumpTicks > 0) --bumpTicks;

    // 4. Riding: a platform under the feet carries the hero by its last move.
    bool riding = false;
    if (vy >= 0.0f) {
        for (const Actor& a : actors.actors) {
            if (!a.active || !a.platform) continue;
            const float feet = y + static_cast<float>(kPlayerHeight);
            if (x + static_cast<float>(kPlayerWidth) > a.x + kRideInsetX &&
                x < a.x + static_cast<float>(a.w) - kRideInsetX && feet >= a.prevY - kRideAbove &&
                feet <= a.y + kRideBelow) {
                x += a.x - a.prevX;
                y = a.y - static_cast<float>(kPlayerHeight);
                vy = 0.0f;
                onGround = true;
                riding = true;
                break;
            }
        }
    }

    // 5. Grabbing a ladder: up, or down while in the air, centres the hero on the ladder column.
    const std::int32_t handsX = roundToInt(x) + kHandsX;
    if (!climbing && atLadder(world, handsX, truncToInt(y)) && (controls.up || (controls.down && !onGround))) {
        climbing = true;
        vx = 0.0f;
        vy = 0.0f;
        x = static_cast<float>((handsX & ~15) + 1);
        playWorldSound(audio, SoundId::Vine, 4);
    }

    // 6. Climbing replaces the rest of the tick.
    if (climbing) {
        onGround = false;
        crouching = false;
        skidding = false;
        if (controls.up) y += -kClimbSpeedY;
        if (controls.down) y += kClimbSpeedY;
        if (controls.left) {
            facing = -1;
            x += -kClimbSpeedX;
        }
        if (controls.right) {
            facing = 1;
            x += kClimbSpeedX;
        }
        if (controls.jumpPressed) {
            climbing = false;
            vy = kLadderJump;
            jumpHoldTicks = kLadderJumpHold;
            playWorldSound(audio, SoundId::Jump, 5);
        } else {
            const std::int32_t hands = truncToInt(x + static_cast<float>(kHandsX));
            if (!world.isClimbable(hands, truncToInt(y + static_cast<float>(kChestY))) &&
                !world.isClimbable(hands, truncToInt(y + static_cast<float>(kKneesY))))
                climbing = false;
        }
        x = std::clamp(x, 0.0f, maxBoxX(world));
        y = std::clamp(y, 0.0f, maxBoxY(world));
        world.touchSpecialTiles(truncToInt(x), truncToInt(y), kPlayerWidth, kPlayerHeight, stats, events);
        return;
    }

    // 7. Crouching.
    const bool sideways = controls.left || controls.right;
    crouching = onGround && controls.down && !sideways;

    // 8. Looking up or down while standing still.
    if (onGround && !sideways && (controls.up || controls.down)) {
        lookTicks += 1;
        if (lookTicks > kLookDelay)
            lookOffset = moveToward(lookOffset, controls.up ? -kLookOffsetLimit : kLookOffsetLimit, kLookStep);
    } else {
        lookTicks = 0;
        lookOffset = moveToward(lookOffset, 0, kLookReturnStep);
    }
    const float accel = onGround ? kGroundAcceleration : kAirAcceleration;

    // 9. Running, or slowing down (with a skid after a long fast run).
    if (controls.left && !controls.right && !crouching) {
        facing = -1;
        vx = std::max(vx - accel, -kRunSpeed);
        skidding = false;
        if (onGround) runTicks += 1;
    } else if (controls.right && !controls.left && !crouching) {
        facing = 1;
        vx = std::min(vx + accel, kRunSpeed);
        skidding = false;
        if (onGround) runTicks += 1;
    } else {
        if (onGround && !skidding && runTicks > kSkidRunTicks && std::fabs(vx) > kSkidSpeed) {
            skidding = true;
            runTicks = 0;
            playWorldSound(audio, SoundId::Skid, 4);
            actors.spawnEffect("smoke1", facing > 0 ? x + 12.0f : x - 6.0f, y + static_cast<float>(kKneesY),
                               kSkidSmokeTicksPerFrame);
        }
        if (vx > 0.0f)
            vx = std::max(vx - kFriction, 0.0f);
        else if (vx < 0.0f)
            vx = std::min(vx + kFriction, 0.0f);
        if (vx == 0.0f) {
            skidding = false;
            runTicks = 0;
        }
    }

    // 10. Jumping: a press on the ground starts it, holding it lifts for a few more ticks.
    if (controls.jumpPressed && onGround) {
        onGround = false;
        skidding = false;
        vy = kJumpSpeed;
        jumpHoldTicks = kJumpHold;
        playWorldSound(audio, SoundId::Jump, 5);
    } else if (controls.jumpHeld && jumpHoldTicks > 0 && vy < 0.0f) {
        vy -= kJumpHoldLift;
        jumpHoldTicks -= 1;
    } else {
        jumpHoldTicks = 0;
    }
    const bool wasOnGround = onGround;

    // 11. Gravity.
    if (!riding) vy = std::min(vy + kGravity, kMaxFall);

    // 12. Throwing.
    if ((controls.firePressed || controls.specialPressed) && fireCooldown <= 0 &&
        actors.playerShotCount() < weaponShotLimit(stats.weapon)) {
        const std::int32_t weapon = stats.weapon;
        const bool aimUp = controls.up && !sideways;
        actors.spawnPlayerShot(weapon, facing > 0 ? x + kShotAheadRight : x + kShotAheadLeft,
                               y + (crouching ? kShotHeightCrouching : kShotHeight), aimUp ? 0 : facing, aimUp);
        shootTicks = kShootPoseTicks;
        fireCooldown = kFireCooldown;
        if (weapon != kWeaponRocks) {
            stats.ammo -= 1;
            // A weapon without charges left also goes back to rocks.
            if (stats.ammo <= 0) stats.weapon = static_cast<std::uint8_t>(kWeaponRocks);
        }
        playWorldSound(audio, weapon == kWeaponRocks ? SoundId::Slishot1 : SoundId::Slishot3, 5);
    }

    // 13. Horizontal move, one whole pixel at a time against the walls.
    const std::int32_t startX = roundToInt(x);
    const std::int32_t startY = roundToInt(y);
    bool stopped = false;
    std::int32_t stopX = startX;
    if ((vx < 0.0f && world.blockedLeft(startX, startY, kPlayerWidth, kPlayerHeight)) ||
        (vx > 0.0f && world.blockedRight(startX, startY, kPlayerWidth, kPlayerHeight))) {
        stopped = true;
    } else {
        const std::int32_t target = roundToInt(x + vx);
        const std::int32_t step = target < startX ? -1 : 1;
        for (std::int32_t p = startX; p != target; p += step) {
            const bool blocked = step < 0 ? world.blockedLeft(p, startY, kPlayerWidth, kPlayerHeight)
                                          : world.blockedRight(p, startY, kPlayerWidth, kPlayerHeight);
            if (blocked) {
                stopped = true;
                stopX = p;
                break;
            }
        }
    }
    if (stopped) {
        if (std::fabs(vx) > kBumpSpeed && onGround) {
            bumpTicks = kBumpTicks;
            playWorldSound(audio, SoundId::Bonk, 4);
        }
        vx = 0.0f;
        x = static_cast<float>(stopX);
    } else {
        x += vx;
    }

    // 14. Vertical move: landing on slopes and floors, stepping down small drops, ceilings.
    if (!riding) {
        onGround = false;
        const std::int32_t bx = roundToInt(x);
        const std::int32_t by = roundToInt(y);
        const std::int32_t nextY = roundToInt(y + vy);
        const auto land = [&](float top) {
            y = top;
            vy = 0.0f;
            onGround = true;
        };
        const auto floorAt = [&](std::int32_t top) {
            return world.standsOnFloor(bx, top, kPlayerWidth, kPlayerHeight);
        };
        if (vy >= 0.0f) {
            const std::optional<std::int32_t> surface =
                world.groundProbe(bx + kHandsX, startY + kPlayerHeight, nextY + kPlayerHeight, wasOnGround);
            bool found = false;
            if (surface) {
                land(static_cast<float>(*surface - kPlayerHeight));
                found = true;
            } else if (floorAt(by)) {
                land(static_cast<float>(by));
                found = true;
            }
            if (!found && wasOnGround) {
                for (std::int32_t r = by - kStepUp; r <= by + kStepDown; ++r) {
                    if (floorAt(r)) {
                        land(static_cast<float>(r));
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                for (std::int32_t r = by; r < nextY; ++r) {
                    if (floorAt(r)) {
                        land(static_cast<float>(r));
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                y += vy;
                const std::int32_t rounded = roundToInt(y);
                if (floorAt(rounded)) land(static_cast<float>(rounded));
            }
        } else {
            bool hit = false;
            for (std::int32_t r = by; r > nextY; --r) {
                if (world.blockedAbove(bx, r, kPlayerWidth, kPlayerHeight)) {
                    y = static_cast<float>(r);
                    vy = 0.0f;
                    jumpHoldTicks = 0;
                    hit = true;
                    break;
                }
            }
            if (!hit) y += vy;
        }
    }

    // 15. Bounds; below the bottom of the map the hero is lost.
    x = std::clamp(x, 0.0f, maxBoxX(world));
    if (y > static_cast<float>(static_cast<std::int32_t>(world.level.heightPixels) + kFallOutMargin) &&
        !stats.godMode) {
        takeHit(kFallOutDamage, -facing, stats, audio, randomState);
        return;
    }

    // 16. Walking animation.
    if (onGround && !skidding && std::fabs(vx) > kWalkAnimSpeed) {
        walkFrameTicks += 1;
        if (walkFrameTicks > kWalkFrameTicks) {
            walkFrameTicks = 0;
            walkFrame = walkFrame % kWalkFrames + 1;
        }
    } else {
        walkFrame = 0;
        walkFrameTicks = 0;
    }

    // 17. Special tiles under the box.
    world.touchSpecialTiles(roundToInt(x), roundToInt(y), kPlayerWidth, kPlayerHeight, stats, events);
}

void Player::hurt(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
                  std::uint32_t& randomState) {
    if (dying || exiting || stats.godMode) return;
    if (damage < kHeavyDamage && invulnerableTicks > 0) return;
    takeHit(damage, direction, stats, audio, randomState);
}

void Player::takeHit(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
                     std::uint32_t& randomState) {
    stats.health = static_cast<std::int32_t>(
        std::clamp(std::int64_t{stats.health} - std::int64_t{damage}, std::int64_t{0}, std::int64_t{INT_MAX}));
    if (stats.health > 0) {
        invulnerableTicks = kPlayerHurtInvulnerable;
        climbing = false;
        onGround = false;
        vx = kHurtPushX * static_cast<float>(direction != 0 ? direction : -facing);
        vy = kHurtPushY;
        static constexpr SoundId kHurtSounds[3] = {SoundId::Whoa, SoundId::Ouch, SoundId::Aahh};
        playWorldSound(audio, kHurtSounds[randomDraw(randomState) % 3], 8);
    } else {
        alive = false;
        dying = true;
        dyingTicks = kPlayerDyingTicks;
        vx = 0.0f;
        vy = kDeathLeap;
        playWorldSound(audio, SoundId::Death, 10);
    }
}

void Player::startExit(AudioSystem* audio) {
    if (exiting || dying) return;
    exiting = true;
    exitTicks = kPlayerExitTicks;
    vx = 0.0f;
    vy = 0.0f;
    playWorldSound(audio, SoundId::Excelent, 10);
}

bool Player::drawnFrame(const Level& level, const SpriteSet*& sprite, std::size_t& frame) const {
    sprite = nullptr;
    frame = 0;
    std::int64_t index = 0;
    if (dying) {
        sprite = level.findSprite("main_die");
        index = dyingTicks / kDeathFrameTicks;
    } else if (exiting) {
        sprite = level.findSprite("main_exit");
        index = (kPlayerExitTicks - exitTicks) / kExitFrameTicks;
    } else {
        if (invulnerableTicks > 0 && (invulnerableTicks / kBlinkTicks) % 2 != 0) return false;
        sprite = level.findSprite(facing < 0 ? "main_l" : "main_r");
        if (!hasFrames(sprite)) return false;
        const auto n = static_cast<std::int64_t>(sprite->frames.size());
        if (bumpTicks > 0 && n >= kFrameBump + 1)
            index = kFrameBump;
        else if (shootTicks > kThrowEndTicks && n >= kFrameSkid)
            index = kFrameThrow;
        else if (shootTicks >= 1 && shootTicks <= kThrowEndTicks && n >= kFrameSkid)
            index = kFrameThrowEnd;
        else if (skidding && n > kFrameSkid)
            index = kFrameSkid;
        else if (climbing && n > kFrameClimbB)
            index = (truncToInt(y) / kClimbFramePixels) % 2 != 0 ? kFrameClimbB : kFrameClimbA;
        else if (!onGround && n >= kFrameFalling + 1)
            index = vy < 0.0f ? kFrameRising : kFrameFalling;
        else if (crouching && n > kFrameCrouch)
            index = kFrameCrouch;
        else
            index = walkFrame;
    }
    if (!hasFrames(sprite)) return false;
    frame = wrapFrame(index, sprite->frames.size());
    return true;
}

void Player::draw(FrameBuffer& fb, const Level& level, int cameraX, int cameraY) const {
    const SpriteSet* sprite = nullptr;
    std::size_t frame = 0;
    if (!drawnFrame(level, sprite, frame)) return;
    const auto screen = [](float v, int camera) {
        return static_cast<int>(std::clamp(static_cast<std::int64_t>(roundToInt(v)) - camera,
                                           static_cast<std::int64_t>(INT_MIN), static_cast<std::int64_t>(INT_MAX)));
    };
    drawSprite(fb, sprite->frame(frame), screen(x, cameraX), screen(y, cameraY), true, -1, kScreenHeight);
}

} // namespace romp
