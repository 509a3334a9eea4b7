/*
 * Starts an actor whose home and previous positions equal its own.
 */
#include "world/Actor.h"

#include <utility>

namespace romp {

Actor makeActor(ActorKind kind, std::string spriteName, float x, float y) {
    Actor a;
    a.kind = kind;
    // Copied first, because the move below gives the string away.
    a.nameRight = spriteName;
    a.name = std::move(spriteName);
    a.x = x;
    a.y = y;
    a.homeX = x;
    a.homeY = y;
    a.prevX = x;
    a.prevY = y;
    return a;
}

} // namespace romp
