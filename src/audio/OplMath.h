#pragma once
// The synthesiser's own elementary functions: sine, cosine and powers of two and ten, computed
// with additions, subtractions and multiplications in a fixed order only (no C library, no fused
// multiply-add), so that the synthesiser's output is the same bytes on every compiler, processor
// and system. Accurate to about one unit in the last place over the arguments the synthesiser
// uses (angles of a few turns, powers between 2^-64 and 2^64).
//
// The batch function computes the operator outputs of one sample several lanes at a time (SSE2 or
// AVX2 where the processor has them); every lane width gives the same bits as one lane at a time.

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

// Batch evaluation over arrays of `n` values, `n` a multiple of 4, every array aligned to 32 bytes:
// wave[i] = sin(angle[i]), or |sin(angle[i])| where absMask[i] is 0x7FFF'FFFF'FFFF'FFFF (all ones
// keeps the sign); attenuation[i] = 10^(−total[i] / 20); sine or cosine; powers of two.
inline constexpr int kOplBatchAlign = 32;
void oplOperators(OplLanes lanes, const double* angle, const std::uint64_t* absMask, const double* total, double* out,
                  int n); // wave × attenuation
void oplWaves(OplLanes lanes, const double* angle, const std::uint64_t* absMask, double* wave, int n);
void oplAttenuations(OplLanes lanes, const double* total, double* attenuation, int n);
void oplSines(OplLanes lanes, const double* x, double* out, int n, bool cosine);
void oplPowersOfTwo(OplLanes lanes, const double* x, double* out, int n);

} // namespace romp
