/*
 * Tests the indexed frame and its conversion to 32-bit colours. A FrameBuffer holds one palette
 * index per pixel, a palette and a fade level, and toArgb combines the three into the output
 * array. The tests cover the EGA colour rule first, then the buffer's own state, then conversion
 * without and with a fade.
 */
#include "display/FrameBuffer.h"

#include <gtest/gtest.h>

#include <array>

using namespace romp;

namespace {

std::array<std::uint32_t, kScreenPixels> convert(const FrameBuffer& fb) {
    std::array<std::uint32_t, kScreenPixels> out{};
    toArgb(fb, out);
    return out;
}

} // namespace

TEST(Palette, DefaultAndEgaRule) {
    const Palette empty;
    for (std::uint8_t r : empty.egaRegisters) EXPECT_EQ(r, 0);
    for (std::uint32_t c : empty.colours) EXPECT_EQ(c, 0u);
    EXPECT_EQ(empty.borderColour, 0xFF000000u);

    // clang-format off
    const std::uint32_t expected[16] = {
        0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
        0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
    };
    // Entry 6 is 0x14 rather than 0x06, which makes it brown (AA5500), and the bright half starts
    // at 0x38.
    const std::uint8_t registers[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
    // clang-format on
    const Palette p = defaultPalette();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p.colours[i], expected[i]) << i;
    for (int i = 0; i < 17; ++i) EXPECT_EQ(p.egaRegisters[i], registers[i]) << i;
    EXPECT_EQ(p.borderColour, 0xFF000000u);

    // Bits 0 to 2 add 0xAA to blue, green and red, bits 3 to 5 add 0x55. 20 is 0x14, bits 2 and 4:
    // red 0xAA, green 0x55.
    EXPECT_EQ(egaColourToArgb(20), 0xFFAA5500u);
    EXPECT_EQ(egaColourToArgb(63), 0xFFFFFFFFu);
    EXPECT_EQ(egaColourToArgb(0x24), 0xFFFF0000u); // R and r' together: level 3
}

TEST(FrameBuffer, NewClearAndSetPalette) {
    FrameBuffer fb;
    EXPECT_EQ(fb.fadeLevel, 255);
    EXPECT_EQ(fb.palette.colours, defaultPalette().colours);
    for (std::uint8_t px : fb.pixels) ASSERT_EQ(px, 0);
    // Only the low four bits are kept, so 0x13 fills with 3.
    fb.clear(0x13);
    for (std::uint8_t px : fb.pixels) ASSERT_EQ(px, 3);

    // The three values do not match one another, so this also shows that setPalette stores them as
    // given and derives none from the registers.
    Palette p;
    p.egaRegisters[16] = 9;
    p.colours[2] = 0x12345678;
    p.borderColour = 0xFF010203;
    fb.setPalette(p);
    EXPECT_EQ(fb.palette.egaRegisters[16], 9);
    EXPECT_EQ(fb.palette.colours[2], 0x12345678u);
    EXPECT_EQ(fb.palette.borderColour, 0xFF010203u);
}

TEST(ToArgb, NoFadeUsesLowFourBitsAndKeepsAlpha) {
    FrameBuffer fb;
    fb.palette.colours[0] = 0x00112233; // alpha as stored when no fade applies
    fb.pixels[0] = 0x1F;
    fb.pixels[1] = 0x10;
    fb.pixels[kScreenPixels - 1] = 0x06;
    const auto out = convert(fb);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0x00112233u);
    EXPECT_EQ(out[2], 0x00112233u);
    EXPECT_EQ(out[kScreenPixels - 1], 0xFFAA5500u);
}

// Each channel becomes channel x level / 255, rounded down: 0x55 at level 128 is 85 x 128 / 255 =
// 42.67, giving 0x2A. Below level 255 the alpha is forced to 0xFF, as the last row shows.
TEST(ToArgb, FadeTable) {
    struct Case {
        std::uint8_t level;
        std::uint32_t colour;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 0xFFFFFFFF, 0xFF000000},   {254, 0xFFFFFFFF, 0xFFFEFEFE}, {254, 0xFF555555, 0xFF545454},
        {128, 0xFFAA5500, 0xFF552A00}, {1, 0xFFFFFFFF, 0xFF010101},   {128, 0x00FFFFFF, 0xFF808080},
    };
    for (const Case& c : cases) {
        FrameBuffer fb;
        fb.palette.colours[5] = c.colour;
        fb.palette.borderColour = 0xFF123456;
        fb.fadeLevel = c.level;
        fb.clear(0x25);
        const auto out = convert(fb);
        EXPECT_EQ(out[0], c.expected) << int(c.level);
        EXPECT_EQ(out[kScreenPixels - 1], c.expected);
        // The fade leaves the border colour alone.
        EXPECT_EQ(fb.palette.borderColour, 0xFF123456u);
    }
}
