// OplChip against a plain, uncached transcription of the synthesiser's arithmetic: every value is
// recomputed per sample in the documented order, one operator at a time, with the synthesiser's
// own sine and powers. The chip's caches, batches and silent-operator shortcuts must not change a
// single sample or envelope value.

#include "audio/ImfPlayer.h"
#include "audio/OplChip.h"
#include "audio/OplMath.h"
#include "authoring/Imf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace {

using romp::ImfCommand;

// The envelope level is attenuation in dB, so 0 is loudest and 96 is silent. States run 0 off, 1
// attack, 2 decay, 3 sustain, 4 release; expectSameAsReference compares them directly with the
// chip's, so the numbering has to agree with OplChip's.
struct RefOp {
    bool am = false, vib = false, sustainOn = false, ksr = false;
    int mult = 0, ksl = 0, tl = 0, ar = 0, dr = 0, sl = 0, rr = 0, ws = 0;
    bool keyOn = false;
    double phase = 0, level = 96;
    int state = 0;
    // The last two outputs, which fb() averages. op() shifts them on every sample, silent ones
    // included.
    double out = 0, prevOut = 0;
};
struct RefChannel {
    int fnum = 0, block = 0;
    bool keyOn = false;
    int feedback = 0;
    bool additive = false;
};

// write() only stores decoded register fields and keys operators; op() derives rates, pitch and
// attenuation from those fields again for each sample. A register change therefore takes effect in
// the next rendered sample with nothing to invalidate.
class RefChip {
public:
    explicit RefChip(int rate) : dt(1.0 / rate) {}

    void write(int reg, int v) {
        // Maps the low five register bits to operators numbered 0 to 17 without gaps; -1 marks
        // addresses with no operator. Register 0x48 has low bits 8 and so reaches operator 6.
        static const int slotOp[32] = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11, -1, -1,
                                       12, 13, 14, 15, 16, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        if (reg == 0x01) {
            wse = (v >> 5) & 1;
        } else if (reg >= 0x20 && reg <= 0x9F) {
            const int i = slotOp[reg & 0x1F];
            if (i < 0) return;
            RefOp& o = ops[i];
            if (reg < 0x40) {
                o.am = v & 0x80, o.vib = v & 0x40, o.sustainOn = v & 0x20, o.ksr = v & 0x10, o.mult = v & 15;
            } else if (reg < 0x60) {
                o.ksl = v >> 6, o.tl = v & 63;
            } else if (reg < 0x80) {
                o.ar = v >> 4, o.dr = v & 15;
            } else {
                o.sl = v >> 4, o.rr = v & 15;
            }
        } else if (reg >= 0xE0) {
            const int i = slotOp[reg & 0x1F];
            if (i >= 0) ops[i].ws = v & 3;
        } else if (reg >= 0xA0 && reg <= 0xA8) {
            // Replaces the low eight bits of fnum and keeps the upper two, so the pitch of a
            // sounding note moves without a new key-on.
            ch[reg - 0xA0].fnum = (ch[reg - 0xA0].fnum & 0x300) | v;
        } else if (reg >= 0xB0 && reg <= 0xB8) {
            const int c = reg - 0xB0;
            // With 0xFF already in the low register, writing 0x3F here gives fnum 1023, block 7
            // and key on.
            ch[c].fnum = (ch[c].fnum & 0xFF) | ((v & 3) << 8);
            ch[c].block = (v >> 2) & 7;
            ch[c].keyOn = v & 0x20;
            // In rhythm mode the operators of channels 6 to 8 are keyed by register 0xBD instead,
            // but the pitch written here still applies to them.
            if (!(rhythm && c >= 6)) {
                key(mod[c], v & 0x20);
                key(car[c], v & 0x20);
            }
        } else if (reg == 0xBD) {
            amDepth = v & 0x80, vibDepth = v & 0x40, rhythm = v & 0x20;
            if (rhythm) {
                // One bit keys both 12 and 15; each of the others keys a single operator. Clearing
                // the rhythm bit releases nothing: operators keyed here stay keyed until 0xB6 to
                // 0xB8 is written with its key bit clear.
                key(12, v & 16), key(15, v & 16), key(16, v & 8), key(14, v & 4), key(17, v & 2), key(13, v & 1);
            }
        } else if (reg >= 0xC0 && reg <= 0xC8) {
            ch[reg - 0xC0].feedback = (v >> 1) & 7;
            ch[reg - 0xC0].additive = v & 1;
        }
    }

