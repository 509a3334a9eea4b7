#pragma once
// Writes a frame as an uncompressed 24-bit BMP file (320 x 200, bottom row first).

#include "display/FrameBuffer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace romp {

constexpr std::size_t kBmpHeaderBytes = 54;                             // file header + information header
constexpr std::size_t kBmpPixelBytes = std::size_t{kScreenPixels} * 3;  // 960 bytes per row, no padding
constexpr std::size_t kBmpFileBytes = kBmpHeaderBytes + kBmpPixelBytes; // 192054

// The whole file's bytes for a frame, palette and fade applied.
std::vector<std::uint8_t> encodeBmp(const FrameBuffer& frame);

// Writes the file, replacing an existing one only once the new one is complete; true when every
// write succeeded, otherwise `error` (when given) says why.
bool writeBmp(const FrameBuffer& frame, const std::filesystem::path& path, std::string* error = nullptr);

} // namespace romp
