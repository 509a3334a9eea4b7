// Actors made while the game runs, the shot count and the boss lookup, and drawing.

#include "world/ActorSet.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "display/FrameBuffer.h"
#include "level/Level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace romp;

namespace {

// Expected fields of a run-time actor; the rest must hold the defaults of a new actor.
struct Made {
    ActorKind kind;
    std::string name, nameRight;
    int w, h;
    float vx, vy;
    // Kept apart from the starting y because the checkpoint flag differs: raised at y 100, its
    // home is 72, which is 28 pixels higher. In the other rows it equals y.
    float homeY;
    int dir, hp, points, frame, timer, life;
    bool harmful, shootable;
};

// Compares an actor with its row field by field. `homeX`, `prevX` and `prevY` are checked against
// the position and `maxHp` against `hp`, so the rows need not repeat them.
void expectMade(const Actor& a, const Made& m, float x, float y) {
    EXPECT_EQ(a.kind, m.kind);
    EXPECT_EQ(a.name, m.name);
    EXPECT_EQ(a.nameRight, m.nameRight);
    EXPECT_EQ(a.w, m.w);
    EXPECT_EQ(a.h, m.h);
    EXPECT_EQ(a.vx, m.vx);
    EXPECT_EQ(a.vy, m.vy);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(a.homeX, x);
    EXPECT_EQ(a.homeY, m.homeY);
    EXPECT_EQ(a.prevX, x);
    EXPECT_EQ(a.prevY, y);
    EXPECT_EQ(a.dir, m.dir);
    EXPECT_EQ(a.hp, m.hp);
    EXPECT_EQ(a.maxHp, m.hp);
    EXPECT_EQ(a.points, m.points);
    EXPECT_EQ(a.frame, m.frame);
    EXPECT_EQ(a.timer, m.timer);
    EXPECT_EQ(a.life, m.life);
    EXPECT_EQ(a.harmful, m.harmful);
    EXPECT_EQ(a.shootable, m.shootable);
    EXPECT_TRUE(a.active);
    // From here on, values that no run-time actor in this test changes.
    EXPECT_FALSE(a.platform);
    EXPECT_FALSE(a.boss);
    EXPECT_FALSE(a.blast);
    EXPECT_FALSE(a.pierce);
    EXPECT_EQ(a.animTicks, 0);
    EXPECT_EQ(a.flashTicks, 0);
    EXPECT_EQ(a.phase, 0);
}

// A one-colour sprite frame of `w` x `h` pixels (stride rounded up to whole bytes).
SpriteFrame solidFrame(int w, int h, std::uint8_t colour, std::int16_t offsetX = 0, std::int16_t offsetY = 0) {
    // A width of 4 needs one byte, which makes a stride of 8 pixels.
    const auto widthBytes = static_cast<std::uint8_t>((w + 7) / 8);
    // The padding to the right of the visible width is filled with the colour too. A 4 x 4 frame
    // holds 32 coloured pixels, so a draw that ignored the visible width would break the pixel
    // counts, which expect 16.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(widthBytes) * 8 * h, colour);
    return authoring::makeFrame(widthBytes, static_cast<std::uint8_t>(h), std::move(pixels),
                                static_cast<std::uint8_t>(w), offsetX, offsetY);
}

void addSprite(Level& level, const std::string& name, std::vector<SpriteFrame> frames) {
    SpriteSet set;
    set.name = name;
    set.frames = std::move(frames);
    // Stored under the lower-case name, the form in which the lookup finds it whatever the case of
    // the actor's own names.
    level.sprites[lowerAscii(name)] = std::move(set);
}

// Sets the right-hand name by hand, so a test can pair names freely, including ones with no
// sprite.
Actor actorNamed(const std::string& name, const std::string& nameRight, float x, float y) {
    Actor a = makeActor(ActorKind::GenericWalker, name, x, y);
    a.nameRight = nameRight;
    return a;
}

// The colour at a frame pixel.
int at(const FrameBuffer& fb, int x, int y) { return fb.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]; }

// Number of pixels of `colour` in the frame.
int count(const FrameBuffer& fb, int colour) {
    // Used next to single-pixel checks: the pixel shows the position, the total shows that nothing
    // else was painted.
    int n = 0;
    for (auto p : fb.pixels) n += (p == colour);
    return n;
}

} // namespace

