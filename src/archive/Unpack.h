#pragma once
// Unpacking of packed archive entries: LZW with 9..12-bit codes (least significant bit first)
// whose output is run-length encoded with the escape byte 0x90. Both stages are undone in one pass.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace romp {

// Unpacks `stored` to exactly `unpackedSize` bytes, or returns nothing when the stream is broken
// or ends early. With an unpacked size of 0 the input is returned unchanged.
std::optional<std::vector<std::uint8_t>> unpackEntry(std::span<const std::uint8_t> stored, std::uint16_t unpackedSize);

} // namespace romp
