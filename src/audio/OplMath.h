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

} // namespace romp