// Spawn calls only append to `pending`, so `actors` keeps its size while a tick runs. The order of
// the calls below must match the rows of `made` and the entries of `xs` and `ys`, which are
// compared by index.
TEST(ActorSetSpawn, RunTimeActorsGoToPendingWithTheirSettings) {
    ActorSet set;
    set.spawnEffect("Splat", 10.5f, -3.0f, 3);
    // A missile's direction follows the sign of its horizontal speed: 2.4 gives 1 and -0.1 gives
    // -1. The last argument becomes its `life`.
    set.spawnMissile("swamp_scum_l", "swamp_scum_r", 1, 2, 2.4f, -0.4f, 110);
    set.spawnMissile("bone1", "bone1", 1, 2, -0.1f, 0, 120);
    set.spawnMissile("pellet_h", "pellet_h", 1, 2, 0.0f, 0, 120); // no speed: faces right
    set.spawnScorePopup(750, 40, 50);
    set.spawnCheckpointFlag(64, 100);
    set.spawnFreedPet(true, 7, 8);
    set.spawnFreedPet(false, 9, 10);
    // No level is passed, so the right-hand name is "zb_r" without a sprite check, unlike a placed
    // zombie. Skill sets the hit points to 3, 2 and 2.
    set.spawnRisingZombie(200, 300, kSkillHard);
    set.spawnRisingZombie(200, 300, kSkillMedium);
    set.spawnRisingZombie(200, 300, kSkillEasy);

    EXPECT_TRUE(set.actors.empty());
    ASSERT_EQ(set.pending.size(), 11u);
    const Made made[] = {
        {ActorKind::Decoration, "Splat", "Splat", 24, 32, 0, 0, -3.0f, -1, 1, 100, 0, 3, 24, false, false},
        {ActorKind::EnemyMissile, "swamp_scum_l", "swamp_scum_r", 10, 10, 2.4f, -0.4f, 2, 1, 1, 100, 0, 0, 110, true,
         false},
        {ActorKind::EnemyMissile, "bone1", "bone1", 10, 10, -0.1f, 0, 2, -1, 1, 100, 0, 0, 120, true, false},
        {ActorKind::EnemyMissile, "pellet_h", "pellet_h", 10, 10, 0, 0, 2, 1, 1, 100, 0, 0, 120, true, false},
        {ActorKind::ScorePopup, "score", "score", 24, 32, 0, -0.7f, 50, -1, 1, 750, 3, 0, 36, false, false},
        {ActorKind::CheckpointFlag, "flag", "flag", 16, 16, 0, -0.8f, 72, -1, 1, 100, 0, 0, 0, false, false},
        {ActorKind::FreedDog, "dog", "dog", 16, 16, -2.2f, -3.6f, 8, -1, 1, 100, 0, 0, 150, false, false},
        {ActorKind::FreedCat, "cat", "cat", 16, 16, -2.2f, -3.6f, 10, -1, 1, 100, 0, 0, 150, false, false},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 3, 250, 0, 0, 0, true, true},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 2, 250, 0, 0, 0, true, true},
        {ActorKind::Zombie, "zb_l", "zb_r", 18, 34, 0, 0, 300, -1, 2, 250, 0, 0, 0, true, true},
    };
    const float xs[] = {10.5f, 1, 1, 1, 40, 64, 7, 9, 200, 200, 200};
    const float ys[] = {-3.0f, 2, 2, 2, 50, 100, 8, 10, 300, 300, 300};
    for (std::size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        expectMade(set.pending[i], made[i], xs[i], ys[i]);
    }
}

// Tests both sides of each threshold: 249 stays at frame 0 and 250 moves to 2, 499 and 500 part
// frames 2 and 3, 999 and 1000 part 3 and 4. Frame 1 is not used by these amounts.
TEST(ActorSetSpawn, ScorePopupFrameByAmount) {
    const struct {
        int amount, frame;
    } cases[] = {{-5, 0}, {0, 0}, {100, 0}, {249, 0}, {250, 2}, {499, 2}, {500, 3}, {999, 3}, {1000, 4}, {10000, 4}};
    for (auto c : cases) {
        ActorSet set;
        set.spawnScorePopup(c.amount, 0, 0);
        ASSERT_EQ(set.pending.size(), 1u);
        EXPECT_EQ(set.pending[0].frame, c.frame) << c.amount;
        // The amount is kept as given, even -5, whatever frame was chosen.
        EXPECT_EQ(set.pending[0].points, c.amount);
    }
}

