// Placements becoming actors: the catalogue rows, the box taken from a sprite, the name pairs and
// the hit points by skill.

#include "world/ActorCatalogue.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "level/Level.h"
#include "world/ActorSet.h"
#include "world/WorldLevel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace romp;

namespace {

// A sprite of one-colour frames; each frame is (visibleWidth, height) with a stride just wide enough.
void addSprite(Level& level, const std::string& name, std::vector<std::pair<int, int>> sizes) {
    SpriteSet set;
    set.name = name;
    for (auto [w, h] : sizes) {
        // Rounds the width up to whole bytes of eight pixels, so 30 gives (30 + 7) / 8 = 4 and a
        // stride of 32. The minimum of 1 keeps a real stride for a zero-width frame, so the zero
        // cases test the visible width alone.
        const auto widthBytes = static_cast<std::uint8_t>(std::max(1, (w + 7) / 8));
        // The pixel list is left empty because these tests read only the frame's size. The visible
        // width goes last, after the pixels, and must fit in eight bits, so 200 is still usable
        // here.
        set.frames.push_back(
            authoring::makeFrame(widthBytes, static_cast<std::uint8_t>(h), {}, static_cast<std::uint8_t>(w)));
    }
    // The key is lower-cased while `set.name` keeps the spelling given, so a sprite added as
    // "ZB_R" is stored under "zb_r". `set` is moved from here and must not be read afterwards.
    level.sprites[lowerAscii(name)] = std::move(set);
}

// Runs one placement through the conversion without building a whole ActorSet. The result is empty
// for a hero start, so callers assert on it before using `->`. The defaults suit tests that care
// about neither skill nor position.
std::optional<Actor> placed(const std::string& name, const Level& level, std::int32_t skill = kSkillMedium,
                            std::int16_t x = 0, std::int16_t y = 0) {
    return actorFromPlacement(authoring::makePlacement(name, x, y), level, skill);
}

} // namespace

