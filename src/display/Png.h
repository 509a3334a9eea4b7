#pragma once
// Writes a frame as an indexed PNG: 320 x 200, 4 bits per pixel, the frame's 16 colours (fade
// applied) as its palette. Only in builds made with libpng.

#include "display/FrameBuffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp {

// Whether this build can write PNG files.
bool pngAvailable();

// The whole file's bytes for a frame; none (with `error` saying why) when the build has no PNG
// support or the encoder failed.
std::optional<std::vector<std::uint8_t>> encodeIndexedPng(const FrameBuffer& frame, std::string* error = nullptr);

} // namespace romp
