// Drawing the played world: actors by sprite, direction, frame and flash at their rounded
// positions, in list order, and the hero's pose at its rounded position.

#include "game/WorldRender.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "display/FrameBuffer.h"
#include "level/Level.h"
#include "world/GameStats.h"
#include "world/MapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace romp;

namespace {

// A one-colour sprite frame of `w` x `h` pixels (stride rounded up to whole bytes).
SpriteFrame solidFrame(int w, int h, std::uint8_t colour, std::int16_t offsetX = 0, std::int16_t offsetY = 0) {
    // Rows are stored in whole 8-pixel units: w = 4 gives 1 unit, w = 40 gives 5. Both this and
    // `h` must fit in 8 bits.
    const auto widthBytes = static_cast<std::uint8_t>((w + 7) / 8);
    // The padding columns get the colour too, so a 4 x 4 frame holds 32 coloured bytes. Only the
    // visible width passed below limits drawing, so the tests that expect 16 pixels would fail if
    // padding were drawn.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(widthBytes) * 8 * h, colour);
    return authoring::makeFrame(widthBytes, static_cast<std::uint8_t>(h), std::move(pixels),
                                static_cast<std::uint8_t>(w), offsetX, offsetY);
}

void addSprite(Level& level, const std::string& name, std::vector<SpriteFrame> frames) {
    SpriteSet set;
    set.name = name;
    set.frames = std::move(frames);
    // The key is lower-cased while `set.name` keeps its spelling. `frames` may be empty, which
    // gives a sprite that exists but has nothing to draw.
    level.sprites[lowerAscii(name)] = std::move(set);
}

// Passing the same name twice makes the direction irrelevant, as the tests on position, frames and
// order do.
Actor actorNamed(const std::string& name, const std::string& nameRight, float x, float y) {
    Actor a = makeActor(ActorKind::GenericWalker, name, x, y);
    a.nameRight = nameRight;
    return a;
}

// The colour at a frame pixel.
int at(const FrameBuffer& fb, int x, int y) { return fb.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]; }

// Number of pixels of `colour` in the frame.
int count(const FrameBuffer& fb, int colour) {
    int n = 0;
    for (auto p : fb.pixels) n += (p == colour);
    return n;
}

// A hero pose sprite of `frames` 8 x 8 frames of colours 1, 2, ... with the hotspot offsets (-3, 2).
void addPoseSprite(Level& level, const std::string& name, int frames) {
    SpriteSet set;
    set.name = name;
    // Colours wrap after 15 and are never 0, so a pose always differs from a frame buffer filled
    // with 0. With 19 frames, frames 0 and 15 both have colour 1.
    for (int i = 0; i < frames; ++i)
        set.frames.push_back(
            authoring::makeFrame(1, 8, std::vector<std::uint8_t>(64, static_cast<std::uint8_t>(i % 15 + 1)), 0, -3, 2));
    // Unlike `addSprite`, the name is used as the key unchanged.
    level.sprites[name] = std::move(set);
}

} // namespace

// Direction 0 counts as right. Facing right falls back to the left sprite when the right one is
// unnamed, missing or without frames, but facing left has no fallback: "missing"/"right" draws
// nothing at -1 and colour 2 at 1.
TEST(ActorDraw, SpriteChoiceByDirectionWithFallbacks) {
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
        drawActors(fb, level, set, 0, 0);
        const std::string what = std::string(c.name) + "/" + c.nameRight + " dir " + std::to_string(c.dir);
        EXPECT_EQ(at(fb, 10, 20), c.colour) << what;
        // When nothing should be drawn the colour is 0, the background, so the whole screen must
        // still have it.
        EXPECT_EQ(count(fb, c.colour), c.colour ? 16 : kScreenPixels) << what;
    }
}

TEST(ActorDraw, PositionRoundsHalvesAwayFromZeroAndUsesHotspot) {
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
        drawActors(fb, level, set, c.cameraX, c.cameraY);
        // The hotspot offsets are added after rounding: the first case lands on (10 + 3, 20 - 2) =
        // (13, 18).
        EXPECT_EQ(at(fb, c.px + 3, c.py - 2), 9) << c.x << "," << c.y;
        EXPECT_EQ(count(fb, 9), 1) << c.x << "," << c.y;
    }
}

// The frame wraps to a non-negative index: 7 gives 1 (colour 2) and -1 gives 2 (colour 3), where
// C++'s own -1 % 3 would be -1. Odd positive flash counts draw in colour 15; -1 is odd as well but
// draws normally.
TEST(ActorDraw, FrameModuloCountAndFlashOnOddTicks) {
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
        drawActors(fb, level, set, 0, 0);
        EXPECT_EQ(at(fb, 6, 6), c.colour) << "frame " << c.frame << " flash " << c.flashTicks;
        EXPECT_EQ(count(fb, c.colour), 4) << "frame " << c.frame << " flash " << c.flashTicks;
    }
}

