#include "audio/OplChip.h"

#include <algorithm>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace romp {
namespace {

// Master clock of the chip divided by 72: the rate at which its phase generators step.
constexpr double kChipRate = 49715.90277777778;
// One period of every wave in phase units.
constexpr double kPhaseRange = 1024.0;
// Envelope attenuation of a silent operator, in dB.
constexpr double kSilence = 96.0;
// An operator in the off state at or beyond this attenuation outputs 0. The off state holds the
// level at silence, so an operator that is off is never heard.
constexpr double kOffCut = 95.5;
// Attenuation of one total-level step, in dB.
constexpr double kTotalLevelStep = 0.75;
// Sustain level of sl = 15 (the other values are 3 dB per step).
constexpr double kLowestSustain = 93.0;
// Tremolo: 3.7 Hz, 1.0 dB deep or 4.8 dB with register 0xBD bit 7.
constexpr double kTremoloRate = 3.7;
constexpr double kTremoloDepthLow = 1.0;
constexpr double kTremoloDepthHigh = 4.8;
// Vibrato: 6.1 Hz, ±7 cents or ±14 cents with register 0xBD bit 6.
constexpr double kVibratoRate = 6.1;
constexpr double kVibratoCentsLow = 7.0;
constexpr double kVibratoCentsHigh = 14.0;
// Attack speed factor in dB/s at effective rate 4, and the speed from rate 60 on.
constexpr double kAttackSpeed = 67.60563380281691;
constexpr double kAttackSpeedMax = 200000.0;
// Decay and release speed factor in dB/s at effective rate 4, and the speed from rate 60 on.
constexpr double kDecaySpeed = 4.873096446700508;
constexpr double kDecaySpeedMax = 96000.0;
// How far the noise moves the phase of the hi-hat, snare and cymbal, in cycles.
constexpr double kHiHatNoise = 0.5;
constexpr double kSnareNoise = 0.85;
constexpr double kCymbalNoise = 0.65;
// Gain of the five rhythm voices together, and of the whole output into 16-bit samples.
constexpr double kRhythmGain = 1.4;
constexpr double kOutputGain = 5200.0;
constexpr double kMaxSample = 32767.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// clang-format off
// Frequency multiplier by `mult`.
constexpr double kMultiplier[16] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 12, 15, 15};
// Key-scale base attenuation in dB, by the top four bits of fnum.
constexpr double kKeyScaleBase[16] = {0,    18,    24,    27.75, 30,   32.25, 33.75, 35.25,
                                      36,   37.5,  38.25, 39,    39.75, 40.5, 41.25, 42};
// Key-scale factor by `ksl`.
constexpr double kKeyScaleFactor[4] = {0, 0.5, 1, 2};
// Feedback factor by the channel's `feedback`.
constexpr double kFeedbackFactor[8] = {0, 0.0625, 0.125, 0.25, 0.5, 1, 2, 4};
// clang-format on

// Rhythm-mode operators.
constexpr int kBassDrumModulator = 12;
constexpr int kBassDrumCarrier = 15;
constexpr int kHiHat = 13;
constexpr int kSnare = 16;
constexpr int kTomTom = 14;
constexpr int kCymbal = 17;
constexpr int kBassDrumChannel = 6;

// The remainder of x by 1024 with the sign of x, as fmod: exact, since 1024 is a power of two and
// x minus a whole number of periods is exact. Valid for |x| < 2^63.
inline double modPhase(double x) {
    if (x >= 0.0) {
        if (x < kPhaseRange) return x;
        if (x < 2.0 * kPhaseRange) return x - kPhaseRange;
    } else {
        if (x > -kPhaseRange) return x;
        if (x > -2.0 * kPhaseRange) return x + kPhaseRange;
    }
    const auto periods = static_cast<std::int64_t>(x * (1.0 / kPhaseRange));
    return x - static_cast<double>(periods) * kPhaseRange;
}

