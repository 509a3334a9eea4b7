// Decodes unmasked tiles from the input (byte 0: attribute byte count, then attributes, then the
// graphics) and draws every tile.

#include "level/Graphics.h"
#include "ui/Draw.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> in(data + 1, size - 1);
    const std::size_t attrCount = std::min<std::size_t>(data[0], in.size());
    auto set = romp::decodeTiles(in.subspan(attrCount), in.first(attrCount));
    if (!set) return 0;
    if (set->masked || set->pixels.size() != std::size_t{set->count} * 256 || set->attributes.size() < set->count)
        std::abort();
    for (std::uint8_t p : set->pixels)
        if (p > 15) std::abort();
    static romp::FrameBuffer fb;
    for (int i = 0; i <= set->count; ++i) romp::drawTile(fb, *set, i, (i * 37) % 352 - 16, (i * 23) % 232 - 16, 190);
    return 0;
}
