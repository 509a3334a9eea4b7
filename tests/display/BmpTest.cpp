/*
 * Checks the BMP output of a FrameBuffer byte by byte: header fields, row and colour order,
 * fading, and the result when the file cannot be written. A last test lets ImageMagick read a
 * written file, as an opinion from outside the program, and is skipped where that is not
 * installed.
 */
#include "display/Bmp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace romp;

namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more would
    // otherwise reach the sign bit of int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

} // namespace

TEST(Bmp, HeaderAndBottomUpBgrPixels) {
    FrameBuffer fb;
    fb.pixels[199 * 320] = 6;      // bottom-left: first pixel in the file
    fb.pixels[199 * 320 + 1] = 12; // its right neighbour
    fb.pixels[319] = 9;            // top-right: last pixel in the file
    romptest::TempDir dir;
    const auto path = dir / "frame.bmp";
    romptest::writeFile(path, std::vector<std::uint8_t>(500000, 1)); // replaced, not appended to
    ASSERT_TRUE(writeBmp(fb, path));
    const auto bytes = romptest::readFile(path);
    // 54 header bytes and 320 * 200 * 3 = 192000 pixel bytes. A row takes 960 bytes, a multiple of
    // four, so it needs no padding.
    ASSERT_EQ(bytes.size(), 192054u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const std::pair<std::size_t, std::uint32_t> fields[] = {{2, 192054}, {6, 0},    {10, 54}, {14, 40},
                                                            {18, 320},   {22, 200}, {30, 0},  {34, 192000},
                                                            {38, 0},     {42, 0},   {46, 0},  {50, 0}};
    for (auto [at, value] : fields) EXPECT_EQ(le32(bytes, at), value) << at;
    EXPECT_EQ(bytes[26] | (bytes[27] << 8), 1);
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);
    // Blue comes first: colour 6 is red 0xAA, green 0x55, blue 0x00 and is stored as 00 55 AA.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54, bytes.begin() + 60),
              (std::vector<std::uint8_t>{0x00, 0x55, 0xAA, 0x55, 0x55, 0xFF}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<std::uint8_t>{0xFF, 0x55, 0x55}));
    EXPECT_EQ(bytes[54 + 960], 0); // next row up, black
}

TEST(Bmp, FadeAppliedAndFailureReported) {
    FrameBuffer fb;
    fb.clear(15);
    fb.fadeLevel = 128;
    const auto bytes = encodeBmp(fb);
    // At fade level 128 the 255 of white comes out as 128.
    EXPECT_EQ(bytes[54], 0x80);
    EXPECT_EQ(bytes[192053], 0x80);
    romptest::TempDir dir;
    EXPECT_FALSE(writeBmp(fb, dir / "no-such-folder" / "x.bmp"));
}

TEST(Bmp, ImageMagickReadsIt) {
    if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    romptest::TempDir dir;
    FrameBuffer fb;
    fb.clear(4);
    ASSERT_TRUE(writeBmp(fb, dir / "x.bmp"));
    const auto out = dir / "out.txt";
    // ImageMagick gives the red channel as 0 to 1, so it is scaled by 255; colour 4 has red 0xAA,
    // which is 170.
    const std::string cmd =
        "identify -format '%w %h %z %[fx:p{0,0}.r*255]' '" + (dir / "x.bmp").string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto text = romptest::readFile(out);
    EXPECT_EQ(std::string(text.begin(), text.end()), "320 200 8 170");
}
