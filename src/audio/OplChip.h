#pragma once
// The OPL2 FM synthesiser: the register model of the AdLib chip (18 operators in 9 channels,
// envelopes, waveforms, vibrato, tremolo, noise and rhythm mode) computed per output sample in
// double precision with sines and decibel arithmetic, using the synthesiser's own functions
// (OplMath.h) so that the output is the same on every system. It does not know the time: the owner writes
// registers and pulls blocks of samples with `render`.

#include "audio/OplLayout.h"
#include "audio/OplMath.h"

#include <array>
#include <cstdint>

namespace romp {

// One operator: its registers, then what the synthesiser keeps while it plays.
struct OplOperator : OplOperatorRegisters {
    // Running state.
    bool keyOn = false;
    double phase = 0.0;  // position in the wave, 0 <= phase < 1024
    double level = 96.0; // envelope attenuation in dB: 0 loudest, 96 silent
    std::uint8_t state = OplEnvelope::Off;
    double out = 0.0;     // last output
    double prevOut = 0.0; // the output before it
};

struct OplChannel {
    std::uint16_t fnum = 0;    // 10 bits
    std::uint8_t block = 0;    // 0..7
    bool keyOn = false;        // 0xB0 bit 5 as last written
    std::uint8_t feedback = 0; // 0..7
    bool additive = false;     // true: both operators are heard; false: the first modulates the second
};

class OplChip {
public:
    // `rate` below 1 becomes 44 100.
    explicit OplChip(std::int32_t rate = 44100);

    // Silences the chip: every register, flag, phase and envelope back to its start value.
    void reset();

    void writeRegister(std::uint8_t reg, std::uint8_t value);

    // Writes `frames` stereo frames (left and right equal) into `stereo` (2 × frames values).
    // `volume` is clamped to 0..2.
    void render(std::int16_t* stereo, int frames, float volume);

    // The lane width of the per-sample batch evaluation: the widest the processor has after
    // construction. Every width gives the same samples; false when `lanes` is not available.
    bool useLanes(OplLanes lanes);
    OplLanes lanes() const { return lanes_; }

    std::int32_t rate() const { return rate_; }
    double dt() const { return dt_; }
    bool waveformSelectEnable() const { return waveformSelectEnable_; }
    bool rhythmMode() const { return rhythmMode_; }
    std::uint8_t drumBits() const { return drumBits_; }
    bool amDepth() const { return amDepth_; }
    bool vibDepth() const { return vibDepth_; }
    double tremoloPhase() const { return tremoloPhase_; }
    std::uint32_t noise() const { return noise_; }
    const OplOperator& op(int index) const { return ops_[static_cast<std::size_t>(index)]; }
    const OplChannel& channel(int index) const { return channels_[static_cast<std::size_t>(index)]; }

private:
    // Values that depend only on register contents, kept up to date by `writeRegister` so the
    // per-sample work does not recompute them. Each is computed exactly as the per-sample formula
    // would, so the output is the same to the last bit.
    struct OperatorCache {
        double frequency = 0.0;      // Hz before vibrato
        double phaseFrequency = 0.0; // 1024 × frequency: phase advance per second before vibrato
        double attackStep = 0.0;     // dB per sample in attack
        double decayStep = 0.0;      // dB per sample in decay
        double releaseStep = 0.0;    // dB per sample in release
        double sustainTarget = 0.0;
        double tlAttenuation = 0.0;  // 0.75 × tl
        double kslAttenuation = 0.0; // key-scale attenuation
        int channel = 0;
    };

    void keyOperator(int index, bool on);
    void updateOperatorCache(int index);
    void updateChannelCache(int channel);

    // The heard operators whose modulation is known, evaluated together: the carriers of one
    // sample with the modulators of the next.
    struct Batch {
        static constexpr int kCapacity = 24; // 18 operators, a spare lane and padding
        alignas(kOplBatchAlign) double angle[kCapacity];
        alignas(kOplBatchAlign) std::uint64_t absMask[kCapacity];
        alignas(kOplBatchAlign) double total[kCapacity];
        alignas(kOplBatchAlign) double wave[kCapacity];
        std::int8_t waveOperator[kCapacity];
        int waves = 0;
    };
    // This sample's tremolo (dB) and vibrato (frequency factor) at index 1; at index 0 the values
    // for an operator without them, so an operator picks its own by its flag.
    struct Oscillators {
        double tremolo[2] = {0.0, 0.0};
        double vibrato[2] = {1.0, 1.0};
    };
    // Advances operator `index` by one sample: envelope and phase; a heard output is queued in
    // `batch` and stored by `finishBatch`, a silent one is set to 0 at once.
    void stepOperator(int index, double modulation, const Oscillators& lfo, Batch& batch);
    void finishBatch(Batch& batch);
    // Steps the operators whose modulation is known before the sample: the modulators (fed back
    // from their own last outputs), and in rhythm mode the drums driven by the sample's noise.
    template <bool Rhythm>
    void stepModulators(const Oscillators& lfo, Batch& batch);
    double channelFeedback(int modulator) const;

    // The operators into the lanes before a render, with the render's constants; back afterwards.
    void loadLanes();
    void storeLanes();

    std::int32_t rate_ = 44100;
    double dt_ = 1.0 / 44100.0;
    bool waveformSelectEnable_ = false;
    bool rhythmMode_ = false;
    std::uint8_t drumBits_ = 0;
    bool amDepth_ = false;
    bool vibDepth_ = false;
    double tremoloPhase_ = 0.0;
    double vibratoPhase_ = 0.0;
    std::uint32_t noise_ = 1;
    std::array<OplOperator, kOplOperatorCount> ops_{};
    std::array<OplChannel, kOplChannelCount> channels_{};

    std::array<OperatorCache, kOplOperatorCount> cache_{};
    std::array<double, 64> attackSteps_{};   // by effective rate
    std::array<double, 64> envelopeSteps_{}; // decay and release, by effective rate
    OplLanes lanes_ = OplLanes::One;
    // Per render, one operator at a time: each operator's waveform as heard and each channel's
    // feedback factor.
    std::array<std::uint8_t, kOplOperatorCount> waveform_{};
    std::array<double, kOplChannelCount> feedback_{};
    std::uint32_t idle_ = 0; // bit i: operator i is off and silent through this render
    // The operators during a render with AVX2 (see OplLaneBank), with the lanes the first step
    // moves (the early ones) and the last (the late ones); the steps between move all of them.
    OplLaneBank bank_{};
    alignas(kOplBatchAlign) std::uint64_t earlyLanes_[kOplLaneCount] = {};
    alignas(kOplBatchAlign) std::uint64_t lateLanes_[kOplLaneCount] = {};
    unsigned earlyGroups_ = 0; // bit g: group g has a lane that is early and not idle
    unsigned allGroups_ = 0;
    unsigned lateGroups_ = 0;
    double tremoloAdvance_ = 0.0;
    double vibratoAdvance_ = 0.0;
};

} // namespace romp