inline std::uint64_t bitsOf(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The bits kept of a sample's sine, by waveform and quarter of the period: all of them, all but
// the sign (|sin|) or none (the waveform is 0 there).
constexpr std::uint64_t kKeepSign = ~std::uint64_t{0};
constexpr std::uint64_t kClearSign = ~(std::uint64_t{1} << 63);
constexpr std::uint64_t kWaveMask[4][4] = {{kKeepSign, kKeepSign, kKeepSign, kKeepSign},
                                           {kKeepSign, kKeepSign, 0, 0},
                                           {kClearSign, kClearSign, kClearSign, kClearSign},
                                           {kClearSign, 0, kClearSign, 0}};

} // namespace

OplChip::OplChip(std::int32_t rate) {
    rate_ = rate < 1 ? 44100 : rate;
    dt_ = 1.0 / static_cast<double>(rate_);
    tremoloAdvance_ = kTremoloRate * dt_;
    vibratoAdvance_ = kVibratoRate * dt_;
    lanes_ = oplBestLanes();
    const std::array<double, 64>& powers = oplEnvelopePowers();
    for (int r = 0; r < 64; ++r) {
        double attack = 0.0;
        if (r >= 60)
            attack = kAttackSpeedMax;
        else if (r > 0)
            attack = powers[static_cast<std::size_t>(r)] * kAttackSpeed;
        attackSteps_[static_cast<std::size_t>(r)] = attack * dt_;

        double decay = 0.0;
        if (r >= 60)
            decay = kDecaySpeedMax;
        else if (r > 0)
            decay = powers[static_cast<std::size_t>(r)] * kDecaySpeed;
        envelopeSteps_[static_cast<std::size_t>(r)] = decay * dt_;
    }
    reset();
}

void OplChip::reset() {
    waveformSelectEnable_ = false;
    rhythmMode_ = false;
    drumBits_ = 0;
    amDepth_ = false;
    vibDepth_ = false;
    tremoloPhase_ = 0.0;
    vibratoPhase_ = 0.0;
    noise_ = 1;
    ops_.fill(OplOperator{});
    channels_.fill(OplChannel{});
    for (int i = 0; i < kOplOperatorCount; ++i) {
        cache_[static_cast<std::size_t>(i)] = OperatorCache{};
        cache_[static_cast<std::size_t>(i)].channel = kOplOperatorChannel[i];
        updateOperatorCache(i);
    }
}

void OplChip::updateOperatorCache(int index) {
    const OplOperator& o = ops_[static_cast<std::size_t>(index)];
    OperatorCache& c = cache_[static_cast<std::size_t>(index)];
    const OplChannel& ch = channels_[static_cast<std::size_t>(c.channel)];

    c.frequency = kChipRate / static_cast<double>(1 << (20 - ch.block)) * ch.fnum * kMultiplier[o.mult];
    // Scaling by 1024, a power of two, is exact and commutes with the rounding of the vibrato's
    // product: frequency × vibrato × 1024 is the same as (frequency × 1024) × vibrato.
    c.phaseFrequency = c.frequency * kPhaseRange;

    // Envelope speeds grow with the note: the rate offset is the block and the top fnum bit,
    // divided by four unless key-scale rate is on.
    int k = 2 * ch.block + ((ch.fnum >> 9) & 1);
    if (!o.ksr) k >>= 2;
    auto effective = [k](int r) { return r == 0 ? 0 : std::min(63, k + 4 * r); };
    c.attackStep = attackSteps_[static_cast<std::size_t>(effective(o.ar))];
    c.decayStep = envelopeSteps_[static_cast<std::size_t>(effective(o.dr))];
    c.releaseStep = envelopeSteps_[static_cast<std::size_t>(effective(o.rr))];
    c.sustainTarget = o.sl == 15 ? kLowestSustain : 3.0 * o.sl;

    c.tlAttenuation = kTotalLevelStep * o.tl;
    c.kslAttenuation = 0.0;
    if (o.ksl != 0) {
        const double base = kKeyScaleBase[(ch.fnum >> 6) & 0x0F] - 6 * (7 - ch.block);
        if (base > 0.0) c.kslAttenuation = base * kKeyScaleFactor[o.ksl];
    }
}

void OplChip::updateChannelCache(int channel) {
    updateOperatorCache(kOplModulator[channel]);
    updateOperatorCache(kOplCarrier[channel]);
}

