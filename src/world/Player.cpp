/*
 * Advances the hero by one tick and picks the sprite frame that shows it. An update runs the death
 * fall, the exit countdown, the climb or the full ground and air movement; the first three return
 * early. The full path settles the speed first, then moves across and then up or down, so the
 * vertical probes use the column already reached. Damage comes through `hurt`, which filters it,
 * or straight from the fall below the map, and both end in `takeHit`, which starts the recoil or
 * the death. Positions are stored as float, worked in double and rounded to whole pixels for most
 * map tests.
 */
#include "world/Player.h"

#include "audio/SoundCatalogue.h"
#include "world/ActorUpdate.h"
#include "world/Random.h"
#include "world/Weapons.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace romp {

namespace {

// Box points: the hands column, the chest and the knees, from the top-left corner.
constexpr std::int32_t kHandsX = 7;
constexpr std::int32_t kChestY = 8;
constexpr std::int32_t kKneesY = 30;

constexpr double kStartPosition = 64.0; // where the hero starts on a map without a start placement

// Death and exit.
constexpr double kDeathGravity = 0.25;
constexpr double kDeathMaxFall = 5.5;
constexpr double kDeathLeap = -4.2;

// Being hit.
constexpr double kHurtPushX = 2.1;
constexpr double kHurtPushY = -3.0;

// Platforms: the hero's box overlaps the platform's box narrowed by 2 on each side, and its feet
// are between 2 above where the platform was and 8 below its top.
constexpr double kRideInsetX = 2.0;
constexpr double kRideAbove = 2.0;
constexpr double kRideBelow = 8.0;

// Ladders.
constexpr double kClimbSpeedY = 1.85;
constexpr double kClimbSpeedX = 1.0;
constexpr double kLadderJump = -4.455;
constexpr std::int32_t kLadderJumpHold = 5;

// Looking up and down.
constexpr std::int32_t kLookDelay = 22; // ticks of standing still before the view moves
constexpr std::int32_t kLookStep = 2;
constexpr std::int32_t kLookReturnStep = 3;

// Running.
constexpr double kGroundAcceleration = 0.24;
constexpr double kAirAcceleration = 0.16;
constexpr double kRunSpeed = 2.65;
constexpr double kFriction = 0.12;
constexpr std::int32_t kSkidRunTicks = 45; // a run longer than this, released fast, skids
constexpr double kSkidSpeed = 2.2525;
constexpr std::int32_t kSkidSmokeTicksPerFrame = 3;
constexpr double kSkidSmokeAheadRight = 12.0; // the skid's smoke, from the box's left edge
constexpr double kSkidSmokeAheadLeft = -6.0;

// Jumping and falling.
constexpr double kJumpSpeed = -4.95;
constexpr std::int32_t kJumpHold = 11;
// Smaller than the gravity of 0.27, so holding jump does not speed the hero up: it cuts the loss
// of upward speed from 0.27 to 0.08 a tick.
constexpr double kJumpHoldLift = 0.19;
constexpr double kGravity = 0.27;
constexpr double kMaxFall = 5.6;

// Throwing.
constexpr std::int32_t kShootPoseTicks = 12;
constexpr std::int32_t kFireCooldown = 9;
constexpr double kShotAheadRight = 14.0; // start of a shot from the box's left edge
constexpr double kShotAheadLeft = -6.0;
constexpr double kShotHeight = 12.0;
constexpr double kShotHeightCrouching = 22.0;

// Walls and floors.
constexpr double kBumpSpeed = 2.385; // running into a wall faster than this bumps
constexpr std::int32_t kBumpTicks = 12;
constexpr std::int32_t kStepUp = 4;   // walking on, the hero finds a floor this far above
constexpr std::int32_t kStepDown = 6; // ... or this far below
constexpr std::int32_t kFallOutMargin = 16;

// Walking animation.
constexpr double kWalkAnimSpeed = 0.25;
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

using worldmath::roundToInt;
using worldmath::truncToInt;

// The last step is shortened to land exactly on the target: from 2 toward 0 by 3 gives 0, not -1,
// so the value does not swing around it.
std::int32_t moveToward(std::int32_t value, std::int32_t target, std::int32_t step) {
    if (value < target) return std::min(value + step, target);
    if (value > target) return std::max(value - step, target);
    return value;
}

// Highest left edge of the box on a map `widthPixels` wide (0 on a map narrower than the box).
double maxBoxX(const WorldLevel& world) {
    // The floor of 0 keeps the clamp bounds in order on a map narrower than the box.
    return std::max(0, static_cast<std::int32_t>(world.level.widthPixels) - kPlayerWidth);
}
double maxBoxY(const WorldLevel& world) {
    return std::max(0, static_cast<std::int32_t>(world.level.heightPixels) - kPlayerHeight);
}

// One climbable point is enough, so the hero still holds on when the chest is past the ladder's
// end but the knees are not.
bool atLadder(const WorldLevel& world, std::int32_t handsX, std::int32_t top) {
    return world.isClimbable(handsX, top + kChestY) || world.isClimbable(handsX, top + kKneesY);
}

bool hasFrames(const SpriteSet* sprite) { return sprite != nullptr && !sprite->frames.empty(); }

// The index may be negative, as the death countdown can run below zero: -1 with 4 frames gives 3.
// `count` must not be 0, so callers test hasFrames first.
std::size_t wrapFrame(std::int64_t frame, std::size_t count) {
    const auto n = static_cast<std::int64_t>(count);
    return static_cast<std::size_t>(((frame % n) + n) % n);
}

} // namespace

