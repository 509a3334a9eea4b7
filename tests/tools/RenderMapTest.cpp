// romp-dat render-map run as a real process on maps built in code; its views are compared pixel by
// pixel with the independent pixel-by-pixel renderer of the drawing tests.

#include "RompDatRun.h"
#include "authoring/DatWriter.h"
#include "authoring/LevelWriter.h"
#include "level/LevelFixtures.h"
#include "support/TestSupport.h"
#include "ui/ReferenceRender.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;
using namespace romp;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Short name for the helper that starts the tool as a child process. The directory passed with the
// arguments is where the tool resolves bare file names, so "ROMP1.DAT" in an argument list and
// `dir / "ROMP1.DAT"` in a check are the same file.
constexpr auto& run = romptest::runRompDat;

// Packs the entries and writes them under `dir`, replacing a file of the same name. It returns
// void because the ASSERT macros need that; a failed ASSERT leaves only this helper, so the
// calling test goes on and fails later at its own checks.
void writeArchive(const romptest::TempDir& dir, const std::string& file, const std::vector<DatWriterEntry>& entries) {
    std::string error;
    auto bytes = buildDatArchive(entries, &error);
    ASSERT_TRUE(bytes) << error;
    romptest::writeFile(dir / file, *bytes);
}

// Turns the level into archive entries and hands them to writeArchive, so the archive holds just
// this one level.
void writeLevel(const romptest::TempDir& dir, const std::string& file, const Level& level) {
    std::string error;
    auto entries = levelEntries(level, &error);
    ASSERT_TRUE(entries) << error;
    writeArchive(dir, file, *entries);
}

// RGB of a palette colour, as the BMP stores it (blue, green, red).
std::array<std::uint8_t, 3> bgr(std::uint32_t argb) {
    // The casts keep the low eight bits of each shift and so drop the alpha byte: 0xFF123456 gives
    // 0x56, 0x34, 0x12.
    return {static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
            static_cast<std::uint8_t>(argb >> 16)};
}

// First pixel where the BMP differs from the expected colour indices, or empty.
std::string compareBmp(const Bytes& bmp, const Bytes& indices, const Palette& palette) {
    // 54 header bytes plus 320 * 200 * 3 = 192000 pixel bytes. Checking this first keeps every
    // index below inside the file.
    if (bmp.size() != 192054) return "file of " + std::to_string(bmp.size()) + " bytes";
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // BMP rows are stored bottom row first, so screen row 199 starts at byte 54 and row 0
            // at 54 + 199 * 960 = 191094. A row of 960 bytes is already a multiple of four and
            // needs no padding.
            const std::size_t at = 54 + static_cast<std::size_t>((199 - y) * 960 + x * 3);
            // Colours are compared, not indices: two palette entries with the same RGB count as
            // equal here.
            const auto want = bgr(palette.colours[indices[static_cast<std::size_t>(y * 320 + x)]]);
            if (bmp[at] != want[0] || bmp[at + 1] != want[1] || bmp[at + 2] != want[2])
                return std::to_string(x) + "," + std::to_string(y) + " want index " +
                       std::to_string(indices[static_cast<std::size_t>(y * 320 + x)]);
        }
    // An empty string means equal, so comparing the result with "" makes a failure print the first
    // wrong pixel by itself.
    return {};
}

// Only the exit status matters; the shell discards the output. The tests that need the program
// skip themselves when this is false.
bool haveImageMagick() { return std::system("identify -version > /dev/null 2>&1") == 0; }

