// The PNG writer: stb_image_write's encoder, writing into memory.

#include "display/Png.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace romp {

std::optional<std::vector<std::uint8_t>> encodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                                                   const std::array<std::uint32_t, 16>& colours, std::string* error) {
    constexpr int kChannels = 3;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / kChannels / height) {
        if (error) *error = "the picture has no pixels or is too large for a PNG file";
        return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (pixels.size() != count) {
        if (error) *error = "the picture's pixels do not match its size";
        return std::nullopt;
    }
    std::vector<std::uint8_t> rgb(count * kChannels);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t c = colours[pixels[i] & 0x0Fu];
        rgb[kChannels * i] = static_cast<std::uint8_t>(c >> 16);
        rgb[kChannels * i + 1] = static_cast<std::uint8_t>(c >> 8);
        rgb[kChannels * i + 2] = static_cast<std::uint8_t>(c);
    }
    int length = 0;
    unsigned char* file = stbi_write_png_to_mem(rgb.data(), width * kChannels, width, height, kChannels, &length);
    if (!file || length <= 0) {
        std::free(file);
        if (error) *error = "the PNG encoder failed";
        return std::nullopt;
    }
    std::vector<std::uint8_t> out(file, file + length);
    std::free(file); // the encoder allocates with malloc
    return out;
}

std::optional<std::vector<std::uint8_t>> encodeFramePng(const FrameBuffer& frame, std::string* error) {
    // The 16 colours as the frame shows them (fade applied): the first 16 pixels of a copy hold the
    // colour numbers and are converted as the presenter converts the frame.
    FrameBuffer swatch;
    swatch.palette = frame.palette;
    swatch.fadeLevel = frame.fadeLevel;
    for (int i = 0; i < 16; ++i) swatch.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::vector<std::uint32_t> argbPixels(kScreenPixels);
    toArgb(swatch, argbPixels.data());
    std::array<std::uint32_t, 16> colours{};
    std::memcpy(colours.data(), argbPixels.data(), sizeof colours);
    const std::vector<std::uint8_t> pixels(frame.pixels.begin(), frame.pixels.end());
    return encodePng(kScreenWidth, kScreenHeight, pixels, colours, error);
}

} // namespace romp
