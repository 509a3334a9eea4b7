#pragma once
// Drawing into the 320 x 200 frame: rectangles, frames, panels, text with colour codes, tiles,
// sprite frames and whole tile maps. Everything clips to the frame and allocates nothing.
//
// Colours are reduced to their low four bits before they are written; a background below 0 is
// transparent.

#include "display/FrameBuffer.h"
#include "level/Graphics.h"
#include "level/Level.h"

#include <cstdint>
#include <string_view>

namespace romp {

void fillRect(FrameBuffer& fb, int x, int y, int w, int h, int colour);
void drawFrame(FrameBuffer& fb, int x, int y, int w, int h, int colour);
// A black panel with a three-colour border and `title` centred on a tab over its top edge.
void drawPanel(FrameBuffer& fb, int x, int y, int w, int h, std::string_view title);

void drawGlyph(FrameBuffer& fb, int x, int y, unsigned char code, int colour, int background);
// Text with colour codes ("{14}" selects colour 14) and line breaks ("\n" moves down 9 pixels).
void drawText(FrameBuffer& fb, int x, int y, std::string_view text, int colour, int background);
// Number of characters drawText draws (colour codes excluded, line breaks included).
int visibleLength(std::string_view text);
void drawTextCentred(FrameBuffer& fb, int y, std::string_view text, int colour, int background);

// If text[pos] opens a colour code, its length (from "{" to "}" inclusive) and, in `colour`, the
// colour it selects or -1 when it selects none; otherwise 0.
std::size_t colourCodeAt(std::string_view text, std::size_t pos, int& colour);

// One 16 x 16 tile; rows at or below `clipBottom` (and below the frame) are not drawn.
void drawTile(FrameBuffer& fb, const TileSet& set, int index, int x, int y, int clipBottom);
// One sprite frame; a `colourOverride` of 0 or more draws every opaque pixel in that colour.
void drawSprite(FrameBuffer& fb, const SpriteFrame& frame, int x, int y, bool useOffsets, int colourOverride,
                int clipBottom);
// Both tile layers of `level` seen from the camera (cameraX, cameraY), `viewHeight` rows tall.
void drawTileMap(FrameBuffer& fb, const Level& level, int cameraX, int cameraY, int viewHeight);

} // namespace romp
