#include "audio/OplAccurate.h"

#include "audio/OplLayout.h"
#include "audio/OplMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#include <utility>

namespace romp {
namespace {

// clang-format off
// -log2(sin((i + 0.5) * pi / 512)) * 256, rounded: the first quarter of a sine in the log domain.
constexpr std::array<std::uint16_t, 256> kLogSine = {
    2137, 1731, 1543, 1419, 1326, 1252, 1190, 1137, 1091, 1050, 1013, 979, 949, 920, 894, 869,
    846, 825, 804, 785, 767, 749, 732, 717, 701, 687, 672, 659, 646, 633, 621, 609,
    598, 587, 576, 566, 556, 546, 536, 527, 518, 509, 501, 492, 484, 476, 468, 461,
    453, 446, 439, 432, 425, 418, 411, 405, 399, 392, 386, 380, 375, 369, 363, 358,
    352, 347, 341, 336, 331, 326, 321, 316, 311, 307, 302, 297, 293, 289, 284, 280,
    276, 271, 267, 263, 259, 255, 251, 248, 244, 240, 236, 233, 229, 226, 222, 219,
    215, 212, 209, 205, 202, 199, 196, 193, 190, 187, 184, 181, 178, 175, 172, 169,
    167, 164, 161, 159, 156, 153, 151, 148, 146, 143, 141, 138, 136, 134, 131, 129,
    127, 125, 122, 120, 118, 116, 114, 112, 110, 108, 106, 104, 102, 100, 98, 96,
    94, 92, 91, 89, 87, 85, 83, 82, 80, 78, 77, 75, 74, 72, 70, 69,
    67, 66, 64, 63, 62, 60, 59, 57, 56, 55, 53, 52, 51, 49, 48, 47,
    46, 45, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30,
    29, 28, 27, 26, 25, 24, 23, 23, 22, 21, 20, 20, 19, 18, 17, 17,
    16, 15, 15, 14, 13, 13, 12, 12, 11, 10, 10, 9, 9, 8, 8, 7,
    7, 7, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2,
    2, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
};
// (2^(i / 256) - 1) * 1024, rounded: the fraction of a power of two, read backwards.
constexpr std::array<std::uint16_t, 256> kExponent = {
    0, 3, 6, 8, 11, 14, 17, 20, 22, 25, 28, 31, 34, 37, 40, 42,
    45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 75, 78, 81, 84, 87, 90,
    93, 96, 99, 102, 105, 108, 111, 114, 117, 120, 123, 126, 130, 133, 136, 139,
    142, 145, 148, 152, 155, 158, 161, 164, 168, 171, 174, 177, 181, 184, 187, 190,
    194, 197, 200, 204, 207, 210, 214, 217, 220, 224, 227, 231, 234, 237, 241, 244,
    248, 251, 255, 258, 262, 265, 268, 272, 276, 279, 283, 286, 290, 293, 297, 300,
    304, 308, 311, 315, 318, 322, 326, 329, 333, 337, 340, 344, 348, 352, 355, 359,
    363, 367, 370, 374, 378, 382, 385, 389, 393, 397, 401, 405, 409, 412, 416, 420,
    424, 428, 432, 436, 440, 444, 448, 452, 456, 460, 464, 468, 472, 476, 480, 484,
    488, 492, 496, 501, 505, 509, 513, 517, 521, 526, 530, 534, 538, 542, 547, 551,
    555, 560, 564, 568, 572, 577, 581, 585, 590, 594, 599, 603, 607, 612, 616, 621,
    625, 630, 634, 639, 643, 648, 652, 657, 661, 666, 670, 675, 680, 684, 689, 693,
    698, 703, 708, 712, 717, 722, 726, 731, 736, 741, 745, 750, 755, 760, 765, 770,
    774, 779, 784, 789, 794, 799, 804, 809, 814, 819, 824, 829, 834, 839, 844, 849,
    854, 859, 864, 869, 874, 880, 885, 890, 895, 900, 906, 911, 916, 921, 927, 932,
    937, 942, 948, 953, 959, 964, 969, 975, 980, 986, 991, 996, 1002, 1007, 1013, 1018,
};

// Frequency multiplier times two, by `mult`.
constexpr std::uint32_t kMultiplierTimesTwo[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key-scale attenuation in 0.75 dB steps at block 8, by the top four bits of fnum.
constexpr std::int32_t kKeyScaleRom[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
// Right shift of the full key-scale attenuation (6 dB per octave) by `ksl`: 0 none, 1 3 dB,
// 2 1.5 dB and 3 6 dB per octave.
constexpr int kKeyScaleShift[4] = {31, 1, 2, 0};

// Envelope increments over eight steps. Rows 0..3: rates below 48 by their low two bits (4 to 7
// increments of one in eight); rows 4..7: rates from 48 on (one or two every step, shifted left by
// how far the rate is beyond 48); row 8: no change.
constexpr std::uint8_t kEnvelopePattern[9][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr std::uint8_t kNoEnvelopeChange = 8;
// clang-format on

constexpr int kSilentEnvelope = 511;
constexpr std::uint32_t kPhaseMask = (1u << 19) - 1;
// Log value of the parts of a wave that are cut to nothing: with any attenuation added it shifts
// the exponent out completely, and it stays below 8192 so the shift stays below 32.
constexpr std::uint16_t kMuted = 4095;
constexpr std::uint16_t kNegative = 0x2000; // above every log value with its attenuation added
constexpr int kTremoloSteps = 210;
constexpr int kTremoloStepSamples = 64;
constexpr int kVibratoStepShift = 10; // one of eight vibrato positions per 1024 samples

// The four waveforms as 1024 entries of log value | kNegative for the negative half. The log
// values stay below 4096, the attenuation below 4096 too, so their sum never reaches kNegative.
struct WaveTables {
    std::uint16_t wave[4][1024];
    // The output of every log value v = 0..8191, ((exponent[255 - (v & 255)] | 1024) << 1) >> (v >> 8),
    // and at 8192 + v the same negated: a wave entry's sign bit and log value with the attenuation
    // added index it directly.
    std::int16_t magnitude[16384];
};

WaveTables makeWaveTables() {
    WaveTables t{};
    for (int p = 0; p < 1024; ++p) {
        const int q = p & 255;
        const std::uint16_t rising = kLogSine[static_cast<std::size_t>(q)];
        const std::uint16_t quarter = (p & 256) ? kLogSine[static_cast<std::size_t>(255 - q)] : rising;
        const std::uint16_t sign = (p & 512) ? kNegative : 0;
        t.wave[0][p] = static_cast<std::uint16_t>(quarter | sign);
        t.wave[1][p] = (p & 512) ? kMuted : quarter;
        t.wave[2][p] = quarter;
        t.wave[3][p] = (p & 256) ? kMuted : rising;
    }
    for (int v = 0; v < 8192; ++v) {
        const auto octave =
            static_cast<std::uint32_t>((kExponent[static_cast<std::size_t>(255 - (v & 255))] | 1024u) << 1);
        t.magnitude[v] = static_cast<std::int16_t>(octave >> (v >> 8));
        t.magnitude[8192 + v] = static_cast<std::int16_t>(-t.magnitude[v]);
    }
    return t;
}

const WaveTables& waveTables() {
    static const WaveTables tables = makeWaveTables();
    return tables;
}

// One operator output from its wave entry and attenuation already in the log domain (0..4088).
inline std::int32_t outputOfLog(const WaveTables& t, std::uint16_t entry, std::uint32_t logAttenuation) {
    return t.magnitude[entry + logAttenuation];
}

// One operator output from its wave entry and attenuation (0..511).
inline std::int32_t operatorOutput(const WaveTables& t, std::uint16_t entry, std::uint32_t attenuation) {
    return outputOfLog(t, entry, attenuation << 3);
}

// An operator's running values during a block, held apart from the operator so that they stay
// in registers while the samples are stored.
struct OperatorRun {
    int envelope;
    std::uint8_t state;
    OplEnvelopeRate rate; // of the present state
    int sustainLevel;
    std::uint32_t phase;
    std::uint32_t step;
    std::uint32_t levelOffset;
    std::uint32_t tremoloMask; // all ones with tremolo, else 0
    const std::uint16_t* wave;
    std::uint32_t logAttenuation; // this sample's attenuation << 3, kept current by refresh
};

inline OperatorRun startRun(const OplAccurateOperator& o, const WaveTables& t) {
    return {o.envelope,  o.state,       o.rates[o.state],        o.sustainLevel, o.phase,
            o.phaseStep, o.levelOffset, o.am ? 0xFFFFFFFFu : 0u, t.wave[o.wave], 0};
}

inline void endRun(OplAccurateOperator& o, const OperatorRun& r) {
    o.envelope = static_cast<std::uint16_t>(r.envelope);
    o.state = r.state;
    o.phase = r.phase & kPhaseMask; // the block runs on without the mask: only bits 9..18 are heard
}

// The attenuation of this sample, envelope, levels and tremolo together: 0..511, in the log
// domain.
inline void refresh(OperatorRun& r, std::uint32_t tremolo) {
    r.logAttenuation =
        std::min(511u, static_cast<std::uint32_t>(r.envelope) + r.levelOffset + (tremolo & r.tremoloMask)) << 3;
}

inline std::uint32_t attenuationOf(const OplAccurateOperator& o, std::uint32_t tremolo) {
    return std::min(511u, static_cast<std::uint32_t>(o.envelope) + o.levelOffset + (o.am ? tremolo : 0u));
}

// Moves the envelope by one sample of the global counter; on a change of state the rate of the
// new state is taken from the operator.
inline bool stepEnvelope(OperatorRun& r, const OplAccurateOperator& o, std::uint32_t counter) {
    if (counter & r.rate.mask) return false;
    const int increment = kEnvelopePattern[r.rate.pattern][(counter >> r.rate.shift) & 7] << r.rate.boost;
    if (increment == 0) return false;
    int e = r.envelope;
    const std::uint8_t state = r.state;
    switch (state) {
    case OplEnvelope::Attack:
        e += (~e * increment) >> 3;
        if (e <= 0) {
            e = 0;
            r.state = OplEnvelope::Decay;
        }
        break;
    case OplEnvelope::Decay:
        e += increment;
        if ((e >> 4) >= r.sustainLevel) r.state = OplEnvelope::Sustain;
        break;
    case OplEnvelope::Sustain:
    case OplEnvelope::Release:
        e += increment;
        if (e >= kSilentEnvelope) {
            e = kSilentEnvelope;
            if (state == OplEnvelope::Release) r.state = OplEnvelope::Off;
        }
        break;
    default:
        break;
    }
    r.envelope = e;
    if (r.state != state) r.rate = o.rates[r.state];
    return true;
}

// The rate of register value `value` (0..15) with the key-scale offset `keyScale`.
OplEnvelopeRate envelopeRate(int value, int keyScale) {
    OplEnvelopeRate r;
    if (value == 0) {
        r.mask = 0xFFFFFFFFu; // the test passes at counter 0 only, where the pattern adds nothing
        r.pattern = kNoEnvelopeChange;
        return r;
    }
    const int rate = std::min(63, 4 * value + keyScale);
    const int high = rate >> 2;
    const int low = rate & 3;
    r.rate = static_cast<std::uint8_t>(rate);
    if (high < 12) {
        // The envelope generator is clocked on every other sample: rate 4 × h steps once in
        // 2^(12 - h) samples.
        r.shift = static_cast<std::uint8_t>(12 - high);
        r.mask = (1u << r.shift) - 1u;
        r.pattern = static_cast<std::uint8_t>(low);
    } else {
        r.shift = 1;
        r.mask = 1;
        r.boost = static_cast<std::uint8_t>(high - 12);
        r.pattern = static_cast<std::uint8_t>(4 + low);
    }
    return r;
}

// The phase advance of an operator at vibrato position `position` (0..7).
inline std::uint32_t phaseStepOf(const OplAccurateOperator& o, const OplAccurateChannel& c, bool deep, int position) {
    std::int32_t fnum = c.fnum;
    if (o.vib) {
        // 0, half, full, half, 0, -half, -full, -half of the top three bits of fnum (one bit less
        // when shallow).
        const std::int32_t full = (c.fnum >> 7) >> (deep ? 0 : 1);
        const std::int32_t offsets[8] = {0, full >> 1, full, full >> 1, 0, -(full >> 1), -full, -(full >> 1)};
        fnum += offsets[position & 7];
    }
    const std::uint32_t shifted = (static_cast<std::uint32_t>(fnum) << c.block) >> 1;
    return (shifted * kMultiplierTimesTwo[o.mult]) >> 1;
}

} // namespace

const std::array<std::uint16_t, 256>& OplAccurate::logSineTable() { return kLogSine; }
const std::array<std::uint16_t, 256>& OplAccurate::exponentTable() { return kExponent; }

OplAccurate::OplAccurate(std::int32_t rate)
    : rate_(rate < 1 ? 44100 : rate),
      step_((static_cast<std::uint64_t>(kOplChipClock) << 32) /
            (static_cast<std::uint64_t>(kOplClocksPerSample) * static_cast<std::uint64_t>(rate_))) {
    waveTables();
    reset();
}

void OplAccurate::reset() {
    waveformSelectEnable_ = false;
    rhythmMode_ = false;
    noteSelect_ = false;
    amDepth_ = false;
    vibDepth_ = false;
    drumBits_ = 0;
    counter_ = 0;
    amStep_ = 0;
    amTick_ = 0;
    noise_ = 1;
    ops_ = {};
    channels_ = {};
    before_ = 0;
    after_ = 0;
    position_ = 0;
    primed_ = false;
    chipSampleCount_ = 0;
    chipSampleIndex_ = 0;
    for (int i = 0; i < 18; ++i) updateOperator(i);
}

void OplAccurate::updateOperator(int index) {
    OplAccurateOperator& o = ops_[static_cast<std::size_t>(index)];
    const int ch = kOplOperatorChannel[index];
    const OplAccurateChannel& c = channels_[static_cast<std::size_t>(ch)];
    o.phaseStep = phaseStepOf(o, c, false, 0);
    std::int32_t keyScale = 0;
    if (o.ksl != 0) {
        keyScale = (kKeyScaleRom[c.fnum >> 6] << 2) - ((8 - c.block) << 5);
        keyScale = keyScale <= 0 ? 0 : keyScale >> kKeyScaleShift[o.ksl];
    }
    o.levelOffset = static_cast<std::uint16_t>((o.tl << 2) + keyScale);
    o.wave = waveformSelectEnable_ ? o.ws : 0;
    o.sustainLevel = static_cast<std::uint8_t>(o.sl == 15 ? 31 : o.sl);
    const int noteBit = noteSelect_ ? (c.fnum >> 8) & 1 : (c.fnum >> 9) & 1;
    const int rateScale = (c.block << 1) | noteBit;
    const int offset = o.ksr ? rateScale : rateScale >> 2;
    o.rates[OplEnvelope::Off] = {};
    o.rates[OplEnvelope::Attack] = envelopeRate(o.ar, offset);
    o.rates[OplEnvelope::Decay] = envelopeRate(o.dr, offset);
    // Without the EG type bit the note does not hold at the sustain level: it releases.
    o.rates[OplEnvelope::Sustain] = envelopeRate(o.sustainOn ? 0 : o.rr, offset);
    o.rates[OplEnvelope::Release] = envelopeRate(o.rr, offset);
}

void OplAccurate::updateChannel(int channel) {
    const int m = kOplModulator[channel];
    updateOperator(m);
    updateOperator(m + 3);
}

void OplAccurate::keyOperator(int index, std::uint8_t bit, bool on) {
    OplAccurateOperator& o = ops_[static_cast<std::size_t>(index)];
    const std::uint8_t before = o.keys;
    o.keys = static_cast<std::uint8_t>(on ? (before | bit) : (before & ~bit));
    if (before == 0 && o.keys != 0) {
        o.phase = 0;
        o.state = OplEnvelope::Attack;
        if (o.rates[OplEnvelope::Attack].rate >= 60) { // the fastest attack is complete at once
            o.envelope = 0;
            o.state = OplEnvelope::Decay;
        }
    } else if (before != 0 && o.keys == 0) {
        o.state = OplEnvelope::Release;
    }
}

void OplAccurate::writeRegister(std::uint8_t reg, std::uint8_t value) {
    if (reg == 0x01) {
        waveformSelectEnable_ = (value & 0x20) != 0;
        for (int i = 0; i < 18; ++i) updateOperator(i);
        return;
    }
    if (reg == 0x08) {
        noteSelect_ = (value & 0x40) != 0;
        for (int i = 0; i < 18; ++i) updateOperator(i);
        return;
    }
    // Operator registers 0x20..0x9F and 0xE0..0xFF: the low five bits name the operator.
    if ((reg >= 0x20 && reg <= 0x9F) || reg >= 0xE0) {
        const int index = kOplSlotOperator[reg & 0x1F];
        if (index < 0) return;
        setOperatorRegister(ops_[static_cast<std::size_t>(index)], reg, value);
        updateOperator(index);
        return;
    }
    if (reg >= 0xA0 && reg <= 0xA8) {
        OplAccurateChannel& c = channels_[reg - 0xA0u];
        c.fnum = static_cast<std::uint16_t>((c.fnum & 0x300) | value);
        updateChannel(reg - 0xA0);
        return;
    }
    if (reg >= 0xB0 && reg <= 0xB8) {
        const int ch = reg - 0xB0;
        OplAccurateChannel& c = channels_[static_cast<std::size_t>(ch)];
        c.fnum = static_cast<std::uint16_t>((c.fnum & 0xFF) | ((value & 3) << 8));
        c.block = static_cast<std::uint8_t>((value >> 2) & 7);
        c.keyOn = (value & 0x20) != 0;
        updateChannel(ch);
        keyOperator(kOplModulator[ch], 1, c.keyOn);
        keyOperator(kOplModulator[ch] + 3, 1, c.keyOn);
        return;
    }
    if (reg == 0xBD) {
        amDepth_ = (value & 0x80) != 0;
        vibDepth_ = (value & 0x40) != 0;
        rhythmMode_ = (value & 0x20) != 0;
        drumBits_ = rhythmMode_ ? (value & 0x1F) : 0;
        keyOperator(12, 2, (drumBits_ & 0x10) != 0);
        keyOperator(15, 2, (drumBits_ & 0x10) != 0);
        keyOperator(16, 2, (drumBits_ & 0x08) != 0);
        keyOperator(14, 2, (drumBits_ & 0x04) != 0);
        keyOperator(17, 2, (drumBits_ & 0x02) != 0);
        keyOperator(13, 2, (drumBits_ & 0x01) != 0);
        return;
    }
    if (reg >= 0xC0 && reg <= 0xC8) {
        OplAccurateChannel& c = channels_[reg - 0xC0u];
        c.feedback = static_cast<std::uint8_t>((value >> 1) & 7);
        c.additive = (value & 1) != 0;
    }
}

// K channels of two operators each over n samples, side by side: within one channel every sample
// waits for the modulator's last outputs (feedback) and the carrier for the modulator, so the
// channels are interleaved to let the processor work on their chains at the same time.
template <int K>
void OplAccurate::generateChannels(const int* channels, std::int32_t* mix, int n) {
    const WaveTables& t = waveTables();
    OplAccurateOperator* mo[K];
    OplAccurateOperator* co[K];
    const OplAccurateChannel* ch[K];
    OperatorRun mr[K], cr[K];
    std::int32_t feedbackFactor[K], modulationMask[K], additiveMask[K];
    std::int32_t mOut[K], mPrev[K], cOut[K], cPrev[K];
    bool vibrato = false;
    for (int k = 0; k < K; ++k) {
        mo[k] = &ops_[static_cast<std::size_t>(kOplModulator[channels[k]])];
        co[k] = &ops_[static_cast<std::size_t>(kOplModulator[channels[k]] + 3)];
        ch[k] = &channels_[static_cast<std::size_t>(channels[k])];
        mr[k] = startRun(*mo[k], t);
        cr[k] = startRun(*co[k], t);
        feedbackFactor[k] = ch[k]->feedback ? 1 << ch[k]->feedback : 0;
        modulationMask[k] = ch[k]->additive ? 0 : -1; // the modulator moves the carrier
        additiveMask[k] = ch[k]->additive ? -1 : 0;   // the modulator is heard
        mOut[k] = mo[k]->out;
        mPrev[k] = mo[k]->prevOut;
        cOut[k] = co[k]->out;
        cPrev[k] = co[k]->prevOut;
        vibrato = vibrato || mo[k]->vib || co[k]->vib;
    }
    std::uint32_t trem = tremolo_[0];
    for (int k = 0; k < K; ++k) {
        refresh(mr[k], trem);
        refresh(cr[k], trem);
    }
    int vibPosition = -1;
    for (int s = 0; s < n; ++s) {
        const std::uint32_t counter = counter_ + static_cast<std::uint32_t>(s);
        if (vibrato) {
            const int position = static_cast<int>(counter >> kVibratoStepShift) & 7;
            if (position != vibPosition) {
                vibPosition = position;
                for (int k = 0; k < K; ++k) {
                    mr[k].step = phaseStepOf(*mo[k], *ch[k], vibDepth_, position);
                    cr[k].step = phaseStepOf(*co[k], *ch[k], vibDepth_, position);
                }
            }
        }
        // The envelope generator moves on even samples only; the tremolo every 64.
        const std::uint32_t nextTrem = tremolo_[static_cast<std::size_t>(s)];
        const bool tremChanged = nextTrem != trem;
        trem = nextTrem;
        if ((counter & 1u) == 0 || tremChanged) {
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                ((stepEnvelope(mr[I], *mo[I], counter) || tremChanged ? refresh(mr[I], trem) : void()), ...);
                ((stepEnvelope(cr[I], *co[I], counter) || tremChanged ? refresh(cr[I], trem) : void()), ...);
            }
            (std::make_index_sequence<K>{});
        }
        std::int32_t sum = 0;
        // One channel's sample; unrolled over the channels so that each keeps its values in
        // registers.
        auto channelSample = [&](auto index) {
            constexpr int k = decltype(index)::value;
            // (out + prevOut) >> (9 - feedback) as a product: the same floor, no variable shift.
            const std::int32_t feedback = ((mOut[k] + mPrev[k]) * feedbackFactor[k]) >> 9;
            const std::uint32_t mPos = ((mr[k].phase >> 9) + static_cast<std::uint32_t>(feedback)) & 1023u;
            const std::int32_t mNew = outputOfLog(t, mr[k].wave[mPos], mr[k].logAttenuation);
            mPrev[k] = mOut[k];
            mOut[k] = mNew;
            mr[k].phase = mr[k].phase + mr[k].step;
            const std::uint32_t cPos =
                ((cr[k].phase >> 9) + static_cast<std::uint32_t>(mNew & modulationMask[k])) & 1023u;
            cPrev[k] = cOut[k];
            cOut[k] = outputOfLog(t, cr[k].wave[cPos], cr[k].logAttenuation);
            cr[k].phase = cr[k].phase + cr[k].step;
            sum += cOut[k] + (mNew & additiveMask[k]);
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (channelSample(std::integral_constant<int, static_cast<int>(I)>{}), ...);
        }
        (std::make_index_sequence<K>{});
        mix[s] += sum;
    }
    for (int k = 0; k < K; ++k) {
        endRun(*mo[k], mr[k]);
        endRun(*co[k], cr[k]);
        mo[k]->out = mOut[k];
        mo[k]->prevOut = mPrev[k];
        co[k]->out = cOut[k];
        co[k]->prevOut = cPrev[k];
    }
}

// Channels 6..8 in rhythm mode: the bass drum as a channel, the other four drums from single
// operators whose phases combine the hi-hat's and the cymbal's phases with the noise.
void OplAccurate::generateRhythm(std::int32_t* mix, int n) {
    const WaveTables& t = waveTables();
    OplAccurateOperator& bdM = ops_[12];
    OplAccurateOperator& bdC = ops_[15];
    OplAccurateOperator& hh = ops_[13];
    OplAccurateOperator& sd = ops_[16];
    OplAccurateOperator& tom = ops_[14];
    OplAccurateOperator& tc = ops_[17];
    const OplAccurateChannel& ch6 = channels_[6];
    const int feedbackShift = ch6.feedback ? 9 - ch6.feedback : 0;
    OplAccurateOperator* const all[6] = {&bdM, &hh, &tom, &bdC, &sd, &tc};
    OperatorRun runs[6];
    for (int k = 0; k < 6; ++k) runs[k] = startRun(*all[k], t);
    for (int s = 0; s < n; ++s) {
        const std::uint32_t counter = counter_ + static_cast<std::uint32_t>(s);
        const int position = static_cast<int>(counter >> kVibratoStepShift) & 7;
        for (int k = 0; k < 6; ++k) {
            stepEnvelope(runs[k], *all[k], counter);
            all[k]->envelope = static_cast<std::uint16_t>(runs[k].envelope);
            all[k]->state = runs[k].state;
        }
        const std::uint32_t trem = tremolo_[static_cast<std::size_t>(s)];
        const std::uint32_t noise = noiseBits_[static_cast<std::size_t>(s)];

        // Bass drum: a normal channel; in additive mode only the carrier is heard.
        const std::int32_t feedback = ch6.feedback ? (bdM.out + bdM.prevOut) >> feedbackShift : 0;
        const std::uint32_t mPos = ((bdM.phase >> 9) + static_cast<std::uint32_t>(feedback)) & 1023u;
        const std::int32_t mOut = operatorOutput(t, t.wave[bdM.wave][mPos], attenuationOf(bdM, trem));
        bdM.prevOut = bdM.out;
        bdM.out = mOut;
        const std::uint32_t cPos = ((bdC.phase >> 9) + (ch6.additive ? 0u : static_cast<std::uint32_t>(mOut))) & 1023u;
        const std::int32_t bd = operatorOutput(t, t.wave[bdC.wave][cPos], attenuationOf(bdC, trem));
        bdC.prevOut = bdC.out;
        bdC.out = bd;

        const std::uint32_t hhPhase = hh.phase >> 9;
        const std::uint32_t tcPhase = tc.phase >> 9;
        // The ring of the hi-hat and cymbal: a mix of bits of the two phases.
        const std::uint32_t ring =
            (((hhPhase >> 2) ^ (hhPhase >> 7)) | (hhPhase >> 3) | ((tcPhase >> 3) ^ (tcPhase >> 5))) & 1u;
        const std::uint32_t hhPos = (ring << 9) | ((ring ^ noise) ? 0xD0u : 0x34u);
        const std::uint32_t hhBit8 = (hhPhase >> 8) & 1u;
        const std::uint32_t sdPos = (hhBit8 << 9) | ((hhBit8 ^ noise) << 8);
        const std::uint32_t tcPos = (ring << 9) | 0x100u;
        const std::int32_t hhOut = operatorOutput(t, t.wave[hh.wave][hhPos], attenuationOf(hh, trem));
        const std::int32_t sdOut = operatorOutput(t, t.wave[sd.wave][sdPos], attenuationOf(sd, trem));
        const std::int32_t tomOut =
            operatorOutput(t, t.wave[tom.wave][(tom.phase >> 9) & 1023u], attenuationOf(tom, trem));
        const std::int32_t tcOut = operatorOutput(t, t.wave[tc.wave][tcPos], attenuationOf(tc, trem));
        hh.prevOut = hh.out, hh.out = hhOut;
        sd.prevOut = sd.out, sd.out = sdOut;
        tom.prevOut = tom.out, tom.out = tomOut;
        tc.prevOut = tc.out, tc.out = tcOut;

        for (int k = 0; k < 6; ++k) {
            OplAccurateOperator& o = *all[k];
            const OplAccurateChannel& c = channels_[static_cast<std::size_t>(6 + k % 3)];
            o.phase = (o.phase + (o.vib ? phaseStepOf(o, c, vibDepth_, position) : o.phaseStep)) & kPhaseMask;
        }
        // Every drum is heard at twice an operator's level.
        mix[s] += 2 * (bd + hhOut + sdOut + tomOut + tcOut);
    }
}

void OplAccurate::generate(std::int32_t* mix, int n) {
    // Tremolo: a triangle over 210 steps of 64 samples (about 3.7 Hz), 0..26 steps of 0.1875 dB
    // deep, or a quarter of that; noise: one step of the shift register per sample.
    for (int s = 0; s < n;) {
        const int up = amStep_ < kTremoloSteps / 2 ? amStep_ : kTremoloSteps - 1 - amStep_;
        const int run = std::min(n - s, kTremoloStepSamples - amTick_);
        std::fill_n(tremolo_.begin() + s, run, static_cast<std::uint8_t>(up >> (amDepth_ ? 2 : 4)));
        s += run;
        amTick_ = static_cast<std::uint8_t>(amTick_ + run);
        if (amTick_ == kTremoloStepSamples) {
            amTick_ = 0;
            if (++amStep_ == kTremoloSteps) amStep_ = 0;
        }
    }
    for (int s = 0; s < n; ++s) {
        const std::uint32_t x = noise_;
        const std::uint32_t bit = (x ^ (x >> 14) ^ (x >> 15) ^ (x >> 22)) & 1u;
        noise_ = (x >> 1) | (bit << 22);
        noiseBits_[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(bit);
    }
    std::fill(mix, mix + n, 0);
    const int melodic = rhythmMode_ ? 6 : 9;
    // The channels that sound, three at a time; a silent one only moves its phases.
    int active[9];
    int count = 0;
    for (int ch = 0; ch < melodic; ++ch) {
        OplAccurateOperator& m = ops_[static_cast<std::size_t>(kOplModulator[ch])];
        OplAccurateOperator& c = ops_[static_cast<std::size_t>(kOplModulator[ch] + 3)];
        if (m.state == OplEnvelope::Off && c.state == OplEnvelope::Off && !m.vib && !c.vib) {
            m.phase = (m.phase + m.phaseStep * static_cast<std::uint32_t>(n)) & kPhaseMask;
            c.phase = (c.phase + c.phaseStep * static_cast<std::uint32_t>(n)) & kPhaseMask;
            m.out = m.prevOut = 0;
            c.out = c.prevOut = 0;
        } else {
            active[count++] = ch;
        }
    }
    int done = 0;
    for (; done + 3 <= count; done += 3) generateChannels<3>(active + done, mix, n);
    if (count - done == 2) generateChannels<2>(active + done, mix, n);
    if (count - done == 1) generateChannels<1>(active + done, mix, n);
    if (rhythmMode_) generateRhythm(mix, n);
    counter_ += static_cast<std::uint32_t>(n);
}

namespace {

// The DAC: the sum clamped to 16 bits and kept to a 10-bit mantissa with a 3-bit exponent: the
// value shifted right (towards minus infinity) until it fits in -512..511, and back.
inline std::int16_t dacOutput(std::int32_t sum) {
    const std::int32_t v = std::clamp(sum, -32768, 32767);
    const auto magnitude = static_cast<std::uint32_t>(v ^ (v >> 31)); // ~v for negative values
    const int exponent = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 9);
    return static_cast<std::int16_t>((v >> exponent) * (1 << exponent));
}

} // namespace

void OplAccurate::renderChipRate(std::int16_t* out, int samples) {
    std::int32_t mix[kBlock];
    for (int done = 0; done < samples;) {
        const int n = std::min(kBlock, samples - done);
        generate(mix, n);
        for (int s = 0; s < n; ++s) out[done + s] = dacOutput(mix[s]);
        done += n;
    }
}

void OplAccurate::render(std::int16_t* stereo, int frames, float volume) {
    if (!stereo || frames <= 0) return;
    const float clamped = std::clamp(volume, 0.0f, 2.0f);
    // Volume in steps of 1/4096 (the product is exact: a power of two).
    const auto gain = static_cast<std::int32_t>(std::lround(clamped * 4096.0f));
    if (!primed_) {
        renderChipRate(chipSamples_.data(), 2);
        before_ = chipSamples_[0];
        after_ = chipSamples_[1];
        primed_ = true;
    }
    // The chip samples this call moves past, computed in blocks as they are needed so that no
    // sample is computed ahead of the registers written before the call.
    std::uint64_t needed = (position_ + static_cast<std::uint64_t>(frames) * step_) >> 32;
    for (int f = 0; f < frames; ++f) {
        const auto weight = static_cast<std::int32_t>(position_ >> 16); // 0..65535
        const auto interpolated =
            static_cast<std::int32_t>(before_ + (static_cast<std::int64_t>(after_ - before_) * weight >> 16));
        const std::int32_t scaled = (interpolated * gain) >> 12;
        const auto sample = static_cast<std::int16_t>(std::clamp(scaled, -32767, 32767));
        stereo[2 * f] = sample;
        stereo[2 * f + 1] = sample;
        position_ += step_;
        while (position_ >> 32) {
            position_ -= std::uint64_t{1} << 32;
            if (chipSampleIndex_ == chipSampleCount_) {
                chipSampleCount_ = static_cast<int>(std::min<std::uint64_t>(kBlock, needed));
                chipSampleIndex_ = 0;
                renderChipRate(chipSamples_.data(), chipSampleCount_);
            }
            --needed;
            before_ = after_;
            after_ = chipSamples_[static_cast<std::size_t>(chipSampleIndex_++)];
        }
    }
}

} // namespace romp
