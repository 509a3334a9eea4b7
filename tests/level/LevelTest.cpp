/*
 * Checks the value behaviour of Level: what an empty one holds, how findSprite turns a name into a
 * key, and what copies and moves do to the data. The copy test changes one level and looks at the
 * other, while the move test compares buffer addresses taken beforehand, so it fails if the pixels
 * were copied.
 */
#include "level/Level.h"
#include "level/LevelFixtures.h"

#include <gtest/gtest.h>

using namespace romp;

TEST(Level, DefaultIsEmpty) {
    const Level level;
    EXPECT_TRUE(level.mapName.empty());
    EXPECT_EQ(level.widthTiles, 0);
    EXPECT_EQ(level.backgroundTiles.count, 0);
    EXPECT_FALSE(level.backgroundTiles.masked);
    EXPECT_EQ(level.palette.colours[0], 0u);
    // The border starts as opaque black, while colour 0 of an empty level is plain 0.
    EXPECT_EQ(level.palette.borderColour, 0xFF000000u);
    EXPECT_TRUE(level.sprites.empty());
}

TEST(Level, FindSpriteLowerCasesOnlyAsciiLetters) {
    Level level;
    level.sprites["main_r"] = romptest::spriteSet("main_r", {romptest::randomFrame(1, 1, 0, 0, 0, 1)});
    // The escape ends before x, which is no hex digit, so this key is the byte C4 and a letter.
    level.sprites["\xC4x"] = romptest::spriteSet("\xC4x", {});
    ASSERT_NE(level.findSprite("MAIN_R"), nullptr);
    EXPECT_EQ(level.findSprite("MAIN_R"), &level.sprites.at("main_r"));
    EXPECT_EQ(level.findSprite(""), nullptr);
    EXPECT_EQ(level.findSprite("main"), nullptr);
    EXPECT_NE(level.findSprite("\xC4X"), nullptr);
    // The signs next to A to Z and a to z show that the letter ranges end at the right places; the
    // byte C4 stays as it is.
    EXPECT_EQ(lowerAscii("AZaz@[`{\xC4"), "azaz@[`{\xC4");
}

TEST(Level, CopyIsDeep) {
    Level source = romptest::randomLevel("lev1", 4, 3, 11);
    Level copy = source;
    // Flipping bits guarantees a new value whatever random one was there.
    copy.backgroundCells[0] ^= 0x0F;
    copy.sprites.at("bat").frames[0].pixels[0] ^= 1;
    copy.backgroundTiles.pixels[5] ^= 1;
    EXPECT_NE(copy.backgroundCells[0], source.backgroundCells[0]);
    EXPECT_NE(copy.sprites.at("bat").frames[0].pixels[0], source.sprites.at("bat").frames[0].pixels[0]);
    EXPECT_NE(copy.backgroundTiles.pixels[5], source.backgroundTiles.pixels[5]);

    Level assigned;
    assigned = source;
    EXPECT_EQ(assigned.placements.size(), source.placements.size());
    EXPECT_NE(assigned.findSprite("bat"), source.findSprite("bat"));

    const auto cells = source.backgroundCells;
    const Level& alias = source;
    source = alias; // self-assignment changes nothing
    EXPECT_EQ(source.backgroundCells, cells);
    EXPECT_EQ(source.sprites.size(), 5u);
}

TEST(Level, MoveTakesOverWithoutCopyingPixels) {
    Level source = romptest::randomLevel("lev1", 4, 3, 12);
    const std::uint8_t* tilePixels = source.backgroundTiles.pixels.data();
    const SpriteSet* bat = source.findSprite("bat");
    const std::uint8_t* batPixels = bat->frames[0].pixels.data();

    Level moved(std::move(source));
    EXPECT_EQ(moved.backgroundTiles.pixels.data(), tilePixels);
    EXPECT_EQ(moved.findSprite("bat")->frames[0].pixels.data(), batPixels);
    // A moved-from level must be as empty as a new one, counts included, since a count left behind
    // would promise tiles whose pixels are gone.
    const auto emptied = [](const Level& l) {
        EXPECT_TRUE(l.mapName.empty());
        EXPECT_TRUE(l.info.backgroundTileSetName.empty());
        EXPECT_TRUE(l.backgroundCells.empty());
        EXPECT_TRUE(l.foregroundCells.empty());
        EXPECT_TRUE(l.backgroundTiles.pixels.empty());
        EXPECT_EQ(l.foregroundTilesHigh.count, 0);
        EXPECT_TRUE(l.sprites.empty());
        EXPECT_TRUE(l.placements.empty());
        EXPECT_TRUE(l.spriteListNames.empty());
        EXPECT_EQ(l.findSprite("bat"), nullptr);
    };
    emptied(source); // NOLINT(bugprone-use-after-move): the moved-from state is what is tested

    // Starts with data of its own, so that move assignment has something to replace.
    Level target = romptest::randomLevel("other", 2, 2, 13);
    target = std::move(moved);
    EXPECT_EQ(target.mapName, "lev1");
    EXPECT_EQ(target.backgroundTiles.pixels.data(), tilePixels);
    emptied(moved); // NOLINT(bugprone-use-after-move)

    Level& alias = target;
    target = std::move(alias); // self-move keeps everything
    EXPECT_EQ(target.mapName, "lev1");
    EXPECT_EQ(target.sprites.size(), 5u);
}
