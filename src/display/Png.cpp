// The PNG writer: stb_image_write's encoder, writing into memory.

#include "display/Png.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace romp {
namespace {

// Checks the size against the pixel count and the encoder's int arithmetic, then encodes.
std::optional<std::vector<std::uint8_t>> encodeChannels(int width, int height, int channels, std::size_t pixelCount,
                                                        const std::vector<std::uint8_t>& samples, std::string* error) {
    // Dividing instead of multiplying keeps the test itself from overflowing, and the checks for
    // zero and below must come first because height is a divisor. With 4 channels and a height of
    // 200 the widest accepted picture is 2147483647 / 4 / 200 = 2684354 pixels.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / channels / height) {
        if (error) *error = "the picture has no pixels or is too large for a PNG file";
        return std::nullopt;
    }
    // The count is that of the caller's pixels, not of the samples. Callers leave the samples
    // empty when the sizes disagree, so this test must stay ahead of the encoder call, which would
    // otherwise read from an empty buffer.
    if (pixelCount != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        if (error) *error = "the picture's pixels do not match its size";
        return std::nullopt;
    }
    int length = 0;
    // The second argument-pair value width * channels is the row stride: rows are packed without
    // padding, 960 bytes for a 320-pixel RGB row.
    unsigned char* file = stbi_write_png_to_mem(samples.data(), width * channels, width, height, channels, &length);
    if (!file || length <= 0) {
        // Freeing a null pointer does nothing, so one branch serves both a missing buffer and a
        // bad length.
        std::free(file);
        if (error) *error = "the PNG encoder failed";
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(file, file + length);
    std::free(file); // the encoder allocates with malloc
    return out;
}

} // namespace

// Expands colour indices to RGB bytes, dropping the alpha of the table. On a size mismatch the
// expansion is skipped and encodeChannels reports the error.
std::optional<std::vector<std::uint8_t>> encodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                                                   const std::array<std::uint32_t, 16>& colours, std::string* error) {
    constexpr std::size_t kChannels = 3;
    std::vector<std::uint8_t> rgb;
    // Negative sizes are clamped to 0 first, since converting them to size_t would give huge
    // counts.
    const std::size_t count =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    if (pixels.size() == count && count <= std::numeric_limits<int>::max() / kChannels) {
        rgb.resize(count * kChannels);
        for (std::size_t i = 0; i < count; ++i) {
            // The mask keeps the index inside the 16-entry table; a pixel of 0x1F picks colour 15.
            const std::uint32_t c = colours[pixels[i] & 0x0Fu];
            rgb[kChannels * i] = static_cast<std::uint8_t>(c >> 16);
            rgb[kChannels * i + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[kChannels * i + 2] = static_cast<std::uint8_t>(c);
        }
    }
    return encodeChannels(width, height, static_cast<int>(kChannels), pixels.size(), rgb, error);
}

// Splits each 0xAARRGGBB value into bytes in R, G, B, A order, whatever the host's byte order:
// 0x80FF4000 becomes FF 40 00 80.
std::optional<std::vector<std::uint8_t>> encodeRgbaPng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                                       std::string* error) {
    constexpr std::size_t kChannels = 4;
    std::vector<std::uint8_t> rgba;
    const std::size_t count =
        static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    if (pixels.size() == count && count <= std::numeric_limits<int>::max() / kChannels) {
        rgba.resize(count * kChannels);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t c = pixels[i];
            rgba[kChannels * i] = static_cast<std::uint8_t>(c >> 16);
            rgba[kChannels * i + 1] = static_cast<std::uint8_t>(c >> 8);
            rgba[kChannels * i + 2] = static_cast<std::uint8_t>(c);
            rgba[kChannels * i + 3] = static_cast<std::uint8_t>(c >> 24);
        }
    }
    return encodeChannels(width, height, static_cast<int>(kChannels), pixels.size(), rgba, error);
}

std::optional<std::vector<std::uint8_t>> encodeFramePng(const FrameBuffer& frame, std::string* error) {
    // The 16 colours as the frame shows them (fade applied): the first 16 pixels of a copy hold the
    // colour numbers and are converted as the presenter converts the frame.
    FrameBuffer swatch;
    swatch.palette = frame.palette;
    swatch.fadeLevel = frame.fadeLevel;
    for (int i = 0; i < 16; ++i) swatch.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // Full frame size although only 16 entries are used, because toArgb writes kScreenPixels
    // values.
    std::vector<std::uint32_t> argbPixels(kScreenPixels);
    // A fade level of 128 turns a channel of 170 into 170 * 128 / 255 = 85.
    toArgb(swatch, argbPixels.data());
    std::array<std::uint32_t, 16> colours{};
    std::memcpy(colours.data(), argbPixels.data(), sizeof colours);
    const std::vector<std::uint8_t> pixels(frame.pixels.begin(), frame.pixels.end());
    return encodePng(kScreenWidth, kScreenHeight, pixels, colours, error);
}

} // namespace romp