// Runs a shell command and returns what it printed. Standard error goes into the same file, so a
// warning would also make an exact comparison fail. The file is overwritten on each call, and a
// nonzero exit gives a text that matches none of the expected outputs.
std::string shellOutput(const std::string& command, const romptest::TempDir& dir) {
    const fs::path out = dir / "shell.txt";
    if (std::system((command + " > '" + out.string() + "' 2>&1").c_str()) != 0) return "(command failed)";
    const Bytes bytes = romptest::readFile(out);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(RenderMap, ViewsMatchTheReferenceRenderer) {
    romptest::TempDir dir;
    // Size and seed together describe one generated map. The seed also forms its name, so cases
    // that share a seed here share the size too.
    struct Map {
        std::uint8_t w, h;
        std::uint32_t seed;
    };
    // Cameras off the tile grid, negative, past the far edges, and maps smaller than the screen.
    const struct {
        // With 16-pixel tiles the 30 x 20 map is 480 x 320 pixels. The camera at 190,150 therefore
        // shows an area ending at 510,350, which is 30 pixels past both far edges. On the 40 x 14
        // map, a camera y of 223 leaves only the last pixel row in view.
        Map map;
        int cx, cy;
    } cases[] = {
        {{30, 20, 1}, 0, 0},     {{30, 20, 1}, 37, 21},  {{30, 20, 1}, -45, -33}, {{30, 20, 1}, 190, 150},
        {{30, 20, 1}, 250, -70}, {{9, 5, 2}, -100, -60}, {{9, 5, 2}, 3, 1},       {{40, 14, 3}, 317, 11},
        {{40, 14, 3}, -1, 223},  {{1, 1, 4}, -150, -90},
    };
    // Guards the test against itself: if no sprite ever showed, the views could match without the
    // sprite drawing being tested.
    int viewsWithSprites = 0;
    for (const auto& c : cases) {
        const std::string name = "Map" + std::to_string(c.map.seed);
        const Level level = romptest::randomLevel(name, c.map.w, c.map.h, c.map.seed);
        writeLevel(dir, "ROMP1.DAT", level);
        // The level is stored as "Map1" but asked for as "map1", so the lookup must ignore case.
        const auto result = run({"render-map", "ROMP1.DAT", lowerAscii(name), "view.bmp", "--camera",
                                 std::to_string(c.cx), std::to_string(c.cy)},
                                dir);
        // This must be fatal: view.bmp is reused by each case, and after a failed run the picture
        // of the case before would be compared.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(
            compareBmp(romptest::readFile(dir / "view.bmp"), romptest::referenceView(level, c.cx, c.cy), level.palette),
            "")
            << name << " camera " << c.cx << "," << c.cy;
        // Both pictures come from the reference renderer, one with sprites and one with tiles
        // only. They differ only if a sprite changes at least one visible pixel.
        if (romptest::referenceView(level, c.cx, c.cy) != romptest::referenceTileMap(level, c.cx, c.cy, 200))
            ++viewsWithSprites;
    }
    EXPECT_GE(viewsWithSprites, 6); // the fixtures really put sprites into most views
}

