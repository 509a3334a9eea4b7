// ImfPlayer: parsing, tick timing aligned to samples, looping, the end of a tune and streams
// that never wait.

#include "audio/ImfPlayer.h"
#include "authoring/Imf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using romp::ImfCommand;
using romp::ImfPlayer;
using romp::authoring::encodeImf;

namespace {

std::vector<std::int16_t> render(ImfPlayer& player, int frames, float volume = 1.0f) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0x5555);
    player.render(out.data(), frames, volume);
    return out;
}

bool allZero(const std::vector<std::int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; });
}

// The frame at whose start command `index` + 1 is due: renders one frame at a time until the
// player has executed it.
int frameOfCommand(ImfPlayer& player, std::size_t count, int limit = 100000) {
    for (int frame = 0; frame < limit; ++frame) {
        render(player, 1);
        if (player.index() >= count) return frame;
    }
    return -1;
}

// Channel 0 set up to play a loud sine with an instant attack.
std::vector<ImfCommand> sineVoice() {
    romp::authoring::ImfBuilder b;
    romp::authoring::OplInstrument in;
    in.carrierChar = 0x21;
    in.modulatorAttack = 0x00; // the modulator never sounds: a pure sine
    b.instrument(0, in);
    return b.commands();
}

} // namespace

TEST(ImfParse, FourBytesPerCommandAndTheTrailIgnored) {
    const std::vector<std::uint8_t> bytes = {0x20, 0x01, 0x34, 0x12, 0xB0, 0x22, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
    const auto commands = romp::parseImf(bytes);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].reg, 0x20);
    EXPECT_EQ(commands[0].value, 0x01);
    EXPECT_EQ(commands[0].delay, 0x1234);
    EXPECT_EQ(commands[1].reg, 0xB0);
    EXPECT_EQ(commands[1].delay, 0);
    EXPECT_TRUE(romp::parseImf(std::vector<std::uint8_t>{1, 2, 3}).empty());
    EXPECT_TRUE(romp::parseImf({}).empty());

    // The encoder writes the same layout back.
    EXPECT_EQ(encodeImf(commands), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
}

TEST(ImfPlayer, TickRateAndDefaults) {
    ImfPlayer player;
    EXPECT_EQ(player.rate(), 44100);
    EXPECT_NEAR(player.samplesPerTick(), 76.507, 0.001);
    EXPECT_EQ(ImfPlayer(0).rate(), 44100);
    EXPECT_EQ(ImfPlayer(0).chip().rate(), 44100);
    EXPECT_EQ(ImfPlayer(22050).chip().rate(), 22050);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(allZero(render(player, 500)));
}

TEST(ImfPlayer, EntryShorterThanOneCommandStaysSilent) {
    ImfPlayer player;
    player.load(std::vector<std::uint8_t>{0xB0, 0x31, 0x10}, true);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.commands().empty());
    EXPECT_TRUE(allZero(render(player, 1000)));
}

TEST(ImfPlayer, ZeroDelaysRunInOneSampleThenTicksAlignToSamples) {
    // Delays 0, 0, 5: the three writes happen before the first sample; five ticks of 76.507
    // frames end at the first sample boundary at or after 382.54, so the fourth runs at frame 383.
    const std::vector<ImfCommand> commands = {
        {0x20, 0x01, 0}, {0x23, 0x01, 0}, {0x43, 0x00, 5}, {0x63, 0xF0, 7}, {0x83, 0x00, 1}};
    ImfPlayer player;
    player.load(encodeImf(commands), false);
    ASSERT_TRUE(player.playing());
    render(player, 1);
    EXPECT_EQ(player.index(), 3u);
    EXPECT_EQ(player.chip().op(3).tl, 0);
    EXPECT_EQ(player.chip().op(0).mult, 1);
    EXPECT_EQ(frameOfCommand(player, 4) + 1, 383);
    // Seven more ticks: 12 ticks end at ceil(918.08) = 919.
    EXPECT_EQ(frameOfCommand(player, 5) + 384, 919);
}

TEST(ImfPlayer, TickBoundariesFollowTheExactTickLength) {
    // One command per tick: command n runs at the first frame at or after n × samplesPerTick.
    std::vector<ImfCommand> commands(60, ImfCommand{0x00, 0x00, 1});
    ImfPlayer player;
    player.load(encodeImf(commands), false);
    int frames = 0;
    for (std::size_t n = 1; n < commands.size(); ++n) {
        while (player.index() <= n && frames < 10000) {
            render(player, 1);
            ++frames;
        }
        // The frame just rendered is the one that began with command n.
        EXPECT_EQ(frames - 1, static_cast<int>(std::ceil(static_cast<double>(n) * player.samplesPerTick()))) << n;
    }
}