TEST(ActorSetSpawn, MadeDuringATickDoesNotCountUntilItJoins) {
    ActorSet set;
    Actor shot = makeActor(ActorKind::PlayerShot, "rock", 0, 0);
    set.actors.push_back(shot);
    // The same shot sits in both lists, so a count that included `pending` would give 2.
    set.pending.push_back(shot); // a shot thrown this tick
    set.spawnEffect("smoke1", 0, 0, 2);
    EXPECT_EQ(set.actors.size(), 1u);
    EXPECT_EQ(set.playerShotCount(), 1);
}

TEST(ActorSetQueries, PlayerShotCountCountsActiveShotsAndBombs) {
    ActorSet set;
    const struct {
        ActorKind kind;
        bool active;
    } list[] = {{ActorKind::PlayerShot, true},   {ActorKind::PlayerBomb, true},   {ActorKind::PlayerShot, false},
                {ActorKind::EnemyMissile, true}, {ActorKind::Decoration, true},   {ActorKind::PlayerBomb, false},
                {ActorKind::PlayerShot, true},   {ActorKind::GenericWalker, true}};
    EXPECT_EQ(set.playerShotCount(), 0);
    for (auto e : list) {
        Actor a = makeActor(e.kind, "rock", 0, 0);
        a.active = e.active;
        set.actors.push_back(a);
    }
    // Two shots and one bomb are active. The inactive ones, the enemy missile and the other kinds
    // are left out.
    EXPECT_EQ(set.playerShotCount(), 3);
}

// The answer follows list order among active bosses: actor 0, then 2, then 3, with the zombie at 1
// passed over.
TEST(ActorSetQueries, BossIsTheFirstActiveOne) {
    ActorSet set;
    EXPECT_EQ(set.boss(), nullptr);
    Level level;
    level.placements = {authoring::makePlacement("cyclops_l", 1, 0), authoring::makePlacement("zb_l", 2, 0),
                        authoring::makePlacement("cyclops_r", 3, 0), authoring::makePlacement("cyclops_l", 4, 0)};
    set.spawnFromPlacements(level, kSkillMedium);
    ASSERT_NE(set.boss(), nullptr);
    EXPECT_EQ(set.boss()->x, 1.0f);
    set.actors[0].active = false;
    // Compares addresses, so the result must point into `actors` and not at a copy. Such a pointer
    // lasts only until the vector is changed.
    EXPECT_EQ(set.boss(), &set.actors[2]);
    set.actors[2].active = false;
    set.actors[3].active = false;
    // The cast makes the call through a const set, so the lookup is checked for read-only callers
    // too.
    EXPECT_EQ(static_cast<const ActorSet&>(set).boss(), nullptr);
    // A boss still waiting in `pending` is not reported.
    set.pending.push_back(set.actors[3]);
    // The copied cyclops was inactive; reviving it leaves its place in `pending` as the only
    // reason it is not found.
    set.pending.back().active = true;
    EXPECT_EQ(set.boss(), nullptr);
}

// Only a negative direction picks the left name; 0 counts as right. A right-hand sprite that is
// missing or has no frames falls back to the left one, but not the other way round:
// "missing"/"right" facing left draws nothing.
TEST(ActorSetDraw, SpriteChoiceByDirectionWithFallbacks) {
    Level level;
    addSprite(level, "left", {solidFrame(4, 4, 1)});
    addSprite(level, "right", {solidFrame(4, 4, 2)});
    addSprite(level, "empty", {});
    const struct {
        const char* name;
        const char* nameRight;
        int dir;
        int colour; // drawn colour, 0: nothing
    } cases[] = {
        {"left", "right", -1, 1},   {"left", "right", 1, 2},      {"left", "right", 0, 2},
        {"left", "", 1, 1},         {"left", "missing", 1, 1},    {"left", "empty", 1, 1},
        {"LEFT", "Right", 1, 2},    {"missing", "right", -1, 0},  {"missing", "right", 1, 2},
        {"empty", "missing", 1, 0}, {"missing", "missing", 1, 0}, {"", "", -1, 0},
    };
    for (const auto& c : cases) {
        FrameBuffer fb;
        fb.clear(0);
        ActorSet set;
        Actor a = actorNamed(c.name, c.nameRight, 10, 20);
        a.dir = c.dir;
        set.actors.push_back(a);
        set.draw(fb, level, 0, 0);
        const std::string what = std::string(c.name) + "/" + c.nameRight + " dir " + std::to_string(c.dir);
        EXPECT_EQ(at(fb, 10, 20), c.colour) << what;
        // When nothing should be drawn the colour is 0, and the whole cleared frame must still
        // have it. Otherwise the 4 x 4 sprite covers 16 pixels.
        EXPECT_EQ(count(fb, c.colour), c.colour ? 16 : kScreenPixels) << what;
    }
}

