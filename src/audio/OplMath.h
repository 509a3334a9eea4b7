#pragma once
// The synthesiser's own elementary functions: sine, cosine and powers of two and ten, computed
// with additions, subtractions and multiplications in a fixed order, exact bit operations and
// tables of constants only (no C library, no fused multiply-add), so that the synthesiser's output
// is the same bytes on every compiler, processor and system. Accurate to within one unit in the
// last place (and mostly correctly rounded) over the arguments the synthesiser uses: angles of a
// few turns, powers of two of exponents up to ±1000 and powers of ten of exponents from −8 to 0
// (the synthesiser's attenuations, 0 to 160 dB).
//
// The batch functions work several lanes at a time (SSE2 or AVX2 where the processor has them);
// every lane width gives the same bits as one lane at a time.

#include <array>
#include <cstdint>

namespace romp {

// Envelope states of an operator.
namespace OplEnvelope {
inline constexpr std::uint8_t Off = 0;
inline constexpr std::uint8_t Attack = 1;
inline constexpr std::uint8_t Decay = 2;
inline constexpr std::uint8_t Sustain = 3;
inline constexpr std::uint8_t Release = 4;
} // namespace OplEnvelope

double oplSin(double x);
double oplCos(double x);
double oplExp2(double x);
double oplPow10(double x);

// 2^((r - 4) / 4) for effective envelope rates r = 0..63: the envelope speed factors.
const std::array<double, 64>& oplEnvelopePowers();

// Lane widths of the batch evaluation.
enum class OplLanes : std::uint8_t { One, Sse2, Avx2 };

// Whether this build and processor can use `lanes`; One always can.
bool oplLanesAvailable(OplLanes lanes);
// The widest available.
OplLanes oplBestLanes();

// Batch evaluation over arrays of `n` values, `n` a multiple of 4, every array aligned to 32 bytes.
// Operators: out[i] = wave × 10^(−total[i] / 20) with wave = sin(angle[i]) with its bits masked by
// absMask[i]: all ones keeps it, 0x7FFF'FFFF'FFFF'FFFF gives |sin|. Then sines or cosines, and
// powers of two.
inline constexpr int kOplBatchAlign = 32;
void oplOperators(OplLanes lanes, const double* angle, const std::uint64_t* absMask, const double* total, double* out,
                  int n);
void oplSines(OplLanes lanes, const double* x, double* out, int n, bool cosine);
void oplPowersOfTwo(OplLanes lanes, const double* x, double* out, int n);

// The synthesiser's operators as lanes of arrays, stepped one sample at a time several lanes at
// once: lanes 0..8 hold the modulators of channels 0..8, lanes 9..17 their carriers, lanes 18 and
// 19 stay off and silent so that the lanes make five groups of four. Each step advances the early
// lanes (the modulators, and in rhythm mode the drums keyed by the noise) to one sample and the
// late lanes (the carriers) to the sample before it, so that a carrier takes its modulator's output
// of the same sample from the outputs before the step.
inline constexpr int kOplLaneCount = 20;
// A carrier's lane lies this many lanes past its modulator's.
inline constexpr int kOplCarrierLane = 9;

struct OplLaneBank {
    // Running state, as in OplOperator.
    alignas(kOplBatchAlign) double level[kOplLaneCount];
    alignas(kOplBatchAlign) double phase[kOplLaneCount];
    alignas(kOplBatchAlign) double out[kOplLaneCount];
    alignas(kOplBatchAlign) double prevOut[kOplLaneCount];
    std::uint8_t state[kOplLaneCount];
    // What the envelope's state means for a step: whether the operator sounds (is not off), what
    // it adds to the level, and the levels at or beyond which (upper) or at or below which (lower)
    // the state changes. Set by oplEnterEnvelope.
    alignas(kOplBatchAlign) std::uint64_t sounding[kOplLaneCount];
    alignas(kOplBatchAlign) double delta[kOplLaneCount];
    alignas(kOplBatchAlign) double upper[kOplLaneCount];
    alignas(kOplBatchAlign) double lower[kOplLaneCount];
    // The outputs before the last step, behind room for the lanes a carrier's lane reads back.
    alignas(kOplBatchAlign) double priorStore[12 + kOplLaneCount];
    double* prior() { return priorStore + 12; }
    const double* prior() const { return priorStore + 12; }

    // Constants of one render. Masks are all ones (true) or all zeros (false).
    double attackStep[kOplLaneCount];
    double decayStep[kOplLaneCount];
    double releaseStep[kOplLaneCount];
    double sustainTarget[kOplLaneCount];
    bool sustainOn[kOplLaneCount];
    alignas(kOplBatchAlign) double phaseFrequency[kOplLaneCount];
    alignas(kOplBatchAlign) double tlAttenuation[kOplLaneCount];
    alignas(kOplBatchAlign) double kslAttenuation[kOplLaneCount];
    alignas(kOplBatchAlign) std::uint64_t tremolo[kOplLaneCount];
    alignas(kOplBatchAlign) std::uint64_t vibrato[kOplLaneCount];
    alignas(kOplBatchAlign) std::uint64_t early[kOplLaneCount];
    // Modulation: the lane's own feedback, the noise, or the modulator's output nine lanes back;
    // none of them gives 0.
    alignas(kOplBatchAlign) std::uint64_t fedBack[kOplLaneCount];
    alignas(kOplBatchAlign) double feedbackFactor[kOplLaneCount];
    alignas(kOplBatchAlign) std::uint64_t noisy[kOplLaneCount];
    alignas(kOplBatchAlign) double noiseDepth[kOplLaneCount];
    bool noiseUsed = false; // whether any lane is noisy
    alignas(kOplBatchAlign) std::uint64_t modulated[kOplLaneCount];
    // The waveform: the bits kept of the sine, and whether each quarter of the period is heard.
    alignas(kOplBatchAlign) std::uint64_t signMask[kOplLaneCount];
    alignas(kOplBatchAlign) std::uint64_t quarter[4][kOplLaneCount];
    double dt = 0.0;
};

// Puts `lane` into envelope state `state` with what that state means for a step (see OplLaneBank),
// the lane's steps and sustain already set.
void oplEnterEnvelope(OplLaneBank& bank, int lane, std::uint8_t state);
// The step has taken `lane`'s level (now in bank.level) to where its state changes: finishes the
// level and enters the next state.
void oplEnvelopeCrossed(OplLaneBank& bank, int lane);

// One step: the lanes that move, and this step's oscillator values and noise. Index 0 of the
// oscillator values belongs to the late lanes, index 1 to the early ones; an operator without
// tremolo or vibrato does without them.
struct OplLaneStep {
    const std::uint64_t* active = nullptr; // by lane; null: every lane
    unsigned groups = 0;                   // bit g: lanes 4g..4g+3 are looked at
    double tremolo[2] = {0.0, 0.0};
    double vibrato[2] = {1.0, 1.0};
    double noise = 0.0;
};

// Copies the outputs to `prior`, then advances every active lane of the groups named. AVX2 only:
// called only where oplLanesAvailable(OplLanes::Avx2).
void oplStepLanes(OplLaneBank& bank, const OplLaneStep& step);

} // namespace romp
