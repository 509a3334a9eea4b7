#pragma once
// The view over the played map and the camera that follows the hero across it.

#include "world/Player.h"
#include "world/WorldLevel.h"

#include <cstdint>

namespace romp {

// The camera's view, 320 x 200 pixels: the whole frame.
inline constexpr std::int32_t kViewWidth = 320;
inline constexpr std::int32_t kViewHeight = 200;

// Moves the camera (`cameraX`, `cameraY`: the view's top-left corner in map pixels) toward the
// hero, whose rounded position less (153, 81 - look offset) puts its centre near the view's
// centre, held inside the map. With `snap` it jumps there; otherwise it closes a quarter of the
// distance (at most 6 pixels) beyond 12 pixels across or 10 down, and one pixel a step within.
void followCamera(std::int32_t& cameraX, std::int32_t& cameraY, const WorldLevel& world, const Player& hero, bool snap);

} // namespace romp
