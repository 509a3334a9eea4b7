// romp-dat render-map: draws a map the way the front-end screens draw their backdrop, either one
// 320 x 200 view into a BMP file or the whole map into a PNG in the map's palette.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "display/Png.h"
#include "level/LevelLoader.h"
#include "ui/Draw.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace rompdat {

namespace {

// The second form starts with seven spaces so that it lines up under the first once the help text
// puts "Usage: " in front.
constexpr const char* kUsage = "romp-dat render-map ARCHIVE MAP OUT.bmp [--camera X Y]\n"
                               "       romp-dat render-map ARCHIVE MAP --whole OUT.png";

// Coordinates outside the int range are off-screen anyway; clamping keeps them so.
int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// One view: tiles at the camera, then every placement's first sprite frame with its offsets.
void renderView(romp::FrameBuffer& frame, const romp::Level& level, int cameraX, int cameraY) {
    // The whole-map path passes the same frame for window after window, so the fade, pixels and
    // palette are set afresh here. Without the clear, pixels from the previous window could show
    // wherever nothing is drawn.
    frame.fadeLevel = 255;
    frame.clear(0);
    frame.setPalette(level.palette);
    romp::drawTileMap(frame, level, cameraX, cameraY, romp::kScreenHeight);
    for (const romp::ActorPlacement& p : level.placements) {
        const romp::SpriteSet* set = level.findSprite(p.spriteName);
        // Frame 0 is read below, so a placement with an unknown sprite name or a set without
        // frames is skipped and the rest are still drawn.
        if (!set || set->frames.empty()) continue;
        // The subtraction is done in long long because it can leave the int range: x 10 with
        // camera -2147483648 gives 2147483658, which is clamped to 2147483647.
        romp::drawSprite(frame, set->frame(0), clampToInt(static_cast<long long>(p.x) - cameraX),
                         clampToInt(static_cast<long long>(p.y) - cameraY), true, -1, romp::kScreenHeight);
    }
}

// The whole map, window by window through the same drawing as one view, as a PNG.
int renderWhole(const romp::Level& level, const std::string& outPath) {
    const std::uint32_t width = std::uint32_t{level.widthTiles} * romp::kTileSize;
    const std::uint32_t height = std::uint32_t{level.heightTiles} * romp::kTileSize;
    if (width == 0 || height == 0) return dataError("map " + level.mapName + " has no cells to draw");

    std::vector<std::uint8_t> pixels(std::size_t{width} * height, 0);
    romp::FrameBuffer frame;
    // A sprite that straddles a window edge is drawn in each window it touches, since every pass
    // goes through all placements; the copied parts then join up.
    for (std::uint32_t wy = 0; wy < height; wy += romp::kScreenHeight)
        for (std::uint32_t wx = 0; wx < width; wx += romp::kScreenWidth) {
            renderView(frame, level, static_cast<int>(wx), static_cast<int>(wy));
            // The last row and column of windows may reach past the map, so only the part inside
            // is copied. At height 480 the windows start at 0, 200 and 400, and the last gives 80
            // rows.
            const std::uint32_t h = std::min<std::uint32_t>(romp::kScreenHeight, height - wy);
            const std::uint32_t w = std::min<std::uint32_t>(romp::kScreenWidth, width - wx);
            // Source rows are one screen wide and target rows one map wide. With width 640, window
            // (320, 0) and x 5, y 2, frame pixel 645 goes to map pixel 1605. The mask keeps each
            // index within 0 to 15.
            for (std::uint32_t y = 0; y < h; ++y)
                for (std::uint32_t x = 0; x < w; ++x)
                    pixels[std::size_t{wy + y} * width + wx + x] = frame.pixels[y * romp::kScreenWidth + x] & 0x0F;
        }

    std::string error;
    const auto bytes =
        romp::encodePng(static_cast<int>(width), static_cast<int>(height), pixels, level.palette.colours, &error);
    if (!bytes) return dataError("could not encode the PNG image: " + error);
    if (!romp::writeFileSafely(std::filesystem::path(outPath), *bytes, &error)) return dataError(error);
    return kExitOk;
}

} // namespace

int cmdRenderMap(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Draws one 320x200 view of MAP, tiles and actor sprites, into a 24-bit BMP file.\n"
                    "The camera (top-left corner, map pixels, may be negative) defaults to 0 0.\n"
                    "With --whole, draws every cell and every placed sprite into one PNG in the map's\n"
                    "palette.\n",
                    kUsage);
        return kExitOk;
    }
    std::vector<std::string> positional;
    bool whole = false;
    bool haveCamera = false;
    // Kept wider than int so that the range check can see an oversized number before it is
    // narrowed.
    long long cameraX = 0;
    long long cameraY = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--camera") {
            if (i + 2 >= args.size()) return usageError("--camera needs two numbers, X and Y", kUsage);
            // Both values are taken by position, so a negative one such as -16 never reaches the
            // unknown-option test.
            if (!parseWholeInt(args[i + 1], cameraX) || !parseWholeInt(args[i + 2], cameraY) || cameraX < INT_MIN ||
                cameraX > INT_MAX || cameraY < INT_MIN || cameraY > INT_MAX)
                return usageError("--camera needs two whole numbers, got '" + args[i + 1] + "' '" + args[i + 2] + "'",
                                  kUsage);
            haveCamera = true;
            i += 2;
        } else if (a == "--whole") {
            whole = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to count as an option and becomes a positional argument.
            return usageError("unknown option '" + a + "'", kUsage);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) return usageError("expected ARCHIVE, MAP and an output file", kUsage);
    // Tested after the loop, so the order of the two options does not matter. The flag is needed
    // because an explicit 0 0 looks the same as the default.
    if (whole && haveCamera) return usageError("--camera does not apply to --whole", kUsage);

    romp::DatArchive archive;
    std::string error;
    if (!archive.open(std::filesystem::path(positional[0]), &error))
        return dataError(error.empty() ? "archive holds no entries" : error);
    const auto level = romp::loadLevel(archive, positional[1], &error);
    if (!level) return dataError(error);

    if (whole) return renderWhole(*level, positional[2]);

    romp::FrameBuffer frame;
    // The casts lose nothing, as parsing has already rejected values outside the int range.
    renderView(frame, *level, static_cast<int>(cameraX), static_cast<int>(cameraY));
    if (!romp::writeBmp(frame, std::filesystem::path(positional[2]), &error)) return dataError(error);
    return kExitOk;
}

} // namespace rompdat
