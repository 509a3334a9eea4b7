#pragma once
// Encoder for packed archive entries: run-length stage with the 0x90 escape, then LZW with 9..12-bit
// codes written least significant bit first, with a clear code whenever the dictionary fills.
// `unpackEntry` decodes its output back to the input exactly.

#include <cstdint>
#include <span>
#include <vector>

namespace romp::authoring {

// The run-length stage alone: runs become byte, 0x90, count; a literal 0x90 becomes 0x90, 0.
std::vector<std::uint8_t> runLengthEncode(std::span<const std::uint8_t> input);

// The LZW stage alone, over any byte stream.
std::vector<std::uint8_t> lzwEncode(std::span<const std::uint8_t> input);

// Both stages: the stored payload of a packed entry whose unpacked size is input.size().
std::vector<std::uint8_t> packEntry(std::span<const std::uint8_t> input);

} // namespace romp::authoring