    // Acts on changes only: a second key-on while the key is held neither resets the phase nor
    // restarts the envelope. An ordinary attack keeps the current level, so a note struck again
    // during its release rises from where it had fallen to.
    void key(int i, bool on) {
        RefOp& o = ops[i];
        if (on) {
            if (o.keyOn) return;
            o.keyOn = true;
            o.phase = 0;
            if (o.ar == 15) {
                o.level = 0;
                o.state = 2;
            } else if (o.ar == 0) {
                // Attack rate 0 can never rise, so the operator stays off although its key counts
                // as held.
                o.state = 0;
                o.level = 96;
            } else {
                o.state = 1;
            }
        } else if (o.keyOn) {
            o.keyOn = false;
            if (o.state != 0) o.state = 4;
        }
    }

    // Decay and release speed in dB per second. Four steps of r double it: r = 4 gives about 4.87
    // and r = 8 about 9.75. From r = 60 it is a fixed 96000, which at 44100 Hz is about 2.18 dB a
    // sample.
    static double D(int r) {
        if (r <= 0) return 0;
        if (r < 60) return romp::oplExp2((r - 4) / 4.0) * 4.873096446700508;
        return 96000;
    }

    // One sample of one operator: envelope first, then phase, then output, so the output uses the
    // level and phase already advanced. Modulation is in whole periods, 1.0 being 1024 phase
    // units. Levels and outputs are compared for equality as doubles, so even regrouping a product
    // here can make the tests fail.
    double op(int i, const RefChannel& c, double modulation) {
        static const double multT[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
        static const double kslBase[16] = {0,  18,   24,    27.75, 30,    32.25, 33.75, 35.25,
                                           36, 37.5, 38.25, 39,    39.75, 40.5,  41.25, 42};
        static const double kslF[4] = {0, 0.5, 1, 2};
        RefOp& o = ops[i];
        // Higher notes get faster envelopes. Block 4 with fnum 580 gives k = 9, cut to 2 without
        // ksr, so a rate of 5 becomes 22, or 29 with ksr. A rate of 0 stays 0 whatever k is.
        int k = 2 * c.block + ((c.fnum >> 9) & 1);
        if (!o.ksr) k >>= 2;
        auto eff = [&](int r) { return r == 0 ? 0 : std::min(63, k + 4 * r); };
        switch (o.state) {
        case 1: {
            const int R = eff(o.ar);
            // The fixed top speed is not reserved for ar 15, which key() handles at once: ar 12
            // with k = 12 also reaches 60.
            const double speed = R == 0 ? 0 : R >= 60 ? 200000 : romp::oplExp2((R - 4) / 4.0) * 67.60563380281691;
            o.level -= speed * dt;
            if (o.level <= 0) o.level = 0, o.state = 2;
            break;
        }
        case 2: {
            // Sustain levels are 3 dB apart up to 42 dB at 14, then 15 jumps to 93. With sl 0 the
            // target is 0 dB, so decay ends in its first sample.
            const double target = o.sl == 15 ? 93 : 3 * o.sl;
            o.level += D(eff(o.dr)) * dt;
            if (o.level >= target) o.level = target, o.state = o.sustainOn ? 3 : 4;
            break;
        }
        case 3:
            // Clearing the sustain flag under a held key starts the release; the level itself
            // first moves in the following sample.
            if (!o.sustainOn) o.state = 4;
            break;
        case 4:
            o.level += D(eff(o.rr)) * dt;
            if (o.level >= 96) o.state = 0, o.level = 96;
            break;
        default:
            o.level = 96;
        }
        // Frequency in Hz. Block 4, fnum 580 and multiplier 1 give 49715.9 / 65536 × 580, about
        // 440 Hz.
        double freq = 49715.90277777778 / romp::oplExp2(20 - c.block) * c.fnum * multT[o.mult];
        if (o.vib) freq *= vibrato;
        // The phase advances even for a silent operator, so it is right when the operator is heard
        // again without a new key-on. fmod copes with steps of several periods, which a single
        // subtraction of 1024 would not.
        o.phase = std::fmod(o.phase + freq * 1024 * dt, 1024.0);
        double output = 0;
        if (!(o.state == 0 && o.level >= 95.5)) {
            double ksa = 0;
            if (o.ksl != 0) {
                // Attenuation grows with pitch. fnum 580 selects entry 9, 37.5 dB, and block 4
                // takes off 18, leaving 19.5; ksl 1, 2 and 3 make that 9.75, 19.5 and 39. Low
                // notes would go negative, which would amplify, so they are held at 0.
                ksa = kslBase[(c.fnum >> 6) & 15] - 6 * (7 - c.block);
                ksa = ksa <= 0 ? 0 : ksa * kslF[o.ksl];
            }
            // Everything that quietens the operator adds up in dB, tl in steps of 0.75. At 96 or
            // more the output is exactly 0, not merely tiny.
            double total = 0.75 * o.tl + o.level + ksa;
            if (o.am) total += tremolo;
            if (total < 96) {
                const double amplitude = romp::oplPow10(-total / 20);
                // fmod keeps the sign of its dividend, so negative modulation can leave p below 0.
                // Phase 100 with modulation -0.5 gives -412, and the second step turns that into
                // 612, inside the range the waveform tests need.
                double p = std::fmod(modulation * 1024 + o.phase, 1024.0);
                p = std::fmod(p + 1024, 1024.0);
                const double angle = p / 1024 * (2 * std::numbers::pi);
                const int w = wse ? o.ws : 0;
                double wave = 0;
                if (w == 0) wave = romp::oplSin(angle);
                if (w == 1) wave = p < 512 ? romp::oplSin(angle) : 0;
                if (w == 2) wave = std::fabs(romp::oplSin(angle));
                // Only the first quarter of each half period sounds: 0 to 255 and 512 to 767, both
                // as the rising part of the sine.
                if (w == 3) wave = (p < 256 || (p >= 512 && p < 768)) ? std::fabs(romp::oplSin(angle)) : 0;
                output = wave * amplitude;
            }
        }
        o.prevOut = o.out;
        o.out = output;
        return output;
    }

    // Self-modulation in periods: the mean of the last two outputs times the factor. Two outputs
    // of 1.0 at feedback 3 shift the phase by 0.25 period. It has to be evaluated before op()
    // shifts out and prevOut, as it is when passed as an argument.
    double fb(int m, const RefChannel& c) {
        static const double f[8] = {0, 0.0625, 0.125, 0.25, 0.5, 1, 2, 4};
        if (c.feedback == 0) return 0;
        return (ops[m].out + ops[m].prevOut) * 0.5 * f[c.feedback];
    }

    // Appends interleaved stereo with the same value on both sides. In each frame the tremolo,
    // vibrato and noise advance before any operator runs, so all operators of a frame share the
    // same values.
    void render(std::vector<std::int16_t>& out, int frames, float volume) {
        const double vf = std::clamp(static_cast<double>(volume), 0.0, 2.0) * 5200;
        for (int f = 0; f < frames; ++f) {
            tp = std::fmod(tp + 3.7 * dt, 1.0);
            vp = std::fmod(vp + 6.1 * dt, 1.0);
            const double twoPi = 2 * std::numbers::pi;
            // Tremolo swings from 0 to 1 or 4.8 dB of extra attenuation. Vibrato is a frequency
            // factor of at most 7 or 14 cents either way; 14 cents is about 1.0081.
            tremolo = (amDepth ? 4.8 : 1.0) * (0.5 - 0.5 * romp::oplCos(twoPi * tp));
            vibrato = romp::oplExp2(romp::oplSin(twoPi * vp) * (vibDepth ? 14 : 7) / 1200);
            // A 23-bit shift register whose new top bit is the XOR of bits 0, 14, 15 and 22. It
            // starts at 1 and cannot reach 0, where it would stick: only 1 shifts down to 0, and 1
            // feeds a set bit back in. It advances in melodic mode too.
            const std::uint32_t n = noise;
            const std::uint32_t b = (n ^ (n >> 14) ^ (n >> 15) ^ (n >> 22)) & 1;
            noise = (n >> 1) | (b << 22);
            const double nv = b ? 1.0 : -1.0;
            double sum = 0;
            for (int c = 0; c < (rhythm ? 6 : 9); ++c) {
                // The modulator runs first because its output from this same sample bends the
                // carrier's phase. In additive mode the carrier gets no modulation and both
                // outputs are summed.
                const double m = op(mod[c], ch[c], fb(mod[c], ch[c]));
                if (ch[c].additive)
                    sum += op(car[c], ch[c], 0) + m;
                else
                    sum += op(car[c], ch[c], m);
            }
            if (rhythm) {
                // Channel 6 keeps its operator pair, yet unlike a melodic channel it adds only
                // operator 15 to the sum, even in additive mode. The other four operators sound
                // singly at the pitch of channel 7 or 8, three of them with noise as phase
                // modulation.
                const double t = op(12, ch[6], fb(12, ch[6]));
                const double bd = op(15, ch[6], ch[6].additive ? 0 : t);
                const double hh = op(13, ch[7], nv * 0.5);
                const double sd = op(16, ch[7], nv * 0.85);
                const double tom = op(14, ch[8], 0);
                const double cym = op(17, ch[8], nv * 0.65);
                sum += (hh + bd + sd + tom + cym) * 1.4;
            }
            // Truncates towards zero and clips symmetrically, so -32768 never appears. One
            // operator at full amplitude and volume 1 peaks at 5200.
            const double s = std::clamp(std::trunc(sum * vf), -32767.0, 32767.0);
            out.push_back(static_cast<std::int16_t>(s));
            out.push_back(static_cast<std::int16_t>(s));
        }
    }

    double dt;
    bool wse = false, rhythm = false, amDepth = false, vibDepth = false;
    double tp = 0, vp = 0, tremolo = 0, vibrato = 1;
    std::uint32_t noise = 1;
    RefOp ops[18];
    RefChannel ch[9];
    // Operator indices, not register slots; each carrier is its modulator plus 3.
    const int mod[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
    const int car[9] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
};

// Plays the same commands through the chip and the reference, one tick of 77 frames per delay
// unit, comparing every sample and every operator's envelope.
void expectSameAsReference(const std::vector<ImfCommand>& commands, float volume, int rate = 44100,
                           romp::OplLanes lanes = romp::oplBestLanes()) {
    romp::OplChip chip(rate);
    // Without this the run could pass while saying nothing about the requested lane width.
    ASSERT_TRUE(chip.useLanes(lanes));
    RefChip ref(rate);
    std::vector<std::int16_t> mine;
    std::vector<std::int16_t> theirs;
    std::size_t mismatches = 0;
    std::size_t frame = 0;
    std::size_t sounding = 0;
    for (const ImfCommand& c : commands) {
        chip.writeRegister(c.reg, c.value);
        ref.write(c.reg, c.value);
        // Commands with delay 0 pile up in both chips and are heard together at the next non-zero
        // delay.
        const int frames = c.delay * 77;
        if (frames == 0) continue;
        mine.assign(static_cast<std::size_t>(frames) * 2, 0);
        chip.render(mine.data(), frames, volume);
        theirs.clear();
        ref.render(theirs, frames, volume);
        sounding +=
            static_cast<std::size_t>(std::count_if(mine.begin(), mine.end(), [](std::int16_t v) { return v != 0; }));
        // Every difference is counted, but only the first five are printed.
        for (std::size_t i = 0; i < mine.size(); ++i)
            if (mine[i] != theirs[i] && mismatches++ < 5)
                ADD_FAILURE() << "frame " << frame + i / 2 << ": " << mine[i] << " vs reference " << theirs[i];
        // Hidden state is compared after each rendered stretch, which catches drift too small to
        // change a 16-bit sample. The frame in the message is where that stretch began.
        for (int o = 0; o < romp::kOplOperatorCount; ++o) {
            ASSERT_EQ(chip.op(o).state, ref.ops[o].state) << "operator " << o << " at frame " << frame;
            ASSERT_EQ(chip.op(o).level, ref.ops[o].level) << "operator " << o << " at frame " << frame;
            ASSERT_EQ(chip.op(o).out, ref.ops[o].out) << "operator " << o << " at frame " << frame;
        }
        frame += static_cast<std::size_t>(frames);
    }
    // sounding counts single samples and frame counts stereo frames, so this asks for more than
    // half of all samples to be non-zero.
    EXPECT_EQ(mismatches, 0u);
    // The comparison means something only when the stream is mostly heard.
    EXPECT_GT(sounding, frame) << "of " << 2 * frame << " samples";
}

// Random register writes over the whole register space, with short waits, biased towards the
// registers that make sound.
std::vector<ImfCommand> randomStream(std::uint32_t seed, int count, bool rhythm) {
    std::mt19937 rng(seed);
    std::vector<ImfCommand> out;
    // The opening of a real tune sets up instruments and notes, so that the random writes change
    // something audible. The tune must hold at least 120 commands.
    const std::vector<ImfCommand> tune = romp::authoring::busyTune(1, rhythm);
    out.insert(out.end(), tune.begin(), tune.begin() + 120);
    for (int i = 0; i < count; ++i) {
        ImfCommand c;
        // Two picks in ten hit the key and block registers, one hits 0xBD, and seven hit any
        // register at all, including ones that do nothing.
        const int pick = static_cast<int>(rng() % 10);
        if (pick < 2)
            c.reg = static_cast<std::uint8_t>(0xB0 + rng() % 9);
        else if (pick < 3)
            c.reg = 0xBD;
        else
            c.reg = static_cast<std::uint8_t>(rng());
        c.value = static_cast<std::uint8_t>(rng());
        // Keeps a rhythm stream in rhythm mode throughout. Without the flag, random values may
        // still switch the mode on and off.
        if (c.reg == 0xBD && rhythm) c.value |= 0x20;
        c.delay = static_cast<std::uint16_t>(rng() % 4 == 0 ? rng() % 6 : 0);
        out.push_back(c);
    }
    return out;
}

// The highest note on every channel, both operators at the highest multiplier, half the channels
// feeding back strongly and half additive, then released one after another.
std::vector<ImfCommand> highestNotes() {
    std::vector<ImfCommand> out;
    auto write = [&](int reg, int value, int delay = 0) {
        out.push_back(
            {static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value), static_cast<std::uint16_t>(delay)});
    };
    for (int ch = 0; ch < 9; ++ch) {
        // These are register slots, which have gaps, unlike the operator indices in RefChip.
        const int m = romp::authoring::kChannelModulatorSlot[ch];
        for (int slot : {m, m + 3}) {
            write(0x20 + slot, 0x2F); // sustain, multiplier 15
            write(0x60 + slot, 0xF4);
            write(0x80 + slot, 0x13);
        }
        write(0x40 + m, 0x08);
        write(0x40 + m + 3, 0x00);
        write(0xC0 + ch, ch % 2 == 0 ? 0x0E : 0x01);
        write(0xA0 + ch, 0xFF);
        // 49715.9 / 8192 × 1023 × 15 is about 93126 Hz, or some 23 periods a sample at a rate of
        // 4000. The delay staggers the channels by one tick.
        write(0xB0 + ch, 0x3F, 1); // keyed, block 7, fnum 1023
    }
    // Only the key bit changes; block and fnum bits are repeated so that the pitch holds during
    // the release.
    for (int ch = 0; ch < 9; ++ch) write(0xB0 + ch, 0x1F, 2);
    return out;
}

} // namespace

