#include "game/WorldRender.h"

#include "ui/Draw.h"
#include "world/WorldArithmetic.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace romp {
namespace {

// Screen coordinate of an actor's level position: round(v) - camera, halves away from zero, kept in
// int range.
int screenCoordinate(float v, int camera) {
    const double r = std::round(double(v));
    if (std::isnan(r)) return -camera;
    const double s =
        std::clamp(r - static_cast<double>(camera), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    return static_cast<int>(s);
}

// The hero's screen coordinate: the world's rounding of its position, less the camera.
int heroScreenCoordinate(double v, int camera) {
    return static_cast<int>(std::clamp(static_cast<std::int64_t>(worldmath::roundToInt(v)) - camera,
                                       static_cast<std::int64_t>(INT_MIN), static_cast<std::int64_t>(INT_MAX)));
}

} // namespace

void drawActors(FrameBuffer& fb, const Level& level, const ActorSet& set, int cameraX, int cameraY) {
    for (const Actor& a : set.actors)
        if (a.active) drawActor(fb, level, a, cameraX, cameraY);
}

void drawActor(FrameBuffer& fb, const Level& level, const Actor& actor, int cameraX, int cameraY) {
    const SpriteSet* sprite = actorSprite(level, actor);
    if (sprite == nullptr) return;
    const auto count = static_cast<std::int64_t>(sprite->frames.size());
    // A frame number below 0 never occurs in play; counted from the end rather than read out of range.
    const std::int64_t index = ((std::int64_t{actor.frame} % count) + count) % count;
    const bool flashing = actor.flashTicks > 0 && actor.flashTicks % 2 == 1;
    drawSprite(fb, sprite->frame(static_cast<std::size_t>(index)), screenCoordinate(actor.x, cameraX),
               screenCoordinate(actor.y, cameraY), true, flashing ? kFlashColour : -1, kActorClipBottom);
}

void drawPlayer(FrameBuffer& fb, const Level& level, const Player& player, int cameraX, int cameraY) {
    const SpriteSet* sprite = nullptr;
    std::size_t frame = 0;
    if (!player.drawnFrame(level, sprite, frame)) return;
    drawSprite(fb, sprite->frame(frame), heroScreenCoordinate(player.x, cameraX),
               heroScreenCoordinate(player.y, cameraY), true, -1, kScreenHeight);
}

} // namespace romp
