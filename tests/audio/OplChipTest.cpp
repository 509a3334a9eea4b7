// OplChip: register model, keying, envelopes, waveforms, pitch and output range.

#include "audio/OplChip.h"
#include "authoring/Imf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using romp::OplChip;
namespace Env = romp::OplEnvelope;

namespace {

// Test pitches are derived from this as kChipRate / 2^(20 - block) × fnum × multiplier, whatever
// rate the chip renders at. With block 4 the divisor is 65536.
constexpr double kChipRate = 49715.90277777778;

// The buffer holds interleaved left and right samples, two per frame. It starts as 0x5555 so that
// a sample the chip fails to write shows up as loud data and cannot pass for silence.
std::vector<std::int16_t> render(OplChip& chip, int frames, float volume = 1.0f) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0x5555);
    chip.render(out.data(), frames, volume);
    return out;
}

// Keeps the even indices of the interleaved buffer. Dropping the right side loses nothing, because
// the clamping test checks that both sides are equal.
std::vector<std::int16_t> left(const std::vector<std::int16_t>& stereo) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

bool allZero(const std::vector<std::int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; });
}

// Register bytes for the carrier. The defaults give a steady tone at full level: instant attack,
// no decay, and the sustain bit holding the note while it is keyed. Tests override just the byte
// they are about.
struct Voice {
    std::uint8_t carrierChar = 0x21; // sustain, mult 1
    std::uint8_t carrierLevel = 0x00;
    std::uint8_t carrierAttack = 0xF0; // ar 15, dr 0
    std::uint8_t carrierSustain = 0x00;
    std::uint8_t carrierWave = 0x00;
    std::uint8_t connection = 0x00;
};

// A channel whose modulator never sounds (ar 0) and whose carrier plays the given settings.
void setUp(OplChip& chip, int channel, const Voice& v = {}) {
    // Operator registers are addressed by slot, and a channel's carrier sits three slots above its
    // modulator. op() takes operator numbers instead. The two agree for the first six, so channel
    // 1 is slots 1 and 4 and also op(1) and op(4), but operator 12 is slot 16.
    const std::uint8_t m = romp::authoring::kChannelModulatorSlot[channel];
    const auto c = static_cast<std::uint8_t>(m + 3);
    chip.writeRegister(static_cast<std::uint8_t>(0x20 + m), 0x21);
    // Full attenuation here and attack rate 0 below both keep the modulator quiet, so the
    // carrier's phase is not bent and its output can be compared with a plain sine.
    chip.writeRegister(static_cast<std::uint8_t>(0x40 + m), 0x3F);
    chip.writeRegister(static_cast<std::uint8_t>(0x60 + m), 0x00);
    chip.writeRegister(static_cast<std::uint8_t>(0x80 + m), 0x00);
    chip.writeRegister(static_cast<std::uint8_t>(0x20 + c), v.carrierChar);
    chip.writeRegister(static_cast<std::uint8_t>(0x40 + c), v.carrierLevel);
    chip.writeRegister(static_cast<std::uint8_t>(0x60 + c), v.carrierAttack);
    chip.writeRegister(static_cast<std::uint8_t>(0x80 + c), v.carrierSustain);
    chip.writeRegister(static_cast<std::uint8_t>(0xE0 + c), v.carrierWave);
    chip.writeRegister(static_cast<std::uint8_t>(0xC0 + channel), v.connection);
}

// The low byte goes first because the second write carries the key bit: the note must start with
// its whole fnum in place, since the envelope rate can depend on it. For fnum 0x241 and block 4
// the bytes are 0x41 and then 0x32.
void keyOn(OplChip& chip, int channel, int fnum, int block) {
    chip.writeRegister(static_cast<std::uint8_t>(0xA0 + channel), static_cast<std::uint8_t>(fnum & 0xFF));
    chip.writeRegister(static_cast<std::uint8_t>(0xB0 + channel),
                       static_cast<std::uint8_t>(0x20 | (block << 2) | ((fnum >> 8) & 3)));
}

