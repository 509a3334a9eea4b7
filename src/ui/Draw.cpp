/*
 * Writes colour numbers straight into the frame's row-by-row pixel array, after cutting each shape
 * down to the part that lies inside it. Rectangles are the base for frames and panels, text is
 * walked character by character into glyphs, and tile maps are drawn as many single tiles. Nothing
 * is remembered between calls: a colour code lasts until the end of its own text, and later
 * drawing covers earlier drawing, so callers order their calls from back to front. Measuring and
 * drawing text both rely on colourCodeAt, which keeps centred text in line with what appears.
 */
#include "ui/Draw.h"

#include "ui/Font.h"

#include <algorithm>

namespace romp {

namespace {

// Coordinates are widened before any sum so that no argument can overflow the clipping.
using Wide = std::int64_t;

constexpr Wide kWidth = kScreenWidth;
constexpr Wide kHeight = kScreenHeight;
// Eight glyph rows and one empty row between lines.
constexpr int kLineSpacing = 9;  // pen moves down this far on a line break
constexpr int kTabPadding = 4;   // a panel title's tab reaches this far beyond the text
constexpr int kMaxCodeSpan = 16; // "}" index minus "{" index of a colour code, at most

// Negative numbers also give a colour (-1 becomes 15), so callers that use a negative value for
// "none" must test the sign themselves.
std::uint8_t low4(int colour) { return static_cast<std::uint8_t>(colour & 0x0F); }

} // namespace

void fillRect(FrameBuffer& fb, int x, int y, int w, int h, int colour) {
    // The ranges are half-open: x = -5 with w = 10 gives columns 0 to 4.
    const Wide x0 = std::max<Wide>(x, 0);
    const Wide x1 = std::min<Wide>(Wide{x} + w, kWidth);
    const Wide y0 = std::max<Wide>(y, 0);
    const Wide y1 = std::min<Wide>(Wide{y} + h, kHeight);
    // Also catches zero and negative sizes, which would otherwise hand std::fill a reversed range.
    if (y0 >= y1 || x0 >= x1) return;
    const std::uint8_t c = low4(colour);
    for (Wide row = y0; row < y1; ++row) {
        std::uint8_t* line = fb.pixels.data() + row * kWidth;
        std::fill(line + x0, line + x1, c);
    }
}

void drawFrame(FrameBuffer& fb, int x, int y, int w, int h, int colour) {
    // Without this a width of 0 would still draw the left edge, which is always one pixel wide.
    if (w <= 0 || h <= 0) return;
    const auto clampInt = [](Wide v) { return static_cast<int>(std::clamp<Wide>(v, INT32_MIN, INT32_MAX)); };
    fillRect(fb, x, y, w, 1, colour);
    // The far edge is computed wide and then limited to int. A limited value is still far outside
    // the frame, so fillRect drops it.
    fillRect(fb, x, clampInt(Wide{y} + h - 1), w, 1, colour);
    fillRect(fb, x, y, 1, h, colour);
    fillRect(fb, clampInt(Wide{x} + w - 1), y, 1, h, colour);
}

void drawPanel(FrameBuffer& fb, int x, int y, int w, int h, std::string_view title) {
    fillRect(fb, x, y, w, h, 0);
    // Three one-pixel borders, each one pixel further in, so every step takes 2 from the width and
    // height. A panel too small for an inner border just goes without it.
    drawFrame(fb, x, y, w, h, 4);
    drawFrame(fb, x + 1, y + 1, w - 2, h - 2, 12);
    drawFrame(fb, x + 2, y + 2, w - 4, h - 4, 8);
    if (title.empty()) return;
    const int n = visibleLength(title);
    // Centres by visible characters: for x = 40, w = 240 and "PAUSED", 6 characters take 48 pixels
    // and tx is 40 + 192 / 2 = 136.
    const int tx = x + (w - 8 * n) / 2;
    // Drawn after the borders so that it interrupts them. The tab covers rows y - 2 to y + 7 and
    // the text rows y - 1 to y + 6, leaving one black row above and below.
    fillRect(fb, tx - kTabPadding, y - 2, 8 * n + 2 * kTabPadding, 10, 0);
    drawText(fb, tx, y - 1, title, 14, 0);
}

void drawGlyph(FrameBuffer& fb, int x, int y, unsigned char code, int colour, int background) {
    const std::uint8_t* rows = glyphRows(code);
    const std::uint8_t fg = low4(colour);
    // The sign must be read from the original value, because low4 turns -1 into colour 15.
    const bool paintBackground = background >= 0;
    const std::uint8_t bg = low4(background);
    for (int r = 0; r < kGlyphSize; ++r) {
        const Wide py = Wide{y} + r;
        if (py < 0 || py >= kHeight) continue;
        std::uint8_t* line = fb.pixels.data() + py * kWidth;
        for (int b = 0; b < kGlyphSize; ++b) {
            const Wide px = Wide{x} + b;
            if (px < 0 || px >= kWidth) continue;
            // Bit 7 is the leftmost pixel, so column b is bit 7 - b.
            if ((rows[r] >> (7 - b)) & 1u)
                line[px] = fg;
            else if (paintBackground)
                line[px] = bg;
        }
    }
}

std::size_t colourCodeAt(std::string_view text, std::size_t pos, int& colour) {
    colour = -1;
    if (pos >= text.size() || text[pos] != '{') return 0;
    const std::size_t close = text.find('}', pos + 1);
    // An unclosed brace, or one closed too far away, is no code; the 0 makes callers treat '{' as
    // an ordinary character.
    if (close == std::string_view::npos || close - pos > kMaxCodeSpan) return 0;
    std::size_t i = pos + 1;
    if (i < close && text[i] >= '0' && text[i] <= '9') {
        // At most 15 digits fit between the braces, so the value cannot overflow.
        std::uint64_t value = 0;
        for (; i < close && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + std::uint64_t(text[i] - '0');
        // Larger numbers wrap round: "{31}" selects 15. Digits end at the first other character,
        // so "{5abc}" selects 5, while "{}" and "{abc}" select nothing but still have a length and
        // vanish from the text.
        colour = static_cast<int>(value % 16);
    }
    return close - pos + 1;
}

void drawText(FrameBuffer& fb, int x, int y, std::string_view text, int colour, int background) {
    int current = low4(colour);
    // The pen is wide because a very long text could push it past the int range.
    Wide penX = x;
    Wide penY = y;
    const auto toInt = [](Wide v) { return static_cast<int>(std::clamp<Wide>(v, INT32_MIN, INT32_MAX)); };
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        // Skipped without moving the pen, so "\r\n" acts as a single line break.
        if (ch == '\r') {
            ++i;
            continue;
        }
        if (ch == '\n') {
            penX = x;
            penY += kLineSpacing;
            ++i;
            continue;
        }
        int code = -1;
        if (const std::size_t len = colourCodeAt(text, i, code)) {
            // A code that selects nothing keeps the current colour; either way the pen stays put.
            if (code >= 0) current = code;
            i += len;
            continue;
        }
        drawGlyph(fb, toInt(penX), toInt(penY), static_cast<unsigned char>(ch), current, background);
        penX += kGlyphSize;
        ++i;
    }
}

// Steps over codes exactly as drawText does. A line break adds one to the count, so 8 times the
// result is a pixel width only for a single line.
int visibleLength(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size();) {
        int code = -1;
        if (const std::size_t len = colourCodeAt(text, i, code)) {
            i += len;
            continue;
        }
        ++n;
        ++i;
    }
    return n;
}

