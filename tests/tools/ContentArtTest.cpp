/*
 * Turns small sprite and picture sources into archive entries and checks the pixels, sizes, cells
 * and error texts that come out, then runs the same checks on the episode's real art. The parser
 * tests stay in memory, with text going straight to the parser. The picture test goes the whole
 * way: parsed picture, entries, archive bytes, opened archive, loaded level. The episode tests
 * share openEpisodeArt, which must succeed before anything is looked up in the archive it fills.
 * Pixels are one byte each, 0 to 15 for a colour and 255 for transparent.
 */
#include "authoring/ContentArt.h"
#include "archive/DatArchive.h"
#include "authoring/Graphics.h"
#include "level/LevelLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace romp::authoring;

namespace {

// Packs the entries into archive bytes in memory, opens them in the caller's archive and loads the
// named map from there. A failure at any of the three steps gives an empty optional, so callers
// must test the result before using it.
std::optional<romp::Level> loadBuilt(const std::vector<DatWriterEntry>& entries, const std::string& map,
                                     romp::DatArchive& archive) {
    std::string error;
    auto bytes = buildDatArchive(entries, &error);
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one. The next line therefore has to leave by itself when there are no
    // bytes.
    EXPECT_TRUE(bytes) << error;
    if (!bytes || !archive.openBytes(*bytes, &error)) return std::nullopt;
    return romp::loadLevel(archive, map, &error);
}

} // namespace

TEST(ContentArt, SpriteTextGivesFramesSizesOffsetsAndMirrors) {
    // One source mixes the things the parser must cope with: a comment, a CRLF line end, a blank
    // line between frames, a frame with and one without offsets, and a mirror that names its
    // sprite in another case.
    const std::string text = "# two frames\n"
                             "sprite Bat\n"
                             "frame\n"
                             "0f.\r\n"
                             "a..\n"
                             "\n"
                             "frame -3 4\n"
                             "123456789\n"
                             "sprite bat_r mirror bat\n";
    std::string error;
    auto sprites = parseSpriteText(text, "bat.spr", {}, &error);
    ASSERT_TRUE(sprites) << error;
    ASSERT_EQ(sprites->size(), 2u);
    const ArtSprite& bat = (*sprites)[0];
    EXPECT_EQ(bat.name, "Bat");
    ASSERT_EQ(bat.frames.size(), 2u);
    EXPECT_EQ(bat.frames[0].visibleWidth, 3);
    EXPECT_EQ(bat.frames[0].height, 2);
    // Rows are stored in whole bytes of eight pixels. Three drawn pixels take 1 byte, so the
    // second row starts at pixels[8]; the nine drawn pixels of the next frame take 2 bytes, or 16
    // stored pixels a row.
    EXPECT_EQ(bat.frames[0].widthBytes, 1);
    EXPECT_EQ(bat.frames[0].pixels[0], 0);
    EXPECT_EQ(bat.frames[0].pixels[1], 15);
    EXPECT_EQ(bat.frames[0].pixels[2], 255);
    EXPECT_EQ(bat.frames[0].pixels[7], 255); // padding beyond the drawn width is transparent
    EXPECT_EQ(bat.frames[0].pixels[8], 10);
    EXPECT_EQ(bat.frames[1].visibleWidth, 9);
    EXPECT_EQ(bat.frames[1].widthBytes, 2);
    EXPECT_EQ(bat.frames[1].offsetX, -3);
    EXPECT_EQ(bat.frames[1].offsetY, 4);
    const ArtSprite& mirror = (*sprites)[1];
    ASSERT_EQ(mirror.frames.size(), 2u);
    // The flip runs over the drawn width, not the stored one: "0f." turns into ".f0" in the first
    // three pixels and the padding stays on the right. In the second row "a.." becomes "..a",
    // which puts the 10 at 8 + 2.
    EXPECT_EQ(mirror.frames[0].pixels[0], 255);
    EXPECT_EQ(mirror.frames[0].pixels[1], 15);
    EXPECT_EQ(mirror.frames[0].pixels[2], 0);
    EXPECT_EQ(mirror.frames[0].pixels[10], 10);
    EXPECT_EQ(mirror.frames[1].pixels[0], 9);
    EXPECT_EQ(mirror.frames[1].pixels[8], 1);
    // Mirroring turns the pixels only; the x offset is carried over and not negated.
    EXPECT_EQ(mirror.frames[1].offsetX, -3);

    // A mirror may name a sprite of an earlier file.
    auto later = parseSpriteText("sprite bat_l mirror BAT_R\n", "later.spr", *sprites, &error);
    // The sprites parsed above go in as the known ones. bat_r is itself a mirror, so mirroring it
    // again must give back the pixels of Bat.
    ASSERT_TRUE(later) << error;
    EXPECT_EQ((*later)[0].frames[0].pixels, bat.frames[0].pixels);
}

