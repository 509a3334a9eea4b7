#include "display/FrameBuffer.h"

#include <algorithm>

namespace romp {

namespace {

// The four intensities of an EGA channel level 0..3.
constexpr std::uint32_t kLevelValue[4] = {0, 85, 170, 255};

// clang-format off
// Register values of the standard EGA colours 0..15 (colour 6 is brown, 0x14, not 0x06).
constexpr std::uint8_t kDefaultRegisters[16] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};
// clang-format on

} // namespace

std::uint32_t egaColourToArgb(std::uint8_t c) {
    const auto bit = [c](int n) { return static_cast<unsigned>((c >> n) & 1u); };
    const std::uint32_t r = kLevelValue[2 * bit(2) + bit(5)];
    const std::uint32_t g = kLevelValue[2 * bit(1) + bit(4)];
    const std::uint32_t b = kLevelValue[2 * bit(0) + bit(3)];
    return argb(r, g, b);
}

Palette defaultPalette() {
    Palette p;
    for (int i = 0; i < 16; ++i) {
        p.egaRegisters[static_cast<std::size_t>(i)] = kDefaultRegisters[i];
        p.colours[static_cast<std::size_t>(i)] = egaColourToArgb(kDefaultRegisters[i]);
    }
    p.egaRegisters[16] = 0x00;
    p.borderColour = 0xFF000000u;
    return p;
}

void FrameBuffer::clear(std::uint8_t colour) { pixels.fill(static_cast<std::uint8_t>(colour & 0x0F)); }

void FrameBuffer::setPalette(const Palette& p) { palette = p; }

void toArgb(const FrameBuffer& frame, std::uint32_t* out) {
    std::array<std::uint32_t, 16> table = frame.palette.colours;
    if (frame.fadeLevel != 255) {
        // Per-colour arithmetic once into a small table; the pixels are then only lookups.
        const std::uint32_t level = frame.fadeLevel;
        for (auto& colour : table) {
            const std::uint32_t r = ((colour >> 16) & 0xFFu) * level / 255u;
            const std::uint32_t g = ((colour >> 8) & 0xFFu) * level / 255u;
            const std::uint32_t b = (colour & 0xFFu) * level / 255u;
            colour = argb(r, g, b);
        }
    }
    const std::uint8_t* src = frame.pixels.data();
    for (int i = 0; i < kScreenPixels; ++i) out[i] = table[src[i] & 0x0Fu];
}

void toArgb(const FrameBuffer& frame, std::array<std::uint32_t, kScreenPixels>& out) { toArgb(frame, out.data()); }

} // namespace romp
