// Compiles the input as a text source of our content's levels: the first byte picks the kind (input
// notation, a palette or a tile set), the rest is the text. A failure must name the source and
// line; whatever compiles must hold together: inputs use only the seven button bits, palettes are
// 16 or 17 colour numbers 0..63, tile sets decode back with one attribute byte per tile.

#include "authoring/InputNotation.h"
#include "authoring/PaletteSource.h"
#include "authoring/TileSetSource.h"
#include "level/Graphics.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (data[0] % 3) {
    case 0: {
        const auto bytes = romp::authoring::compileInput(text, "fuzz.input", &error);
        if (!bytes) {
            if (error.rfind("fuzz.input:", 0) != 0) std::abort();
            return 0;
        }
        for (const std::uint8_t b : *bytes)
            if (b & 0x80) std::abort();
        break;
    }
    case 1: {
        const auto palette = romp::authoring::compilePalette(text, "fuzz.pal", &error);
        if (!palette) {
            if (error.rfind("fuzz.pal:", 0) != 0) std::abort();
            return 0;
        }
        if (palette->size() != 16 && palette->size() != 17) std::abort();
        for (const std::uint8_t c : *palette)
            if (c > 63) std::abort();
        break;
    }
    default: {
        const auto set = romp::authoring::compileTileSet(text, "fuzz.tiles", &error);
        if (!set) {
            if (error.rfind("fuzz.tiles:", 0) != 0) std::abort();
            return 0;
        }
        const auto tiles = set->masked ? romp::decodeMaskedTiles(set->graphics, set->attributes)
                                       : romp::decodeTiles(set->graphics, set->attributes);
        if (!tiles || tiles->count != set->attributes.size() || tiles->masked != set->masked) std::abort();
        break;
    }
    }
    return 0;
}
