#include "world/ActorMotion.h"

#include "world/ActorSet.h"
#include "world/Camera.h"
#include "world/CellBits.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <optional>

namespace romp {

namespace {

// The ground walker.
constexpr double kWalkerGravity = 0.28;
constexpr double kWalkerMaxFall = 5.0;
constexpr std::int32_t kLookAhead = 2; // pixels beyond the leading edge a careful walker checks

using worldmath::roundToInt;
using worldmath::truncToInt;

} // namespace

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

void countFrames(Actor& a, std::int32_t n, std::int32_t frames) {
    a.animTicks += 1;
    if (a.animTicks >= n) {
        a.animTicks = 0;
        a.frame = (a.frame + 1) % frames;
    }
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

} // namespace romp
