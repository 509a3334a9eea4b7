#pragma once
// PNG files of 16-colour pictures: the colour numbers are written as 8-bit RGB through the colours
// they stand for. One writer for the game's screenshots and the tools.

#include "display/FrameBuffer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp {

// The whole file's bytes for a `width` x `height` picture of colour numbers (row by row, the low
// four bits of each byte used) shown in `colours` (0xAARRGGBB, alpha ignored); none (with `error`
// saying why) for an empty picture, a pixel count that does not match or an encoder failure.
std::optional<std::vector<std::uint8_t>> encodePng(int width, int height, const std::vector<std::uint8_t>& pixels,
                                                   const std::array<std::uint32_t, 16>& colours,
                                                   std::string* error = nullptr);

// The whole file's bytes for a `width` x `height` picture of 0xAARRGGBB pixels, row by row, written
// as 8-bit RGBA so that transparency is kept (icons); none as above.
std::optional<std::vector<std::uint8_t>> encodeRgbaPng(int width, int height, const std::vector<std::uint32_t>& pixels,
                                                       std::string* error = nullptr);

// The frame as the presenter shows it: 320 x 200 in its 16 colours with the fade applied.
std::optional<std::vector<std::uint8_t>> encodeFramePng(const FrameBuffer& frame, std::string* error = nullptr);

} // namespace romp
