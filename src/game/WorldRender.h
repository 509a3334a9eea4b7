#pragma once
// Drawing the played world over its tile map: every active actor, then the hero, each at its
// rounded position seen from the camera.

#include "display/FrameBuffer.h"
#include "level/Level.h"
#include "world/Actor.h"
#include "world/ActorSet.h"
#include "world/Camera.h"
#include "world/Player.h"

#include <cstdint>

namespace romp {

// The camera's view is the whole frame.
static_assert(kViewWidth == kScreenWidth && kViewHeight == kScreenHeight);

inline constexpr std::uint8_t kFlashColour = 15;       // white: the colour of an actor's hit flash
inline constexpr int kActorClipBottom = kScreenHeight; // actors are drawn down to the last row

// Every active actor of the set's live list, in order.
void drawActors(FrameBuffer& fb, const Level& level, const ActorSet& set, int cameraX, int cameraY);

// One actor: the right-facing sprite when it faces right and has one, else its default sprite
// (`actorSprite`); frame `frame` modulo the frame count, white throughout on odd flash ticks.
void drawActor(FrameBuffer& fb, const Level& level, const Actor& actor, int cameraX, int cameraY);

// The hero's pose (`Player::drawnFrame`), clipped at the bottom of the view.
void drawPlayer(FrameBuffer& fb, const Level& level, const Player& player, int cameraX, int cameraY);

} // namespace romp