TEST(RenderMap, DefaultsCameraToOriginAndFallsBackWithoutOptionalEntries) {
    romptest::TempDir dir;
    Level level = romptest::randomLevel("lev1", 25, 15, 9);
    std::string error;
    auto entries = levelEntries(level, &error);
    ASSERT_TRUE(entries) << error;
    // Without its palette, the view uses the default palette; camera options may come first.
    std::erase_if(*entries, [](const DatWriterEntry& e) { return e.kind == DatKind::Palette; });
    // Only the archive lacks the palette; `level` in memory still has its own. That is why the
    // last check passes defaultPalette() instead of level.palette.
    writeArchive(dir, "R.DAT", *entries);
    // One run gives the camera explicitly, before the other arguments, and the other leaves it
    // out. The level name is also spelled in two ways.
    const auto result = run({"render-map", "--camera", "0", "0", "R.DAT", "LEV1", "a.bmp"}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto plain = run({"render-map", "R.DAT", "lev1", "b.bmp"}, dir);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const Bytes a = romptest::readFile(dir / "a.bmp");
    // Equal files show that a missing camera option means 0,0, so comparing just one of them with
    // the reference is enough.
    EXPECT_EQ(a, romptest::readFile(dir / "b.bmp"));
    EXPECT_EQ(compareBmp(a, romptest::referenceView(level, 0, 0), defaultPalette()), "");
}

// Separates the two kinds of failure: exit code 1 when the arguments are fine but the data or the
// output file is not, exit code 2 with the usage text when the arguments themselves are wrong.
TEST(RenderMap, LoaderMessageAndUsageErrors) {
    romptest::TempDir dir;
    writeLevel(dir, "ROMP1.DAT", romptest::randomLevel("lev1", 4, 4, 5));
    const auto missing = run({"render-map", "ROMP1.DAT", "lev9", "x.bmp"}, dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Missing .mif for map: lev9\n"), std::string::npos) << missing.err;
    // A failed load must not leave an output file behind. No run in this test succeeds in writing
    // x.bmp, so the check can be repeated at the end.
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));

    const auto noArchive = run({"render-map", "NOPE.DAT", "lev1", "x.bmp"}, dir);
    EXPECT_EQ(noArchive.exitCode, 1);
    EXPECT_FALSE(noArchive.err.empty());

    // The directory "no" does not exist. Archive and level are good, so the run gets as far as
    // writing and fails there.
    const auto unwritable = run({"render-map", "ROMP1.DAT", "lev1", (dir / "no" / "x.bmp").string()}, dir);
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;

    // Each row breaks one rule: missing arguments, one too many, a camera with one number, a
    // number with trailing letters, a number too large for 32 bits, an unknown option, and --whole
    // combined with --camera.
    const std::vector<std::vector<std::string>> usage = {
        {"render-map"},
        {"render-map", "ROMP1.DAT", "lev1"},
        {"render-map", "ROMP1.DAT", "lev1", "x.bmp", "extra"},
        {"render-map", "ROMP1.DAT", "lev1", "x.bmp", "--camera", "1"},
        {"render-map", "ROMP1.DAT", "lev1", "x.bmp", "--camera", "1", "2x"},
        {"render-map", "ROMP1.DAT", "lev1", "x.bmp", "--camera", "99999999999", "0"},
        {"render-map", "ROMP1.DAT", "lev1", "x.bmp", "--zoom"},
        {"render-map", "ROMP1.DAT", "lev1", "--whole", "x.png", "--camera", "1", "2"},
    };
    for (const auto& args : usage) {
        const auto r = run(args, dir);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.err.find("Usage: romp-dat render-map"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    // Help that was asked for goes to standard output with exit code 0, while the usage text of a
    // wrong call goes to standard error.
    const auto help = run({"render-map", "--help"}, dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--whole"), std::string::npos);
}

// Has an independent program read the file, so a header mistake shared by the tool and compareBmp
// would still show.
TEST(RenderMap, ImageMagickReadsTheBmp) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    romptest::TempDir dir;
    writeLevel(dir, "ROMP1.DAT", romptest::randomLevel("lev1", 30, 20, 6));
    // "-5" and "-7" start with a dash but must be read as camera values, not as options.
    ASSERT_EQ(run({"render-map", "ROMP1.DAT", "lev1", "v.bmp", "--camera", "-5", "-7"}, dir).exitCode, 0);
    EXPECT_EQ(shellOutput("identify -format '%m %wx%h %z %[channels]' '" + (dir / "v.bmp").string() + "'", dir),
              "BMP3 320x200 8 srgb");
}

TEST(RenderMap, WholeMapAsPng) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick not installed";
    romptest::TempDir dir;
    // 25 x 14 tiles: 400 x 224 pixels, so the map spans partial views in both directions.
    const Level level = romptest::randomLevel("lev1", 25, 14, 8);
    writeLevel(dir, "ROMP1.DAT", level);
    // --whole takes the output name as its own value, so no third positional argument follows the
    // level name.
    const auto result = run({"render-map", "ROMP1.DAT", "lev1", "--whole", "map.png"}, dir);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string png = (dir / "map.png").string();
    EXPECT_EQ(shellOutput("identify -format '%m %wx%h' '" + png + "'", dir), "PNG 400x224");
    const std::string verbose = shellOutput("identify -verbose '" + png + "'", dir);
    EXPECT_NE(verbose.find("png:IHDR.color_type: 2 (Truecolor)"), std::string::npos) << verbose.substr(0, 2000);
    EXPECT_NE(verbose.find("png:IHDR.bit_depth: 8"), std::string::npos);

    // Pixels: every map pixel as the tile layers and the placed sprites give it, in map coordinates.
    const std::string rgb = (dir / "map.rgb").string();
    // Unpacks the PNG into bare bytes, three per pixel in the order red, green, blue, from the top
    // row down and with no header.
    ASSERT_EQ(std::system(("stream -map rgb -storage-type char '" + png + "' '" + rgb + "'").c_str()), 0);
    const Bytes pixels = romptest::readFile(rgb);
    // 268800 bytes. The check is fatal because the last loop indexes this buffer by pixel number.
    ASSERT_EQ(pixels.size(), 400u * 224u * 3u);
    // The expected picture is built as palette indices in three passes, background, foreground,
    // then sprites, each drawn over the one before.
    std::vector<std::uint8_t> want(400 * 224, 0);
    for (int wy = 0; wy < 224; ++wy)
        for (int wx = 0; wx < 400; ++wx) {
            // Cells are stored row by row, 25 to a row: pixel 399,223 falls into cell 13 * 25 + 24
            // = 349, the last of 350.
            const std::size_t i = static_cast<std::size_t>((wy / 16) * 25 + wx / 16);
            // The low nine bits of a background cell are the tile number; the bits above are
            // masked off because they do not choose the picture.
            int v =
                romptest::referenceTilePixel(level.backgroundTiles, level.backgroundCells[i] & 0x1FF, wx % 16, wy % 16);
            // The low seven bits are the tile number, with 0 for no tile, and the top bit picks
            // the set: 0x85 is tile 5 of the high set, while 0x80 draws nothing.
            const std::uint8_t f = level.foregroundCells[i];
            if (f & 0x7F) {
                const int fv = romptest::referenceTilePixel(
                    f & 0x80 ? level.foregroundTilesHigh : level.foregroundTilesLow, f & 0x7F, wx % 16, wy % 16);
                // A negative value is a see-through pixel, so the background stays.
                if (fv >= 0) v = fv;
            }
            want[static_cast<std::size_t>(wy * 400 + wx)] = static_cast<std::uint8_t>(v < 0 ? 0 : v);
        }
    // Placements are drawn in list order, so a later sprite covers an earlier one where they
    // overlap.
    for (const ActorPlacement& p : level.placements) {
        const SpriteSet* set = level.findSprite(p.spriteName);
        // A placement whose sprite set is unknown or has no frames draws nothing; the next line
        // needs at least one frame.
        if (!set || set->frames.empty()) continue;
        const SpriteFrame& f = set->frames[0];
        for (int wy = 0; wy < 224; ++wy)
            for (int wx = 0; wx < 400; ++wx) {
                // Converts the map position into one inside the frame: with p.x = 100 and offsetX
                // = 4, map column 104 is frame column 0. Negative results leave the pixel as it
                // was.
                const int v = romptest::referenceSpritePixel(f, wx - (p.x + f.offsetX), wy - (p.y + f.offsetY));
                if (v >= 0) want[static_cast<std::size_t>(wy * 400 + wx)] = static_cast<std::uint8_t>(v);
            }
    }
    // The channel order is red first here, the reverse of bgr(). A fatal check stops at the first
    // wrong pixel instead of reporting up to 89600 of them.
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::uint32_t c = level.palette.colours[want[i]];
        ASSERT_EQ(pixels[3 * i], static_cast<std::uint8_t>(c >> 16)) << "pixel " << i % 400 << "," << i / 400;
        ASSERT_EQ(pixels[3 * i + 1], static_cast<std::uint8_t>(c >> 8)) << "pixel " << i % 400 << "," << i / 400;
        ASSERT_EQ(pixels[3 * i + 2], static_cast<std::uint8_t>(c)) << "pixel " << i % 400 << "," << i / 400;
    }
}
