// romp-icon: the program's icon, drawn from our own art. A 16 x 16 part of one sprite frame of the
// episode's sources, in the standard EGA colours with its transparent pixels kept, scaled by whole
// multiples into the freedesktop icon sizes:
//
//   romp-icon CONTENT_DIR OUT_DIR      # writes OUT_DIR/NxN/apps/ghoul-romp.png, N = 16 ... 256,
//                                      # and OUT_DIR/ghoul-romp.ico for the Windows program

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
#include <utility>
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
constexpr int kWindowsSizes[] = {16, 32, 48, 256}; // the sizes Windows shows programs at

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

// A Windows icon file holding PNG images (read by Windows since Vista): the directory, one entry
// per image (a width and height of 0 mean 256), then the images.
std::vector<std::uint8_t> iconFile(const std::vector<std::pair<int, std::vector<std::uint8_t>>>& images) {
    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& [size, png] : images) {
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(0); // no palette
        out.push_back(0); // reserved
        put16(out, 1);    // colour planes
        put16(out, 32);   // bits per pixel
        put32(out, static_cast<std::uint32_t>(png.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(png.size());
    }
    for (const auto& image : images) out.insert(out.end(), image.second.begin(), image.second.end());
    return out;
}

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
    std::vector<std::pair<int, std::vector<std::uint8_t>>> windowsImages;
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
        for (const int w : kWindowsSizes)
            if (w == size) windowsImages.emplace_back(size, *png);
    }
    if (!romp::writeFileSafely(fs::path(argv[2]) / "ghoul-romp.ico", iconFile(windowsImages), &error))
        return fail(error);
    return 0;
}
