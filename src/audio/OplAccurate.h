#pragma once
// The accurate OPL2 core: the YM3812 as the chip computes it, in integers only, so that its bytes
// are the same on every compiler, processor and system. It runs at the chip's own sample rate
// (3 579 545 Hz / 72, about 49 716 Hz) and works the way the chip does: a logarithmic quarter-sine
// table and an exponent table, every attenuation (envelope, total level, key scaling, tremolo)
// added in the log domain in steps of 0.1875 dB, the envelope generator stepped by a global
// counter at rates from the register values, a 19-bit phase accumulator per operator driven by
// the frequency number, block and multiplier, the chip's vibrato and tremolo oscillators,
// feedback from the average of the modulator's last two outputs, the four waveforms behind their
// enable bit, the noise generator and the rhythm section's phase combinations, and the floating
// point DAC (10-bit mantissa, 3-bit exponent). An operator's negative half is its magnitude
// negated, so that a silent operator gives exactly 0; the channels are summed, the five drums at
// twice an operator's level.
//
// The chip's samples reach the output rate by linear interpolation in integers: output frames
// step through chip time by 3 579 545 / (72 × rate) samples, held in 32.32 fixed point (rounded
// down once, at construction: at 44 100 Hz the pitch is low by less than 10^-9), and each takes
// the two chip samples around it weighted by the top 16 bits of its fraction.
//
// Same use as OplChip: the owner writes registers and pulls blocks of samples with `render`.

#include "audio/OplLayout.h"
#include "audio/OplMath.h"

#include <array>
#include <cstdint>

namespace romp {

inline constexpr std::int32_t kOplChipClock = 3579545; // Hz; the chip makes one sample per 72 clocks
inline constexpr std::int32_t kOplClocksPerSample = 72;

// One envelope rate as the envelope generator's counter test: a step happens on the samples where
// (counter & mask) is 0, by the pattern row's entry (counter >> shift) & 7, shifted left by boost.
struct OplEnvelopeRate {
    std::uint32_t mask = 0;
    std::uint8_t shift = 0;
    std::uint8_t boost = 0;
    std::uint8_t pattern = 8; // row of the increment patterns; 8: no change
    std::uint8_t rate = 0;    // effective rate 0..63
};

// One operator: its registers, then what the core keeps while it plays.
struct OplAccurateOperator : OplOperatorRegisters {
    // Running state.
    std::uint8_t keys = 0;        // bit 0: keyed by its channel, bit 1: keyed as a drum
    std::uint8_t state = 0;       // OplEnvelope states: Off, Attack, Decay, Sustain, Release
    std::uint16_t envelope = 511; // attenuation in 0.1875 dB steps: 0 loudest, 511 silent
    std::uint32_t phase = 0;      // 19 bits; the top ten are the position in the wave
    std::int32_t out = 0;         // last output, −4084..4084
    std::int32_t prevOut = 0;     // the output before it

    // Derived from the registers (kept current by every write that changes them).
    std::uint32_t phaseStep = 0;   // phase advance per sample without vibrato
    std::uint16_t levelOffset = 0; // total level and key scaling, 0.1875 dB steps
    std::uint8_t wave = 0;         // waveform as heard (0 unless waveform select is on)
    std::uint8_t sustainLevel = 0; // the decay ends where envelope >> 4 reaches it (31 for sl = 15)
    // The envelope rate of each state (OplEnvelope numbers), from the register values and the
    // channel's key scale.
    std::array<OplEnvelopeRate, 5> rates{};
};

struct OplAccurateChannel {
    std::uint16_t fnum = 0;
    std::uint8_t block = 0;
    bool keyOn = false;
    std::uint8_t feedback = 0;
    bool additive = false;
};

class OplAccurate {
public:
    // `rate` below 1 becomes 44 100.
    explicit OplAccurate(std::int32_t rate = 44100);

    // Silences the chip: every register, flag, phase and envelope back to its start value.
    void reset();

    void writeRegister(std::uint8_t reg, std::uint8_t value);

    // Writes `frames` stereo frames (left and right equal) into `stereo` (2 × frames values).
    // `volume` is clamped to 0..2.
    void render(std::int16_t* stereo, int frames, float volume);

    // Writes `samples` of the chip's own output (its DAC values at the chip rate) into `out`.
    // Not to be mixed with `render` on one chip: both move the same clock.
    void renderChipRate(std::int16_t* out, int samples);

    std::int32_t rate() const { return rate_; }
    bool waveformSelectEnable() const { return waveformSelectEnable_; }
    bool rhythmMode() const { return rhythmMode_; }
    bool noteSelect() const { return noteSelect_; }
    std::uint32_t sampleCounter() const { return counter_; }
    const OplAccurateOperator& op(int index) const { return ops_[static_cast<std::size_t>(index)]; }
    const OplAccurateChannel& channel(int index) const { return channels_[static_cast<std::size_t>(index)]; }

    // The chip's tables: the logarithmic quarter sine, −log2(sin((i + 0.5) × π / 512)) × 256, and
    // the exponent table, (2^(i / 256) − 1) × 1024, both rounded, for i = 0..255.
    static const std::array<std::uint16_t, 256>& logSineTable();
    static const std::array<std::uint16_t, 256>& exponentTable();

private:
    static constexpr int kBlock = 128; // chip samples computed at a time

    void keyOperator(int index, std::uint8_t bit, bool on);
    void updateOperator(int index);
    void updateChannel(int channel);
    // Adds `n` (≤ kBlock) chip samples into `mix`, starting at the present counter.
    void generate(std::int32_t* mix, int n);
    template <int K>
    void generateChannels(const int* channels, std::int32_t* mix, int n);
    void generateRhythm(std::int32_t* mix, int n);
    std::int16_t nextChipSample();

    std::int32_t rate_ = 44100;
    std::uint64_t step_ = 0; // chip samples per output frame, 32.32 fixed point

    bool waveformSelectEnable_ = false;
    bool rhythmMode_ = false;
    bool noteSelect_ = false;
    bool amDepth_ = false;
    bool vibDepth_ = false;
    std::uint8_t drumBits_ = 0;
    std::uint32_t counter_ = 0; // chip samples since reset: the envelope and vibrato clock
    std::uint16_t amStep_ = 0;  // tremolo position 0..209, one step every 64 samples
    std::uint8_t amTick_ = 0;   // samples into the present tremolo step
    std::uint32_t noise_ = 1;   // 23-bit noise shift register
    std::array<OplAccurateOperator, kOplOperatorCount> ops_{};
    std::array<OplAccurateChannel, kOplChannelCount> channels_{};

    // The present block's per-sample oscillator values.
    std::array<std::uint8_t, kBlock> tremolo_{};
    std::array<std::uint8_t, kBlock> noiseBits_{};

    // Resampling state: the chip samples before and after the next output frame and where the
    // frame lies between them, a 32-bit fraction.
    std::int32_t before_ = 0;
    std::int32_t after_ = 0;
    std::uint64_t position_ = 0;
    bool primed_ = false;
    std::array<std::int16_t, kBlock> chipSamples_{};
    int chipSampleCount_ = 0;
    int chipSampleIndex_ = 0;
};

} // namespace romp
