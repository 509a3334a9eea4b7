/*
 * Checks the decoding of speaker effect banks and the square-wave playback of their divisor lists.
 * The bank tests encode a bank, alter chosen bytes and decode the result, so each malformed case
 * differs from a valid file in a known way. The playback tests start an effect and call render,
 * which adds to an interleaved stereo buffer and returns the number of frames the effect was still
 * playing. Position, phase and priority carry over from one render call to the next, so the order
 * of calls within a test matters.
 */
#include "audio/Speaker.h"
#include "authoring/SpeakerBankWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using romp::decodeSpeakerEffects;
using romp::SpeakerEffect;
using romp::SpeakerSynth;
using romp::authoring::encodeSpeakerBank;
using romp::authoring::SpeakerBankEffect;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A failed encode is recorded as a test failure and yields empty bytes, so the caller carries on
// without dereferencing a missing value.
Bytes bank(const std::vector<SpeakerBankEffect>& effects) {
    auto bytes = encodeSpeakerBank(effects);
    EXPECT_TRUE(bytes);
    return bytes.value_or(Bytes{});
}

SpeakerEffect effect(std::vector<std::uint16_t> divisors, std::uint8_t priority = 1) {
    SpeakerEffect e;
    e.name = "TEST";
    e.priority = priority;
    e.divisors = std::move(divisors);
    return e;
}

// Overwrites two bytes in place, low byte first; both must already exist.
void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

} // namespace

