#pragma once
// 16-bit PCM WAV files: the rendered output of the audio commands and of tests that compare
// against other players. Samples are interleaved by channel (left, right, left, ...).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

struct WavData {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples; // interleaved; frames = samples.size() / channels
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// A canonical 44-byte-header RIFF/WAVE file. Fails when `channels` is not 1..16, `rate` is not
// positive, the sample count is not a whole number of frames or the data would not fit 4 GiB.
std::optional<std::vector<std::uint8_t>> encodeWav(std::span<const std::int16_t> samples, int channels, int rate,
                                                   std::string* error = nullptr);

// The 44-byte header alone, for writers that stream the samples after it: `frames` frames of
// `channels` 16-bit samples. Empty when the values are out of range (as for encodeWav).
std::vector<std::uint8_t> wavHeader(int channels, int rate, std::uint64_t frames);

// encodeWav written to a file.
bool writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples, int channels, int rate,
                  std::string* error = nullptr);

// Reads a 16-bit PCM WAV file back: finds the "fmt " and "data" chunks in any order, skipping
// others. Fails on anything but 16-bit integer PCM.
std::optional<WavData> decodeWav(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
std::optional<WavData> readWavFile(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace romp::authoring
