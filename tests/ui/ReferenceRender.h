#pragma once
// A pixel-by-pixel renderer of maps and sprites, written independently of the clipped row and
// column loops of the drawing code: every screen pixel asks which cell and sprite cover it.

#include "display/FrameBuffer.h"
#include "level/Level.h"

#include <cstdint>
#include <vector>

namespace romptest {

// Colour of a frame pixel at (c, r) of the drawn area, or -1 when it is not drawn there.
inline int referenceSpritePixel(const romp::SpriteFrame& f, long long c, long long r) {
    if (f.height == 0 || f.widthBytes == 0 || f.pixels.empty()) return -1;
    const long long stride = 8LL * f.widthBytes;
    const long long width = (f.visibleWidth == 0 || f.visibleWidth > stride) ? stride : f.visibleWidth;
    if (c < 0 || r < 0 || c >= width || r >= f.height) return -1;
    const std::uint8_t s = f.pixels[static_cast<std::size_t>(r * stride + c)];
    return s == romp::kTransparent ? -1 : s;
}

// Colour of tile pixel (c, r) of `index` in `set`, or -1 when nothing is drawn.
inline int referenceTilePixel(const romp::TileSet& set, long long index, long long c, long long r) {
    if (index >= set.count) return -1;
    const std::uint8_t v = set.pixels[static_cast<std::size_t>(index * 256 + r * 16 + c)];
    if (set.masked && v == romp::kTransparent) return -1;
    return v;
}

// The tile layers of `level` at the camera over a frame cleared to 0, `viewHeight` rows tall.
inline std::vector<std::uint8_t> referenceTileMap(const romp::Level& level, long long cx, long long cy,
                                                  long long viewHeight) {
    std::vector<std::uint8_t> out(romp::kScreenPixels, 0);
    for (long long sy = 0; sy < 200 && sy < viewHeight; ++sy)
        for (long long sx = 0; sx < 320; ++sx) {
            const long long wx = sx + cx, wy = sy + cy;
            if (wx < 0 || wy < 0) continue;
            const long long col = wx / 16, row = wy / 16;
            if (col >= level.widthTiles || row >= level.heightTiles) continue;
            const std::size_t i = static_cast<std::size_t>(row * level.widthTiles + col);
            int v = referenceTilePixel(level.backgroundTiles, level.backgroundCells[i] & 0x1FF, wx % 16, wy % 16);
            const std::uint8_t f = level.foregroundCells[i];
            if (f & 0x7F) {
                const int fv = referenceTilePixel((f & 0x80) ? level.foregroundTilesHigh : level.foregroundTilesLow,
                                                  f & 0x7F, wx % 16, wy % 16);
                if (fv >= 0) v = fv;
            }
            if (v >= 0) out[static_cast<std::size_t>(sy * 320 + sx)] = static_cast<std::uint8_t>(v);
        }
    return out;
}

// Tile layers, then every placement's first frame with its offsets, as the render-map view does.
inline std::vector<std::uint8_t> referenceView(const romp::Level& level, long long cx, long long cy) {
    std::vector<std::uint8_t> out = referenceTileMap(level, cx, cy, 200);
    for (const romp::ActorPlacement& p : level.placements) {
        const romp::SpriteSet* set = level.findSprite(p.spriteName);
        if (!set || set->frames.empty()) continue;
        const romp::SpriteFrame& f = set->frames[0];
        const long long x0 = p.x - cx + f.offsetX, y0 = p.y - cy + f.offsetY;
        for (long long sy = 0; sy < 200; ++sy)
            for (long long sx = 0; sx < 320; ++sx) {
                const int v = referenceSpritePixel(f, sx - x0, sy - y0);
                if (v >= 0) out[static_cast<std::size_t>(sy * 320 + sx)] = static_cast<std::uint8_t>(v);
            }
    }
    return out;
}

} // namespace romptest