TEST(ImfPlayer, LoopingStreamRestartsRightAfterTheLastWait) {
    const std::vector<ImfCommand> commands = {{0x20, 0x01, 2}, {0x20, 0x02, 3}};
    ImfPlayer player;
    player.load(encodeImf(commands), true);
    EXPECT_TRUE(player.looping());
    render(player, 1);
    EXPECT_EQ(player.chip().op(0).mult, 1);
    // Two ticks (ceil(153.01) = 154 frames) then the second; three more (ceil(382.54) = 383)
    // and the stream starts again with the first.
    std::vector<int> changes;
    int lastMult = 1;
    for (int frame = 1; frame < 800; ++frame) {
        render(player, 1);
        if (player.chip().op(0).mult != lastMult) {
            lastMult = player.chip().op(0).mult;
            changes.push_back(frame);
        }
    }
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], 154);
    EXPECT_EQ(changes[1], 383);
    EXPECT_TRUE(player.playing());
}

TEST(ImfPlayer, NonLoopingStreamEndsAfterItsLastWait) {
    auto commands = sineVoice();
    commands.push_back({0xA0, 0x41, 0});
    commands.push_back({0xB0, 0x32, 10});
    ImfPlayer player;
    player.load(encodeImf(commands), false);
    const auto sound = render(player, 765); // ten ticks: 765.07 frames
    EXPECT_FALSE(allZero(sound));
    EXPECT_TRUE(player.playing());
    const auto tail = render(player, 400);
    EXPECT_FALSE(player.playing());
    // The frame that ends the tenth tick still sounds; silence follows it.
    EXPECT_NE(tail[0], 0);
    EXPECT_TRUE(std::all_of(tail.begin() + 2, tail.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_TRUE(allZero(render(player, 100)));
}

TEST(ImfPlayer, LoopingStreamThatNeverWaitsStopsInsteadOfSpinning) {
    auto commands = sineVoice();
    commands.push_back({0xA0, 0x41, 0});
    commands.push_back({0xB0, 0x32, 0});
    ImfPlayer player;
    player.load(encodeImf(commands), true);
    ASSERT_TRUE(player.playing());
    const auto out = render(player, 2000);
    EXPECT_TRUE(allZero(out));
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(allZero(render(player, 2000)));

    // One waiting command anywhere keeps it looping.
    commands[3].delay = 1;
    player.load(encodeImf(commands), true);
    render(player, 5000);
    EXPECT_TRUE(player.playing());
}

TEST(ImfPlayer, StopSilencesAndLoadRestarts) {
    auto commands = sineVoice();
    commands.push_back({0xA0, 0x41, 0});
    commands.push_back({0xB0, 0x32, 600});
    const auto bytes = encodeImf(commands);
    ImfPlayer player;
    player.load(bytes, true);
    const auto first = render(player, 3000);
    EXPECT_FALSE(allZero(first));

    player.stop();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.index(), 0u);
    EXPECT_EQ(player.delay(), 0);
    EXPECT_EQ(player.chip().op(3).state, romp::OplEnvelope::Off);
    EXPECT_TRUE(allZero(render(player, 3000)));

    // Loading again starts from the beginning with a fresh chip: the same samples as the first time.
    player.load(bytes, true);
    EXPECT_EQ(render(player, 3000), first);
    render(player, 1234);
    player.load(bytes, true);
    EXPECT_EQ(player.tickPosition(), 0.0);
    EXPECT_EQ(render(player, 3000), first);
}

TEST(ImfPlayer, OutputDoesNotDependOnTheBufferSizes) {
    const auto bytes = encodeImf(romp::authoring::busyTune(2, true));
    ImfPlayer whole;
    whole.load(bytes, true);
    const auto expected = render(whole, 30000, 0.8f);

    ImfPlayer pieces;
    pieces.load(bytes, true);
    std::vector<std::int16_t> got;
    const int sizes[] = {1, 7, 76, 77, 78, 512, 1000, 3};
    for (std::size_t i = 0; got.size() < expected.size(); ++i) {
        const int n = std::min<int>(sizes[i % 8], static_cast<int>((expected.size() - got.size()) / 2));
        const auto part = render(pieces, n, 0.8f);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(allZero(expected));
}

TEST(ImfPlayer, VolumeReachesTheChip) {
    auto commands = sineVoice();
    commands.push_back({0xA0, 0x41, 0});
    commands.push_back({0xB0, 0x32, 600});
    ImfPlayer player;
    player.load(encodeImf(commands), false);
    const auto quiet = render(player, 1000, 0.5f);
    EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 2599);
    EXPECT_TRUE(allZero(render(player, 1000, 0.0f)));
}
