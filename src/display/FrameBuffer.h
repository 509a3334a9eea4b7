#pragma once
// The 320 x 200 frame of colour indices, its 16-colour palette and the whole-screen fade.

#include <array>
#include <cstdint>

namespace romp {

constexpr int kScreenWidth = 320;  // frame width in pixels
constexpr int kScreenHeight = 200; // frame height in pixels
constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// An opaque ARGB colour from its channels.
constexpr std::uint32_t argb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// ARGB form of an EGA colour number 0..63. Bits 5..0 read r' g' b' R G B; each channel level is
// 2 x (primary bit) + (secondary bit), and levels 0..3 map to 0, 85, 170, 255.
std::uint32_t egaColourToArgb(std::uint8_t egaColour);

struct Palette {
    std::array<std::uint8_t, 17> egaRegisters{}; // 16 colour registers, then the overscan register
    std::array<std::uint32_t, 16> colours{};     // ARGB of each colour index
    std::uint32_t borderColour = 0xFF000000u;    // ARGB of the border (letterbox bars)
};

// The standard EGA colours with an overscan register of 0 and an opaque black border.
Palette defaultPalette();

struct FrameBuffer {
    Palette palette = defaultPalette();
    std::uint8_t fadeLevel = 255;                     // 255 = full brightness, 0 = black
    std::array<std::uint8_t, kScreenPixels> pixels{}; // row-major, top row first; low 4 bits count

    // Sets every pixel to `colour` AND 0x0F.
    void clear(std::uint8_t colour);
    // Copies registers, colours and border colour.
    void setPalette(const Palette& p);
};

// Fills `out` (same row order) with the ARGB colour of every pixel, fade applied.
void toArgb(const FrameBuffer& frame, std::array<std::uint32_t, kScreenPixels>& out);
void toArgb(const FrameBuffer& frame, std::uint32_t* out);

} // namespace romp