TEST(ActorDraw, FlashKeepsTransparentPixels) {
    Level level;
    SpriteFrame f = solidFrame(2, 1, 4);
    // The second visible pixel of the row; the six after it are padding.
    f.pixels[1] = kTransparent;
    addSprite(level, "holey", {f});
    FrameBuffer fb;
    // A background of 7 is neither the sprite's 4 nor the flash's 15, so an untouched pixel can be
    // told from a drawn one.
    fb.clear(7);
    ActorSet set;
    Actor a = actorNamed("holey", "holey", 0, 0);
    a.flashTicks = 3;
    set.actors.push_back(a);
    drawActors(fb, level, set, 0, 0);
    EXPECT_EQ(at(fb, 0, 0), 15);
    EXPECT_EQ(at(fb, 1, 0), 7);
}

TEST(ActorDraw, ListOrderInactiveAndPending) {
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
    drawActors(fb, level, set, 0, 0);
    EXPECT_EQ(at(fb, 1, 1), 4);
    EXPECT_EQ(at(fb, 2, 1), 1);
    EXPECT_EQ(at(fb, 3, 1), 1);
    EXPECT_EQ(at(fb, 5, 1), 1);
    // Red covers columns 0 to 3 and blue 2 to 5, which leaves red 2 columns of 4 rows. The
    // inactive actor would hide blue from column 3 on, and the pending one would add 16 red
    // pixels.
    EXPECT_EQ(count(fb, 4), 8);
    EXPECT_EQ(count(fb, 1), 16);
}

// At (300, 180) the 320 x 200 screen leaves 20 columns and 20 rows; at -30, 10 of 40 remain each
// way. 1e30 does not fit an int, and converting it directly is undefined in C++, so the range has
// to be handled before conversion. 2147483520 is the largest float that does fit.
TEST(ActorDraw, FarOffPositionsAndEdgesDrawSafely) {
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
        drawActors(fb, level, set, 0, 0);
        EXPECT_EQ(count(fb, 6), c.pixels) << c.x << "," << c.y;
    }
}

TEST(ActorDraw, PlacedActorsFromLevelStartToScreen) {
    Level level;
    addSprite(level, "zb_l", {solidFrame(8, 8, 2)});
    addSprite(level, "zb_r", {solidFrame(8, 8, 3)});
    level.placements = {authoring::makePlacement("ZBH_R", 10, 10), authoring::makePlacement("ghost", 50, 50),
                        authoring::makePlacement("main_l", 100, 100)};
    ActorSet set;
    set.spawnFromPlacements(level, kSkillMedium);
    // Three placements give two actors, as "main_l" makes none. This is an ASSERT because the
    // lines below index the list.
    ASSERT_EQ(set.actors.size(), 2u);
    EXPECT_EQ(set.actors[1].w, 24); // no sprite "ghost": the default box, and nothing drawn
    EXPECT_EQ(set.actors[1].h, 32);

    FrameBuffer fb;
    fb.clear(0);
    drawActors(fb, level, set, 0, 0);
    EXPECT_EQ(count(fb, 2), 64); // facing left at the start
    EXPECT_EQ(count(fb, 0), kScreenPixels - 64);

    // Only the direction changes, with no tick in between: the sprite is chosen anew at each draw.
    set.actors[0].dir = 1;
    fb.clear(0);
    drawActors(fb, level, set, 0, 0);
    EXPECT_EQ(count(fb, 3), 64);
    EXPECT_EQ(at(fb, 10, 10), 3);
}

TEST(PlayerDraw, AtTheRoundedPositionWithTheHotspot) {
    Level level = maptest::emptyLevel(4, 4);
    addPoseSprite(level, "main_r", 19);
    Player p;
    p.onGround = true;
    p.x = 120.5f; // rounds to 121
    p.y = 60.4f;  // rounds to 60
    // Frame 2 of the pose sprite has colour 2 % 15 + 1 = 3.
    p.walkFrame = 2;
    FrameBuffer fb;
    fb.pixels.fill(0);
    drawPlayer(fb, level, p, 100, 40);
    // Sprite at (121 - 100 - 3, 60 - 40 + 2) = (18, 22), 8 x 8, colour 3.
    auto at = [&](int x, int y) { return fb.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]; };
    // Opposite corners of the 8 x 8 sprite, then the pixels just outside them, fix both its place
    // and its size.
    EXPECT_EQ(at(18, 22), 3);
    EXPECT_EQ(at(25, 29), 3);
    EXPECT_EQ(at(17, 22), 0);
    EXPECT_EQ(at(18, 21), 0);
    EXPECT_EQ(at(26, 29), 0);
    EXPECT_EQ(at(25, 30), 0);

    fb.pixels.fill(0);
    // 236 - 40 + 2 = 198, so just two of the eight rows show.
    p.y = 60.0f + 176.0f; // the sprite's top row at 198: rows from 200 on are clipped
    drawPlayer(fb, level, p, 100, 40);
    EXPECT_EQ(at(18, 198), 3);
    EXPECT_EQ(at(18, 199), 3);
    p.invulnerableTicks = 4;
    // Without this refill the pixel of the draw before would remain and hide that this one draws
    // nothing.
    fb.pixels.fill(0);
    drawPlayer(fb, level, p, 100, 40);
    EXPECT_EQ(at(18, 198), 0) << "blinking";
}
