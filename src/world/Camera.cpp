#include "world/Camera.h"

#include "world/WorldArithmetic.h"

#include <algorithm>

namespace romp {
namespace {

constexpr std::int32_t kCameraHeroOffsetX = 153; // puts the hero's centre near the view's centre
constexpr std::int32_t kCameraHeroOffsetY = 81;
constexpr std::int64_t kCameraFollowThresholdX = 12; // beyond this the camera closes a quarter of the distance
constexpr std::int64_t kCameraFollowThresholdY = 10;
constexpr std::int64_t kCameraMaxStep = 6; // pixels per step at most

// One axis of the follow: a quarter of the distance (toward zero) limited to 6 beyond the
// threshold, else one pixel toward the target.
std::int64_t followAxis(std::int64_t camera, std::int64_t target, std::int64_t threshold) {
    const std::int64_t d = target - camera;
    if (d > threshold || d < -threshold)
        return camera + std::clamp<std::int64_t>(d / 4, -kCameraMaxStep, kCameraMaxStep);
    if (d > 0) return camera + 1;
    if (d < 0) return camera - 1;
    return camera;
}

} // namespace

void followCamera(std::int32_t& cameraX, std::int32_t& cameraY, const WorldLevel& world, const Player& hero,
                  bool snap) {
    const std::int64_t w = world.level.widthPixels;
    const std::int64_t h = world.level.heightPixels;
    const std::int64_t maxX = w > kViewWidth ? w - kViewWidth : 0;
    const std::int64_t maxY = h > kViewHeight ? h - kViewHeight : 0;
    // The hero's rounded position saturates far outside any map, so the clamp below decides.
    const std::int64_t tx =
        std::clamp<std::int64_t>(std::int64_t{worldmath::roundToInt(hero.x)} - kCameraHeroOffsetX, 0, maxX);
    const std::int64_t ty = std::clamp<std::int64_t>(
        std::int64_t{worldmath::roundToInt(hero.y)} + hero.lookOffset - kCameraHeroOffsetY, 0, maxY);
    std::int64_t x = tx;
    std::int64_t y = ty;
    if (!snap) {
        x = std::clamp<std::int64_t>(followAxis(cameraX, tx, kCameraFollowThresholdX), 0, maxX);
        y = std::clamp<std::int64_t>(followAxis(cameraY, ty, kCameraFollowThresholdY), 0, maxY);
    }
    cameraX = static_cast<std::int32_t>(x);
    cameraY = static_cast<std::int32_t>(y);
}

} // namespace romp