TEST(ContentArt, SpriteTextErrorsNameFileAndLine) {
    // Stands for a sprite of an earlier file. The cases need it twice: ROCK must clash with it
    // although the case differs, and a mirror of it must be accepted so that the error falls on
    // the frame line after it.
    const std::vector<ArtSprite> known{{"rock", {}, "k.spr", 1}};
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"0f0\n", "s.spr:1: pixel row outside a frame"},
        {"sprite a\n012\n", "s.spr:2: pixel row outside a frame"},
        {"sprite a\nframe\n012\n01\n", "s.spr:4: row of 2 pixels in a frame 3 pixels wide"},
        {"sprite a\nframe\n0\nsprite a\n", "s.spr:4: sprite defined twice: a"},
        {"sprite ROCK\nframe\n0\n", "s.spr:1: sprite defined twice: ROCK"},
        {"sprite a\nframe 1\n0\n", "s.spr:2: expected: frame  or  frame OFFSETX OFFSETY"},
        {"sprite a\nframe x 2\n0\n", "s.spr:2: frame offsets must be whole numbers"},
        {"sprite a\nframe\nframe\n0\n", "s.spr:2: frame without pixel rows"},
        {"sprite a\nframe\n", "s.spr:2: frame without pixel rows"},
        {"sprite a\n", "s.spr:1: sprite without frames: a"},
        {"sprite a mirror b\n", "s.spr:1: mirror of an unknown sprite: b"},
        {"sprite a mirror rock\nframe\n0\n", "s.spr:2: a mirrored sprite has no frames of its own"},
        {"sprite a b\n", "s.spr:1: expected: sprite NAME  or  sprite NAME mirror OTHER"},
        {"sprite a\nframe\n0g\n", "s.spr:3: unknown line: 0g"},
        {"sprite 01234567890123456789012345678901\n", "s.spr:1: name longer than 31 characters"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSpriteText(c.text, "s.spr", known, &error)) << c.text;
        // rfind from position 0 finds the message only at the very start, so this is a prefix
        // test: the parser may add more text, but file and line must match exactly.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
    std::string error;
    // 256 is the first width past the limit. The row is built here because the table holds plain
    // string literals.
    EXPECT_FALSE(parseSpriteText("sprite w\nframe\n" + std::string(256, '1') + "\n", "s.spr", {}, &error));
    EXPECT_EQ(error, "s.spr:3: frame wider than 255 pixels");
}