// Runs the whole catalogue through actorFromPlacement with no sprites loaded, so a size can come
// only from the catalogue or from the default 24 x 32 box. Upper-case names such as "PLATFORM" and
// "ZBH_R" show that matching ignores case, and the rows at the end show that a name must match in
// full, apart from the "tman_" prefix. A new catalogue entry needs a row here.
TEST(ActorCatalogue, EveryPlacementNameMakesItsRow) {
    Level level; // no sprites: no name pair finds its right-hand sprite
    const struct Row {
        const char* name;
        ActorKind kind;
        int w, h; // 24 x 32 for the rows whose size comes from the (missing) sprite
        int hpHard, hpMedium, hpEasy, points;
        bool harmful, shootable, platform, boss;
        float vx, vy;
        const char* drawnName; // name and nameRight without the right-hand sprites
    } rows[] = {
        {"knifee", ActorKind::HorizontalPlatform, 32, 12, 1, 1, 1, 100, false, false, true, false, 1.0f, 0, "knifee"},
        {"PLATFORM", ActorKind::HorizontalPlatform, 32, 12, 1, 1, 1, 100, false, false, true, false, 1, 0, "platform"},
        {"knifee_ud", ActorKind::VerticalPlatform, 32, 12, 1, 1, 1, 100, false, false, true, false, 0, 1.0f,
         "knifee_ud"},
        {"platform_v", ActorKind::VerticalPlatform, 32, 12, 1, 1, 1, 100, false, false, true, false, 0, 1,
         "platform_v"},
        {"spear_plat", ActorKind::VerticalPlatform, 32, 12, 1, 1, 1, 100, false, false, true, false, 0, 1,
         "spear_plat"},
        {"cloud", ActorKind::Cloud, 24, 32, 1, 1, 1, 100, false, false, false, false, 0.25f, 0, "cloud"},
        {"mouse", ActorKind::Mouse, 24, 32, 1, 1, 1, 100, false, false, false, false, 0, 0, "mouse"},
        {"score1up", ActorKind::ExtraLife, 16, 16, 1, 1, 1, 100, false, false, false, false, 0, 0, "score1up"},
        {"bone1", ActorKind::Decoration, 24, 32, 1, 1, 1, 100, false, false, false, false, 0, 0, "bone1"},
        {"bone2", ActorKind::Decoration, 24, 32, 1, 1, 1, 100, false, false, false, false, 0, 0, "bone2"},
        {"bone3", ActorKind::Decoration, 24, 32, 1, 1, 1, 100, false, false, false, false, 0, 0, "bone3"},
        {"Main_Stars", ActorKind::Decoration, 24, 32, 1, 1, 1, 100, false, false, false, false, 0, 0, "main_stars"},
        {"zb_l", ActorKind::Zombie, 18, 34, 3, 2, 2, 250, true, true, false, false, 0, 0, "zb_l"},
        {"zb_r", ActorKind::Zombie, 18, 34, 3, 2, 2, 250, true, true, false, false, 0, 0, "zb_l"},
        {"zbh_l", ActorKind::Zombie, 18, 34, 3, 2, 2, 250, true, true, false, false, 0, 0, "zb_l"},
        {"ZBH_R", ActorKind::Zombie, 18, 34, 3, 2, 2, 250, true, true, false, false, 0, 0, "zb_l"},
        {"hand_l", ActorKind::Hand, 16, 14, 1, 1, 1, 150, true, true, false, false, 0, 0, "hand_l"},
        {"hand_r", ActorKind::Hand, 16, 14, 1, 1, 1, 150, true, true, false, false, 0, 0, "hand_l"},
        {"skelet_l", ActorKind::Skeleton, 20, 36, 4, 3, 2, 400, true, true, false, false, 0, 0, "skelet_l"},
        {"skelet_r", ActorKind::Skeleton, 20, 36, 4, 3, 2, 400, true, true, false, false, 0, 0, "skelet_l"},
        {"snake", ActorKind::Snake, 18, 20, 1, 1, 1, 200, true, true, false, false, 0, 0, "snake"},
        {"teeth_l", ActorKind::HoppingTeeth, 18, 16, 3, 2, 2, 300, true, true, false, false, 0, 0, "teeth_l"},
        {"teeth_r", ActorKind::HoppingTeeth, 18, 16, 3, 2, 2, 300, true, true, false, false, 0, 0, "teeth_l"},
        {"vulture", ActorKind::Vulture, 26, 22, 3, 2, 2, 350, true, true, false, false, 0, 0, "vulture_l"},
        {"vulture_l", ActorKind::Vulture, 26, 22, 3, 2, 2, 350, true, true, false, false, 0, 0, "vulture_l"},
        {"vulture_r", ActorKind::Vulture, 26, 22, 3, 2, 2, 350, true, true, false, false, 0, 0, "vulture_l"},
        {"blocky", ActorKind::Crusher, 24, 24, 99, 99, 99, 100, true, false, false, false, 0, 0, "blocky"},
        {"iman_l", ActorKind::HatThrower, 20, 34, 4, 3, 2, 450, true, true, false, false, 0, 0, "iman_l"},
        {"iman_r", ActorKind::HatThrower, 20, 34, 4, 3, 2, 450, true, true, false, false, 0, 0, "iman_l"},
        {"saw", ActorKind::Saw, 24, 24, 99, 99, 99, 100, true, false, false, false, 0, 0, "saw"},
        {"swamp_l", ActorKind::SwampMonster, 24, 34, 4, 3, 2, 450, true, true, false, false, 0, 0, "swamp_l"},
        {"swamp_r", ActorKind::SwampMonster, 24, 34, 4, 3, 2, 450, true, true, false, false, 0, 0, "swamp_l"},
        {"swamp2_l", ActorKind::SwampMonster, 24, 34, 4, 3, 2, 450, true, true, false, false, 0, 0, "swamp_l"},
        {"tman_", ActorKind::PelletShooter, 24, 32, 4, 3, 2, 400, true, true, false, false, 0, 0, "tman_"},
        {"TMAN_left2", ActorKind::PelletShooter, 24, 32, 4, 3, 2, 400, true, true, false, false, 0, 0, "tman_left2"},
        {"guy_jump", ActorKind::Jumper, 20, 28, 3, 2, 2, 300, true, true, false, false, 0, 0, "guy_jump"},
        {"nemesis", ActorKind::HomingFlyer, 28, 36, 7, 6, 5, 1000, true, true, false, false, 0, 0, "nemesis"},
        {"witch_l", ActorKind::Witch, 28, 34, 7, 6, 5, 1500, true, true, false, false, 0, 0, "witch_fly"},
        {"witch_fly", ActorKind::Witch, 28, 34, 7, 6, 5, 1500, true, true, false, false, 0, 0, "witch_fly"},
        {"drag_b", ActorKind::Dragon, 40, 40, 9, 8, 7, 2000, true, true, false, false, 0, 0, "drag_b"},
        {"drag_l", ActorKind::Dragon, 40, 40, 9, 8, 7, 2000, true, true, false, false, 0, 0, "drag_l"},
        {"horse", ActorKind::Horse, 34, 38, 7, 6, 5, 1500, true, true, false, false, 0, 0, "horse"},
        {"cyclops_l", ActorKind::Cyclops, 40, 54, 24, 18, 14, 10000, true, true, false, true, 0, 0, "cyclops_l"},
        {"cyclops_r", ActorKind::Cyclops, 40, 54, 24, 18, 14, 10000, true, true, false, true, 0, 0, "cyclops_l"},
        {"fly_l", ActorKind::Flyer, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "fly_l"},
        {"seye_l", ActorKind::Flyer, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "seye_l"},
        {"bat", ActorKind::Flyer, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "bat"},
        {"beetle", ActorKind::Flyer, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "beetle"},
        // Near misses and everything else: generic walkers under their own name.
        {"tman", ActorKind::GenericWalker, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "tman"},
        {"xtman_", ActorKind::GenericWalker, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "xtman_"},
        {"zb_l2", ActorKind::GenericWalker, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "zb_l2"},
        {"", ActorKind::GenericWalker, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, ""},
        {"main_rr", ActorKind::GenericWalker, 24, 32, 3, 2, 2, 300, true, true, false, false, 0, 0, "main_rr"},
    };
    // A row is tried at the three skills, which gives three actors that may differ only in hit
    // points.
    for (const Row& r : rows) {
        // Indexed directly by the skill value below, so the order hard, medium, easy has to agree
        // with the constants being 0, 1 and 2. Reordering either side would compare against the
        // wrong column: for "cyclops_l" the entries are 24, 18 and 14.
        const int hp[3] = {r.hpHard, r.hpMedium, r.hpEasy};
        for (std::int32_t skill : {kSkillHard, kSkillMedium, kSkillEasy}) {
            SCOPED_TRACE(std::string(r.name) + " skill " + std::to_string(skill));
            // Two different coordinates, one of them negative, reveal swapped axes or a lost sign
            // in the position checks below.
            const std::optional<Actor> a = placed(r.name, level, skill, 37, -12);
            // A fatal check, because the lines after it dereference the optional.
            ASSERT_TRUE(a);
            EXPECT_EQ(a->kind, r.kind);
            EXPECT_EQ(a->w, r.w);
            EXPECT_EQ(a->h, r.h);
            EXPECT_EQ(a->hp, hp[skill]);
            // A new actor starts at full strength, so both values come from the same column.
            EXPECT_EQ(a->maxHp, hp[skill]);
            EXPECT_EQ(a->points, r.points);
            EXPECT_EQ(a->harmful, r.harmful);
            EXPECT_EQ(a->shootable, r.shootable);
            EXPECT_EQ(a->platform, r.platform);
            EXPECT_EQ(a->boss, r.boss);
            // Exact float comparison works because the speeds in the table, 0, 0.25 and 1, have
            // exact binary forms.
            EXPECT_EQ(a->vx, r.vx);
            EXPECT_EQ(a->vy, r.vy);
            // With no sprites in the level both names come out the same. "zbh_r" gives "zb_l"
            // twice, as there is no "zb_r" to use, while a kind without a name pair gives its own
            // name in lower case.
            EXPECT_EQ(a->name, r.drawnName);
            EXPECT_EQ(a->nameRight, r.drawnName);
            // Defaults every row keeps.
            EXPECT_TRUE(a->active);
            EXPECT_FALSE(a->blast);
            EXPECT_FALSE(a->pierce);
            EXPECT_EQ(a->x, 37.0f);
            EXPECT_EQ(a->y, -12.0f);
            // Home and previous position both start at the placement itself, so a fresh actor has
            // no movement behind it.
            EXPECT_EQ(a->homeX, 37.0f);
            EXPECT_EQ(a->homeY, -12.0f);
            EXPECT_EQ(a->prevX, 37.0f);
            EXPECT_EQ(a->prevY, -12.0f);
            // Placed actors start facing left, even those whose placement name ends in "_r".
            EXPECT_EQ(a->dir, -1);
            EXPECT_EQ(a->frame, 0);
            EXPECT_EQ(a->animTicks, 0);
            EXPECT_EQ(a->flashTicks, 0);
            EXPECT_EQ(a->phase, 0);
            EXPECT_EQ(a->timer, 0);
            EXPECT_EQ(a->life, 0);
        }
    }
}