// Clears only the key bit. Block and the top fnum bits share the register, so the caller passes
// the same note again; other values would change the pitch during the release. For 0x241 and block
// 4 the byte is 0x12.
void keyOff(OplChip& chip, int channel, int fnum, int block) {
    chip.writeRegister(static_cast<std::uint8_t>(0xB0 + channel),
                       static_cast<std::uint8_t>((block << 2) | ((fnum >> 8) & 3)));
}

// Frequency of a periodic signal from its upward zero crossings (linearly interpolated).
double measureFrequency(const std::vector<std::int16_t>& mono, int rate) {
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0 && mono[i] >= 0) {
            // A straight line between the two samples gives the crossing to a fraction of a frame.
            // From -100 to 300 the fraction is -100 / -400 = 0.25, so the crossing is a quarter
            // frame after i - 1.
            const double t = static_cast<double>(i - 1) + mono[i - 1] / static_cast<double>(mono[i - 1] - mono[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    // One crossing spans no period. The 0 returned here turns into minus infinity in cents(), so a
    // silent note fails the pitch check.
    if (crossings < 2) return 0.0;
    // n crossings enclose n - 1 whole periods.
    return (crossings - 1) / (last - first) * rate;
}

// 1200 cents make an octave, so one cent is a ratio of about 1.0006, or 0.25 Hz at 437.7 Hz.
double cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

} // namespace

TEST(OplChip, SilentAfterConstructionAndAfterReset) {
    OplChip chip;
    EXPECT_TRUE(allZero(render(chip, 2000)));

    // The opening of a tune: instruments and the first notes, keyed.
    const auto tune = romp::authoring::busyTune(1, true);
    // The waits between commands are dropped, so all 150 writes land before the first sample. The
    // tune must hold at least that many commands, as the index is not checked.
    for (std::size_t i = 0; i < 150; ++i) chip.writeRegister(tune[i].reg, tune[i].value);
    EXPECT_FALSE(allZero(render(chip, 4000)));
    chip.reset();
    EXPECT_FALSE(chip.rhythmMode());
    EXPECT_FALSE(chip.waveformSelectEnable());
    EXPECT_EQ(chip.noise(), 1u);
    EXPECT_EQ(chip.tremoloPhase(), 0.0);
    for (int i = 0; i < romp::kOplOperatorCount; ++i) {
        EXPECT_EQ(chip.op(i).state, Env::Off);
        // Level is attenuation in dB: 96 is silence and 0 is full volume.
        EXPECT_EQ(chip.op(i).level, 96.0);
        EXPECT_FALSE(chip.op(i).keyOn);
        EXPECT_EQ(chip.op(i).ar, 0);
    }
    for (int c = 0; c < romp::kOplChannelCount; ++c) EXPECT_EQ(chip.channel(c).fnum, 0);
    EXPECT_TRUE(allZero(render(chip, 4000)));
}

TEST(OplChip, RateBelowOneBecomesTheDefault) {
    EXPECT_EQ(OplChip(0).rate(), 44100);
    EXPECT_EQ(OplChip(-3).rate(), 44100);
    EXPECT_EQ(OplChip(22050).rate(), 22050);
    EXPECT_DOUBLE_EQ(OplChip(22050).dt(), 1.0 / 22050);
    EXPECT_EQ(OplChip(7).noise(), 1u);
}

TEST(OplChip, AttackRateFifteenStartsAtFullLevel) {
    OplChip chip;
    setUp(chip, 0);
    keyOn(chip, 0, 0x241, 4);
    // Checked before anything is rendered: with attack rate 15 the key-on write itself sets the
    // full level and moves on to decay, with no attack state in between.
    EXPECT_EQ(chip.op(3).level, 0.0);
    EXPECT_EQ(chip.op(3).state, Env::Decay);
    const auto out = left(render(chip, 200));
    // First sample: the carrier's phase after one step, at full amplitude.
    const double step = kChipRate / 65536.0 * 0x241 * 1024.0 / 44100.0;
    // One frame advances the phase by 437.7 / 44100 of a cycle, about 0.0624 radians, so the
    // sample is 5200 × 0.0623 = 324.08, cut to 324. Cutting toward zero is also why the peak below
    // is 5199 and not 5200.
    EXPECT_EQ(out[0], static_cast<std::int16_t>(std::trunc(std::sin(step / 1024.0 * 2 * std::numbers::pi) * 5200)));
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 5199);
    EXPECT_EQ(chip.op(3).state, Env::Sustain); // sl 0: decay ends at once
}