// Every lane width against the reference, the high notes at a rate so low that the phase moves
// by several periods a sample.
TEST(OplReference, EveryLaneWidthMatchesSampleForSample) {
    for (romp::OplLanes lanes : {romp::OplLanes::One, romp::OplLanes::Sse2, romp::OplLanes::Avx2}) {
        if (!romp::oplLanesAvailable(lanes)) continue;
        SCOPED_TRACE(static_cast<int>(lanes));
        expectSameAsReference(randomStream(7, 600, false), 1.0f, 11025, lanes);
        expectSameAsReference(randomStream(8, 600, true), 0.7f, 44100, lanes);
        expectSameAsReference(highestNotes(), 1.0f, 4000, lanes);
    }
}

TEST(OplReference, BusyMelodicTuneMatchesSampleForSample) {
    expectSameAsReference(romp::authoring::busyTune(2, false), 1.0f);
}

TEST(OplReference, BusyRhythmTuneMatchesSampleForSample) {
    expectSameAsReference(romp::authoring::busyTune(2, true), 1.0f);
}

TEST(OplReference, RandomRegisterStreamsMatchSampleForSample) {
    // Even seeds run in rhythm mode. Seeds 3 and 6 use volume 2.0, the upper limit of the volume
    // clamp, where loud passages are more likely to clip.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        expectSameAsReference(randomStream(seed, 1500, seed % 2 == 0), seed % 3 == 0 ? 2.0f : 0.7f);
    }
}

TEST(OplReference, OtherRatesMatch) {
    // The time step enters every envelope, phase and tremolo update, so a low and a high rate
    // exercise different rounding and step sizes.
    expectSameAsReference(randomStream(42, 600, false), 1.0f, 11025);
    expectSameAsReference(randomStream(43, 600, true), 1.0f, 96000);
}