void drawTextCentred(FrameBuffer& fb, int y, std::string_view text, int colour, int background) {
    const int n = visibleLength(text);
    // The frame is 40 characters wide: 10 characters start at 8 * 30 / 2 = 120. With 50 characters
    // x is -40 and both ends are clipped equally.
    const int x = static_cast<int>((Wide{8} * (40 - Wide{n})) / 2);
    drawText(fb, x, y, text, colour, background);
}

namespace {

// Takes wide coordinates because drawTileMap subtracts the camera from map positions, which may
// not fit an int.
void drawTileWide(FrameBuffer& fb, const TileSet& set, Wide index, Wide x, Wide y, Wide clipBottom) {
    if (index < 0 || index >= set.count) return;
    if (set.pixels.size() < (static_cast<std::size_t>(index) + 1) * kTilePixels) return; // hand-made set
    // Columns and rows are counted inside the tile: at x = -5 columns 5 to 15 are drawn from frame
    // column 0, at x = 310 columns 0 to 9.
    const Wide c0 = std::max<Wide>(-x, 0);
    const Wide c1 = std::min<Wide>(kTileSize, kWidth - x);
    const Wide r0 = std::max<Wide>(-y, 0);
    const Wide r1 = std::min<Wide>(kTileSize, std::min<Wide>(clipBottom, kHeight) - y);
    // Must come before the pointers are formed, since a tile outside the frame would give
    // addresses outside the pixel array.
    if (c0 >= c1 || r0 >= r1) return;
    const std::uint8_t* tile = set.tile(static_cast<std::size_t>(index));
    for (Wide r = r0; r < r1; ++r) {
        const std::uint8_t* src = tile + r * kTileSize + c0;
        std::uint8_t* dst = fb.pixels.data() + ((y + r) * kWidth + x + c0);
        const Wide n = c1 - c0;
        if (!set.masked) {
            // A set without a mask is opaque, so pixels equal to kTransparent are copied as well.
            std::copy(src, src + n, dst);
        } else {
            for (Wide i = 0; i < n; ++i)
                if (src[i] != kTransparent) dst[i] = src[i];
        }
    }
}

} // namespace