TEST(OplChip, AttackRateZeroNeverSounds) {
    OplChip chip;
    Voice v;
    v.carrierAttack = 0x0F;
    setUp(chip, 2, v);
    keyOn(chip, 2, 0x241, 4);
    // The key bit is recorded even though the envelope refuses to start, so keyOn and state have
    // to be read separately.
    EXPECT_TRUE(chip.op(5).keyOn);
    EXPECT_EQ(chip.op(5).state, Env::Off);
    EXPECT_TRUE(allZero(render(chip, 44100)));
    EXPECT_EQ(chip.op(5).level, 96.0);
}

TEST(OplChip, AttackSpeedUsesTheFractionalExponent) {
    // ksr on, block 4, fnum bit 9 set: rate offset 9; ar 8 gives effective rate 41, a speed of
    // 2^9.25 × 67.6 dB/s: 96 dB in about 103 frames (122 with the exponent rounded down).
    OplChip chip;
    Voice v;
    // Adds the ksr bit 0x10 to sustain and mult 1. The rate offset is then twice the block plus
    // the top fnum bit, 2 × 4 + 1 = 9, and the effective rate 4 × 8 + 9 = 41.
    v.carrierChar = 0x31;
    v.carrierAttack = 0x80;
    setUp(chip, 1, v);
    keyOn(chip, 1, 0x241, 4);
    EXPECT_EQ(chip.op(4).state, Env::Attack);
    EXPECT_EQ(chip.op(4).level, 96.0);
    // The exponent is (41 - 4) / 4 = 9.25, which gives about 0.933 dB per frame; 96 / 0.933 =
    // 102.85 rounds up to 103 frames.
    const double perFrame = std::pow(2.0, 37 / 4.0) * 67.60563380281691 / 44100.0;
    const int expected = static_cast<int>(std::ceil(96.0 / perFrame));
    int frames = 0;
    // The limit ends the loop if the attack stalls, and the frame count then fails the check
    // below.
    while (chip.op(4).state == Env::Attack && frames < 1000) {
        render(chip, 1);
        ++frames;
    }
    EXPECT_NEAR(frames, expected, 1);
    EXPECT_EQ(chip.op(4).level, 0.0);
}

TEST(OplChip, EnvelopeDecaysToSustainAndReleasesToOff) {
    OplChip chip;
    Voice v;
    v.carrierAttack = 0xF8;  // dr 8
    v.carrierSustain = 0x48; // sl 4 (12 dB), rr 8
    setUp(chip, 0, v);
    keyOn(chip, 0, 0x200, 4);
    render(chip, 44100);
    EXPECT_EQ(chip.op(3).state, Env::Sustain);
    // Exact equality holds only if decay stops on the sustain level itself and does not step past
    // it.
    EXPECT_EQ(chip.op(3).level, 12.0);

    // Without the sustain bit the note leaves sustain for release on the next sample.
    chip.writeRegister(0x23, 0x01);
    // This sample only switches the state and leaves the level at 12 dB; the level starts to move
    // with the next one.
    render(chip, 1);
    EXPECT_EQ(chip.op(3).state, Env::Release);
    EXPECT_EQ(chip.op(3).level, 12.0);
    render(chip, 1);
    EXPECT_GT(chip.op(3).level, 12.0);

    // The envelope is already in release, so this clears the key flag and the fade simply goes on.
    // Three seconds are ample for the remaining 84 dB at release rate 8.
    keyOff(chip, 0, 0x200, 4);
    EXPECT_FALSE(chip.op(3).keyOn);
    render(chip, 44100 * 3);
    EXPECT_EQ(chip.op(3).state, Env::Off);
    EXPECT_EQ(chip.op(3).level, 96.0);
    EXPECT_TRUE(allZero(render(chip, 100)));
}

