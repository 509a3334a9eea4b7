// Decodes a sprite entry from the input and draws every frame, with and without its offsets.

#include "level/Graphics.h"
#include "ui/Draw.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto set = romp::decodeSprite("fuzz", std::span<const std::uint8_t>(data, size));
    if (!set) return 0;
    if (set->frames.empty() || set->name != "fuzz") std::abort();
    static romp::FrameBuffer fb;
    int i = 0;
    for (const romp::SpriteFrame& f : set->frames) {
        if (f.pixels.size() != std::size_t{f.height} * 8 * f.widthBytes) std::abort();
        for (std::uint8_t p : f.pixels)
            if (p > 15 && p != romp::kTransparent) std::abort();
        romp::drawSprite(fb, f, (i * 53) % 400 - 40, (i * 31) % 260 - 30, (i & 1) != 0, (i % 3) - 1, 200 - i % 50);
        ++i;
    }
    return 0;
}