// Both hero names are refused in any mix of case, and the empty optional is how the caller learns
// to skip them.
TEST(ActorCatalogue, HeroStartsMakeNoActor) {
    Level level;
    // The sprite is present on purpose: the refusal has to come from the name and not from a
    // missing sprite.
    addSprite(level, "main_l", {{20, 30}});
    for (const char* name : {"main_l", "main_r", "MAIN_R", "Main_L"}) EXPECT_FALSE(placed(name, level)) << name;
}

// Covers the values directly on either side of the valid range, -1 and 3, and one far beyond it.
TEST(ActorCatalogue, SkillOutsideTheThreeReadsAsMedium) {
    Level level;
    for (std::int32_t skill : {-1, 3, 99}) {
        // The cyclops has a different count at each skill, 24, 18 and 14, so 18 can only mean
        // medium. A kind with 3, 2, 2 could not tell medium from easy.
        const std::optional<Actor> a = placed("cyclops_l", level, skill);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->hp, 18) << skill;
    }
}

// A paired kind faces right with its own sprite only if the level holds it; otherwise `nameRight`
// repeats `name`. For "zbh_r" with "zb_r" loaded the pair is "zb_l" and "zb_r"; with nothing
// loaded it is "zb_l" twice. The left name needs no sprite, as the first case shows.
TEST(ActorCatalogue, RightHandNamesNeedTheirSprite) {
    const struct {
        const char* placement;
        const char* sprite; // the one sprite in the level, or null
        const char* name;
        const char* nameRight;
    } cases[] = {
        {"zbh_r", "zb_r", "zb_l", "zb_r"},
        {"zbh_r", nullptr, "zb_l", "zb_l"},
        {"zbh_r", "zb_l", "zb_l", "zb_l"},
        {"zbh_r", "ZB_R", "zb_l", "zb_r"}, // stored under the lower-case key
        {"vulture", "vulture_r", "vulture_l", "vulture_r"},
        {"cyclops_r", "cyclops_r", "cyclops_l", "cyclops_r"},
        {"swamp2_l", "swamp_r", "swamp_l", "swamp_r"},
        {"witch_fly", "witch_l", "witch_l", "witch_l"}, // both names prefer "witch_l" when it exists
        {"witch_l", nullptr, "witch_fly", "witch_fly"},
        {"witch_l", "witch_fly", "witch_fly", "witch_fly"},
        {"drag_b", "drag_l", "drag_b", "drag_b"}, // no pair: the placement's own name
    };
    // A fresh level per case keeps a sprite from an earlier case from satisfying the lookup.
    for (const auto& c : cases) {
        Level level;
        if (c.sprite) addSprite(level, c.sprite, {{16, 16}});
        const std::optional<Actor> a = placed(c.placement, level);
        ASSERT_TRUE(a);
        // The message replaces a null sprite name with text, since streaming a null `const char*`
        // is undefined.
        EXPECT_EQ(a->name, c.name) << c.placement << " with " << (c.sprite ? c.sprite : "no sprite");
        EXPECT_EQ(a->nameRight, c.nameRight) << c.placement << " with " << (c.sprite ? c.sprite : "no sprite");
    }
}

