// The recording file: its header read back as written, files without one read as demo bytes, and
// damaged headers refused with a reason.

#include "game/Recording.h"

#include <gtest/gtest.h>

#include <vector>

// Every field gets a different value, so two fields swapped in writing or reading would fail the
// comparison.
TEST(RecordingFile, HeaderAndStepsReadBackAsWritten) {
    romp::RecordingHeader h;
    h.episode = 3;
    h.levelIndex = 9;
    h.skill = 2;
    h.randomState = 0x89ABCDEFu;
    const std::vector<std::uint8_t> steps = {0x00, 0x12, 0x7F, 0x40};
    const auto bytes = romp::recordingFileBytes(h, steps);
    ASSERT_EQ(bytes.size(), romp::kRecordingHeaderSize + steps.size());
    // The layout is pinned byte by byte: four marker bytes, the version, episode, level index and
    // skill, then the random state lowest byte first, so 0x89ABCDEF is stored as EF CD AB 89.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<std::uint8_t>{0xD2, 'R', 'E', 'C', 1, 3, 9, 2, 0xEF, 0xCD, 0xAB, 0x89}));
    const auto read = romp::readRecording(bytes);
    ASSERT_TRUE(read && read->header);
    EXPECT_EQ(read->header->episode, 3);
    EXPECT_EQ(read->header->levelIndex, 9);
    EXPECT_EQ(read->header->skill, 2);
    EXPECT_EQ(read->header->randomState, 0x89ABCDEFu);
    EXPECT_EQ(read->steps, steps);

    // A header and no steps: a recording that ended before its first step.
    const auto empty = romp::readRecording(romp::recordingFileBytes(h, {}));
    ASSERT_TRUE(empty && empty->header);
    EXPECT_TRUE(empty->steps.empty());
}

TEST(RecordingFile, FilesWithoutAHeaderAreDemoBytesAlone) {
    // None of these starts with 0xD2. The last holds a complete header one byte in, which must not
    // be searched for: the marker counts only at offset 0.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x00}, std::vector<std::uint8_t>{'R', 'E', 'C', 1},
          std::vector<std::uint8_t>{0x52, 0xD2, 'R', 'E', 'C', 1, 1, 0, 1, 0, 0, 0, 0}}) {
        const auto read = romp::readRecording(bytes);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->header);
        EXPECT_EQ(read->steps, bytes);
    }
}

TEST(RecordingFile, DamagedHeadersAreRefused) {
    // The smallest valid recording, a header with no steps. Each case below changes one byte of a
    // fresh copy, so the refusal can only come from that byte.
    const std::vector<std::uint8_t> good = {0xD2, 'R', 'E', 'C', 1, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(romp::readRecording(good));
    const struct {
        // Offset into the header: 1 is in the marker, 4 the version, 5 the episode, 7 the skill.
        std::size_t at;
        std::uint8_t value;
        const char* message;
    } cases[] = {
        {1, 'X', "the recording's header is cut short or damaged"},
        {4, 2, "the recording is of format version 2, not 1"},
        {5, 0, "the recording names episode 0"},
        {5, 4, "the recording names episode 4"},
        {7, 3, "the recording names skill 3"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        bytes[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(romp::readRecording(bytes, &error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
    // Cuts of 1 to 11 bytes. Size 0 is left out because an empty file is accepted as demo bytes,
    // while a lone 0xD2 already commits the file to having a header.
    for (std::size_t size = 1; size < good.size(); ++size) {
        std::string error;
        EXPECT_FALSE(romp::readRecording(std::vector<std::uint8_t>(good.begin(), good.begin() + size), &error)) << size;
        EXPECT_EQ(error, "the recording's header is cut short or damaged");
    }
}