TEST(OplChip, RekeyingAKeyedOperatorKeepsItsPhase) {
    OplChip chip;
    setUp(chip, 0);
    keyOn(chip, 0, 0x241, 4);
    render(chip, 123);
    const double phase = chip.op(3).phase;
    ASSERT_GT(phase, 0.0);
    // Writing the key bit again while it is set is no new key-on, so a tune can rewrite the
    // register in mid-note without a click or a restarted envelope.
    keyOn(chip, 0, 0x241, 4);
    EXPECT_EQ(chip.op(3).phase, phase);
    EXPECT_EQ(chip.op(3).state, Env::Sustain);

    keyOff(chip, 0, 0x241, 4);
    EXPECT_EQ(chip.op(3).state, Env::Release);
    // After a key-off the same write does start a note: the phase returns to 0, and attack rate 15
    // leads straight to decay.
    keyOn(chip, 0, 0x241, 4);
    EXPECT_EQ(chip.op(3).phase, 0.0);
    EXPECT_EQ(chip.op(3).state, Env::Decay);
}

TEST(OplChip, RhythmModeKeysDrumsThroughRegisterBD) {
    OplChip chip;
    // Attack rate 15 for operators 12 to 17, the ones rhythm mode uses. The table turns operator
    // numbers into register slots; it has gaps, so operator 12 is written at 0x60 + 16.
    for (int op = 12; op < 18; ++op) {
        static const std::uint8_t slot[18] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
        chip.writeRegister(static_cast<std::uint8_t>(0x60 + slot[op]), 0xF0);
    }
    chip.writeRegister(0xBD, 0x20);
    // Channel 6 keyed while rhythm is on: fnum, block and the key bit are stored, nothing sounds.
    chip.writeRegister(0xA6, 0x41);
    chip.writeRegister(0xB6, 0x32);
    EXPECT_TRUE(chip.channel(6).keyOn);
    EXPECT_EQ(chip.channel(6).fnum, 0x241);
    EXPECT_EQ(chip.channel(6).block, 4);
    // Operators 12 and 15 belong to channel 6. In rhythm mode they take their key from register
    // 0xBD and not from 0xB6.
    EXPECT_FALSE(chip.op(12).keyOn);
    EXPECT_FALSE(chip.op(15).keyOn);

    struct Case {
        std::uint8_t bit;
        std::vector<int> operators;
    };
    // Bit 0x10 keys both operators of channel 6; each other bit keys a single one.
    const Case cases[] = {{0x10, {12, 15}}, {0x08, {16}}, {0x04, {14}}, {0x02, {17}}, {0x01, {13}}};
    for (const Case& c : cases) {
        // Each write replaces the previous drum bits, so one drum's key is released as the next is
        // set. That is why all six operators are checked every time.
        chip.writeRegister(0xBD, static_cast<std::uint8_t>(0x20 | c.bit));
        EXPECT_EQ(chip.drumBits(), c.bit);
        for (int op = 12; op < 18; ++op) {
            const bool keyed = std::find(c.operators.begin(), c.operators.end(), op) != c.operators.end();
            EXPECT_EQ(chip.op(op).keyOn, keyed) << "bit " << int(c.bit) << " operator " << op;
        }
    }

    // Leaving rhythm mode keeps the drum operators as they are.
    chip.writeRegister(0xBD, 0x21);
    // This write clears the drum bit together with the rhythm bit, yet operator 13 stays keyed:
    // drum bits act only while the rhythm bit is set.
    chip.writeRegister(0xBD, 0x00);
    EXPECT_FALSE(chip.rhythmMode());
    EXPECT_TRUE(chip.op(13).keyOn);
    // Now channel 6 keys its operators again.
    chip.writeRegister(0xB6, 0x32);
    // The byte 0x32 is the one that keyed nothing while rhythm mode was on.
    EXPECT_TRUE(chip.op(12).keyOn);
    EXPECT_TRUE(chip.op(15).keyOn);
}