// The position is rounded first and the camera subtracted after. With x = -0.5 and the camera at
// -10, rounding gives -1 and the screen column 9; subtracting first would give 9.5 and column 10.
TEST(ActorSetDraw, PositionRoundsHalvesAwayFromZeroAndUsesHotspot) {
    Level level;
    addSprite(level, "dot", {solidFrame(1, 1, 9, 3, -2)}); // hotspot offsets (3, -2)
    const struct {
        float x, y;
        int cameraX, cameraY;
        int px, py; // expected pixel, before the offsets
    } cases[] = {
        {10.0f, 20.0f, 0, 0, 10, 20},       {10.5f, 20.5f, 0, 0, 11, 21}, {10.49f, 20.4f, 0, 0, 10, 20},
        {-0.5f, 20.0f, -10, 0, 9, 20},      {-1.5f, 5.5f, -10, 0, 8, 6},  {100.0f, 60.0f, 50, 30, 50, 30},
        {320.6f, 240.0f, 300, 200, 21, 40},
    };
    for (auto c : cases) {
        FrameBuffer fb;
        fb.clear(0);
        ActorSet set;
        set.actors.push_back(actorNamed("dot", "dot", c.x, c.y));
        set.draw(fb, level, c.cameraX, c.cameraY);
        // The sprite's offsets move the dot three pixels right and two up from the rounded
        // position.
        EXPECT_EQ(at(fb, c.px + 3, c.py - 2), 9) << c.x << "," << c.y;
        EXPECT_EQ(count(fb, 9), 1) << c.x << "," << c.y;
    }
}

// The frame number wraps at the frame count: 7 % 3 is 1, which is colour 2. For -1 the wrap goes
// to the last frame, though `%` in C++ would leave -1. Positive odd flash ticks paint colour 15,
// while even ones and -1 draw the normal colours.
TEST(ActorSetDraw, FrameModuloCountAndFlashOnOddTicks) {
    Level level;
    addSprite(level, "anim", {solidFrame(2, 2, 1), solidFrame(2, 2, 2), solidFrame(2, 2, 3)});
    const struct {
        int frame, flashTicks, colour;
    } cases[] = {{0, 0, 1},  {1, 0, 2}, {2, 0, 3},  {3, 0, 1}, {7, 0, 2}, {-1, 0, 3},
                 {1, 1, 15}, {1, 2, 2}, {1, 5, 15}, {2, 6, 3}, {0, -1, 1}};
    for (auto c : cases) {
        FrameBuffer fb;
        fb.clear(0);
        ActorSet set;
        Actor a = actorNamed("anim", "anim", 5, 5);
        a.frame = c.frame;
        a.flashTicks = c.flashTicks;
        set.actors.push_back(a);
        set.draw(fb, level, 0, 0);
        // Looks at the far corner of the 2 x 2 sprite placed at (5, 5).
        EXPECT_EQ(at(fb, 6, 6), c.colour) << "frame " << c.frame << " flash " << c.flashTicks;
        EXPECT_EQ(count(fb, c.colour), 4) << "frame " << c.frame << " flash " << c.flashTicks;
    }
}

TEST(ActorSetDraw, FlashKeepsTransparentPixels) {
    Level level;
    SpriteFrame f = solidFrame(2, 1, 4);
    // The second pixel becomes a hole, through which the background colour 7 must still show
    // during a flash.
    f.pixels[1] = kTransparent;
    addSprite(level, "holey", {f});
    FrameBuffer fb;
    fb.clear(7);
    ActorSet set;
    Actor a = actorNamed("holey", "holey", 0, 0);
    a.flashTicks = 3;
    set.actors.push_back(a);
    set.draw(fb, level, 0, 0);
    EXPECT_EQ(at(fb, 0, 0), 15);
    EXPECT_EQ(at(fb, 1, 0), 7);
}