void drawTile(FrameBuffer& fb, const TileSet& set, int index, int x, int y, int clipBottom) {
    drawTileWide(fb, set, index, x, y, clipBottom);
}

void drawSprite(FrameBuffer& fb, const SpriteFrame& frame, int xIn, int yIn, bool useOffsets, int colourOverride,
                int clipBottom) {
    if (frame.pixels.empty() || frame.height == 0 || frame.widthBytes == 0) return;
    const Wide stride = frame.stride();
    if (frame.pixels.size() < static_cast<std::size_t>(stride) * frame.height) return; // hand-made frame
    Wide x = xIn;
    Wide y = yIn;
    if (useOffsets) {
        x += frame.offsetX;
        y += frame.offsetY;
    }
    // The right end is limited in the sprite's own columns, so at x = 300 at most 20 columns are
    // left. Source rows still advance by the full stride.
    const Wide width = std::min<Wide>(frame.drawnWidth(), kWidth - x);
    const Wide c0 = std::max<Wide>(-x, 0);
    const Wide rows = std::min<Wide>(std::min<Wide>(clipBottom, kHeight) - y, frame.height);
    const Wide r0 = std::max<Wide>(-y, 0);
    if (c0 >= width || r0 >= rows) return;
    // Decided from the unmasked value, as 0 is a valid override and a negative one means the
    // sprite's own colours.
    const bool silhouette = colourOverride >= 0;
    const std::uint8_t overrideColour = low4(colourOverride);
    for (Wide r = r0; r < rows; ++r) {
        const std::uint8_t* src = frame.pixels.data() + (r * stride + c0);
        std::uint8_t* dst = fb.pixels.data() + ((y + r) * kWidth + x + c0);
        const Wide n = width - c0;
        for (Wide i = 0; i < n; ++i) {
            const std::uint8_t s = src[i];
            if (s != kTransparent) dst[i] = silhouette ? overrideColour : s;
        }
    }
}

void drawTileMap(FrameBuffer& fb, const Level& level, int cameraX, int cameraY, int viewHeightIn) {
    const Wide cx = cameraX;
    const Wide cy = cameraY;
    // Also passed on as the clip line, so rows below the view keep what was drawn there.
    const Wide viewHeight = std::min<Wide>(viewHeightIn, kHeight);
    // Visible cells; the divisions truncate toward zero. 335 = 320 + 15: a partly visible last column.
    const Wide firstRow = std::max<Wide>(cy / kTileSize, 0);
    // An empty level gives -1 here, so the loop does not run.
    const Wide lastRow = std::min<Wide>((cy + viewHeight + 15) / kTileSize, Wide{level.heightTiles} - 1);
    const Wide firstCol = std::max<Wide>(cx / kTileSize, 0);
    // With cameraX = 100 the columns run from 6, drawn at x = -4, to 435 / 16 = 27, at x = 332.
    // Such a spare column outside the frame is discarded by drawTileWide.
    const Wide lastCol = std::min<Wide>((cx + kWidth + 15) / kTileSize, Wide{level.widthTiles} - 1);
    const std::size_t width = level.widthTiles;
    for (Wide row = firstRow; row <= lastRow; ++row) {
        const Wide y = row * kTileSize - cy;
        for (Wide col = firstCol; col <= lastCol; ++col) {
            const Wide x = col * kTileSize - cx;
            // Checked against each layer separately below, so a layer shorter than the map leaves
            // its cells undrawn.
            const std::size_t cell = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col);
            if (cell < level.backgroundCells.size())
                drawTileWide(fb, level.backgroundTiles, backgroundTileIndex(level.backgroundCells[cell]), x, y,
                             viewHeight);
            if (cell < level.foregroundCells.size()) {
                const std::uint8_t f = level.foregroundCells[cell];
                // Index 0 means no foreground tile. Drawing the foreground right after the
                // background of the same cell is enough, because cells do not overlap.
                if (foregroundTileIndex(f) != 0)
                    drawTileWide(fb, isForegroundHigh(f) ? level.foregroundTilesHigh : level.foregroundTilesLow,
                                 foregroundTileIndex(f), x, y, viewHeight);
            }
        }
    }
}

} // namespace romp
