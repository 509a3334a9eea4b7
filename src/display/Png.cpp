// The indexed PNG writer, through libpng's memory output.

#include "display/Png.h"

#ifdef ROMP_HAVE_PNG
#include <png.h>

#include <array>
#include <csetjmp>
#endif

namespace romp {

#ifdef ROMP_HAVE_PNG
namespace {

constexpr int kColours = 16;
constexpr std::size_t kRowBytes = kScreenWidth / 2; // two 4-bit pixels per byte

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng reports failures with a long jump back into `encodeInto`; nothing with a destructor lives
// between the jump's target and the library calls there.
bool encodeInto(const std::array<png_color, kColours>& palette, std::vector<std::uint8_t>& packed,
                std::vector<std::uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::array<png_bytep, kScreenHeight> rows{};
    for (int y = 0; y < kScreenHeight; ++y) rows[static_cast<std::size_t>(y)] = packed.data() + y * kRowBytes;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), kColours);
    png_write_info(png, info);
    png_write_rows(png, rows.data(), kScreenHeight);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An image of any size at 8 bits per pixel, with a tRNS chunk when the palette has a transparent
// entry; the same long-jump rule as above.
bool encodeImageInto(std::uint32_t width, std::uint32_t height, const png_color* palette, int colours,
                     const png_byte* alpha, int alphaCount, const std::uint8_t* pixels, std::vector<png_bytep>& rows,
                     std::vector<std::uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, colours);
    if (alphaCount > 0) png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    png_write_info(png, info);
    png_write_rows(png, rows.data(), height);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace
#endif

bool pngAvailable() {
#ifdef ROMP_HAVE_PNG
    return true;
#else
    return false;
#endif
}

std::optional<std::vector<std::uint8_t>> encodeIndexedPng(const FrameBuffer& frame, std::string* error) {
#ifdef ROMP_HAVE_PNG
    // The 16 colours as the frame shows them (fade applied): the first 16 pixels of a copy hold the
    // colour numbers and are converted as the presenter converts the frame.
    FrameBuffer swatch;
    swatch.palette = frame.palette;
    swatch.fadeLevel = frame.fadeLevel;
    for (int i = 0; i < kColours; ++i) swatch.pixels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::vector<std::uint32_t> argbPixels(kScreenPixels);
    toArgb(swatch, argbPixels.data());
    std::array<png_color, kColours> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i].red = static_cast<png_byte>((argbPixels[i] >> 16) & 0xFFu);
        palette[i].green = static_cast<png_byte>((argbPixels[i] >> 8) & 0xFFu);
        palette[i].blue = static_cast<png_byte>(argbPixels[i] & 0xFFu);
    }
    std::vector<std::uint8_t> packed(kRowBytes * kScreenHeight);
    for (std::size_t i = 0; i < packed.size(); ++i) {
        const std::uint8_t left = frame.pixels[2 * i] & 0x0Fu;
        const std::uint8_t right = frame.pixels[2 * i + 1] & 0x0Fu;
        packed[i] = static_cast<std::uint8_t>((left << 4) | right);
    }
    std::vector<std::uint8_t> out;
    if (!encodeInto(palette, packed, out)) {
        if (error) *error = "the PNG encoder failed";
        return std::nullopt;
    }
    return out;
#else
    (void)frame;
    if (error) *error = "this build cannot write PNG files";
    return std::nullopt;
#endif
}

std::optional<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> pixels, const Palette& palette,
                                                          std::string* error) {
    if (width == 0 || height == 0 || width > 0x10000 || height > 0x10000 ||
        pixels.size() != static_cast<std::size_t>(width) * height) {
        if (error) *error = "the image size does not match its pixels";
        return std::nullopt;
    }
#ifdef ROMP_HAVE_PNG
    // Entries 0..15 are the palette's colours; entry 16 stands for every transparent pixel.
    std::array<png_color, kColours + 1> colours{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(kColours); ++i) {
        const std::uint32_t c = palette.colours[i];
        colours[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
    }
    std::vector<std::uint8_t> indices(pixels.size());
    bool transparent = false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 255) transparent = true;
        indices[i] =
            pixels[i] == 255 ? static_cast<std::uint8_t>(kColours) : static_cast<std::uint8_t>(pixels[i] & 0x0Fu);
    }
    std::array<png_byte, kColours + 1> alpha{};
    alpha.fill(255);
    alpha[kColours] = 0;
    std::vector<png_bytep> rows(height);
    std::vector<std::uint8_t> out;
    if (!encodeImageInto(width, height, colours.data(), transparent ? kColours + 1 : kColours, alpha.data(),
                         transparent ? kColours + 1 : 0, indices.data(), rows, out)) {
        if (error) *error = "the PNG encoder failed";
        return std::nullopt;
    }
    return out;
#else
    (void)palette;
    if (error) *error = "this build cannot write PNG files";
    return std::nullopt;
#endif
}

} // namespace romp
