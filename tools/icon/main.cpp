// romp-icon: the program's icon, drawn from our own art. A 16 x 16 part of one sprite frame of the
// episode's sources, in the standard EGA colours with its transparent pixels kept, scaled by whole
// multiples into the freedesktop icon sizes:
//
//   romp-icon CONTENT_DIR OUT_DIR      # writes OUT_DIR/NxN/apps/ghoul-romp.png, N = 16 ... 256

#include "archive/FileWrite.h"
#include "authoring/ContentArt.h"
#include "display/FrameBuffer.h"
#include "display/Png.h"
#include "level/Graphics.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The ghoul's head and shoulders: 16 x 16 pixels from the top of its first frame.
constexpr const char* kSpriteFile = "art/sprites/ghoul.spr";
constexpr const char* kSpriteName = "ghoul";
constexpr int kLeft = 2;
constexpr int kTop = 0;
constexpr int kSide = 16;
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

int fail(const std::string& message) {
    std::fprintf(stderr, "romp-icon: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: romp-icon CONTENT_DIR OUT_DIR\n", stderr);
        return 2;
    }
    const fs::path spritePath = fs::path(argv[1]) / kSpriteFile;
    std::ifstream in(spritePath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return fail("cannot read " + spritePath.string());
    std::string error;
    const auto sprites = romp::authoring::parseSpriteText(text, spritePath.string(), {}, &error);
    if (!sprites) return fail(error);
    const romp::SpriteFrame* frame = nullptr;
    for (const auto& sprite : *sprites)
        if (sprite.name == kSpriteName && !sprite.frames.empty()) frame = &sprite.frames.front();
    if (!frame) return fail(std::string("no sprite ") + kSpriteName + " in " + spritePath.string());
    if (frame->drawnWidth() < kLeft + kSide || frame->height < kTop + kSide)
        return fail(std::string("sprite ") + kSpriteName + " is smaller than the icon");

    const romp::Palette palette = romp::defaultPalette();
    for (const int size : kSizes) {
        const int scale = size / kSide;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint8_t v =
                    frame->pixels[static_cast<std::size_t>((kTop + y / scale) * frame->stride() + kLeft + x / scale)];
                pixels[static_cast<std::size_t>(y) * size + x] =
                    v == romp::kTransparent ? 0u : (palette.colours[v & 0x0Fu] | 0xFF000000u);
            }
        const auto png = romp::encodeRgbaPng(size, size, pixels, &error);
        if (!png) return fail(error);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path out = fs::path(argv[2]) / folder / "apps" / "ghoul-romp.png";
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        if (!romp::writeFileSafely(out, *png, &error)) return fail(error);
    }
    return 0;
}