void OplChip::keyOperator(int index, bool on) {
    OplOperator& o = ops_[static_cast<std::size_t>(index)];
    if (on) {
        if (o.keyOn) return;
        o.keyOn = true;
        o.phase = 0.0;
        if (o.ar == 15) {
            o.level = 0.0;
            o.state = OplEnvelope::Decay;
        } else if (o.ar == 0) {
            o.state = OplEnvelope::Off;
            o.level = kSilence;
        } else {
            o.state = OplEnvelope::Attack; // from the present level
        }
    } else if (o.keyOn) {
        o.keyOn = false;
        if (o.state != OplEnvelope::Off) o.state = OplEnvelope::Release;
    }
}

void OplChip::writeRegister(std::uint8_t reg, std::uint8_t value) {
    // Operator registers 0x20..0x9F and 0xE0..0xFF: the low five bits name the operator.
    if ((reg >= 0x20 && reg <= 0x9F) || reg >= 0xE0) {
        const int index = kOplSlotOperator[reg & 0x1F];
        if (index < 0) return;
        setOperatorRegister(ops_[static_cast<std::size_t>(index)], reg, value);
        updateOperatorCache(index);
        return;
    }

    if (reg == 0x01) {
        waveformSelectEnable_ = (value & 0x20) != 0;
        return;
    }

    if (reg == 0xBD) {
        amDepth_ = (value & 0x80) != 0;
        vibDepth_ = (value & 0x40) != 0;
        rhythmMode_ = (value & 0x20) != 0;
        drumBits_ = value & 0x1F;
        if (rhythmMode_) {
            keyOperator(kBassDrumModulator, (value & 0x10) != 0);
            keyOperator(kBassDrumCarrier, (value & 0x10) != 0);
            keyOperator(kSnare, (value & 0x08) != 0);
            keyOperator(kTomTom, (value & 0x04) != 0);
            keyOperator(kCymbal, (value & 0x02) != 0);
            keyOperator(kHiHat, (value & 0x01) != 0);
        }
        return;
    }

    const int channel = reg & 0x0F;
    if (channel > 8) return;
    OplChannel& ch = channels_[static_cast<std::size_t>(channel)];
    switch (reg & 0xF0) {
    case 0xA0:
        ch.fnum = static_cast<std::uint16_t>((ch.fnum & 0x300) | value);
        updateChannelCache(channel);
        break;
    case 0xB0:
        ch.fnum = static_cast<std::uint16_t>((ch.fnum & 0xFF) | ((value & 0x03) << 8));
        ch.block = (value >> 2) & 0x07;
        ch.keyOn = (value & 0x20) != 0;
        updateChannelCache(channel);
        // In rhythm mode channels 6..8 are keyed through register 0xBD only.
        if (!(rhythmMode_ && channel >= 6)) {
            keyOperator(kOplModulator[channel], ch.keyOn);
            keyOperator(kOplCarrier[channel], ch.keyOn);
        }
        break;
    case 0xC0:
        ch.feedback = (value >> 1) & 0x07;
        ch.additive = (value & 0x01) != 0;
        break;
    default: // timers, note select, 0xD0..0xDF
        break;
    }
}

bool OplChip::useLanes(OplLanes lanes) {
    if (!oplLanesAvailable(lanes)) return false;
    lanes_ = lanes;
    return true;
}

double OplChip::channelFeedback(int modulator) const {
    // Without feedback the factor 0 gives ±0, which leaves the position in the wave as it is:
    // the same as no modulation, without a branch.
    const double factor = feedback_[static_cast<std::size_t>(kOplOperatorChannel[modulator])];
    const OplOperator& m = ops_[static_cast<std::size_t>(modulator)];
    return (m.out + m.prevOut) * 0.5 * factor;
}

// The loops over the channels unrolled, so each operator's place is known to the compiler.
#if defined(__clang__)
#define ROMP_OPL_UNROLL _Pragma("unroll")
#elif defined(__GNUC__)
#define ROMP_OPL_UNROLL _Pragma("GCC unroll 9")
#else
#define ROMP_OPL_UNROLL
#endif

#if defined(__GNUC__)
#define ROMP_OPL_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define ROMP_OPL_INLINE __forceinline
#else
#define ROMP_OPL_INLINE inline
#endif