// The size rule for kinds without a catalogue size. A zero side becomes 20 wide or 24 high, and
// other values are held between 10 and 64, each side on its own. So 200 x 3 becomes 64 x 10, and 0
// x 40 becomes 20 x 40. The zero has to be replaced before the lower limit applies, or it would
// come out as 10.
TEST(ActorCatalogue, BoxFromTheFirstFrameOfTheSprite) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> frames; // (visibleWidth, height) of each frame; none: no frames
        bool present;                            // the level holds the sprite at all
        int w, h;
    } cases[] = {
        {"ghoul", {{30, 20}, {50, 50}}, true, 30, 20}, // only the first frame counts
        {"ghoul", {{100, 40}}, true, 64, 40},          // too wide: 64
        {"ghoul", {{64, 65}}, true, 64, 64},
        {"ghoul", {{5, 9}}, true, 10, 10}, // too small: 10
        {"ghoul", {{10, 10}}, true, 10, 10},
        {"ghoul", {{0, 0}}, true, 20, 24}, // zero stands for 20 by 24
        {"ghoul", {{0, 40}}, true, 20, 40},
        {"ghoul", {{40, 0}}, true, 40, 24},
        {"ghoul", {}, true, 24, 32},  // a sprite with no frames: the default box
        {"ghoul", {}, false, 24, 32}, // no sprite: the default box
        {"cloud", {{48, 14}}, true, 48, 14},
        {"bat", {{200, 3}}, true, 64, 10},
        {"main_stars", {{12, 12}}, true, 12, 12},
        {"mouse", {{17, 11}}, true, 17, 11},
        {"zb_l", {{60, 60}}, true, 18, 34},     // a size in the catalogue wins over the sprite
        {"knifee", {{60, 60}}, true, 32, 12},   //
        {"score1up", {{60, 60}}, true, 16, 16}, //
    };
    for (const auto& c : cases) {
        Level level;
        // An absent sprite and a sprite with an empty frame list are separate cases that end in
        // the same 24 x 32 box. The second also shows that frame 0 is not read without checking
        // that it exists.
        if (c.present) addSprite(level, c.name, c.frames);
        const std::optional<Actor> a = placed(c.name, level);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->w, c.w) << c.name << " frames " << c.frames.size();
        EXPECT_EQ(a->h, c.h) << c.name << " frames " << c.frames.size();
    }
}