void Player::reset(const WorldLevel& world) {
    *this = Player{};
    // Starting from a default Player clears timers, speed and the death and exit flags of the
    // previous life. A saved checkpoint then wins over the map's start placement.
    facing = 1;
    invulnerableTicks = kPlayerStartInvulnerable;
    alive = true;
    if (world.checkpointSaved) {
        x = static_cast<float>(world.checkpointX);
        y = static_cast<float>(world.checkpointY);
        return;
    }
    // The first matching placement in list order decides the start; its name also gives the
    // facing, left for "main_l".
    for (const ActorPlacement& p : world.level.placements) {
        const std::string name = lowerAscii(p.spriteName);
        if (name != "main_r" && name != "main_l") continue;
        x = static_cast<float>(p.x);
        y = static_cast<float>(p.y);
        if (name == "main_l") facing = -1;
        return;
    }
    x = static_cast<float>(kStartPosition);
    y = static_cast<float>(kStartPosition);
}

void Player::update(const Controls& controls, WorldLevel& world, ActorSet& actors, GameStats& stats, AudioSystem* audio,
                    std::uint32_t& randomState, WorldEventList& events) {
    // 1-2. The death and exit animations replace the whole tick.
    if (dying) {
        // No map test is made here, so the dying hero drops through floors while x stays put.
        vy = static_cast<float>(std::min(double(vy) + kDeathGravity, kDeathMaxFall));
        y = static_cast<float>(double(y) + vy);
        dyingTicks -= 1;
        // The flag stays set and the countdown goes on below zero if updates continue.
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
    // A rising hero is left out, or a jump would be pulled straight back onto its platform.
    if (vy >= 0) {
        for (const Actor& a : actors.actors) {
            if (!a.active || !a.platform) continue;
            // Testing from the platform's old top to its new one keeps the hero aboard while it
            // moves up or down: for a top that went from 100 to 97, feet from 98 to 105 count.
            const double feet = double(y) + kPlayerHeight;
            if (double(x) + kPlayerWidth > a.x + kRideInsetX && x < double(a.x) + a.w - kRideInsetX &&
                feet >= a.prevY - kRideAbove && feet <= a.y + kRideBelow) {
                x = static_cast<float>(double(x) + (double(a.x) - a.prevX));
                y = static_cast<float>(double(a.y) - kPlayerHeight);
                vy = 0.0f;
                onGround = true;
                riding = true;
                // One platform carries the hero; going on could add the move of a second,
                // overlapping one.
                break;
            }
        }
    }

    // 5. Grabbing a ladder: up, or down while in the air, centres the hero on the ladder column.
    const std::int32_t handsX = roundToInt(x) + kHandsX;
    // On the ground, down means crouching, so there it does not grab the ladder.
    if (!climbing && atLadder(world, handsX, truncToInt(y)) && (controls.up || (controls.down && !onGround))) {
        climbing = true;
        vx = 0.0f;
        vy = 0.0f;
        // Clearing the low four bits finds the left edge of the 16-pixel column. With x at 70 the
        // hands are at 77, the column starts at 64 and x becomes 65, which puts the hands at 72,
        // mid-column.
        x = static_cast<float>((handsX & ~15) + 1);
        playWorldSound(audio, SoundId::Vine, 4);
    }

    // 6. Climbing replaces the rest of the tick.
    if (climbing) {
        onGround = false;
        crouching = false;
        skidding = false;
        if (controls.up) y = static_cast<float>(double(y) - kClimbSpeedY);
        if (controls.down) y = static_cast<float>(double(y) + kClimbSpeedY);
        if (controls.left) {
            facing = -1;
            x = static_cast<float>(double(x) - kClimbSpeedX);
        }
        if (controls.right) {
            facing = 1;
            x = static_cast<float>(double(x) + kClimbSpeedX);
        }
        // This sets the speed, but the tick still ends below without using it. The next tick moves
        // the hero, unless up or down is held at the ladder, which grabs it again.
        if (controls.jumpPressed) {
            climbing = false;
            vy = static_cast<float>(kLadderJump);
            jumpHoldTicks = kLadderJumpHold;
            playWorldSound(audio, SoundId::Jump, 5);
        } else {
            // Tested after the move, so climbing past the end lets go in this same tick and normal
            // falling starts in the next.
            const std::int32_t hands = truncToInt(double(x) + kHandsX);
            if (!world.isClimbable(hands, truncToInt(double(y) + kChestY)) &&
                !world.isClimbable(hands, truncToInt(double(y) + kKneesY)))
                climbing = false;
        }
        x = static_cast<float>(std::clamp(double(x), 0.0, maxBoxX(world)));
        y = static_cast<float>(std::clamp(double(y), 0.0, maxBoxY(world)));
        // The early return skips step 17, so special tiles have to be touched here as well.
        world.touchSpecialTiles(truncToInt(x), truncToInt(y), kPlayerWidth, kPlayerHeight, events);
        return;
    }

    // 7. Crouching.
    const bool sideways = controls.left || controls.right;
    // `onGround` still holds the result of the last vertical move or of the ride above; this
    // tick's own landing is decided in step 14.
    crouching = onGround && controls.down && !sideways;

    // 8. Looking up or down while standing still.
    if (onGround && !sideways && (controls.up || controls.down)) {
        lookTicks += 1;
        // The view first moves on the 23rd tick of holding the key, then by 2 pixels a tick up to
        // the limit. Up gives a negative offset, which raises the camera's target.
        if (lookTicks > kLookDelay)
            lookOffset = moveToward(lookOffset, controls.up ? -kLookOffsetLimit : kLookOffsetLimit, kLookStep);
    } else {
        lookTicks = 0;
        lookOffset = moveToward(lookOffset, 0, kLookReturnStep);
    }
    const double accel = onGround ? kGroundAcceleration : kAirAcceleration;

    // 9. Running, or slowing down (with a skid after a long fast run).
    if (controls.left && !controls.right && !crouching) {
        // Left and right held together reach neither running branch, so the hero slows down as if
        // both were released.
        facing = -1;
        vx = static_cast<float>(std::max(double(vx) - accel, -kRunSpeed));
        skidding = false;
        if (onGround) runTicks += 1;
    } else if (controls.right && !controls.left && !crouching) {
        facing = 1;
        vx = static_cast<float>(std::min(double(vx) + accel, kRunSpeed));
        skidding = false;
        if (onGround) runTicks += 1;
    } else {
        // The speed limit is 85 percent of kRunSpeed (2.65 x 0.85 = 2.2525). Ticks in the air do
        // not add to `runTicks` but do not clear it either, so a run broken by a jump still
        // counts.
        if (onGround && !skidding && runTicks > kSkidRunTicks && std::fabs(double(vx)) > kSkidSpeed) {
            skidding = true;
            runTicks = 0;
            playWorldSound(audio, SoundId::Skid, 4);
            actors.spawnEffect("smoke1",
                               facing > 0 ? double(x) + kSkidSmokeAheadRight : double(x) + kSkidSmokeAheadLeft,
                               double(y) + kKneesY, kSkidSmokeTicksPerFrame);
        }
        // Stopping at 0 keeps friction from reversing the hero. From 2.65 it takes 23 ticks: 22
        // steps of 0.12 leave 0.01 and the last one is cut short. The test for exact zero below
        // relies on this.
        if (vx > 0)
            vx = static_cast<float>(std::max(double(vx) - kFriction, 0.0));
        else if (vx < 0)
            vx = static_cast<float>(std::min(double(vx) + kFriction, 0.0));
        if (vx == 0) {
            skidding = false;
            runTicks = 0;
        }
    }

    // 10. Jumping: a press on the ground starts it, holding it lifts for a few more ticks.
    if (controls.jumpPressed && onGround) {
        onGround = false;
        skidding = false;
        vy = static_cast<float>(kJumpSpeed);
        jumpHoldTicks = kJumpHold;
        playWorldSound(audio, SoundId::Jump, 5);
    } else if (controls.jumpHeld && jumpHoldTicks > 0 && vy < 0) {
        // The lift needs an unbroken hold: one tick without jump held clears the count in the
        // branch below, and pressing again in the air does not bring it back.
        vy = static_cast<float>(double(vy) - kJumpHoldLift);
        jumpHoldTicks -= 1;
    } else {
        jumpHoldTicks = 0;
    }
    // Kept because step 14 clears `onGround` before looking for a floor, yet must know whether the
    // hero was walking or already falling.
    const bool wasOnGround = onGround;

    // 11. Gravity.
    if (!riding) vy = static_cast<float>(std::min(double(vy) + kGravity, kMaxFall));

    // 12. Throwing.
    if ((controls.firePressed || controls.specialPressed) && fireCooldown <= 0 &&
        actors.playerShotCount() < weaponShotLimit(stats.weapon)) {
        // Copied before the ammunition is spent: the last charge turns stats.weapon back to rocks,
        // while the sound must still match the shot just thrown.
        const std::int32_t weapon = stats.weapon;
        const bool aimUp = controls.up && !sideways;
        actors.spawnPlayerShot(weapon, double(x) + (facing > 0 ? kShotAheadRight : kShotAheadLeft),
                               double(y) + (crouching ? kShotHeightCrouching : kShotHeight), aimUp ? 0 : facing, aimUp);
        shootTicks = kShootPoseTicks;
        // Step 3 counts this down before the test, so with 9 set now the next throw is possible
        // nine ticks later.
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
    // The face is tested even when the speed is too small to change the rounded pixel, so pushing
    // slowly against a wall cannot creep into it by fractions.
    if ((vx < 0 && world.blockedLeft(startX, startY, kPlayerWidth, kPlayerHeight)) ||
        (vx > 0 && world.blockedRight(startX, startY, kPlayerWidth, kPlayerHeight))) {
        stopped = true;
    } else {
        const std::int32_t target = roundToInt(double(x) + vx);
        const std::int32_t step = target < startX ? -1 : 1;
        // Each pixel is tested before it is left, so a fast hero cannot skip a thin wall. From 100
        // at speed 2.65 the target is 103 and 100, 101 and 102 are tested; a block found at 102
        // stops the hero there.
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
        // The limit is 90 percent of kRunSpeed and must be read before the speed is cleared below.
        if (std::fabs(double(vx)) > kBumpSpeed && onGround) {
            bumpTicks = kBumpTicks;
            playWorldSound(audio, SoundId::Bonk, 4);
        }
        vx = 0.0f;
        x = static_cast<float>(stopX);
    } else {
        x = static_cast<float>(double(x) + vx);
    }

    // 14. Vertical move: landing on slopes and floors, stepping down small drops, ceilings.
    if (!riding) {
        // Standing has to be earned again in every tick that is not a ride; if no search below
        // lands the hero, it is in the air.
        onGround = false;
        const std::int32_t bx = roundToInt(x);
        const std::int32_t by = roundToInt(y);
        const std::int32_t nextY = roundToInt(double(y) + vy);
        const auto land = [&](std::int32_t top) {
            y = static_cast<float>(top);
            vy = 0.0f;
            onGround = true;
        };
        const auto floorAt = [&](std::int32_t top) {
            return world.standsOnFloor(bx, top, kPlayerWidth, kPlayerHeight);
        };
        if (vy >= 0) {
            // The probe follows the hands column from the old feet height to the new one and is
            // tried first, so its surface wins over a floor under the whole box. It returns a feet
            // height, hence the box height taken off for `land`.
            const std::optional<std::int32_t> surface =
                world.groundProbe(bx + kHandsX, startY + kPlayerHeight, nextY + kPlayerHeight, wasOnGround);
            bool found = false;
            if (surface) {
                land(*surface - kPlayerHeight);
                found = true;
            } else if (floorAt(by)) {
                land(by);
                found = true;
            }
            if (!found && wasOnGround) {
                // Searches from the highest row down, so the upper of two floors wins: at row 100
                // it tries 96 to 106. This carries a walking hero over small ledges and keeps it
                // on the ground over small drops.
                for (std::int32_t r = by - kStepUp; r <= by + kStepDown; ++r) {
                    if (floorAt(r)) {
                        land(r);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                // Tests the rows passed in this tick, so a fast fall cannot jump over a floor.
                // From 100 at speed 5.6 these are 100 to 105; row 106 is tested after the move
                // below.
                for (std::int32_t r = by; r < nextY; ++r) {
                    if (floorAt(r)) {
                        land(r);
                        found = true;
                        break;
                    }
                }
            }
            if (!found) {
                y = static_cast<float>(double(y) + vy);
                const std::int32_t rounded = roundToInt(y);
                if (floorAt(rounded)) land(rounded);
            }
        } else {
            bool hit = false;
            // Climbs row by row and stops at the first one with a ceiling above it. Clearing the
            // hold count keeps a held jump from adding lift after the knock.
            for (std::int32_t r = by; r > nextY; --r) {
                if (world.blockedAbove(bx, r, kPlayerWidth, kPlayerHeight)) {
                    y = static_cast<float>(r);
                    vy = 0.0f;
                    jumpHoldTicks = 0;
                    hit = true;
                    break;
                }
            }
            if (!hit) y = static_cast<float>(double(y) + vy);
        }
    }

    // 15. Bounds; below the bottom of the map the hero is lost.
    x = static_cast<float>(std::clamp(double(x), 0.0, maxBoxX(world)));
    if (double(y) > static_cast<std::int32_t>(world.level.heightPixels) + kFallOutMargin && !stats.godMode) {
        // Calls `takeHit` directly, so the invulnerable ticks that `hurt` respects do not save a
        // hero who fell out.
        takeHit(kFallOutDamage, -facing, stats, audio, randomState);
        return;
    }

    // 16. Walking animation.
    if (onGround && !skidding && std::fabs(double(vx)) > kWalkAnimSpeed) {
        walkFrameTicks += 1;
        if (walkFrameTicks > kWalkFrameTicks) {
            walkFrameTicks = 0;
            // Frame 0 is the standing pose, so the walk cycles through 1 to 6: 0 leads to 1 and 6
            // leads back to 1. A frame changes on every fifth walking tick.
            walkFrame = walkFrame % kWalkFrames + 1;
        }
    } else {
        walkFrame = 0;
        walkFrameTicks = 0;
    }

    // 17. Special tiles under the box.
    world.touchSpecialTiles(roundToInt(x), roundToInt(y), kPlayerWidth, kPlayerHeight, events);
}

void Player::hurt(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
                  std::uint32_t& randomState) {
    if (dying || exiting || stats.godMode) return;
    // Damage of kHeavyDamage or more gets through the blinking time after a hit, but not through
    // god mode, death or the exit.
    if (damage < kHeavyDamage && invulnerableTicks > 0) return;
    takeHit(damage, direction, stats, audio, randomState);
}

void Player::takeHit(std::int32_t damage, std::int32_t direction, GameStats& stats, AudioSystem* audio,
                     std::uint32_t& randomState) {
    // Worked in 64 bits so that extreme values cannot overflow. Health stops at 0: 3 less 5 gives
    // 0, which takes the death branch.
    stats.health = static_cast<std::int32_t>(
        std::clamp(std::int64_t{stats.health} - std::int64_t{damage}, std::int64_t{0}, std::int64_t{INT_MAX}));
    if (stats.health > 0) {
        invulnerableTicks = kPlayerHurtInvulnerable;
        climbing = false;
        onGround = false;
        // A direction of 0 means the source gave no side, so the hero is thrown back against its
        // facing.
        vx = static_cast<float>(kHurtPushX * (direction != 0 ? direction : -facing));
        vy = static_cast<float>(kHurtPushY);
        static constexpr SoundId kHurtSounds[3] = {SoundId::Whoa, SoundId::Ouch, SoundId::Aahh};
        playWorldSound(audio, kHurtSounds[randomDraw(randomState) % 3], 8);
    } else {
        alive = false;
        dying = true;
        dyingTicks = kPlayerDyingTicks;
        vx = 0.0f;
        // The leap is played out by the dying branch of `update`: the hero rises for 16 ticks,
        // then falls.
        vy = static_cast<float>(kDeathLeap);
        playWorldSound(audio, SoundId::Death, 10);
    }
}

void Player::startExit(AudioSystem* audio) {
    // A repeated call must not restart the countdown or the sound, and a dying hero cannot finish
    // the level.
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
        // `dyingTicks` counts down, so this index falls as time passes, while the exit index below
        // grows from 0.
        index = dyingTicks / kDeathFrameTicks;
    } else if (exiting) {
        sprite = level.findSprite("main_exit");
        index = (kPlayerExitTicks - exitTicks) / kExitFrameTicks;
    } else {
        // Hides the hero in alternate groups of three ticks: with 8 to 6 left it is drawn, with 5
        // to 3 it is not, and with 2 or 1 it is drawn again.
        if (invulnerableTicks > 0 && (invulnerableTicks / kBlinkTicks) % 2 != 0) return false;
        sprite = level.findSprite(facing < 0 ? "main_l" : "main_r");
        if (!hasFrames(sprite)) return false;
        // The order of the tests sets which pose wins, a bump over a throw and a throw over a
        // skid. The frame counts let a shorter sprite fall through to a later pose.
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
            index = vy < 0 ? kFrameRising : kFrameFalling;
        else if (crouching && n > kFrameCrouch)
            index = kFrameCrouch;
        else
            index = walkFrame;
    }
    if (!hasFrames(sprite)) return false;
    // Also brings a walk frame beyond the end of a short sprite back into range.
    frame = wrapFrame(index, sprite->frames.size());
    return true;
}

} // namespace romp