// One operator's envelope and phase; a heard output is queued for the batch evaluation.
ROMP_OPL_INLINE void OplChip::stepOperator(int index, double modulation, const Oscillators& lfo, Batch& batch) {
    // An idle operator would only set again what it holds: nothing to do.
    if ((idle_ >> index) & 1u) return;
    OplOperator& o = ops_[static_cast<std::size_t>(index)];
    const OperatorCache& c = cache_[static_cast<std::size_t>(index)];

    // Envelope.
    const std::uint8_t state = o.state;
    if (state == OplEnvelope::Decay) {
        o.level += c.decayStep;
        if (o.level >= c.sustainTarget) {
            o.level = c.sustainTarget;
            o.state = o.sustainOn ? OplEnvelope::Sustain : OplEnvelope::Release;
        }
    } else if (state == OplEnvelope::Sustain) {
        if (!o.sustainOn) o.state = OplEnvelope::Release; // the level moves from the next sample on
    } else if (state == OplEnvelope::Release) {
        o.level += c.releaseStep;
        if (o.level >= kSilence) {
            o.state = OplEnvelope::Off;
            o.level = kSilence;
        }
    } else if (state == OplEnvelope::Attack) {
        o.level -= c.attackStep;
        if (o.level <= 0.0) {
            o.level = 0.0;
            o.state = OplEnvelope::Decay;
        }
    } else {
        static_assert(kSilence >= kOffCut);
        // Off: the level stays at silence and nothing is heard. The phase is not advanced: the
        // operator only leaves this state through a key-on, which restarts the phase at 0.
        o.level = kSilence;
        o.prevOut = o.out;
        o.out = 0.0;
        return;
    }

    // Phase.
    // Without vibrato the factor is 1, which leaves the product as it is: selected without a
    // branch.
    const double vibrato = lfo.vibrato[o.vib ? 1 : 0];
    double phase = o.phase + c.phaseFrequency * vibrato * dt_;
    if (phase >= kPhaseRange) phase = phase < 2.0 * kPhaseRange ? phase - kPhaseRange : modPhase(phase);
    o.phase = phase;

    // Output: 0 when too quiet or where the waveform is 0, else queued.
    o.prevOut = o.out;
    double total = c.tlAttenuation + o.level + c.kslAttenuation;
    total += lfo.tremolo[o.am ? 1 : 0]; // adding 0 to the non-negative total changes nothing
    if (!(total < kSilence)) {
        o.out = 0.0;
        return;
    }
    // Position in the wave: modulo 1024, made non-negative by adding 1024 and taking the modulus
    // again.
    const double p = modPhase(modPhase(modulation * kPhaseRange + o.phase) + kPhaseRange);
    const std::uint64_t mask = kWaveMask[waveform_[static_cast<std::size_t>(index)]][static_cast<int>(p) >> 8];
    // Written to the next lane in any case; the lane is kept only where the waveform is not 0
    // there (the quarter changes too often for a branch to be predicted). A lane not kept leaves
    // the output at 0.
    o.out = 0.0;
    const auto lane = static_cast<std::size_t>(batch.waves);
    // p / 1024 is exact either way: a power of two.
    batch.angle[lane] = p * (1.0 / kPhaseRange) * kTwoPi;
    batch.absMask[lane] = mask;
    batch.total[lane] = total;
    batch.waveOperator[lane] = static_cast<std::int8_t>(index);
    batch.waves += mask != 0 ? 1 : 0;
}

// Whole groups of four lanes: the lanes past the queued ones hold harmless values.
inline int padLanes(int count, double* values) {
    const int padded = (count + 3) & ~3;
    for (int i = count; i < padded; ++i) values[i] = 0.0;
    return padded;
}

// Evaluates the queued operators and stores their outputs; the batch is empty again afterwards.
ROMP_OPL_INLINE void OplChip::finishBatch(Batch& batch) {
    if (batch.waves == 0) return;
    // Up to three lanes past the queued ones make a whole group of four: they hold harmless
    // values.
    const int n = (batch.waves + 3) & ~3;
    for (int i = batch.waves; i < batch.waves + 3; ++i) {
        batch.angle[i] = 0.0;
        batch.total[i] = 0.0;
        batch.absMask[i] = kKeepSign;
    }
    oplOperators(lanes_, batch.angle, batch.absMask, batch.total, batch.wave, n);
    for (int i = 0; i < batch.waves; ++i) ops_[static_cast<std::size_t>(batch.waveOperator[i])].out = batch.wave[i];
    batch.waves = 0;
}

