#pragma once
// A recorded level as a file: a small header naming what was played (episode, level, skill and the
// world's random state when the level started), then one demo byte per world step. A file without
// the header is read as demo bytes alone, as recordings were written before it existed.
//
// The header is 12 bytes: the magic 0xD2 'R' 'E' 'C' (its first byte has bit 7 set, which no demo
// byte has, so a header-less file is never taken for one), the format version (1), the episode
// number (1..3), the level index (0..255), the skill (0..2), and the random state as four bytes,
// lowest first.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp {

inline constexpr std::uint8_t kRecordingMagic[4] = {0xD2, 'R', 'E', 'C'};
inline constexpr std::uint8_t kRecordingVersion = 1;
inline constexpr std::size_t kRecordingHeaderSize = 12;

struct RecordingHeader {
    std::int32_t episode = 1;
    std::int32_t levelIndex = 0;
    std::int32_t skill = 0;
    std::uint32_t randomState = 0; // the world's random state when the level started
};

struct Recording {
    std::optional<RecordingHeader> header; // none: a file of demo bytes alone
    std::vector<std::uint8_t> steps;       // one demo byte per world step
};

// The file's bytes: the header, then the steps. The header's numbers must be in their ranges.
std::vector<std::uint8_t> recordingFileBytes(const RecordingHeader& header, std::span<const std::uint8_t> steps);

// A recording from a file's bytes. Nothing, with a message in `error`, for a file that begins with
// the magic but whose header is cut short, of another version or out of range.
std::optional<Recording> readRecording(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

} // namespace romp