// The same sprite is measured twice with its stride unchanged, so only the visible width can
// explain the different results.
TEST(ActorCatalogue, BoxUsesTheVisibleWidthNotTheStride) {
    Level level;
    SpriteSet set;
    set.name = "ghoul";
    // Stride and visible width disagree here: reading the stride would give a box 48 wide instead
    // of the 20 that stands for zero.
    set.frames.push_back(authoring::makeFrame(6, 30, {}, 0)); // stride 48, visible width 0
    level.sprites["ghoul"] = set;
    std::optional<Actor> a = placed("ghoul", level);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->w, 20);
    // Changes the copy held by the level, not the local `set`. The new value lies inside the 10 to
    // 64 limits, so it comes through untouched.
    level.sprites["ghoul"].frames[0].visibleWidth = 33;
    // The box is worked out when the actor is made, so a new actor is needed to see the new width.
    a = placed("ghoul", level);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->w, 33);
}

// Spawning replaces the contents of the set: both lists lose what they held, and the accepted
// placements go straight into `actors` in their order. Doing it again from the same level gives a
// fresh list, which is what a restart relies on.
TEST(ActorSetSpawn, PlacementsInFileOrderStraightIntoActors) {
    Level level;
    addSprite(level, "ghoul", {{30, 22}});
    // The hero starts stand first and fourth, so skipping them must leave no gaps: five placements
    // give actors 0, 1 and 2. The last one uses both ends of the 16-bit range, which a float holds
    // exactly.
    level.placements = {authoring::makePlacement("main_r", 5, 5), authoring::makePlacement("Ghoul", 100, 50),
                        authoring::makePlacement("skelet_r", -8, 7), authoring::makePlacement("main_l", 1, 1),
                        authoring::makePlacement("blocky", 32767, -32768)};
    WorldLevel world;
    world.level = level;

    ActorSet set;
    set.spawnScorePopup(100, 0, 0);       // left over from an earlier level: dropped
    // Copies the popup, so both lists hold something to drop.
    set.actors.push_back(set.pending[0]); //
    // Takes the world here and its plain level further down; both forms must give the same list.
    set.spawnFromPlacements(world, kSkillHard);

    EXPECT_TRUE(set.pending.empty());
    ASSERT_EQ(set.actors.size(), 3u);
    EXPECT_EQ(set.actors[0].kind, ActorKind::GenericWalker);
    // The placement was written "Ghoul"; the actor carries the lower-case name, and its 30 x 22
    // box shows that the sprite was found as well.
    EXPECT_EQ(set.actors[0].name, "ghoul");
    EXPECT_EQ(set.actors[0].w, 30);
    EXPECT_EQ(set.actors[0].h, 22);
    EXPECT_EQ(set.actors[0].hp, 3);
    EXPECT_EQ(set.actors[0].x, 100.0f);
    EXPECT_EQ(set.actors[1].kind, ActorKind::Skeleton);
    // Four is the skeleton's count on hard; the respawn on easy below must give 2.
    EXPECT_EQ(set.actors[1].hp, 4);
    EXPECT_EQ(set.actors[1].x, -8.0f);
    EXPECT_EQ(set.actors[2].kind, ActorKind::Crusher);
    EXPECT_EQ(set.actors[2].x, 32767.0f);
    EXPECT_EQ(set.actors[2].y, -32768.0f);

    // A level start again rebuilds the same list, killed actors included.
    set.actors[1].active = false;
    // Takes the skeleton out of the middle, so a respawn that only revived or appended actors
    // would give a wrong count or order.
    set.actors.erase(set.actors.begin() + 1);
    set.spawnFromPlacements(world.level, kSkillEasy);
    ASSERT_EQ(set.actors.size(), 3u);
    EXPECT_EQ(set.actors[1].kind, ActorKind::Skeleton);
    EXPECT_EQ(set.actors[1].hp, 2);
    EXPECT_EQ(set.actors[1].maxHp, 2);
}

// An empty placement list still has to clear the set, so nothing from the previous level carries
// over.
TEST(ActorSetSpawn, LevelWithoutPlacementsEmptiesBothLists) {
    ActorSet set;
    set.spawnEffect("splat", 1, 2, 3);
    // Fills both lists with the same effect; otherwise the check on `actors` would pass without
    // any clearing.
    set.actors = set.pending;
    set.spawnFromPlacements(Level{}, kSkillMedium);
    EXPECT_TRUE(set.actors.empty());
    EXPECT_TRUE(set.pending.empty());
}
