#include "ui/Draw.h"
#include "ui/Font.h"

#include <gtest/gtest.h>

#include <string>

using namespace romp;

namespace {

// The 8 x 8 cell at (x, y) as a string: '.' for `blank`, otherwise the colour as a hex digit.
std::string cell(const FrameBuffer& fb, int x, int y) {
    std::string s;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) s += "0123456789ABCDEF"[fb.pixels[(y + r) * 320 + x + c] & 15];
    return s;
}

// The cell a glyph drawn in `colour` over `background` would give.
std::string expectedCell(unsigned char code, int colour, int background) {
    const std::uint8_t* rows = glyphRows(code);
    std::string s;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) s += "0123456789ABCDEF"[((rows[r] >> (7 - c)) & 1) ? colour & 15 : background & 15];
    return s;
}

} // namespace

TEST(Font, TableSpotChecks) {
    const std::uint8_t a[8] = {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00};    // 'a'
    const std::uint8_t tilde[8] = {0x76, 0xDC, 0, 0, 0, 0, 0, 0};                  // '~'
    const std::uint8_t excl[8] = {0x18, 0x3C, 0x3C, 0x18, 0x18, 0x00, 0x18, 0x00}; // '!'
    EXPECT_TRUE(std::equal(a, a + 8, glyphRows('a')));
    EXPECT_TRUE(std::equal(tilde, tilde + 8, glyphRows('~')));
    EXPECT_TRUE(std::equal(excl, excl + 8, glyphRows('!')));
    EXPECT_EQ(glyphRows('_')[7], 0xFF);
    EXPECT_EQ(glyphRows(31), glyphRows(' '));
    EXPECT_EQ(glyphRows(127), glyphRows(' '));
    EXPECT_EQ(glyphRows(200), glyphRows(' '));
}

TEST(Text, ColourCodes) {
    struct Case {
        const char* text;
        std::vector<std::pair<char, int>> drawn; // the first characters drawn, with their colour
        int length;                              // visibleLength
    };
    const Case cases[] = {
        {"{14}AB{10}C", {{'A', 14}, {'B', 14}, {'C', 10}}, 3},
        {"{abc}X", {{'X', 7}}, 1},
        {"{}Y", {{'Y', 7}}, 1},
        {"{30}Z", {{'Z', 14}}, 1},
        {"{3x}Q", {{'Q', 3}}, 1},              // digits up to the first non-digit
        {"{99999999999999}R", {{'R', 15}}, 1}, // 14 digits: 0x5AF3107A3FFF
        {"{12345678901234}", {}, 0},           // a code drawn as nothing
        {"{5", {{'{', 7}, {'5', 7}}, 2},       // no closing brace: ordinary characters
        {"}{2}}", {{'}', 7}, {'}', 2}}, 2},
        {"{14}{", {{'{', 14}}, 1},
    };
    for (const Case& c : cases) {
        FrameBuffer fb;
        fb.clear(1);
        drawText(fb, 0, 0, c.text, 7, 0);
        int x = 0;
        for (auto [ch, colour] : c.drawn) {
            EXPECT_EQ(cell(fb, x, 0), expectedCell(static_cast<unsigned char>(ch), colour, 0)) << c.text << " at " << x;
            x += 8;
        }
        EXPECT_EQ(cell(fb, x, 0), std::string(64, '1')) << c.text << ": nothing after the drawn characters";
        EXPECT_EQ(visibleLength(c.text), c.length) << c.text;
    }
}

TEST(Text, ExactSixteenSpanIsACode) {
    // "}" index minus "{" index of exactly 16 is still a code; 17 is not.
    EXPECT_EQ(visibleLength("{123456789012345}A"), 1);
    EXPECT_EQ(visibleLength("{1234567890123456}A"), 19);
    FrameBuffer fb;
    drawText(fb, 0, 0, "{123456789012345}A", 0, 0); // 123456789012345 % 16 == 9
    EXPECT_EQ(cell(fb, 0, 0), expectedCell('A', 9, 0));
}

TEST(Text, LineBreaksBackgroundAndBlankCodes) {
    FrameBuffer fb;
    fb.clear(2);
    drawText(fb, 16, 10, "A\r\nB\x01", 5, -1);
    EXPECT_EQ(cell(fb, 16, 10), expectedCell('A', 5, 2)); // transparent background keeps colour 2
    EXPECT_EQ(cell(fb, 16, 19), expectedCell('B', 5, 2));
    EXPECT_EQ(cell(fb, 24, 19), std::string(64, '2')); // code 1 is blank, nothing painted
    EXPECT_EQ(cell(fb, 24, 10), std::string(64, '2')); // "\r" draws nothing and does not move the pen

    drawGlyph(fb, 100, 100, 200, 3, 0x1B); // blank cell that paints the background, low four bits
    EXPECT_EQ(cell(fb, 100, 100), std::string(64, 'B'));
    EXPECT_EQ(visibleLength("a\r\nb"), 4);
}

TEST(Text, CentredAndLength) {
    const std::string menu = std::string("{14}> ") + "New Game";
    EXPECT_EQ(visibleLength(menu), 10);
    FrameBuffer fb;
    drawTextCentred(fb, 50, menu, 7, 0);
    EXPECT_EQ(cell(fb, 120, 50), expectedCell('>', 14, 0));
    EXPECT_EQ(cell(fb, 112, 50), std::string(64, '0'));
    // Longer than the line: starts left of the frame and is cut there.
    FrameBuffer wide;
    drawTextCentred(wide, 0, std::string(42, 'M'), 15, -1); // x = -8
    EXPECT_EQ(cell(wide, 0, 0), expectedCell('M', 15, 0));
}

TEST(Text, GlyphClipsOnEverySide) {
    const struct {
        int x, y;
    } spots[] = {{-3, 5}, {317, 5}, {40, -5}, {40, 196}, {-7, -7}, {319, 199}, {-8, 0}, {320, 0}, {0, 200}};
    for (auto s : spots) {
        FrameBuffer fb;
        drawGlyph(fb, s.x, s.y, '#', 9, 4);
        const std::uint8_t* rows = glyphRows('#');
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int r = y - s.y, c = x - s.x;
                int want = 0;
                if (r >= 0 && r < 8 && c >= 0 && c < 8) want = ((rows[r] >> (7 - c)) & 1) ? 9 : 4;
                ASSERT_EQ(fb.pixels[y * 320 + x], want) << s.x << "," << s.y << " at " << x << "," << y;
            }
    }
}
