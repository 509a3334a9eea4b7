#include "authoring/ContentArt.h"
#include "archive/DatArchive.h"
#include "authoring/Graphics.h"
#include "level/LevelLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace romp::authoring;

namespace {

std::optional<romp::Level> loadBuilt(const std::vector<DatWriterEntry>& entries, const std::string& map,
                                     romp::DatArchive& archive) {
    std::string error;
    auto bytes = buildDatArchive(entries, &error);
    EXPECT_TRUE(bytes) << error;
    if (!bytes || !archive.openBytes(*bytes, &error)) return std::nullopt;
    return romp::loadLevel(archive, map, &error);
}

} // namespace

TEST(ContentArt, SpriteTextGivesFramesSizesOffsetsAndMirrors) {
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
    EXPECT_EQ(mirror.frames[0].pixels[0], 255);
    EXPECT_EQ(mirror.frames[0].pixels[1], 15);
    EXPECT_EQ(mirror.frames[0].pixels[2], 0);
    EXPECT_EQ(mirror.frames[0].pixels[10], 10);
    EXPECT_EQ(mirror.frames[1].pixels[0], 9);
    EXPECT_EQ(mirror.frames[1].pixels[8], 1);
    EXPECT_EQ(mirror.frames[1].offsetX, -3);

    // A mirror may name a sprite of an earlier file.
    auto later = parseSpriteText("sprite bat_l mirror BAT_R\n", "later.spr", *sprites, &error);
    ASSERT_TRUE(later) << error;
    EXPECT_EQ((*later)[0].frames[0].pixels, bat.frames[0].pixels);
}

TEST(ContentArt, SpriteTextErrorsNameFileAndLine) {
    const std::vector<ArtSprite> known{{"rock", {}}};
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
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave " << error;
    }
    std::string error;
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
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) text += (y < 16 && x < 32) ? '4' : (x == 39 ? 'e' : '1');
        text += '\n';
    }
    std::string error;
    auto picture = parsePictureText(text, "p.pic", &error);
    ASSERT_TRUE(picture) << error;
    auto entries = pictureEntries(*picture, &error);
    ASSERT_TRUE(entries) << error;
    const std::vector<romp::SpriteFrame> frames{makeFrame(1, 1, std::vector<std::uint8_t>(8, 14))};
    entries->push_back(rawEntry(64, "cursor_arm", *encodeSprite(frames)));
    romp::DatArchive archive;
    auto level = loadBuilt(*entries, "pic", archive);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->widthTiles, 3);
    EXPECT_EQ(level->heightTiles, 2);
    EXPECT_EQ(level->widthPixels, 40);
    EXPECT_EQ(level->heightPixels, 20);
    EXPECT_EQ(level->backgroundCells, (std::vector<std::uint16_t>{0, 0, 1, 2, 2, 3}));
    ASSERT_EQ(level->backgroundTiles.count, 4);
    EXPECT_EQ(level->backgroundTiles.pixels[0], 4);
    EXPECT_EQ(level->backgroundTiles.pixels[256 + 7], 14);     // tile 1, row 0, column 39 - 32
    EXPECT_EQ(level->backgroundTiles.pixels[256 + 8], 0);      // beyond the picture: colour 0
    EXPECT_EQ(level->backgroundTiles.pixels[3 * 256 + 64], 0); // tile 3, row 4: below the picture
    EXPECT_EQ(level->palette.egaRegisters[6], 20);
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
    romptest::writeText(dir.path() / "art" / "sprites" / "b.spr", "sprite dog_r mirror dog\n");
    romptest::writeText(dir.path() / "art" / "pictures" / "p.pic",
                        "picture p\npalette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\npixels\n01\n");
    std::string error;
    auto entries = buildArtEntries(dir.path(), &error);
    ASSERT_TRUE(entries) << error;
    ASSERT_EQ(entries->size(), 9u); // two sprites and a picture's seven entries
    EXPECT_EQ((*entries)[0].name, "dog");
    EXPECT_EQ((*entries)[1].name, "dog_r");
    EXPECT_EQ((*entries)[1].kind, 64);

    romptest::writeText(dir.path() / "art" / "sprites" / "b.spr", "sprite dog_r mirror cat\n");
    EXPECT_FALSE(buildArtEntries(dir.path(), &error));
    EXPECT_EQ(error,
              (dir.path() / "art" / "sprites" / "b.spr").generic_string() + ":1: mirror of an unknown sprite: cat");
}
