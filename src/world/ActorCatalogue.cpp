/*
 * Holds one constant row of settings per actor kind and turns a level's placements into actors
 * from it. A placement name is lower-cased, matched against the rows in a fixed order to find its
 * kind, and the new actor then gets a box from its sprite, the row's settings over that, and
 * finally its left and right sprite names. The rows are read-only and reached by kind number, so
 * their order must follow the enum, which is checked at compile time. The same row settings also
 * serve actors made during play, which skip the name matching and the sprite measuring.
 */
#include "world/ActorCatalogue.h"

#include "world/GameStats.h"

#include <algorithm>
#include <string>

namespace romp {

namespace {

using enum ActorNaming;
using K = ActorKind;

constexpr std::array<std::int32_t, 3> kOneHp{1, 1, 1};     // the same single hit point on every skill
constexpr std::array<std::int32_t, 3> kSturdy{99, 99, 99}; // crusher and saw: never worn down by shots
// Zero works as a marker, not a size: applyKindInfo leaves a side alone when the row holds it, so
// the side measured earlier stays.
constexpr std::int32_t kSpriteSize = 0;                    // box taken from the placement's sprite

// Columns: kind, placement names, name prefix, naming, left and right names, box w x h (0: from the
// sprite), hit points Hard / Medium / Easy, points, harmful, shootable, platform, boss, vx, vy.
// Kinds 5..8 and 10..12 are only made at run time; kind 30 takes every name no other row matches.
// clang-format off
constexpr std::array<ActorKindInfo, kActorKindCount> kCatalogue{{
    {K::HorizontalPlatform, {"knifee", "platform"},                  "",      Placement,  "",          "",          32, 12, kOneHp,       100,   false, false, true,  false, 1.0,  0.0},
    {K::VerticalPlatform,   {"knifee_ud", "platform_v", "spear_plat"}, "",    Placement,  "",          "",          32, 12, kOneHp,       100,   false, false, true,  false, 0.0,  1.0},
    {K::Cloud,              {"cloud"},                               "",      Placement,  "",          "",          kSpriteSize, kSpriteSize, kOneHp, 100, false, false, false, false, 0.25, 0.0},
    {K::Mouse,              {"mouse"},                               "",      Placement,  "",          "",          kSpriteSize, kSpriteSize, kOneHp, 100, false, false, false, false, 0.0, 0.0},
    {K::ExtraLife,          {"score1up"},                            "",      Placement,  "",          "",          16, 16, kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::FreedDog,           {},                                      "",      Placement,  "",          "",          16, 16, kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::FreedCat,           {},                                      "",      Placement,  "",          "",          16, 16, kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::CheckpointFlag,     {},                                      "",      Placement,  "",          "",          16, 16, kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::ScorePopup,         {},                                      "",      Placement,  "",          "",          24, 32, kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::Decoration,         {"bone1", "bone2", "bone3", "main_stars"}, "",    Placement,  "",          "",          kSpriteSize, kSpriteSize, kOneHp, 100, false, false, false, false, 0.0, 0.0},
    {K::PlayerShot,         {},                                      "",      Placement,  "",          "",          8,  8,  kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::PlayerBomb,         {},                                      "",      Placement,  "",          "",          8,  8,  kOneHp,       100,   false, false, false, false, 0.0,  0.0},
    {K::EnemyMissile,       {},                                      "",      Placement,  "",          "",          10, 10, kOneHp,       100,   true,  false, false, false, 0.0,  0.0},
    {K::Zombie,             {"zb_l", "zb_r", "zbh_l", "zbh_r"},      "",      Pair,       "zb_l",      "zb_r",      18, 34, {3, 2, 2},    250,   true,  true,  false, false, 0.0,  0.0},
    {K::Hand,               {"hand_l", "hand_r"},                    "",      Pair,       "hand_l",    "hand_r",    16, 14, kOneHp,       150,   true,  true,  false, false, 0.0,  0.0},
    {K::Skeleton,           {"skelet_l", "skelet_r"},                "",      Pair,       "skelet_l",  "skelet_r",  20, 36, {4, 3, 2},    400,   true,  true,  false, false, 0.0,  0.0},
    {K::Snake,              {"snake"},                               "",      Placement,  "",          "",          18, 20, kOneHp,       200,   true,  true,  false, false, 0.0,  0.0},
    {K::HoppingTeeth,       {"teeth_l", "teeth_r"},                  "",      Pair,       "teeth_l",   "teeth_r",   18, 16, {3, 2, 2},    300,   true,  true,  false, false, 0.0,  0.0},
    {K::Vulture,            {"vulture", "vulture_l", "vulture_r"},   "",      Pair,       "vulture_l", "vulture_r", 26, 22, {3, 2, 2},    350,   true,  true,  false, false, 0.0,  0.0},
    {K::Crusher,            {"blocky"},                              "",      Placement,  "",          "",          24, 24, kSturdy,      100,   true,  false, false, false, 0.0,  0.0},
    {K::HatThrower,         {"iman_l", "iman_r"},                    "",      Pair,       "iman_l",    "iman_r",    20, 34, {4, 3, 2},    450,   true,  true,  false, false, 0.0,  0.0},
    {K::Saw,                {"saw"},                                 "",      Placement,  "",          "",          24, 24, kSturdy,      100,   true,  false, false, false, 0.0,  0.0},
    {K::SwampMonster,       {"swamp_l", "swamp_r", "swamp2_l"},      "",      Pair,       "swamp_l",   "swamp_r",   24, 34, {4, 3, 2},    450,   true,  true,  false, false, 0.0,  0.0},
    {K::PelletShooter,      {},                                      "tman_", Placement,  "",          "",          24, 32, {4, 3, 2},    400,   true,  true,  false, false, 0.0,  0.0},
    {K::Jumper,             {"guy_jump"},                            "",      Placement,  "",          "",          20, 28, {3, 2, 2},    300,   true,  true,  false, false, 0.0,  0.0},
    {K::HomingFlyer,        {"nemesis"},                             "",      Placement,  "",          "",          28, 36, {7, 6, 5},    1000,  true,  true,  false, false, 0.0,  0.0},
    {K::Witch,              {"witch_l", "witch_fly"},                "",      PreferLeft, "witch_l",   "witch_fly", 28, 34, {7, 6, 5},    1500,  true,  true,  false, false, 0.0,  0.0},
    {K::Dragon,             {"drag_b", "drag_l"},                    "",      Placement,  "",          "",          40, 40, {9, 8, 7},    2000,  true,  true,  false, false, 0.0,  0.0},
    {K::Horse,              {"horse"},                               "",      Placement,  "",          "",          34, 38, {7, 6, 5},    1500,  true,  true,  false, false, 0.0,  0.0},
    {K::Cyclops,            {"cyclops_l", "cyclops_r"},              "",      Pair,       "cyclops_l", "cyclops_r", 40, 54, {24, 18, 14}, 10000, true,  true,  false, true,  0.0,  0.0},
    {K::GenericWalker,      {},                                      "",      Placement,  "",          "",          kSpriteSize, kSpriteSize, {3, 2, 2}, 300, true, true, false, false, 0.0, 0.0},
    {K::Flyer,              {"fly_l", "seye_l", "bat", "beetle"},    "",      Placement,  "",          "",          kSpriteSize, kSpriteSize, {3, 2, 2}, 300, true, true, false, false, 0.0, 0.0},
}};

// The order in which placement names are matched against the rows; kind 30 is the fallback.
constexpr std::array<ActorKind, 24> kPlacementMatchOrder{
    K::Zombie,      K::Hand,          K::Skeleton,     K::Snake,       K::HoppingTeeth, K::Vulture,
    K::Crusher,     K::HatThrower,    K::Saw,          K::SwampMonster, K::PelletShooter, K::Jumper,
    K::HomingFlyer, K::Witch,         K::Dragon,       K::Horse,       K::Cyclops,      K::HorizontalPlatform,
    K::VerticalPlatform, K::Cloud,    K::Mouse,        K::ExtraLife,   K::Decoration,   K::Flyer,
};
// clang-format on

constexpr bool catalogueIsIndexedByKind() {
    // actorKindInfo indexes the table by kind number without searching, so a row out of place
    // would hand one kind another's settings. A forgotten row fails here too: the array keeps its
    // full length, and the zero-filled row left at its end would carry kind 0 at a higher index.
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (static_cast<std::size_t>(kCatalogue[i].kind) != i) return false;
    return true;
}
static_assert(catalogueIsIndexedByKind());

constexpr std::int32_t kMinSpriteBox = 10;             // smallest box side taken from a sprite
constexpr std::int32_t kMaxSpriteBox = 64;             // largest box side taken from a sprite
constexpr std::int32_t kZeroWidthBox = 20;             // box width for a first frame of visible width 0
constexpr std::int32_t kZeroHeightBox = 24;            // box height for a first frame of height 0
// Both spellings are lower-case because they are compared with the lowered placement name.
constexpr std::string_view kHeroStartRight = "main_r"; // the hero's start, not an actor
constexpr std::string_view kHeroStartLeft = "main_l";

// Tells whether a row claims a name, by prefix or by one of its exact names. The comparison is
// case-sensitive, so the caller must pass the name already lowered.
bool matchesRow(const ActorKindInfo& info, std::string_view lowerName) {
    // The emptiness test is essential: every string starts with an empty prefix, so without it the
    // first row tried would claim every name.
    if (!info.placementPrefix.empty() && lowerName.starts_with(info.placementPrefix)) return true;
    // Unused slots are empty strings and are passed over, so a placement with an empty name
    // matches no row and ends as a generic walker.
    return std::any_of(info.placementNames.begin(), info.placementNames.end(),
                       [&](std::string_view n) { return !n.empty() && n == lowerName; });
}

// Turns a stored sprite side into a box side. Zero is replaced before the clamp, which would
// otherwise make it 10: a stored width of 0 gives 20, 6 gives 10, 48 stays 48 and 200 gives 64.
std::int32_t spriteSide(std::uint8_t stored, std::int32_t whenZero) {
    if (stored == 0) return whenZero;
    return std::clamp<std::int32_t>(stored, kMinSpriteBox, kMaxSpriteBox);
}

} // namespace

std::span<const ActorKindInfo, kActorKindCount> actorCatalogue() { return kCatalogue; }

// The kind is used directly as an index with no range check, so it must be one of the catalogued
// kinds.
const ActorKindInfo& actorKindInfo(ActorKind kind) { return kCatalogue[static_cast<std::size_t>(kind)]; }

// The result indexes the hp arrays, whose columns run from hardest to easiest: a Cyclops gets 24
// at column 0, 18 at column 1 and 14 at column 2. Unknown skill numbers take the middle column, so
// the index stays in range.
int skillColumn(std::int32_t skill) {
    if (skill == kSkillHard) return 0;
    if (skill == kSkillEasy) return 2;
    return 1;
}

// Tries the rows in kPlacementMatchOrder and stops at the first match, so a name listed in two
// rows would go to the earlier one. Run-time kinds are absent from that order and cannot come from
// a map. A new kind that maps can place must be added there as well as to the table.
ActorKind placementKind(std::string_view lowerName) {
    for (ActorKind kind : kPlacementMatchOrder)
        if (matchesRow(actorKindInfo(kind), lowerName)) return kind;
    // Reached by any name no row claims, so a misspelt name in a map still yields an actor instead
    // of being dropped.
    return ActorKind::GenericWalker;
}

void sizeFromSprite(const Level& level, std::string_view lowerName, std::int32_t& w, std::int32_t& h) {
    // The defaults are written first so that the early return below still leaves both outputs set.
    w = kActorDefaultWidth;
    h = kActorDefaultHeight;
    const SpriteSet* sprite = level.findSprite(lowerName);
    if (sprite == nullptr || sprite->frames.empty()) return;
    const SpriteFrame& first = sprite->frame(0);
    // The width comes from the frame's visible width while the height is its full height. Only
    // frame 0 counts, so the box does not change as the animation runs.
    w = spriteSide(first.visibleWidth, kZeroWidthBox);
    h = spriteSide(first.height, kZeroHeightBox);
}

// Lays a row over an actor that already has a box. It runs after sizeFromSprite for placements,
// but straight after makeActor for actors spawned during play, where a zero side keeps the size
// makeActor gave.
void applyKindInfo(Actor& actor, const ActorKindInfo& info, std::int32_t skill) {
    // Width and height are judged separately, so a row may fix one side and leave the other to the
    // sprite.
    if (info.w != kSpriteSize) actor.w = info.w;
    if (info.h != kSpriteSize) actor.h = info.h;
    actor.hp = info.hp[static_cast<std::size_t>(skillColumn(skill))];
    actor.maxHp = actor.hp;
    actor.points = info.points;
    actor.harmful = info.harmful;
    actor.shootable = info.shootable;
    actor.platform = info.platform;
    actor.boss = info.boss;
    actor.vx = static_cast<float>(info.vx);
    actor.vy = static_cast<float>(info.vy);
}

// Builds the actor in layers, each allowed to overwrite the one before: makeActor's defaults, the
// sprite's size, the row's settings, then the sprite names.
std::optional<Actor> actorFromPlacement(const ActorPlacement& placement, const Level& level, std::int32_t skill) {
    const std::string lowerName = lowerAscii(placement.spriteName);
    // The hero's start must be dropped before matching: no row lists these names, so they would
    // otherwise become generic walkers.
    if (lowerName == kHeroStartRight || lowerName == kHeroStartLeft) return std::nullopt;

    const ActorKindInfo& info = actorKindInfo(placementKind(lowerName));
    Actor actor = makeActor(info.kind, lowerName, static_cast<float>(placement.x), static_cast<float>(placement.y));
    // This has to come before applyKindInfo, because it always writes both sides and would wipe
    // out a fixed box such as the Zombie's 18 by 34.
    sizeFromSprite(level, lowerName, actor.w, actor.h);
    applyKindInfo(actor, info, skill);

    switch (info.naming) {
    case Placement:
        break;
    case Pair:
        // The placement's own name is replaced, so variants share one look: "zbh_l" is drawn as
        // "zb_l" and "swamp2_l" as "swamp_l".
        actor.name = info.leftName;
        // A level may carry only the left-facing sprite; the actor then shows it in both
        // directions.
        actor.nameRight = level.findSprite(info.rightName) != nullptr ? info.rightName : info.leftName;
        break;
    case PreferLeft:
        // The level's sprites decide here, not the placement: a "witch_fly" placement is named
        // "witch_l" whenever the level has that sprite.
        actor.name = level.findSprite(info.leftName) != nullptr ? info.leftName : info.rightName;
        actor.nameRight = actor.name;
        break;
    }
    return actor;
}

} // namespace romp
