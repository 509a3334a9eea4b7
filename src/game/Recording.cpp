/*
 * Packs a recorded level into one byte sequence and unpacks it again, with both directions sharing
 * the header's fixed offsets, so a change to one needs the same change in the other. Reading
 * settles the format from the first byte, then checks the header before copying any steps.
 */
#include "game/Recording.h"

#include <algorithm>

namespace romp {

std::vector<std::uint8_t> recordingFileBytes(const RecordingHeader& header, std::span<const std::uint8_t> steps) {
    std::vector<std::uint8_t> out(std::begin(kRecordingMagic), std::end(kRecordingMagic));
    out.push_back(kRecordingVersion);
    // The casts keep the low 8 bits, so level index 256 would be stored as 0 and read back without
    // an error.
    out.push_back(static_cast<std::uint8_t>(header.episode));
    out.push_back(static_cast<std::uint8_t>(header.levelIndex));
    out.push_back(static_cast<std::uint8_t>(header.skill));
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(header.randomState >> shift));
    out.insert(out.end(), steps.begin(), steps.end());
    return out;
}

std::optional<Recording> readRecording(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto fail = [&](const std::string& message) -> std::optional<Recording> {
        if (error) *error = message;
        return std::nullopt;
    };
    Recording recording;
    // Empty input also lands here and succeeds, with no header and no steps.
    if (bytes.empty() || bytes[0] != kRecordingMagic[0]) {
        recording.steps.assign(bytes.begin(), bytes.end());
        return recording;
    }
    // The size test comes first because the comparison and the indexed reads below need all 12
    // bytes.
    if (bytes.size() < kRecordingHeaderSize ||
        !std::equal(std::begin(kRecordingMagic), std::end(kRecordingMagic), bytes.begin()))
        return fail("the recording's header is cut short or damaged");
    if (bytes[4] != kRecordingVersion)
        return fail("the recording is of format version " + std::to_string(bytes[4]) + ", not " +
                    std::to_string(kRecordingVersion));
    RecordingHeader h;
    h.episode = bytes[5];
    h.levelIndex = bytes[6];
    h.skill = bytes[7];
    // Bytes 78 56 34 12 (hex) give 0x12345678.
    for (int i = 0; i < 4; ++i) h.randomState |= std::uint32_t{bytes[8 + static_cast<std::size_t>(i)]} << (8 * i);
    if (h.episode < 1 || h.episode > 3) return fail("the recording names episode " + std::to_string(h.episode));
    if (h.skill > 2) return fail("the recording names skill " + std::to_string(h.skill));
    recording.header = h;
    recording.steps.assign(bytes.begin() + kRecordingHeaderSize, bytes.end());
    return recording;
}

} // namespace romp
