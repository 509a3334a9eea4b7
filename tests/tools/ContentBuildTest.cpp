// The content build: the input notation, palettes, tile sets and maps compiled from their text
// sources, the whole archive written by `romp-dat build`, and its errors naming file and line.

#include "authoring/ContentBuild.h"
#include "archive/DatArchive.h"
#include "authoring/Graphics.h"
#include "authoring/InputNotation.h"
#include "authoring/PaletteSource.h"
#include "authoring/TileSetSource.h"
#include "level/Graphics.h"
#include "level/LevelLoader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Sixteen rows of sixteen equal pixels, which is one whole tile. The last row ends in a newline
// too, so another tile line can be joined on directly.
std::string tileRows(char pixel) {
    std::string rows;
    for (int i = 0; i < 16; ++i) rows += std::string(16, pixel) + "\n";
    return rows;
}

// A content folder with one small map, its tiles and palette, a text and a demo.
void writeSmallContent(const romptest::TempDir& dir) {
    fs::create_directories(dir / "tiles");
    fs::create_directories(dir / "palettes");
    fs::create_directories(dir / "maps");
    fs::create_directories(dir / "text");
    fs::create_directories(dir / "demos");
    // Tiles 1 and 2 are left out on purpose and must still take their places in the set. Tile 4
    // borrows the pixels of tile 3 but gives no attributes of its own.
    romptest::writeText(dir / "tiles/bg.tiles", "background\ntile 0\n" + tileRows('1') + "tile 3 attr 0x1c\n" +
                                                    tileRows('6') + "tile 4 copy 3 flipx\n");
    // A masked set, the kind in which a dot means a transparent pixel. Its one tile is number 126,
    // which the map's [ key uses as foreground.
    romptest::writeText(dir / "tiles/fg.tiles", "masked\ntile 126\n" + tileRows('.'));
    romptest::writeText(dir / "palettes/pal.pal", "0 1 2 3 4 5 20 7\n56 57 58 59 60 61 62 63 border 4\n");
    // The # right after key is the character being defined; the later one starts a comment.
    romptest::writeText(dir / "maps/keys.legend", "key # bg=3 solid   # a wall\nkey . bg=0\n");
    // The map takes # and . from the legend and adds three keys of its own. The grid is 6 x 3
    // cells, with @, [ and / in columns 1 to 3 of the middle row. The hero is placed by its cell,
    // the bat by pixels.
    romptest::writeText(dir / "maps/small.map", "tiles bg\nlow fg\npalette pal\nsprites spr\ninclude keys.legend\n"
                                                "key [ bg=0 fg=126\nkey / bg=4 slope special climb\n"
                                                "key @ bg=0 actor=main_r\n"
                                                "grid\n#....#\n#@[/.#\n######\nend\nplace bat 40 8 spare\n");
    // The two line ends differ so that a test can see whether the text reaches the archive
    // unchanged.
    romptest::writeText(dir / "text/story.txt", "Once upon a time\r\nthe end\n");
    romptest::writeText(dir / "demos/d1.demo", "RIGHT+JUMP 3\n- 2\n");
}

} // namespace

