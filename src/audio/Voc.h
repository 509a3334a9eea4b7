#pragma once
// Creative Voice File decoding: 8-bit unsigned PCM and the three Creative ADPCM codecs, mono, into
// signed 16-bit samples at the file's own rate.
//
// File layout (little-endian):
//   0  20  "Creative Voice File" followed by 0x1A
//   20 2   offset of the first block
//   22 …   version fields, not read
// Block: u8 type, u24 length L, L bytes of data.
//   type 0  end of data
//   type 1  u8 time constant, u8 codec, sound data (new sound)
//   type 2  sound data continuing the last type 1 block (same codec and decoder state)
//   type 3  u16 count − 1, u8 time constant (silence)
//   other   skipped

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace romp {

// One decoded sample: its rate and its signed 16-bit mono samples.
struct SampleSlot {
    std::int32_t rate = 8000;
    std::vector<std::int16_t> data;
};

namespace VocCodec {
inline constexpr std::uint8_t Pcm8 = 0;
inline constexpr std::uint8_t Adpcm4 = 1;  // two 4-bit codes per byte
inline constexpr std::uint8_t Adpcm26 = 2; // three codes per byte: 3, 3 and 2 bits
inline constexpr std::uint8_t Adpcm2 = 3;  // four 2-bit codes per byte
} // namespace VocCodec

// Upper bound on the samples one file may produce. Silence blocks of four bytes each ask for up to
// 65 536 samples, so a small hostile file could otherwise demand gigabytes; decoding stops here.
inline constexpr std::size_t kMaxVocSamples = std::size_t{1} << 24;

// Empty when the header is not accepted or the file yields no sample at all. A block running past
// the end of the file ends the decoding; the samples gathered up to it are the result.
std::optional<SampleSlot> decodeVoc(std::span<const std::uint8_t> bytes);

} // namespace romp