TEST(OplChip, WritesToUnusedSlotsAndRegistersChangeNothing) {
    auto baseline = [](OplChip& chip) {
        for (const romp::ImfCommand& c : romp::authoring::busyTune(1, false))
            if (c.reg != 0) chip.writeRegister(c.reg, c.value);
    };
    std::vector<std::uint8_t> ignored = {0x00, 0x02, 0x03, 0x04, 0x08, 0xBE, 0xBF};
    // These slot offsets fall in the gaps of the operator layout or lie past its last slot, 0x15.
    for (std::uint8_t base : {0x20, 0x40, 0x60, 0x80, 0xE0})
        for (std::uint8_t slot : {0x06, 0x07, 0x0E, 0x0F, 0x16, 0x17, 0x18, 0x1B, 0x1F})
            ignored.push_back(static_cast<std::uint8_t>(base + slot));
    // Low digits from 9 up lie past the last channel. 0xBD is left out because it is the rhythm
    // register and does have an effect.
    for (std::uint8_t base : {0xA0, 0xB0, 0xC0, 0xD0})
        for (std::uint8_t low = 9; low <= 0x0F; ++low)
            if (base + low != 0xBD) ignored.push_back(static_cast<std::uint8_t>(base + low));
    for (std::uint8_t low = 0; low <= 8; ++low) ignored.push_back(static_cast<std::uint8_t>(0xD0 + low));

    OplChip plain;
    OplChip written;
    baseline(plain);
    baseline(written);
    for (std::uint8_t reg : ignored) {
        // 0xFF followed by 0x00 raises and drops every bit, so a write that leaked into a real
        // register would pass through a key-on and leave zeros where the tune had set values.
        written.writeRegister(reg, 0xFF);
        written.writeRegister(reg, 0x00);
    }
    EXPECT_EQ(render(plain, 20000), render(written, 20000));
    // Fields are compared as well as sound, because a change to an operator that is silent at the
    // moment would not be heard.
    for (int i = 0; i < romp::kOplOperatorCount; ++i) {
        EXPECT_EQ(plain.op(i).tl, written.op(i).tl) << i;
        EXPECT_EQ(plain.op(i).mult, written.op(i).mult) << i;
        EXPECT_EQ(plain.op(i).ws, written.op(i).ws) << i;
    }

    // The register the edge case names: 0x26 is slot 0x06 and no operator.
    OplChip a;
    OplChip b;
    b.writeRegister(0x26, 0xFF);
    for (int i = 0; i < romp::kOplOperatorCount; ++i) EXPECT_EQ(b.op(i).mult, 0) << i;
    setUp(a, 0);
    setUp(b, 0);
    keyOn(a, 0, 0x241, 4);
    keyOn(b, 0, 0x241, 4);
    EXPECT_EQ(render(a, 3000), render(b, 3000));
}

TEST(OplChip, WaveformsNeedTheSelectEnableBit) {
    auto play = [](int ws, bool enable) {
        OplChip chip;
        Voice v;
        v.carrierWave = static_cast<std::uint8_t>(ws);
        if (enable) chip.writeRegister(0x01, 0x20);
        setUp(chip, 0, v);
        keyOn(chip, 0, 0x100, 4); // about 95 Hz: many samples per period
        // The wave number is stored even while the enable bit is off; it just has no effect on the
        // sound.
        EXPECT_EQ(chip.op(3).ws, ws);
        EXPECT_EQ(chip.waveformSelectEnable(), enable);
        return left(render(chip, 4410));
    };
    const auto sine = play(0, false);
    // With the enable bit off, all four wave numbers play as a sine.
    for (int ws = 1; ws < 4; ++ws) EXPECT_EQ(play(ws, false), sine) << "ws " << ws;

    const auto half = play(1, true);
    const auto rectified = play(2, true);
    const auto quarters = play(3, true);
    // Frames per cycle, about 227 for this note. It need not be a whole number, so the position in
    // the cycle is computed afresh for each sample.
    const double period = 44100.0 / (kChipRate / 65536.0 * 0x100);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        // The first sample is already one step into the cycle, hence i + 1. At i = 56 this gives
        // 57 / 227.08 = 0.251, close enough to a quarter boundary to be skipped below.
        const double where = std::fmod(static_cast<double>(i + 1), period) / period; // phase in cycles
        const bool firstHalf = where < 0.5;
        const bool oddQuarter = std::fmod(where, 0.5) < 0.25;
        // Keep away from the quarter boundaries, where rounding decides the side.
        if (std::fabs(where * 4 - std::round(where * 4)) < 0.01) continue;
        EXPECT_EQ(half[i], firstHalf ? sine[i] : 0) << i;
        // Exact equality works because samples are cut toward zero, which treats both signs alike.
        EXPECT_EQ(rectified[i], std::abs(sine[i])) << i;
        EXPECT_EQ(quarters[i], oddQuarter ? std::abs(sine[i]) : 0) << i;
    }
}

