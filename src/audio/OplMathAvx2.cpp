// The synthesiser's batch evaluation four lanes at a time. Built with AVX2 enabled for this file
// alone and called only when the processor has it (see oplLanesAvailable).

#ifdef ROMP_OPL_AVX2

#include "audio/OplMath.h"

#include <immintrin.h>

namespace romp {
namespace {

struct OplAvx2Lane {
    static constexpr int kWidth = 4;
    __m256d v;
    static OplAvx2Lane splat(double x) { return {_mm256_set1_pd(x)}; }
    static OplAvx2Lane load(const double* p) { return {_mm256_load_pd(p)}; }
    static OplAvx2Lane loadBits(const std::uint64_t* p) {
        return {_mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)))};
    }
    static OplAvx2Lane loadUnaligned(const double* p) { return {_mm256_loadu_pd(p)}; }
    void store(double* p) const { _mm256_store_pd(p, v); }
    friend OplAvx2Lane operator+(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend OplAvx2Lane operator-(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend OplAvx2Lane operator*(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_mul_pd(a.v, b.v)}; }
    friend OplAvx2Lane operator/(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_div_pd(a.v, b.v)}; }
};

inline void quadrant(OplAvx2Lane t, std::int64_t shift, OplAvx2Lane& useCos, OplAvx2Lane& sign) {
    const __m256i q = _mm256_add_epi64(_mm256_castpd_si256(t.v), _mm256_set1_epi64x(shift));
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi64(q, 63), 31);
    useCos.v = _mm256_castsi256_pd(_mm256_shuffle_epi32(odd, _MM_SHUFFLE(3, 3, 1, 1)));
    sign.v = _mm256_castsi256_pd(_mm256_and_si256(_mm256_slli_epi64(q, 62), _mm256_set1_epi64x(INT64_MIN)));
}
// Every mask here has all bits of a lane alike, so the blend, which looks at the top bit, takes
// the same bits as and, and-not and or.
inline OplAvx2Lane select(OplAvx2Lane mask, OplAvx2Lane a, OplAvx2Lane b) {
    return {_mm256_blendv_pd(b.v, a.v, mask.v)};
}
inline OplAvx2Lane xorBits(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_xor_pd(a.v, b.v)}; }
inline OplAvx2Lane andBits(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_and_pd(a.v, b.v)}; }
inline OplAvx2Lane orBits(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_or_pd(a.v, b.v)}; }
inline OplAvx2Lane cmpGe(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ)}; }
inline OplAvx2Lane cmpLt(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
inline OplAvx2Lane cmpLe(OplAvx2Lane a, OplAvx2Lane b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
inline OplAvx2Lane truncated(OplAvx2Lane a) { return {_mm256_cvtepi32_pd(_mm256_cvttpd_epi32(a.v))}; }
inline bool anyBits(OplAvx2Lane a) { return _mm256_movemask_pd(a.v) != 0; }
inline OplAvx2Lane gather(const double* table, OplAvx2Lane t, std::uint64_t add, std::uint64_t mask) {
    const __m256i shifted = _mm256_add_epi64(_mm256_castpd_si256(t.v), _mm256_set1_epi64x(static_cast<long long>(add)));
    const __m256i index = _mm256_and_si256(shifted, _mm256_set1_epi64x(static_cast<long long>(mask)));
    return {_mm256_i64gather_pd(table, index, 8)};
}
inline OplAvx2Lane pow2Rounded32(OplAvx2Lane t) {
    const __m256i k = _mm256_srli_epi64(_mm256_castpd_si256(t.v), 5);
    return {_mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(k, _mm256_set1_epi64x(1023)), 52))};
}

} // namespace
} // namespace romp

#include "audio/OplMathKernel.h"

namespace romp {
namespace {

// The power of ten's table as pairs (nearest double, rest) side by side, so that one load fetches
// both entries of a lane.
struct Pow10Pairs {
    alignas(16) double v[2 * 513];
};
constexpr Pow10Pairs makePow10Pairs() {
    Pow10Pairs pairs{};
    for (int j = 0; j < 513; ++j) {
        pairs.v[2 * j] = oplk::kPow10TableHi[j];
        pairs.v[2 * j + 1] = oplk::kPow10TableLo[j];
    }
    return pairs;
}
constexpr Pow10Pairs kPow10Pairs = makePow10Pairs();

// The same entries as the generic gathers, from four loads of a pair each.
inline void pow10Entries(OplAvx2Lane t, OplAvx2Lane& hi, OplAvx2Lane& lo) {
    const __m256i wrapped =
        _mm256_and_si256(_mm256_add_epi64(_mm256_castpd_si256(t.v), _mm256_set1_epi64x(512)), _mm256_set1_epi64x(1023));
    // A lane whose operator is not heard may hold an attenuation beyond the table's range (below
    // 10^-8); its result is masked off, but its load must stay inside the table: held to the last
    // entry. Heard lanes (below 96 dB) always index within 0..512, so their entries are unchanged.
    const __m256i last = _mm256_set1_epi64x(512);
    const __m256i index = _mm256_blendv_epi8(wrapped, last, _mm256_cmpgt_epi64(wrapped, last));
    const __m128i low = _mm256_castsi256_si128(index);
    const __m128i high = _mm256_extracti128_si256(index, 1);
    const double* p = kPow10Pairs.v;
    const auto pair = [p](long long i) { return _mm_loadu_pd(p + 2 * i); };
    // (hi0, lo0, hi2, lo2) and (hi1, lo1, hi3, lo3).
    const __m256d a =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(pair(_mm_cvtsi128_si64(low))), pair(_mm_cvtsi128_si64(high)), 1);
    const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(pair(_mm_extract_epi64(low, 1))),
                                           pair(_mm_extract_epi64(high, 1)), 1);
    hi.v = _mm256_unpacklo_pd(a, b);
    lo.v = _mm256_unpackhi_pd(a, b);
}

} // namespace
} // namespace romp

namespace romp {

void oplOperatorsAvx2(const double* angle, const std::uint64_t* absMask, const double* total, double* out, int n) {
    oplk::operators<OplAvx2Lane>(angle, absMask, total, out, n);
}
void oplSinesAvx2(const double* x, double* out, int n, bool cosine) { oplk::sines<OplAvx2Lane>(x, out, n, cosine); }
void oplPowersOfTwoAvx2(const double* x, double* out, int n) { oplk::powersOfTwo<OplAvx2Lane>(x, out, n); }
void oplStepLanesAvx2(OplLaneBank& bank, const OplLaneStep& step) { oplk::stepLanes<OplAvx2Lane>(bank, step); }

} // namespace romp

#endif