template <bool Rhythm>
ROMP_OPL_INLINE void OplChip::stepModulators(const Oscillators& lfo, Batch& batch) {
    // Noise: a 23-bit shift register, one step per sample.
    const std::uint32_t n = noise_;
    const std::uint32_t bit = (n ^ (n >> 14) ^ (n >> 15) ^ (n >> 22)) & 1u;
    noise_ = (n >> 1) | (bit << 22);
    const double noiseValue = static_cast<double>(2 * static_cast<int>(bit) - 1); // 1 or -1

    constexpr int melodic = Rhythm ? 6 : kOplChannelCount;
    ROMP_OPL_UNROLL
    for (int ch = 0; ch < melodic; ++ch)
        stepOperator(kOplModulator[ch], channelFeedback(kOplModulator[ch]), lfo, batch);
    if constexpr (Rhythm) {
        stepOperator(kBassDrumModulator, channelFeedback(kBassDrumModulator), lfo, batch);
        stepOperator(kHiHat, noiseValue * kHiHatNoise, lfo, batch);
        stepOperator(kSnare, noiseValue * kSnareNoise, lfo, batch);
        stepOperator(kTomTom, 0.0, lfo, batch);
        stepOperator(kCymbal, noiseValue * kCymbalNoise, lfo, batch);
    }
}

// The operator in each lane; -1 for the lanes that stay off.
constexpr int kLaneOperator[kOplLaneCount] = {0, 1, 2, 6, 7, 8, 12, 13, 14, 3, 4, 5, 9, 10, 11, 15, 16, 17, -1, -1};
// Lanes of the rhythm-mode operators.
constexpr int kHiHatLane = 7;
constexpr int kTomTomLane = 8;
constexpr int kBassDrumCarrierLane = 15;
constexpr int kSnareLane = 16;
constexpr int kCymbalLane = 17;

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};
constexpr std::uint64_t maskOf(bool condition) { return condition ? kAllBits : 0; }

