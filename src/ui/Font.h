#pragma once
// The 8 x 8 bitmap font: glyphs for the character codes 32..126.

#include <cstdint>

namespace romp {

constexpr int kGlyphSize = 8;       // glyphs are 8 x 8 pixels
constexpr int kFirstGlyphCode = 32; // first code with its own glyph
constexpr int kLastGlyphCode = 126; // last code with its own glyph
constexpr int kGlyphCount = kLastGlyphCode - kFirstGlyphCode + 1;

// The eight rows of the glyph for `code`, top row first, bit 7 the leftmost pixel. Codes outside
// 32..126 get the blank glyph of code 32.
const std::uint8_t* glyphRows(unsigned char code);

} // namespace romp
