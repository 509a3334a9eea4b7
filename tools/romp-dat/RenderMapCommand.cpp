// romp-dat render-map: draws a map the way the front-end screens draw their backdrop, either one
// 320 x 200 view into a BMP file or the whole map into an indexed PNG in the map's palette.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "level/LevelLoader.h"
#include "ui/Draw.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#ifdef ROMP_HAVE_PNG
#include <png.h>
#endif

namespace rompdat {

namespace {

// Draws a map's tiles and placed sprites, either as one screen at a chosen camera or as the full
// map. Both routes share the same view drawing. A single view goes straight to the BMP writer; for
// the full map, screen-sized windows are drawn in turn, packed into 4-bit rows and encoded by
// libpng in memory before the file is written. The arguments are checked and the level loaded
// before either route starts, and the PNG route is compiled in only when ROMP_HAVE_PNG is defined.
constexpr const char* kUsage = "romp-dat render-map ARCHIVE MAP OUT.bmp [--camera X Y]\n"
                               "       romp-dat render-map ARCHIVE MAP --whole OUT.png";

// Coordinates outside the int range are off-screen anyway; clamping keeps them so.
int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// One view: tiles at the camera, then every placement's first sprite frame with its offsets.
void renderView(romp::FrameBuffer& frame, const romp::Level& level, int cameraX, int cameraY) {
    frame.fadeLevel = 255;
    // The whole-map route reuses one frame buffer for all its windows, so each view has to start
    // from a cleared one.
    frame.clear(0);
    frame.setPalette(level.palette);
    // Tiles go down first so that the sprites are drawn over them.
    romp::drawTileMap(frame, level, cameraX, cameraY, romp::kScreenHeight);
    for (const romp::ActorPlacement& p : level.placements) {
        const romp::SpriteSet* set = level.findSprite(p.spriteName);
        // A placement whose sprite set is missing or has no frames is skipped, as there is no
        // frame 0 to draw.
        if (!set || set->frames.empty()) continue;
        // The subtraction is done in 64 bits because the camera may lie anywhere in the int range:
        // 100 minus a camera of -2147483648 is 2147483748, which clamps to 2147483647 instead of
        // overflowing.
        romp::drawSprite(frame, set->frame(0), clampToInt(static_cast<long long>(p.x) - cameraX),
                         clampToInt(static_cast<long long>(p.y) - cameraY), true, -1, romp::kScreenHeight);
    }
}

#ifdef ROMP_HAVE_PNG
// libpng calls this with each piece of output it produces. The io pointer is the byte vector that
// encodePng registers through png_set_write_fn, so the image grows in memory.
void appendPngData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes 4-bit indexed rows (two pixels per byte, left pixel in the high half) with the palette.
bool encodePng(const std::vector<std::vector<png_byte>>& rows, std::uint32_t width, const romp::Palette& palette,
               std::vector<std::uint8_t>& out) {
    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = palette.colours[static_cast<std::size_t>(i)];
        // Palette entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and the
        // casts drop the higher bits. 0xAA5500 becomes red 170, green 85, blue 0.
        colours[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
    }
    std::vector<png_bytep> rowPointers;
    // These are pointers into rows, not copies, so rows must stay alive and unchanged until
    // png_write_png returns. The const_cast is there because libpng takes non-const row pointers
    // even for writing.
    for (const auto& row : rows) rowPointers.push_back(const_cast<png_bytep>(row.data()));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports an error in the calls below by jumping back here, where setjmp then returns
    // non-zero. rowPointers is filled before this point and not changed afterwards, so it is still
    // valid after the jump and is freed normally on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendPngData, nullptr);
    png_set_IHDR(png, info, width, static_cast<png_uint_32>(rows.size()), 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
#endif

// The whole map, window by window through the same drawing as one view, as an indexed PNG.
int renderWhole(const romp::Level& level, const std::string& outPath) {
#ifdef ROMP_HAVE_PNG
    const std::uint32_t width = std::uint32_t{level.widthTiles} * romp::kTileSize;
    const std::uint32_t height = std::uint32_t{level.heightTiles} * romp::kTileSize;
    if (width == 0 || height == 0) return dataError("map " + level.mapName + " has no cells to draw");

    // Two pixels share a byte, so an odd width is rounded up: 33 pixels need 17 bytes. The zero
    // fill matters because pixels are merged in with |= below.
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>((width + 1) / 2, 0));
    romp::FrameBuffer frame;
    for (std::uint32_t wy = 0; wy < height; wy += romp::kScreenHeight)
        for (std::uint32_t wx = 0; wx < width; wx += romp::kScreenWidth) {
            // A sprite that straddles a window edge is drawn in both windows, since renderView
            // goes through all placements each time, and each window contributes its own part.
            renderView(frame, level, static_cast<int>(wx), static_cast<int>(wy));
            // Windows at the bottom and right edges are cut to what is left of the map. With
            // 200-line windows and a height of 208, the second row of windows supplies just 8
            // lines.
            const std::uint32_t h = std::min<std::uint32_t>(romp::kScreenHeight, height - wy);
            const std::uint32_t w = std::min<std::uint32_t>(romp::kScreenWidth, width - wx);
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x) {
                    // The mask keeps the value within four bits, so it cannot spill into the
                    // neighbouring pixel's half of the byte.
                    const png_byte v = frame.pixels[y * romp::kScreenWidth + x] & 0x0F;
                    const std::uint32_t px = wx + x;
                    // Even columns take the high half and odd ones the low half. Pixels 4 and 5
                    // with values 0xA and 0x3 both go into byte 2, giving 0xA3.
                    rows[wy + y][px / 2] |= static_cast<png_byte>((px % 2 == 0) ? v << 4 : v);
                }
        }

    std::vector<std::uint8_t> bytes;
    // Encoding finishes in memory before the output is touched, so a failure here leaves an
    // existing file at outPath as it was.
    if (!encodePng(rows, width, level.palette, bytes)) return dataError("could not encode the PNG image");
    std::string error;
    if (!romp::writeFileSafely(std::filesystem::path(outPath), bytes, &error)) return dataError(error);
    return kExitOk;
#else
    (void)level;
    (void)outPath;
    return dataError("--whole needs PNG support, and this build of romp-dat has none");
#endif
}

} // namespace

int cmdRenderMap(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Draws one 320x200 view of MAP, tiles and actor sprites, into a 24-bit BMP file.\n"
                    "The camera (top-left corner, map pixels, may be negative) defaults to 0 0.\n"
                    "With --whole, draws every cell and every placed sprite into one indexed PNG in\n"
                    "the map's palette.\n",
                    kUsage);
        return kExitOk;
    }
    std::vector<std::string> positional;
    bool whole = false;
    bool haveCamera = false;
    long long cameraX = 0;
    long long cameraY = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--camera") {
            if (i + 2 >= args.size()) return usageError("--camera needs two numbers, X and Y", kUsage);
            // The range test is what allows the plain casts to int when the view is drawn. Both
            // values are taken by position, so a negative one such as "-16" is not mistaken for an
            // option.
            if (!parseWholeInt(args[i + 1], cameraX) || !parseWholeInt(args[i + 2], cameraY) || cameraX < INT_MIN ||
                cameraX > INT_MAX || cameraY < INT_MIN || cameraY > INT_MAX)
                return usageError("--camera needs two whole numbers, got '" + args[i + 1] + "' '" + args[i + 2] + "'",
                                  kUsage);
            haveCamera = true;
            i += 2;
        } else if (a == "--whole") {
            whole = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option '" + a + "'", kUsage);
        } else {
            // A lone "-" also counts as positional.
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) return usageError("expected ARCHIVE, MAP and an output file", kUsage);
    // Tested after the loop because the two options may come in either order.
    if (whole && haveCamera) return usageError("--camera does not apply to --whole", kUsage);

    romp::DatArchive archive;
    std::string error;
    if (!archive.open(std::filesystem::path(positional[0]), &error))
        return dataError(error.empty() ? "archive holds no entries" : error);
    const auto level = romp::loadLevel(archive, positional[1], &error);
    if (!level) return dataError(error);

    if (whole) return renderWhole(*level, positional[2]);

    romp::FrameBuffer frame;
    renderView(frame, *level, static_cast<int>(cameraX), static_cast<int>(cameraY));
    if (!romp::writeBmp(frame, std::filesystem::path(positional[2]), &error)) return dataError(error);
    return kExitOk;
}

} // namespace rompdat