void OplChip::loadLanes() {
    OplLaneBank& b = bank_;
    b.dt = dt_;
    b.noiseUsed = rhythmMode_;
    for (int lane = 0; lane < kOplLaneCount; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        const int index = kLaneOperator[lane];
        if (index < 0) {
            // Off and silent, with every constant 0: each step leaves it as it is.
            b.level[l] = kSilence;
            b.phase[l] = 0.0;
            b.out[l] = 0.0;
            b.prevOut[l] = 0.0;
            oplEnterEnvelope(b, lane, OplEnvelope::Off);
            continue;
        }
        const OplOperator& o = ops_[static_cast<std::size_t>(index)];
        const OperatorCache& c = cache_[static_cast<std::size_t>(index)];
        const int channel = c.channel;
        const OplChannel& ch = channels_[static_cast<std::size_t>(channel)];
        // An operator that is off holds its level at silence.
        b.level[l] = o.state == OplEnvelope::Off ? kSilence : o.level;
        b.phase[l] = o.phase;
        b.out[l] = o.out;
        b.prevOut[l] = o.prevOut;
        b.attackStep[l] = c.attackStep;
        b.decayStep[l] = c.decayStep;
        b.releaseStep[l] = c.releaseStep;
        b.sustainTarget[l] = c.sustainTarget;
        b.sustainOn[l] = o.sustainOn;
        oplEnterEnvelope(b, lane, o.state);
        b.phaseFrequency[l] = c.phaseFrequency;
        b.tlAttenuation[l] = c.tlAttenuation;
        b.kslAttenuation[l] = c.kslAttenuation;
        b.tremolo[l] = maskOf(o.am);
        b.vibrato[l] = maskOf(o.vib);

        // The modulators are early; in rhythm mode so are the hi-hat, tom-tom, snare and cymbal,
        // which the noise (or nothing) modulates. A modulator feeds back on itself, a carrier of
        // frequency modulation takes its modulator's output.
        const bool carrier = lane >= kOplCarrierLane;
        const bool drum =
            rhythmMode_ && (lane == kHiHatLane || lane == kTomTomLane || lane == kSnareLane || lane == kCymbalLane);
        b.early[l] = maskOf(!carrier || drum);
        b.fedBack[l] = maskOf(!carrier && !drum);
        b.feedbackFactor[l] = kFeedbackFactor[ch.feedback];
        b.noisy[l] = maskOf(drum && lane != kTomTomLane);
        b.noiseDepth[l] = lane == kHiHatLane ? kHiHatNoise : lane == kSnareLane ? kSnareNoise : kCymbalNoise;
        b.modulated[l] = maskOf(carrier && !drum && !ch.additive);

        const int waveform = waveformSelectEnable_ ? o.ws : 0;
        b.signMask[l] = kWaveMask[waveform][0];
        for (int q = 0; q < 4; ++q) b.quarter[q][l] = maskOf(kWaveMask[waveform][q] != 0);
    }

    // Which lanes each kind of step moves, and the groups of four worth looking at: those with a
    // lane that is not idle (off, with both outputs +0, whose bits are all zero). An idle lane
    // stays as it is for the whole render, since no operator leaves the off state during one.
    earlyGroups_ = allGroups_ = lateGroups_ = 0;
    for (int lane = 0; lane < kOplLaneCount; ++lane) {
        const auto l = static_cast<std::size_t>(lane);
        const bool idle = b.state[l] == OplEnvelope::Off && bitsOf(b.out[l]) == 0 && bitsOf(b.prevOut[l]) == 0;
        const bool early = b.early[l] != 0;
        const bool used = kLaneOperator[lane] >= 0;
        earlyLanes_[l] = maskOf(used && early);
        lateLanes_[l] = maskOf(used && !early);
        if (idle) continue;
        const unsigned group = 1u << (lane / 4);
        allGroups_ |= group;
        if (early)
            earlyGroups_ |= group;
        else
            lateGroups_ |= group;
    }
}

void OplChip::storeLanes() {
    for (int lane = 0; lane < kOplLaneCount; ++lane) {
        const int index = kLaneOperator[lane];
        if (index < 0) continue;
        const auto l = static_cast<std::size_t>(lane);
        OplOperator& o = ops_[static_cast<std::size_t>(index)];
        o.level = bank_.level[l];
        o.phase = bank_.phase[l];
        o.out = bank_.out[l];
        o.prevOut = bank_.prevOut[l];
        o.state = bank_.state[l];
    }
}