TEST(OplChip, NotePitchMatchesFnumAndBlockWithinOneCent) {
    struct Case {
        int fnum, block, mult;
        double multiplier;
    };
    // Covers both neighbouring multipliers, high and low blocks, and multiplier 0, which means
    // half the base frequency and not silence.
    const Case cases[] = {
        {0x241, 4, 1, 1.0}, // the classic A: 49 715.9 × 577 / 65536 ≈ 437.7 Hz
        {0x241, 5, 1, 1.0}, {0x241, 4, 2, 2.0}, {0x241, 4, 0, 0.5},
        {0x157, 3, 1, 1.0}, {0x3FF, 6, 1, 1.0}, {0x100, 1, 15, 15.0},
    };
    for (const Case& c : cases) {
        OplChip chip;
        Voice v;
        v.carrierChar = static_cast<std::uint8_t>(0x20 | c.mult);
        setUp(chip, 4, v);
        keyOn(chip, 4, c.fnum, c.block);
        // Each block up halves the divisor and so doubles the pitch: 2^16 for block 4, 2^15 for
        // block 5.
        const double expected = kChipRate / std::ldexp(1.0, 20 - c.block) * c.fnum * c.multiplier;
        // Two seconds put hundreds of periods between the first and last crossing, so an error at
        // either end hardly moves the result.
        const double measured = measureFrequency(left(render(chip, 88200)), 44100);
        EXPECT_NEAR(cents(measured, expected), 0.0, 1.0)
            << "fnum " << c.fnum << " block " << c.block << ": " << measured << " Hz, expected " << expected;
    }
    EXPECT_NEAR(kChipRate * 577 / 65536, 437.7, 0.05);
}

TEST(OplChip, LoudSumsClampToTheSixteenBitRange) {
    OplChip chip;
    Voice v;
    v.connection = 0x01; // additive: both operators heard
    for (int ch = 0; ch < 9; ++ch) {
        setUp(chip, ch, v);
        const std::uint8_t m = romp::authoring::kChannelModulatorSlot[ch];
        // setUp() mutes the modulator by level and by attack rate. Both are undone here, before
        // the key-on, because an attack rate of 0 at that moment would leave it off.
        chip.writeRegister(static_cast<std::uint8_t>(0x40 + m), 0x00);
        chip.writeRegister(static_cast<std::uint8_t>(0x60 + m), 0xF0);
        keyOn(chip, ch, 0x100, 4);
    }
    // All the notes share one pitch and start together, so they add up in phase. The nine carriers
    // alone would peak near 9 × 5200 × 2 = 93600.
    const auto out = render(chip, 4410, 2.0f);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    // The clamp is symmetric, so -32768 is not produced; the mixer thread test relies on the same
    // lower bound.
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
    for (std::size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]);
}

TEST(OplChip, VolumeScalesAndIsClampedToZeroToTwo) {
    // Each call builds a new chip, so every run starts from the same phase and the results can be
    // compared sample by sample.
    auto play = [](float volume) {
        OplChip chip;
        setUp(chip, 0);
        keyOn(chip, 0, 0x241, 4);
        return left(render(chip, 2000, volume));
    };
    const auto full = play(1.0f);
    const auto twice = play(2.0f);
    EXPECT_EQ(play(7.5f), twice);
    EXPECT_TRUE(allZero(play(-1.0f)));
    EXPECT_TRUE(allZero(play(0.0f)));
    EXPECT_EQ(*std::max_element(full.begin(), full.end()), 5199);
    // One more than twice 5199: the volume is applied before the fraction is cut off, so a peak
    // just under 5200 becomes one just under 10400.
    EXPECT_EQ(*std::max_element(twice.begin(), twice.end()), 10399);
}
