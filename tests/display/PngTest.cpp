// The PNG writer: pictures of colour numbers come back from an independent decoder as the colours
// they stand for, and pictures it cannot write are refused with a reason.

#include "display/Png.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <string>
#include <vector>

namespace {

struct Decoded {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> rgb;
};

// Asks for three channels whatever the file stores, so `rgb` holds w x h x 3 bytes. A failed
// decode returns a 0 x 0 picture, which the callers' size assertions catch.
Decoded decode(const std::vector<std::uint8_t>& png) {
    Decoded d;
    int channels = 0;
    stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &d.w, &d.h, &channels, 3);
    if (!data) return {};
    d.rgb.assign(data, data + std::size_t(d.w) * std::size_t(d.h) * 3);
    stbi_image_free(data);
    return d;
}

std::array<std::uint32_t, 16> testColours() {
    std::array<std::uint32_t, 16> c{};
    // No channel leaves its byte: red ends at 240, green at 135, blue at 46. Number 5 gives
    // 0xFF50D710, so swapped channels would show.
    for (std::uint32_t i = 0; i < 16; ++i) c[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 8) << 8 | (i * 3 + 1);
    return c;
}

TEST(Png, PixelsDecodeAsTheirColours) {
    // 7 x 3, not a multiple of anything, with every colour number and high bits that are ignored.
    std::vector<std::uint8_t> pixels(21);
    // Adding 0x30 leaves the low four bits alone, and 5 shares no factor with 16, so the first 16
    // pixels already use every number. Pixel 3 is 15 + 48 = 0x3F, colour 15.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 5 + (i % 2) * 0x30);
    const auto colours = testColours();
    const auto png = romp::encodePng(7, 3, pixels, colours);
    ASSERT_TRUE(png);
    const Decoded d = decode(*png);
    ASSERT_EQ(d.w, 7);
    ASSERT_EQ(d.h, 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t c = colours[pixels[i] & 0x0F];
        EXPECT_EQ(d.rgb[3 * i], (c >> 16) & 0xFF) << i;
        EXPECT_EQ(d.rgb[3 * i + 1], (c >> 8) & 0xFF) << i;
        EXPECT_EQ(d.rgb[3 * i + 2], c & 0xFF) << i;
    }
}

TEST(Png, FrameIsWrittenWithItsFade) {
    romp::FrameBuffer frame;
    // Runs of seven do not divide a row of 320, so the pattern shifts from row to row and a
    // misplaced row shows.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<std::uint8_t>((i / 7) % 16);
    frame.fadeLevel = 90;
    const auto png = romp::encodeFramePng(frame);
    ASSERT_TRUE(png);
    const Decoded d = decode(*png);
    ASSERT_EQ(d.w, 320);
    ASSERT_EQ(d.h, 200);
    std::vector<std::uint32_t> argb(romp::kScreenPixels);
    romp::toArgb(frame, argb.data());
    // Mismatches are counted so that a broken picture gives one failure, not one per pixel.
    int wrong = 0;
    for (std::size_t i = 0; i < argb.size(); ++i)
        wrong += romp::argb(d.rgb[3 * i], d.rgb[3 * i + 1], d.rgb[3 * i + 2]) != argb[i];
    EXPECT_EQ(wrong, 0);
}

TEST(Png, RgbaKeepsTransparency) {
    const std::vector<std::uint32_t> pixels = {0x00000000u, 0xFF102030u, 0x80FFEEDDu,
                                               0xFF000000u, 0x01020304u, 0xFFFFFFFFu};
    const auto png = romp::encodeRgbaPng(3, 2, pixels);
    ASSERT_TRUE(png);
    int w = 0, h = 0, channels = 0;
    // Four channels are requested, but `channels` reports what the file itself stores, so the
    // check below proves that alpha was written.
    stbi_uc* data = stbi_load_from_memory(png->data(), static_cast<int>(png->size()), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(channels, 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The decoder's bytes come as R, G, B, A: 10 20 30 FF becomes 0xFF102030. Widening first
        // keeps the shift by 24 out of an int's sign bit.
        const std::uint32_t got = std::uint32_t{data[4 * i + 3]} << 24 | std::uint32_t{data[4 * i]} << 16 |
                                  std::uint32_t{data[4 * i + 1]} << 8 | data[4 * i + 2];
        EXPECT_EQ(got, pixels[i]) << i;
    }
    stbi_image_free(data);
    // Six pixels cannot fill 2 x 2.
    EXPECT_FALSE(romp::encodeRgbaPng(2, 2, pixels));
}

TEST(Png, RefusesPicturesItCannotWrite) {
    const auto colours = testColours();
    struct Case {
        int w, h;
        std::size_t pixels;
    };
    // The last case multiplies to 2^32, which wraps to 0 in 32 bits and would then match its empty
    // pixel list.
    for (const Case c :
         {Case{0, 3, 0}, Case{3, 0, 0}, Case{-2, 4, 0}, Case{4, 4, 15}, Case{4, 4, 17}, Case{1 << 20, 1 << 12, 0}}) {
        std::string error;
        EXPECT_FALSE(romp::encodePng(c.w, c.h, std::vector<std::uint8_t>(c.pixels), colours, &error))
            << c.w << "x" << c.h;
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