void OplChip::render(std::int16_t* stereo, int frames, float volume) {
    if (!stereo || frames <= 0) return;
    double v = static_cast<double>(volume);
    if (!(v >= 0.0)) v = 0.0; // also NaN
    if (v > 2.0) v = 2.0;
    const double volumeFactor = v * kOutputGain;

    // The oscillators are evaluated only when a sounding operator uses them; no operator starts
    // sounding during a render.
    bool needTremolo = false;
    bool needVibrato = false;
    for (const OplOperator& o : ops_) {
        if (o.state == OplEnvelope::Off) continue;
        needTremolo = needTremolo || o.am;
        needVibrato = needVibrato || o.vib;
    }
    const double tremoloDepth = amDepth_ ? kTremoloDepthHigh : kTremoloDepthLow;
    const double vibratoCents = vibDepth_ ? kVibratoCentsHigh : kVibratoCentsLow;

    // Low-frequency oscillator values, a chunk of samples at a time.
    constexpr int kChunk = 64;
    alignas(kOplBatchAlign) double tremoloAngle[kChunk];
    alignas(kOplBatchAlign) double vibratoAngle[kChunk];
    alignas(kOplBatchAlign) double tremoloCos[kChunk];
    alignas(kOplBatchAlign) double vibratoSin[kChunk];
    alignas(kOplBatchAlign) double vibratoExponent[kChunk];
    alignas(kOplBatchAlign) double vibratoFactor[kChunk];
    int chunkStart = 0;
    int chunkSize = 0;
    auto oscillators = [&](int frame) {
        if (frame >= chunkStart + chunkSize) {
            chunkStart += chunkSize;
            chunkSize = std::min(kChunk, frames - chunkStart);
            // Both phases advance by less than one, so one subtraction keeps the fractional part
            // exactly.
            for (int i = 0; i < chunkSize; ++i) {
                tremoloPhase_ += tremoloAdvance_;
                if (tremoloPhase_ >= 1.0) tremoloPhase_ -= 1.0;
                vibratoPhase_ += vibratoAdvance_;
                if (vibratoPhase_ >= 1.0) vibratoPhase_ -= 1.0;
                tremoloAngle[i] = kTwoPi * tremoloPhase_;
                vibratoAngle[i] = kTwoPi * vibratoPhase_;
            }
            const int lanes = padLanes(chunkSize, tremoloAngle);
            padLanes(chunkSize, vibratoAngle);
            if (needTremolo) oplSines(lanes_, tremoloAngle, tremoloCos, lanes, true);
            if (needVibrato) {
                oplSines(lanes_, vibratoAngle, vibratoSin, lanes, false);
                for (int i = 0; i < lanes; ++i) vibratoExponent[i] = vibratoSin[i] * vibratoCents / 1200.0;
                oplPowersOfTwo(lanes_, vibratoExponent, vibratoFactor, lanes);
            }
        }
        Oscillators lfo;
        const auto i = static_cast<std::size_t>(frame - chunkStart);
        if (needTremolo) lfo.tremolo[1] = tremoloDepth * (0.5 - 0.5 * tremoloCos[i]);
        if (needVibrato) lfo.vibrato[1] = vibratoFactor[i];
        return lfo;
    };

    // Without AVX2, one operator at a time; the heard ones are evaluated together, a batch a sample.
    if (lanes_ != OplLanes::Avx2) {
        for (std::size_t i = 0; i < ops_.size(); ++i) waveform_[i] = waveformSelectEnable_ ? ops_[i].ws : 0;
        // Idle: off, with both outputs +0 (the bits of +0 are all zero). Such an operator stays as it
        // is for the whole render, since no operator leaves the off state during one.
        idle_ = 0;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const OplOperator& o = ops_[i];
            if (o.state == OplEnvelope::Off && bitsOf(o.out) == 0 && bitsOf(o.prevOut) == 0) idle_ |= 1u << i;
        }
        for (std::size_t ch = 0; ch < channels_.size(); ++ch) feedback_[ch] = kFeedbackFactor[channels_[ch].feedback];

        // A carrier needs its modulator's output of the same sample; a modulator only its own earlier
        // outputs. So each batch holds the carriers of one sample and the modulators of the next, and
        // every operator still advances one sample at a time in order.
        // The loop is built twice, with and without rhythm mode, so that each has a fixed set of
        // operators.
        auto runOperators = [&](auto rhythm) {
            constexpr bool kRhythm = decltype(rhythm)::value;
            constexpr int melodic = kRhythm ? 6 : kOplChannelCount;
            Batch batch;
            Oscillators lfo = oscillators(0);
            stepModulators<kRhythm>(lfo, batch);
            finishBatch(batch);
            for (int f = 0; f < frames; ++f) {
                // Carriers of sample f; the outputs the sum needs from the first group are kept before
                // that group moves on to sample f + 1.
                double heardModulator[kOplChannelCount] = {};
                ROMP_OPL_UNROLL
                for (int ch = 0; ch < melodic; ++ch) {
                    const double m = ops_[static_cast<std::size_t>(kOplModulator[ch])].out;
                    const bool additive = channels_[static_cast<std::size_t>(ch)].additive;
                    heardModulator[ch] = m;
                    stepOperator(kOplCarrier[ch], additive ? 0.0 : m, lfo, batch);
                }
                double hh = 0.0, sd = 0.0, tom = 0.0, cym = 0.0;
                if constexpr (kRhythm) {
                    const bool additive = channels_[kBassDrumChannel].additive;
                    stepOperator(kBassDrumCarrier, additive ? 0.0 : ops_[kBassDrumModulator].out, lfo, batch);
                    hh = ops_[kHiHat].out;
                    sd = ops_[kSnare].out;
                    tom = ops_[kTomTom].out;
                    cym = ops_[kCymbal].out;
                }
                if (f + 1 < frames) {
                    lfo = oscillators(f + 1);
                    stepModulators<kRhythm>(lfo, batch);
                }
                finishBatch(batch);

                double sum = 0.0;
                ROMP_OPL_UNROLL
                for (int ch = 0; ch < melodic; ++ch) {
                    const double carrier = ops_[static_cast<std::size_t>(kOplCarrier[ch])].out;
                    if (channels_[static_cast<std::size_t>(ch)].additive)
                        sum += carrier + heardModulator[ch];
                    else
                        sum += carrier;
                }
                if constexpr (kRhythm) sum += (hh + ops_[kBassDrumCarrier].out + sd + tom + cym) * kRhythmGain;

                // Truncated toward zero by the conversion, after clamping to the 16-bit range.
                const double sample = std::clamp(sum * volumeFactor, -kMaxSample, kMaxSample);
                const auto s = static_cast<std::int16_t>(sample);
                stereo[2 * f] = s;
                stereo[2 * f + 1] = s;
            }
        };

        if (rhythmMode_)
            runOperators(std::true_type{});
        else
            runOperators(std::false_type{});
        return;
    }

    // With AVX2, every operator at once as lanes of arrays.
    loadLanes();
    // A carrier needs its modulator's output of the same sample; a modulator only its own earlier
    // outputs. So step j moves the early lanes to sample j and the late ones to sample j − 1, and
    // every operator still advances one sample at a time in order. After step j sample j − 1 is
    // complete: the carriers' outputs, with the modulators' and the early drums' from before the
    // step.
    const double* out = bank_.out;
    const double* prior = bank_.prior();
    bool additive[kOplChannelCount];
    for (int ch = 0; ch < kOplChannelCount; ++ch) additive[ch] = channels_[static_cast<std::size_t>(ch)].additive;
    auto run = [&](auto rhythm) {
        constexpr bool kRhythm = decltype(rhythm)::value;
        constexpr int melodic = kRhythm ? 6 : kOplChannelCount;
        Oscillators late;
        Oscillators early = oscillators(0);
        for (int j = 0; j <= frames; ++j) {
            OplLaneStep step;
            if (j < frames) {
                // Noise: a 23-bit shift register, one step per sample.
                const std::uint32_t n = noise_;
                const std::uint32_t bit = (n ^ (n >> 14) ^ (n >> 15) ^ (n >> 22)) & 1u;
                noise_ = (n >> 1) | (bit << 22);
                step.noise = static_cast<double>(2 * static_cast<int>(bit) - 1); // 1 or -1
                step.tremolo[1] = early.tremolo[1];
                step.vibrato[1] = early.vibrato[1];
            }
            step.tremolo[0] = late.tremolo[1];
            step.vibrato[0] = late.vibrato[1];
            if (j == 0) {
                step.active = earlyLanes_;
                step.groups = earlyGroups_;
            } else if (j == frames) {
                step.active = lateLanes_;
                step.groups = lateGroups_;
            } else {
                step.groups = allGroups_; // every lane
            }
            oplStepLanes(bank_, step);
            late = early;
            if (j + 1 < frames) early = oscillators(j + 1);
            if (j == 0) continue;

            double sum = 0.0;
            for (int ch = 0; ch < melodic; ++ch) {
                const double carrier = out[kOplCarrierLane + ch];
                if (additive[ch])
                    sum += carrier + prior[ch];
                else
                    sum += carrier;
            }
            if constexpr (kRhythm)
                sum += (prior[kHiHatLane] + out[kBassDrumCarrierLane] + prior[kSnareLane] + prior[kTomTomLane] +
                        prior[kCymbalLane]) *
                       kRhythmGain;

            // Truncated toward zero by the conversion, after clamping to the 16-bit range.
            const double sample = std::clamp(sum * volumeFactor, -kMaxSample, kMaxSample);
            const auto s = static_cast<std::int16_t>(sample);
            stereo[2 * (j - 1)] = s;
            stereo[2 * (j - 1) + 1] = s;
        }
    };
    if (rhythmMode_)
        run(std::true_type{});
    else
        run(std::false_type{});
    storeLanes();
}

} // namespace romp
