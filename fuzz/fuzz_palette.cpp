// Decodes a palette entry from the input and converts a frame with it at the fade of the last byte.
// The frame is converted only at the fade levels whose low four bits are all set (255 among them):
// the conversion's code is the same at every level, and its 64 000 pixels would otherwise take most
// of each run.

#include "display/FrameBuffer.h"
#include "level/LevelLoader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto palette = romp::decodePalette(std::span<const std::uint8_t>(data, size));
    if (!palette) {
        if (size >= 16) std::abort();
        return 0;
    }
    if (size < 16) std::abort();
    for (std::uint32_t c : palette->colours)
        if ((c >> 24) != 0xFF) std::abort();
    if (palette->borderColour != romp::egaColourToArgb(palette->egaRegisters[16])) std::abort();
    if ((data[size - 1] & 0x0F) != 0x0F) return 0;
    static romp::FrameBuffer fb;
    static std::array<std::uint32_t, romp::kScreenPixels> out;
    fb.setPalette(*palette);
    fb.fadeLevel = data[size - 1];
    for (int i = 0; i < 16; ++i) fb.pixels[static_cast<std::size_t>(i)] = data[i];
    romp::toArgb(fb, out);
    for (int i = 0; i < 16; ++i)
        if (fb.fadeLevel == 255 && out[static_cast<std::size_t>(i)] != palette->colours[data[i] & 15]) std::abort();
    return 0;
}