TEST(ActorSetDraw, ListOrderInactiveAndPending) {
    Level level;
    addSprite(level, "red", {solidFrame(4, 4, 4)});
    addSprite(level, "blue", {solidFrame(4, 4, 1)});
    FrameBuffer fb;
    fb.clear(0);
    ActorSet set;
    set.actors.push_back(actorNamed("red", "red", 0, 0));
    set.actors.push_back(actorNamed("blue", "blue", 2, 0)); // later in the list: drawn over
    Actor gone = actorNamed("red", "red", 3, 0);
    gone.active = false; // killed this tick: not drawn
    set.actors.push_back(gone);
    set.pending.push_back(actorNamed("red", "red", 100, 100)); // made this tick: not drawn yet
    set.draw(fb, level, 0, 0);
    // Row 1 from the left: red covers columns 0 and 1, blue covers 2 to 5. The inactive red actor
    // would have painted columns 3 to 6, so blue at column 3 proves it was skipped.
    EXPECT_EQ(at(fb, 1, 1), 4);
    EXPECT_EQ(at(fb, 2, 1), 1);
    EXPECT_EQ(at(fb, 3, 1), 1);
    EXPECT_EQ(at(fb, 5, 1), 1);
    // Half of the first red square stays visible, 2 columns by 4 rows; the pending one would add
    // 16.
    EXPECT_EQ(count(fb, 4), 8);
    EXPECT_EQ(count(fb, 1), 16);
}

// The first two cases cut the 40 x 40 sprite at the bottom right, leaving 20 x 20, and at the top
// left, leaving 10 x 10. The others lie far outside: 1e30 does not fit in an int, and 2147483520
// is the largest float below 2 to the power 31.
TEST(ActorSetDraw, FarOffPositionsAndEdgesDrawSafely) {
    Level level;
    addSprite(level, "big", {solidFrame(40, 40, 6)});
    const struct {
        float x, y;
        int pixels; // of colour 6 that show
    } cases[] = {{300, 180, 20 * 20}, {-30, -30, 10 * 10}, {1e30f, 0, 0},        {-1e30f, 0, 0},
                 {0, 1e30f, 0},       {0, -1e30f, 0},      {2147483520.0f, 0, 0}};
    for (auto c : cases) {
        FrameBuffer fb;
        fb.clear(0);
        ActorSet set;
        set.actors.push_back(actorNamed("big", "big", c.x, c.y));
        set.draw(fb, level, 0, 0);
        EXPECT_EQ(count(fb, 6), c.pixels) << c.x << "," << c.y;
    }
}

// Joins the two halves: names chosen at spawning are the ones drawing looks up. "ZBH_R" becomes
// the pair "zb_l" and "zb_r", as both sprites exist.
TEST(ActorSetDraw, PlacedActorsFromLevelStartToScreen) {
    Level level;
    addSprite(level, "zb_l", {solidFrame(8, 8, 2)});
    addSprite(level, "zb_r", {solidFrame(8, 8, 3)});
    level.placements = {authoring::makePlacement("ZBH_R", 10, 10), authoring::makePlacement("ghost", 50, 50),
                        authoring::makePlacement("main_l", 100, 100)};
    ActorSet set;
    set.spawnFromPlacements(level, kSkillMedium);
    // The hero start makes no actor, while the unknown "ghost" does.
    ASSERT_EQ(set.actors.size(), 2u);
    EXPECT_EQ(set.actors[1].w, 24); // no sprite "ghost": the default box, and nothing drawn
    EXPECT_EQ(set.actors[1].h, 32);

    FrameBuffer fb;
    fb.clear(0);
    set.draw(fb, level, 0, 0);
    EXPECT_EQ(count(fb, 2), 64); // facing left at the start
    // All other pixels are still clear, so the actor without a sprite painted nothing.
    EXPECT_EQ(count(fb, 0), kScreenPixels - 64);

    set.actors[0].dir = 1;
    // Cleared so that the count below comes from the second drawing alone.
    fb.clear(0);
    set.draw(fb, level, 0, 0);
    EXPECT_EQ(count(fb, 3), 64);
    EXPECT_EQ(at(fb, 10, 10), 3);
}
