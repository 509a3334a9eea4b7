#pragma once
// Writes a frame as an indexed PNG: 320 x 200, 4 bits per pixel, the frame's 16 colours (fade
// applied) as its palette; and an image of any size in a palette's 16 colours with transparent
// pixels. Only in builds made with libpng.

#include "display/FrameBuffer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp {

// Whether this build can write PNG files.
bool pngAvailable();

// The whole file's bytes for a frame; none (with `error` saying why) when the build has no PNG
// support or the encoder failed.
std::optional<std::vector<std::uint8_t>> encodeIndexedPng(const FrameBuffer& frame, std::string* error = nullptr);

// The whole file's bytes for a `width` x `height` image, `pixels` row by row: colour indices 0..15
// into the palette's colours, 255 for a transparent pixel. 8 bits per pixel, a 17-entry palette
// whose last entry is fully transparent.
std::optional<std::vector<std::uint8_t>> encodeIndexedPng(std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> pixels, const Palette& palette,
                                                          std::string* error = nullptr);

} // namespace romp