TEST(ContentInput, StepsRepeatsAndErrors) {
    const auto bytes = compileInput("# a comment\nright+Jump 2   # two ticks\n-\nrepeat 2\n  LEFT\n  fire+down 2\nend\n"
                                    "UP+SPECIAL\n",
                                    "in.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (Bytes{0x12, 0x12, 0x00, 0x01, 0x28, 0x28, 0x01, 0x28, 0x28, 0x44}));

    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{"RIGHT\nKICK 3\n", "in.txt:2: unknown button 'KICK'"},
          Case{"RIGHT 0\n", "in.txt:1: expected 'BUTTONS [TICKS]'"},
          Case{"RIGHT 2 3\n", "in.txt:1: expected 'BUTTONS [TICKS]'"},
          Case{"\nrepeat 2\nLEFT\n", "in.txt:2: 'repeat' without 'end'"},
          Case{"LEFT\nend\n", "in.txt:2: 'end' without 'repeat'"},
          Case{"repeat x\nend\n", "in.txt:1: expected 'repeat N'"},
          Case{"repeat 1001\nRIGHT 10000\nend\nLEFT\n", "in.txt:3: input longer than 10000000 ticks"},
          Case{"repeat 100\nRIGHT 100000\nend\nLEFT\n", "in.txt:4: input longer than 10000000 ticks"}}) {
        std::string error;
        EXPECT_FALSE(compileInput(c.text, "in.txt", &error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(ContentPalette, SixteenNumbersAndBorder) {
    const auto palette = compilePalette("0 1 2 3 4 5 20 7 # first row\n56 57 58 59 60 61 62 63\nborder 9\n", "p");
    ASSERT_TRUE(palette);
    // The border is a seventeenth byte. Without a border line, as in the next check, the result
    // has only sixteen, so its size tells the two apart.
    EXPECT_EQ(*palette, (Bytes{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63, 9}));
    EXPECT_EQ(compilePalette("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "p")->size(), 16u);

    std::string error;
    // 64 is the first number past the range. It is reported before the count is looked at,
    // although this palette is also too short.
    EXPECT_FALSE(compilePalette("0 1 2\n3 64\n", "p.pal", &error));
    EXPECT_EQ(error, "p.pal:2: '64' is not an EGA colour number 0..63");
    EXPECT_FALSE(compilePalette("0 1 2\n", "p.pal", &error));
    EXPECT_EQ(error, "p.pal:1: a palette needs 16 colours, found 3");
}

TEST(ContentTiles, PixelArtDecodesBackWithAttributesCopiesAndFlips) {
    std::string art = "background\ntile 2 attr 0x10\n";
    // In each row the colour equals the column, so a flipped or shifted pixel shows at once.
    for (int y = 0; y < 16; ++y) art += "0123456789ABCDEF\n";
    art += "tile 5 copy 2 flipx attr 7\n";
    const auto set = compileTileSet(art, "t");
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->masked);
    // The set runs from 0 to the highest number used, here 5, and the tiles left out get attribute
    // 0. The copy has the 7 from its own line, not the 0x10 of tile 2.
    EXPECT_EQ(set->attributes, (Bytes{0, 0, 0x10, 0, 0, 7}));
    const auto tiles = romp::decodeTiles(set->graphics, set->attributes);
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->count, 6);
    // A pixel sits at tile * 256 + row * 16 + column, so 17 is row 1, column 1. In the flipped
    // copy that place holds what was column 15 - 1 = 14.
    EXPECT_EQ(tiles->pixels[2 * 256 + 17], 1);  // row 1, pixel 1
    EXPECT_EQ(tiles->pixels[5 * 256 + 17], 14); // mirrored
    EXPECT_EQ(tiles->pixels[0], 0);             // a tile left out is colour 0

    // Tile 1 is written before tile 0, so the order in the source must not decide the order in the
    // set. Masked sets have a decoder of their own, which gives 255 for a dot.
    const auto masked = compileTileSet("masked\ntile 1\n" + tileRows('.') + "tile 0\n" + tileRows('f'), "m");
    ASSERT_TRUE(masked);
    const auto decoded = romp::decodeMaskedTiles(masked->graphics, masked->attributes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels[0], 15);
    EXPECT_EQ(decoded->pixels[256], 255);

    struct Case {
        std::string text;
        const char* message;
    };
    // The same dot that a masked set accepts is an error in a background set. A copy may only name
    // a tile already defined above it, so a forward reference fails even if that tile would
    // follow.
    for (const Case& c : {Case{"background\ntile 0\n" + tileRows('.'), "t.tiles:3: '.' is not a pixel"},
                          Case{"masked\ntile 0\n0123\n", "t.tiles:3: a tile row holds exactly 16 pixels"},
                          Case{"tile 0\n", "t.tiles:1: start the set with"},
                          Case{"masked\ntile 511\n", "t.tiles:2: expected a tile number from 0 to 510"},
                          Case{"masked\ntile 1 copy 0\n", "t.tiles:2: tile 0 is not defined above"},
                          Case{"masked\ntile 0 shiny\n", "t.tiles:2: unknown tile option 'shiny'"},
                          Case{"masked\n", "t.tiles:1: the set holds no tile"}}) {
        std::string error;
        EXPECT_FALSE(compileTileSet(c.text, "t.tiles", &error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST(ContentMaps, LegendGridAndPlacementsLoadAsALevel) {
    romptest::TempDir dir;
    writeSmallContent(dir);
    // makeFrame takes the width in bytes of eight pixels: 2 x 8 x 10 gives the 160 pixels of the
    // bat, and the hero has 38 rows of 16.
    const std::vector<DatWriterEntry> art = {
        rawEntry(64, "bat", *encodeSprite(std::vector{makeFrame(2, 10, Bytes(160, 3))})),
        rawEntry(64, "main_r", *encodeSprite(std::vector{makeFrame(2, 38, Bytes(38 * 16, 5))}))};
    std::string error;
    // The art goes in because placing the hero by its cell depends on the height of its sprite.
    auto entries = buildLevelEntries(dir.path(), art, &error);
    ASSERT_TRUE(entries) << error;
    // The art is added to the level entries so that the archive also holds the sprites the map
    // places.
    entries->insert(entries->end(), art.begin(), art.end());
    romp::DatArchive archive;
    ASSERT_TRUE(archive.openBytes(*buildDatArchive(*entries), &error)) << error;

    const auto level = romp::loadLevel(archive, "small", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->widthTiles, 6);
    EXPECT_EQ(level->heightTiles, 3);
    EXPECT_EQ(level->widthPixels, 96);
    // The low nine bits hold the tile number, here 3, and solid sets the four bits 0x1E00 above
    // them.
    EXPECT_EQ(level->backgroundCells[0], 0x1E03);
    // Row 1, column 3 is the / key: tile 4 with one bit each for slope, special and climb.
    EXPECT_EQ(level->backgroundCells[6 + 3], 0x4000 | 0x2000 | 0x8000 | 4);
    EXPECT_EQ(level->foregroundCells[6 + 2], 126);
    EXPECT_EQ(level->backgroundTiles.attributes[3], 0x1c);
    EXPECT_EQ(level->backgroundTiles.attributes[4], 0); // a copy takes the pixels only
    EXPECT_EQ(level->palette.egaRegisters[16], 4);
    // No source file holds a sprite list, so the build has to make the one the map names. The bat
    // comes first although the hero is placed first.
    EXPECT_EQ(level->spriteListNames, (std::vector<std::string>{"bat", "main_r"}));
    ASSERT_EQ(level->placements.size(), 2u);
    // The hero stands on the floor of its cell; the placement by pixels follows.
    EXPECT_EQ(level->placements[0].spriteName, "main_r");
    // The hero's cell is in row 1, so its floor is at 2 * 16 = 32. The sprite is 38 high, which
    // puts its top at -6, above the map; a negative y is valid.
    EXPECT_EQ(level->placements[0].y, 32 - 38);
    EXPECT_EQ(level->placements[0].x, 16 + 1);
    EXPECT_EQ(level->placements[1].spriteName, "bat");
    EXPECT_EQ(level->placements[1].x, 40);
    EXPECT_EQ(level->placements[1].extraText, "spare");

    EXPECT_EQ(*archive.readText(32, "story.txt"), "Once upon a time\r\nthe end\n");
    // The demo is compiled as well: three ticks of right and jump, then two with nothing held,
    // stored under the name d1.bin.
    EXPECT_EQ(*archive.read(32, "d1.bin"), (Bytes{0x12, 0x12, 0x12, 0, 0}));
}

TEST(ContentMaps, ErrorsNameTheFileAndLine) {
    struct Case {
        std::string map;
        std::string message;
    };
    const std::string head = "tiles bg\ninclude keys.legend\n";
    for (const Case& c :
         {Case{head + "grid\n#.#\n#?#\nend\n", "small.map:5: column 2: no key for '?'"},
          Case{head + "grid\n#.#\n#.\nend\n", "small.map:5: row is 2 cells wide, the first row 3"},
          Case{head + "grid\n#.#\n", "small.map:3: the grid has no 'end' line"},
          Case{head + "grid\n" + std::string(256, '.') + "\nend\n", "small.map:4: a map is 1..255 cells wide"},
          Case{head + "key # bg=1\ngrid\n#\nend\n", "small.map:3: key '#' given twice"},
          Case{head + "key q bg=512\ngrid\n#\nend\n", "small.map:3: bg= takes a tile number 0..511"},
          Case{head + "key q fg=1 sticky\ngrid\n#\nend\n", "small.map:3: unknown key value 'sticky'"},
          Case{"tiles nothing\ninclude keys.legend\ngrid\n#\nend\n", "small.map:1: no tile set 'nothing'"},
          Case{"tiles bg\ninclude gone.legend\n", "small.map:2: cannot open included file 'gone.legend'"},
          Case{"tiles fg\ninclude keys.legend\ngrid\n#\nend\n", "small.map:1: tile set 'fg' must be a background set"},
          Case{head + "place bat x 3\ngrid\n#\nend\n", "small.map:3: expected 'place NAME X Y [EXTRA]'"},
          Case{"include keys.legend\ngrid\n#\nend\n", "small.map:1: the map names no background tile set"}}) {
        // Each case starts from a fresh folder of valid content and replaces the map alone, so the
        // error can only come from that map.
        romptest::TempDir dir;
        writeSmallContent(dir);
        romptest::writeText(dir / "maps/small.map", c.map);
        std::string error;
        EXPECT_FALSE(buildLevelEntries(dir.path(), {}, &error)) << c.map;
        // Messages print paths with forward slashes, hence generic_string and a plain slash before
        // the file name.
        const std::string expected = (dir / "maps").generic_string() + "/" + c.message;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error << "\nexpected: " << expected;
    }
    // An error inside an included file names that file.
    romptest::TempDir dir;
    writeSmallContent(dir);
    romptest::writeText(dir / "maps/keys.legend", "key # bg=3 solid\nkey . bg=x\n");
    std::string error;
    EXPECT_FALSE(buildLevelEntries(dir.path(), {}, &error));
    EXPECT_EQ(error.rfind((dir / "maps").generic_string() + "/keys.legend:2: bg= takes", 0), 0u) << error;
}

TEST(ContentBuildProcess, BuildsTheArchiveAndKeepsTheOldOneOnFailure) {
    romptest::TempDir dir;
    fs::create_directories(dir / "content");
    romptest::TempDir content;
    writeSmallContent(content);

    // The process runs in dir, so the relative output name lands there, apart from the content
    // folder.
    const auto built =
        romptest::runProcess(ROMP_DAT_EXE, {"build", content.path().string(), "OUT.DAT", "--incomplete"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;
    romp::DatArchive archive;
    ASSERT_TRUE(archive.open(dir / "OUT.DAT"));
    EXPECT_TRUE(romp::loadLevel(archive, "small"));
    // Kept to compare byte for byte after the failing build below.
    const Bytes good = romptest::readFile(dir / "OUT.DAT");

    // A broken source fails with its file and line and leaves the archive as it was.
    romptest::writeText(content / "demos/d1.demo", "RIGHT\nWALK 3\n");
    const auto broken =
        romptest::runProcess(ROMP_DAT_EXE, {"build", content.path().string(), "OUT.DAT", "--incomplete"}, dir.path());
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err.rfind((content / "demos").generic_string() + "/d1.demo:2: unknown button 'WALK'", 0), 0u)
        << broken.err;
    EXPECT_EQ(romptest::readFile(dir / "OUT.DAT"), good);
    // A failed build must also leave no temporary file beside the archive.
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

    // Two entries of one kind and name are refused: a front-end picture named like the map.
    romptest::writeText(content / "demos/d1.demo", "RIGHT\n");
    // The demo is valid again, so the name clash is all that can fail. SMALL and small count as
    // the same name, since entries are compared without regard to case.
    fs::create_directories(content / "art/pictures");
    romptest::writeText(content / "art/pictures/small.pic",
                        "picture SMALL\npalette 0 1 2 3 4 5 20 7 56 57 58 59 60 61 62 63\npixels\n" + tileRows('1'));
    const auto duplicate =
        romptest::runProcess(ROMP_DAT_EXE, {"build", content.path().string(), "NEW.DAT", "--incomplete"}, dir.path());
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_EQ(duplicate.err, content.path().generic_string() +
                                 ": two entries of kind 0 are named 'small' (one made from art/, one from maps/, "
                                 "tiles/, palettes/, text/ or demos/)\n");
    // There was no earlier archive under this name, so a refused build must not create one.
    EXPECT_FALSE(fs::exists(dir / "NEW.DAT"));

    const auto usage = romptest::runProcess(ROMP_DAT_EXE, {"build", content.path().string()}, dir.path());
    // A missing output name is a usage error with exit code 2, which callers can tell from the 1
    // of a failed build.
    EXPECT_EQ(usage.exitCode, 2);
}

TEST(ContentBuildProcess, CompileInputWritesOneBytePerTick) {
    romptest::TempDir dir;
    romptest::writeText(dir / "route.input", "RIGHT 2\nrepeat 2\n  JUMP\n  -\nend\n");
    const auto ok = romptest::runProcess(ROMP_DAT_EXE, {"compile-input", "route.input", "route.bin"}, dir.path());
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    // RIGHT 2 gives two bytes of 2; the repeat then writes jump and a tick with nothing held twice
    // over. The file holds just these six bytes, with no header.
    EXPECT_EQ(romptest::readFile(dir / "route.bin"), (Bytes{2, 2, 0x10, 0, 0x10, 0}));

    romptest::writeText(dir / "bad.input", "RIGHT\nRIGHT -3\n");
    const auto bad = romptest::runProcess(ROMP_DAT_EXE, {"compile-input", "bad.input", "bad.bin"}, dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    // The message names the file as it was given on the command line, not by its full path. A
    // negative tick count gets the same message as a malformed step.
    EXPECT_EQ(bad.err.rfind("bad.input:2: expected 'BUTTONS [TICKS]'", 0), 0u) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "bad.bin"));
}
