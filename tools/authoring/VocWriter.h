#pragma once
// Builds Creative Voice Files: the 26-byte header and a list of blocks, plus encoders that turn
// 8-bit unsigned samples into each Creative ADPCM codec (best code per sample, greedy).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

struct VocBlock {
    std::uint8_t type = 0;
    std::vector<std::uint8_t> data; // the block's L bytes
};

// Type 1: time constant, codec and the sound bytes (for ADPCM the first byte is the reference).
VocBlock vocSoundBlock(std::uint8_t timeConstant, std::uint8_t codec, std::span<const std::uint8_t> sound);
// Type 2: more sound bytes with the codec of the last type 1 block.
VocBlock vocContinuationBlock(std::span<const std::uint8_t> sound);
// Type 3: `count` samples of silence (stored as count − 1), count 1..65536.
VocBlock vocSilenceBlock(std::uint32_t count, std::uint8_t timeConstant);
// Type 0: end of data.
VocBlock vocEndBlock();

// The whole file: header with the first block at offset 26, then the blocks in order. Fails when a
// block holds more than 2^24 − 1 bytes.
std::optional<std::vector<std::uint8_t>> encodeVocFile(const std::vector<VocBlock>& blocks,
                                                       std::string* error = nullptr);

// Time constant for a rate: 256 − 1 000 000 / rate, rounded, within 0..255.
std::uint8_t vocTimeConstant(int rate);

// Packs ADPCM for `codec` (1 = 4-bit, 2 = 2.6-bit, 3 = 2-bit) from 8-bit unsigned samples: the
// first sample becomes the reference byte, every following sample is approximated by the code whose
// decoded value comes nearest. The result is the sound data of a type 1 block. Samples that do not
// fill the last byte are padded with codes that hold the level as well as they can.
std::vector<std::uint8_t> encodeAdpcm(std::uint8_t codec, std::span<const std::uint8_t> samples);

// The number of samples a type 1 ADPCM block of `soundBytes` bytes decodes to (reference included).
std::size_t adpcmSampleCount(std::uint8_t codec, std::size_t soundBytes);

// Decodes the sound data of one type 1 ADPCM block (reference byte first) with tables derived from
// their shape, independently of the game's decoder: a cross-check for tests.
std::vector<std::int16_t> referenceAdpcmDecode(std::uint8_t codec, std::span<const std::uint8_t> sound);

// A one-block file holding 8-bit PCM at the rate, ended by a type 0 block.
std::vector<std::uint8_t> encodeVocPcm8(int rate, std::span<const std::uint8_t> samples);

} // namespace romp::authoring
