#pragma once
// The catalogue of actor kinds: which placement names make each kind, its box, hit points by skill,
// score, flags, starting velocity and the sprite names it is drawn with. Placements become actors
// through it at every level start.

#include "level/Level.h"
#include "world/Actor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace romp {

// How a placed actor's two sprite names are chosen.
enum class ActorNaming : std::uint8_t {
    Placement,  // both names are the placement's lower-cased name
    Pair,       // name = left; nameRight = right when the level has that sprite, else left
    PreferLeft, // both names = left when the level has that sprite, else right
};

struct ActorKindInfo {
    ActorKind kind;
    std::array<std::string_view, 4> placementNames; // lower-case; unused slots are empty
    std::string_view placementPrefix;               // also any name beginning with this; empty = none
    ActorNaming naming;
    std::string_view leftName; // the names of Pair and PreferLeft
    std::string_view rightName;
    std::int32_t w; // box; 0 = the size of the first frame of the placement's sprite
    std::int32_t h;
    std::array<std::int32_t, 3> hp; // hit points on Hard, Medium, Easy
    std::int32_t points;            // score for killing it
    bool harmful;
    bool shootable;
    bool platform;
    bool boss;
    double vx; // starting velocity, stored into the actor's float fields
    double vy;
};

// Every row of the catalogue, indexed by kind number.
std::span<const ActorKindInfo, kActorKindCount> actorCatalogue();

const ActorKindInfo& actorKindInfo(ActorKind kind);

// The column of the hit-point table for a skill: 0 Hard, 2 Easy, anything else Medium.
int skillColumn(std::int32_t skill);

// The kind a lower-cased placement name makes: the first matching row in the order 13..29, 0, 1, 2,
// 3, 4, 9, 31; a name that matches none is a generic walker.
ActorKind placementKind(std::string_view lowerName);

// The box a placed actor gets from its sprite before its kind applies: the first frame's visible
// width by height, each clamped to 10..64 with 0 read as 20 (width) and 24 (height); the default
// 24 x 32 when the level has no such sprite or the sprite has no frames.
void sizeFromSprite(const Level& level, std::string_view lowerName, std::int32_t& w, std::int32_t& h);

// The kind's box (when the row gives one), hit points for `skill` (maxHp too), points, flags and
// velocity, over whatever `actor` holds.
void applyKindInfo(Actor& actor, const ActorKindInfo& info, std::int32_t skill);

// The actor a placement makes at level start, or nothing for the hero's start ("main_r", "main_l").
std::optional<Actor> actorFromPlacement(const ActorPlacement& placement, const Level& level, std::int32_t skill);

} // namespace romp
