/*
 * Lays a frame out as a complete BMP image in memory and passes the bytes to the shared file
 * writer. The buffer is allocated at its final size and zeroed first, so header fields are patched
 * in at fixed offsets and those not written stay 0. Pixels come from toArgb, so the palette and
 * fade are already baked in.
 */
#include "display/Bmp.h"

#include "archive/FileWrite.h"

namespace romp {

namespace {

// Low byte first, whatever the host's byte order. `out` must already reach past `at + 1`, since
// nothing here grows it.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const FrameBuffer& frame) {
    std::vector<std::uint8_t> out(kBmpFileBytes, 0);
    // File header.
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(kBmpFileBytes));
    put32(out, 10, static_cast<std::uint32_t>(kBmpHeaderBytes));
    // Information header; resolutions and colour counts stay 0.
    put32(out, 14, 40);
    put32(out, 18, kScreenWidth);
    put32(out, 22, kScreenHeight); // positive: rows stored bottom-up
    put16(out, 26, 1);             // planes
    put16(out, 28, 24);            // bits per pixel
    put32(out, 30, 0);             // no compression
    put32(out, 34, static_cast<std::uint32_t>(kBmpPixelBytes));

    // Pixels: bottom row first, each pixel blue, green, red.
    std::vector<std::uint32_t> argb(kScreenPixels);
    toArgb(frame, argb.data());
    // BMP rows must be a multiple of 4 bytes, which 320 x 3 = 960 already is. `at` therefore runs
    // without gaps from 54 to 192054, the buffer's size.
    std::size_t at = kBmpHeaderBytes;
    for (int row = kScreenHeight - 1; row >= 0; --row)
        for (int col = 0; col < kScreenWidth; ++col) {
            const std::uint32_t c = argb[static_cast<std::size_t>(row * kScreenWidth + col)];
            out[at++] = static_cast<std::uint8_t>(c);
            out[at++] = static_cast<std::uint8_t>(c >> 8);
            out[at++] = static_cast<std::uint8_t>(c >> 16);
        }
    return out;
}

bool writeBmp(const FrameBuffer& frame, const std::filesystem::path& path, std::string* error) {
    return writeFileSafely(path, encodeBmp(frame), error);
}

} // namespace romp