TEST(ContentArt, PictureErrorsNameFileAndLine) {
    const std::string palette = "palette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\n";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {palette + "pixels\n00\n", "p.pic:1: no picture line"},
        {"picture p\npixels\n00\n", "p.pic:1: no palette line"},
        {"picture p\n" + palette + "pixels\n", "p.pic:3: no pixel rows"},
        {"picture p\npalette 0 1 2\n", "p.pic:2: a palette takes sixteen EGA colour numbers"},
        {"picture p\npalette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 64\n", "p.pic:2: EGA colour numbers run"},
        {"picture p\nborder 99\n", "p.pic:2: expected: border C"},
        {"picture p\nplace cursor 3\n", "p.pic:2: expected: place SPRITE X Y"},
        {"picture p\n" + palette + "pixels\n00\n0.\n", "p.pic:5: pictures take colour characters"},
        {"picture p\n" + palette + "pixels\n00\n000\n", "p.pic:5: row of 3 pixels in a picture 2 pixels wide"},
        {"picture p\nsize 3\n", "p.pic:2: unknown line: size"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parsePictureText(c.text, "p.pic", &error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(ContentArt, PictureBecomesALoadableMapWithSharedTiles) {
    // 40 x 20 pixels: three tiles across, two down; the left two tiles of the top row are equal.
    std::string text = "picture Pic\npalette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\nborder 9\n"
                       "place cursor_arm 93 169\npixels\n";
    // Colour 4 fills the first two tiles of the top row. Everything else is 1, except for the last
    // column, whose e makes the right-hand tiles differ from their neighbours.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) text += (y < 16 && x < 32) ? '4' : (x == 39 ? 'e' : '1');
        text += '\n';
    }
    std::string error;
    auto picture = parsePictureText(text, "p.pic", &error);
    ASSERT_TRUE(picture) << error;
    auto entries = pictureEntries(*picture, &error);
    ASSERT_TRUE(entries) << error;
    // One byte wide and one row high, so it needs eight pixels. The picture only places cursor_arm
    // by name; its sprite has to be added to the entries for findSprite to succeed at the end.
    const std::vector<romp::SpriteFrame> frames{makeFrame(1, 1, std::vector<std::uint8_t>(8, 14))};
    entries->push_back(rawEntry(romp::DatKind::Sprite, "cursor_arm", *encodeSprite(frames)));
    romp::DatArchive archive;
    // The source calls the picture Pic and the map is asked for as pic, so case must not matter
    // between the two.
    auto level = loadBuilt(*entries, "pic", archive);
    ASSERT_TRUE(level);
    // Tile counts round up, as 40 / 16 gives 3 and 20 / 16 gives 2, while the pixel sizes keep the
    // picture's own 40 and 20.
    EXPECT_EQ(level->widthTiles, 3);
    EXPECT_EQ(level->heightTiles, 2);
    EXPECT_EQ(level->widthPixels, 40);
    EXPECT_EQ(level->heightPixels, 20);
    // Cells run row by row and equal tiles share a number, given in order of first use. Top row:
    // two equal tiles of 4 are 0, 0 and the edge tile is 1. Bottom row: two equal strips of 1 are
    // 2, 2 and the corner is 3.
    EXPECT_EQ(level->backgroundCells, (std::vector<std::uint16_t>{0, 0, 1, 2, 2, 3}));
    ASSERT_EQ(level->backgroundTiles.count, 4);
    EXPECT_EQ(level->backgroundTiles.pixels[0], 4);
    EXPECT_EQ(level->backgroundTiles.pixels[256 + 7], 14);     // tile 1, row 0, column 39 - 32
    EXPECT_EQ(level->backgroundTiles.pixels[256 + 8], 0);      // beyond the picture: colour 0
    EXPECT_EQ(level->backgroundTiles.pixels[3 * 256 + 64], 0); // tile 3, row 4: below the picture
    EXPECT_EQ(level->palette.egaRegisters[6], 20);
    // Register 16, after the sixteen colours, holds the border.
    EXPECT_EQ(level->palette.egaRegisters[16], 9);
    ASSERT_EQ(level->placements.size(), 1u);
    EXPECT_EQ(level->placements[0].spriteName, "cursor_arm");
    EXPECT_EQ(level->placements[0].x, 93);
    EXPECT_EQ(level->placements[0].y, 169);
    EXPECT_NE(level->findSprite("cursor_arm"), nullptr);
}

TEST(ContentArt, BuildReadsFoldersAndReportsTheFailingFile) {
    romptest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "art" / "sprites");
    std::filesystem::create_directories(dir.path() / "art" / "pictures");
    romptest::writeText(dir.path() / "art" / "sprites" / "a.spr", "sprite dog\nframe\n0f\n");
    // dog_r mirrors a sprite of the other file, so the build has to read a.spr first and carry its
    // sprites along.
    romptest::writeText(dir.path() / "art" / "sprites" / "b.spr", "sprite dog_r mirror dog\n");
    romptest::writeText(dir.path() / "art" / "pictures" / "p.pic",
                        "picture p\npalette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\npixels\n01\n");
    std::string error;
    auto entries = buildArtEntries(dir.path(), &error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 9u); // two sprites and a picture's seven entries
    EXPECT_EQ((*entries)[0].name, "dog");
    EXPECT_EQ((*entries)[1].name, "dog_r");
    // 64 is the sprite kind, so a mirror is stored as a full sprite entry of its own.
    EXPECT_EQ((*entries)[1].kind, 64);

    // Only b.spr changes, so the error must name that file by its full path, although a.spr was
    // read without trouble before it.
    romptest::writeText(dir.path() / "art" / "sprites" / "b.spr", "sprite dog_r mirror cat\n");
    EXPECT_FALSE(buildArtEntries(dir.path(), &error));
    EXPECT_EQ(error,
              (dir.path() / "art" / "sprites" / "b.spr").generic_string() + ":1: mirror of an unknown sprite: cat");
}

namespace {

struct NeededSprite {
    const char* name;
    // A lower limit: more frames are accepted, fewer fail the test.
    std::size_t minFrames;
};

// Every sprite the hero, the actors, the world rules, the HUD and the front end look up, with the
// frames their drawing and animation index.
constexpr NeededSprite kNeededSprites[] = {
    {"main_r", 19},
    {"main_l", 19},
    {"main_die", 1},
    {"main_exit", 1},
    {"main_meter", 21},
    {"arrows", 4},
    {"score", 5},
    {"flag", 2},
    {"dog", 2},
    {"cat", 2},
    {"rock", 7},
    {"grenade", 2},
    {"smoke1", 2},
    {"explode", 2},
    {"splat", 2},
    {"glass", 2},
    {"chunk", 2},
    {"dirt_l", 2},
    {"knifee", 2},
    {"platform", 2},
    {"knifee_ud", 2},
    {"platform_v", 2},
    {"spear_plat", 2},
    {"cloud", 1},
    {"mouse", 2},
    {"score1up", 2},
    {"bone1", 2},
    {"bone2", 1},
    {"bone3", 1},
    {"main_stars", 2},
    {"zb_l", 8},
    {"zb_r", 8},
    {"hand_l", 2},
    {"hand_r", 2},
    {"skelet_l", 2},
    {"skelet_r", 2},
    {"snake", 2},
    {"teeth_l", 2},
    {"teeth_r", 2},
    {"vulture_l", 2},
    {"vulture_r", 2},
    {"blocky", 1},
    {"iman_l", 2},
    {"iman_r", 2},
    {"saw", 2},
    {"swamp_l", 2},
    {"swamp_r", 2},
    {"tman_l", 2},
    {"tman_r", 2},
    {"guy_jump", 2},
    {"nemesis", 2},
    {"witch_l", 2},
    {"witch_fly", 2},
    {"drag_b", 2},
    {"drag_l", 2},
    {"horse", 2},
    {"cyclops_l", 2},
    {"cyclops_r", 2},
    {"fly_l", 2},
    {"seye_l", 2},
    {"bat", 2},
    {"beetle", 2},
    {"hat", 2},
    {"swamp_scum_l", 2},
    {"swamp_scum_r", 2},
    {"pellet_h", 1},
    {"witch_zap", 2},
    {"drag_fire", 2},
    {"cyc_horn_l", 1},
    {"cyc_horn_r", 1},
    {"cursor_arm", 1},
    {"cursor_xhair", 1},
    // Placement names whose actors draw with other sprites; their own sprites show in editors.
    {"zbh_l", 8},
    {"zbh_r", 8},
    {"swamp2_l", 2},
    {"vulture", 2},
};

// An archive of the art our episode builds from content/art.
void openEpisodeArt(romp::DatArchive& archive) {
    std::string error;
    auto entries = buildArtEntries(ROMP_CONTENT_DIR, &error);
    ASSERT_TRUE(entries) << error;
    auto bytes = buildDatArchive(*entries, &error);
    ASSERT_TRUE(bytes) << error;
    ASSERT_TRUE(archive.openBytes(*bytes, &error)) << error;
}

} // namespace

TEST(ContentArt, EpisodeHasEverySpriteWithItsFrames) {
    romp::DatArchive archive;
    // An ASSERT inside openEpisodeArt leaves only that function. This wrapper ends the test too,
    // so no lookup runs on an archive that never opened.
    ASSERT_NO_FATAL_FAILURE(openEpisodeArt(archive));
    for (const NeededSprite& needed : kNeededSprites) {
        auto payload = archive.read(romp::DatKind::Sprite, needed.name);
        ASSERT_TRUE(payload) << needed.name;
        auto sprite = romp::decodeSprite(needed.name, *payload);
        ASSERT_TRUE(sprite) << needed.name;
        EXPECT_GE(sprite->frames.size(), needed.minFrames) << needed.name;
        for (const romp::SpriteFrame& f : sprite->frames) {
            EXPECT_GT(f.height, 0) << needed.name;
            // 255 is transparent, so a frame passes when at least one pixel would be drawn.
            EXPECT_TRUE(std::any_of(f.pixels.begin(), f.pixels.end(), [](std::uint8_t p) { return p != 255; }))
                << needed.name << " has an empty frame";
        }
    }
    // The hero stands in its 14 x 38 box, each frame centred on it.
    for (const char* name : {"main_r", "main_l"}) {
        // Both results are used unchecked because the loop above covers these names and its
        // ASSERTs would have ended the test.
        auto sprite = romp::decodeSprite(name, *archive.read(romp::DatKind::Sprite, name));
        for (const romp::SpriteFrame& f : sprite->frames) {
            EXPECT_EQ(f.height, 38) << name;
            // Equal margins on both sides give 2 * offset + width = 14. A frame 20 pixels wide
            // needs offset -3, one 10 wide needs 2; an odd width can never pass.
            EXPECT_EQ(2 * f.offsetX + f.drawnWidth(), 14) << name << ": centred on the box";
        }
    }
    // The meter grows from empty to full within each skill's run of frames.
    auto meter = romp::decodeSprite("main_meter", *archive.read(romp::DatKind::Sprite, "main_meter"));
    // Frames 0 and 3 must cover the same width but differ in their pixels, so the change shows
    // inside a fixed outline.
    EXPECT_EQ(meter->frames[0].drawnWidth(), meter->frames[3].drawnWidth());
    EXPECT_NE(meter->frames[0].pixels, meter->frames[3].pixels);
}

TEST(ContentArt, EpisodePicturesLoadAsScreens) {
    std::string error;
    romp::DatArchive archive;
    ASSERT_NO_FATAL_FAILURE(openEpisodeArt(archive));
    for (const char* name : {"ortaq", "intro", "title", "choose", "stat"}) {
        auto level = romp::loadLevel(archive, name, &error);
        ASSERT_TRUE(level) << name << ": " << error;
        EXPECT_EQ(level->widthPixels, 320) << name;
        // 200 is the least height; the taller screens are checked by name below.
        EXPECT_GE(level->heightPixels, 200) << name;
        for (const romp::ActorPlacement& p : level->placements) {
            // A placement holds just a sprite name, so the level must have loaded the sprite
            // behind it as well.
            EXPECT_NE(level->findSprite(p.spriteName), nullptr) << name << " places " << p.spriteName;
        }
    }
    // The title and the intro scroll; the skill screen carries both cursors.
    EXPECT_GT(romp::loadLevel(archive, "title")->heightPixels, 200);
    EXPECT_GT(romp::loadLevel(archive, "intro")->heightPixels, 200);
    auto choose = romp::loadLevel(archive, "choose");
    for (const char* cursor : {"cursor_arm", "cursor_xhair"}) {
        EXPECT_TRUE(std::any_of(choose->placements.begin(), choose->placements.end(),
                                [&](const romp::ActorPlacement& p) { return p.spriteName == cursor; }))
            << cursor;
        // Being placed is not enough; the sprite itself must be loaded with the level.
        EXPECT_NE(choose->findSprite(cursor), nullptr) << cursor;
    }
}