TEST(SpeakerBank, RejectsShortUnsignedOrOvercountedFiles) {
    const Bytes good = bank({{"BUMP", 3, 0, {100, 200}}});
    ASSERT_TRUE(decodeSpeakerEffects(good));

    // One byte less than the 16-byte file header.
    Bytes fifteen(good.begin(), good.begin() + 15);
    Bytes badSignature = good;
    badSignature[3] = 'X';
    Bytes overcounted = good;
    put16(overcounted, 6, 3); // three headers need 64 bytes; the file has 16 + 16 + 6
    // Claims one effect but ends before that effect's header. Setting the count back to 0 further
    // down makes the same 16 bytes valid, which shows that the count alone caused the rejection.
    Bytes headerOnly(16, 0);
    headerOnly[0] = 'S', headerOnly[1] = 'N', headerOnly[2] = 'D';
    put16(headerOnly, 6, 1);

    for (const Bytes* b : {&fifteen, &badSignature, &overcounted, &headerOnly})
        EXPECT_FALSE(decodeSpeakerEffects(*b)) << "size " << b->size();

    // A bank of no effects is valid and empty.
    headerOnly[6] = 0;
    auto none = decodeSpeakerEffects(headerOnly);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(SpeakerBank, DecodesHeadersAndDivisorLists) {
    Bytes b = bank({{"JUMP", 7, 0xAB, {1193, 0, 2000}},
                    {"ABCDEFGHIJKL", 2, 0, {}}, // full-width name without a terminator
                    {"EXPLODE", 9, 1, {5, 6}}});
    auto effects = decodeSpeakerEffects(b);
    ASSERT_TRUE(effects);
    ASSERT_EQ(effects->size(), 3u);
    EXPECT_EQ((*effects)[0].name, "JUMP");
    EXPECT_EQ((*effects)[0].priority, 7);
    EXPECT_EQ((*effects)[0].spareByte, 0xAB);
    // The first data follows the file header and three effect headers: 16 + 3 × 16 = 64.
    EXPECT_EQ((*effects)[0].dataOffset, 64);
    // A divisor of 0 is a silent tick and must survive decoding; only 0xFFFF ends a list.
    EXPECT_EQ((*effects)[0].divisors, (std::vector<std::uint16_t>{1193, 0, 2000}));
    EXPECT_EQ((*effects)[1].name, "ABCDEFGHIJKL");
    EXPECT_TRUE((*effects)[1].divisors.empty()) << "data starting with 0xFFFF has no divisors";
    EXPECT_EQ((*effects)[2].name, "EXPLODE");
    EXPECT_EQ((*effects)[2].divisors, (std::vector<std::uint16_t>{5, 6}));
}

TEST(SpeakerBank, DataRunningToTheEndOfTheFile) {
    Bytes b = bank({{"A", 1, 0, {10, 20}}});
    b.resize(b.size() - 2); // drop the end marker: the list ends with the file
    EXPECT_EQ(decodeSpeakerEffects(b)->at(0).divisors, (std::vector<std::uint16_t>{10, 20}));
    b.push_back(0x33); // a last odd byte is ignored
    EXPECT_EQ(decodeSpeakerEffects(b)->at(0).divisors, (std::vector<std::uint16_t>{10, 20}));

    struct Case {
        unsigned offset;
        const char* what;
    };
    Bytes shortFile = bank({{"A", 1, 0, {}}}); // 34 bytes: header, one effect header, marker
    for (Case c : {Case{33, "one byte left"}, Case{34, "at the end"}, Case{0xFFFF, "far beyond"}}) {
        Bytes m = shortFile;
        // Byte 16 is the start of the first effect header, where its data offset is stored. An
        // offset of 33 in 34 bytes leaves half a divisor.
        put16(m, 16, c.offset);
        auto effects = decodeSpeakerEffects(m);
        // A bad offset empties that one effect; the bank as a whole is still accepted.
        ASSERT_TRUE(effects) << c.what;
        EXPECT_TRUE(effects->at(0).divisors.empty()) << c.what;
    }
}

TEST(SpeakerSynth, TenDivisorsLastTenTicks) {
    SpeakerSynth synth(44100);
    EXPECT_NEAR(synth.samplesPerTick(), 306.03, 0.01);
    synth.start(effect(std::vector<std::uint16_t>(10, 1193)));
    ASSERT_TRUE(synth.playing());

    // The buffer is longer than the effect, so the loop below also proves that frames after the
    // end are left untouched.
    std::vector<std::int32_t> acc(2 * 4000, 0);
    // 10 ticks of 306.03 frames: the tenth ends after frame 3061 (about 69.4 ms).
    EXPECT_EQ(synth.render(acc.data(), 4000, 1.0f), 3061u);
    EXPECT_FALSE(synth.playing());
    EXPECT_EQ(synth.currentPriority(), 0);
    for (std::size_t f = 0; f < 4000; ++f) {
        EXPECT_EQ(acc[2 * f], acc[2 * f + 1]);
        if (f < 3061)
            ASSERT_EQ(std::abs(acc[2 * f]), 5500) << f;
        else
            ASSERT_EQ(acc[2 * f], 0) << f;
    }
    EXPECT_EQ(synth.render(acc.data(), 10, 1.0f), 0u);
}

TEST(SpeakerSynth, EndsAtABufferBoundaryOnlyInTheNextFrame) {
    SpeakerSynth synth(44100);
    synth.start(effect(std::vector<std::uint16_t>(10, 500)));
    // Exactly as many frames as the effect lasts. A full return count therefore does not tell the
    // caller that playback is over.
    std::vector<std::int32_t> acc(2 * 3061, 0);
    EXPECT_EQ(synth.render(acc.data(), 3061, 1.0f), 3061u);
    EXPECT_TRUE(synth.playing()) << "the list is found finished only in the following frame";
    EXPECT_EQ(synth.render(acc.data(), 1, 1.0f), 0u);
    EXPECT_FALSE(synth.playing());
}

TEST(SpeakerSynth, DivisorSetsThePitchAndPhaseRunsOn) {
    SpeakerSynth synth(44100);
    // 200 × 306.03 is about 61206 frames, so the effect cannot end within the 44100 rendered here.
    synth.start(effect(std::vector<std::uint16_t>(200, 1193))); // 200 ticks: more than a second
    std::vector<std::int32_t> acc(2 * 44100, 0);
    ASSERT_EQ(synth.render(acc.data(), 44100, 1.0f), 44100u);

    // 1 193 181.6666667 / 1193 ≈ 1000.15 Hz: the wave starts high and wraps 1000 times in a second.
    EXPECT_EQ(acc[0], 5500);
    int cycles = 0;
    // Counts rises from low to high. The wave starts high, so each wrap of the phase gives one
    // rise and the start itself gives none.
    for (std::size_t f = 1; f < 44100; ++f)
        if (acc[2 * f - 2] < 0 && acc[2 * f] > 0) ++cycles;
    EXPECT_EQ(cycles, 1000);
    // Periods per frame. After one second the phase has run 1000.152 periods, so about 0.152
    // should remain; a phase reset at each tick would not end there.
    const double step = 1193181.6666667 / 1193 / 44100;
    const double expected = 44100 * step - std::floor(44100 * step);
    EXPECT_NEAR(synth.wavePhase(), expected, 1e-9);
}

TEST(SpeakerSynth, SilentTicksHoldThePhase) {
    SpeakerSynth synth(44100);
    synth.start(effect({0, 0, 1193}));
    std::vector<std::int32_t> acc(2 * 700, 0);
    synth.render(acc.data(), 700, 1.0f);
    // Two ticks last 612.06 frames, so frames 0 to 612 are silent and frame 613 is the first to
    // sound.
    for (std::size_t f = 0; f < 613; ++f) ASSERT_EQ(acc[2 * f], 0) << f; // two silent ticks
    EXPECT_EQ(acc[2 * 613], 5500) << "the phase starts from 0 at the first sounding tick";
}

TEST(SpeakerSynth, VolumeScalesAndClamps) {
    struct Case {
        float volume;
        std::int32_t peak;
    };
    // Volume is limited to 0 to 2, hence 3.0 peaks like 2.0 and -1.0 is silent. The float 0.29
    // lies just below 0.29, so the exact product is about 1594.99995 and has to come out as 1595,
    // not 1594.
    for (Case c : {Case{1.0f, 5500}, Case{3.0f, 11000}, Case{2.0f, 11000}, Case{0.5f, 2750}, Case{0.29f, 1595},
                   Case{-1.0f, 0}}) {
        SpeakerSynth synth(44100);
        synth.start(effect({2000}));
        // At divisor 2000 a period is about 74 frames, so 100 frames contain both the high and the
        // low half. The fill of 7 shows whether render adds or overwrites.
        std::vector<std::int32_t> acc(2 * 100, 7); // adds to what is there
        synth.render(acc.data(), 100, c.volume);
        std::int32_t hi = -100000, lo = 100000;
        for (std::int32_t v : acc) hi = std::max(hi, v), lo = std::min(lo, v);
        EXPECT_EQ(hi, 7 + c.peak) << c.volume;
        EXPECT_EQ(lo, 7 - c.peak) << c.volume;
    }
}

TEST(SpeakerSynth, PriorityRule) {
    SpeakerSynth synth(44100);
    synth.start(effect({1000, 1000, 1000}, 5));
    std::vector<std::int32_t> acc(2 * 400, 0);
    // 400 frames pass the first tick of 306.03, which puts the index at 1. A restart is then
    // visible as a return to 0.
    synth.render(acc.data(), 400, 1.0f);
    ASSERT_EQ(synth.index(), 1u);

    synth.start(effect({3000}, 4));
    EXPECT_EQ(synth.index(), 1u) << "a lower priority is ignored";
    EXPECT_EQ(synth.currentPriority(), 5);

    synth.start(effect({3000}, 5));
    EXPECT_EQ(synth.index(), 0u) << "an equal priority replaces the playing effect";
    EXPECT_EQ(synth.wavePhase(), 0.0);

    // Priority 9 would win over 5, so only the empty list can be what stops this start.
    synth.start(effect({}, 9));
    EXPECT_EQ(synth.currentPriority(), 5) << "an effect without divisors is never started";

    synth.render(acc.data(), 400, 1.0f); // one tick, then finished
    EXPECT_FALSE(synth.playing());
    synth.start(effect({3000}, 1));
    EXPECT_TRUE(synth.playing()) << "after the end any priority starts";

    // Stopping also clears the priority; otherwise a stopped effect would go on blocking lower
    // ones.
    synth.stop();
    EXPECT_FALSE(synth.playing());
    EXPECT_EQ(synth.currentPriority(), 0);
    EXPECT_EQ(synth.render(acc.data(), 10, 1.0f), 0u);
}

TEST(SpeakerSynth, RateBelowOneBecomesDefault) {
    EXPECT_EQ(SpeakerSynth(0).rate(), 44100);
    EXPECT_EQ(SpeakerSynth(-5).rate(), 44100);
    // Half the rate gives half the frames per tick, so an effect lasts equally long at either
    // rate.
    EXPECT_NEAR(SpeakerSynth(22050).samplesPerTick(), 153.015, 0.001);
}
