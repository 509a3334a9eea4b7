/*
 * Evaluates sines, cosines and powers of two and ten in lanes of doubles, and moves a lane bank's
 * envelopes from one state to the next. The scalar and SSE2 lane types below supply the arithmetic
 * and exact bit operations with which the kernel header's templates are instantiated. Single-value
 * functions run those templates one lane wide, while the batch functions choose a width from their
 * `lanes` argument. A step of the bank goes to the AVX2 code, which adds each lane's `delta` and
 * calls back into oplEnvelopeCrossed for a lane that reaches a limit; that in turn sets the next
 * state's limits through oplEnterEnvelope.
 */
#include "audio/OplMath.h"

#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ROMP_OPL_SSE2 1
#endif

namespace romp {
namespace {

// The value with the same bits: std::bit_cast where the standard library has it, the same copy
// made by memcpy where it does not (the browser build's older library).
template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    // Copying the bytes avoids reading an object through a pointer of another type, which the
    // language leaves undefined.
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

// One lane at a time; the bit operations act on the double's bit pattern.
struct OplScalarLane {
    static constexpr int kWidth = 1;
    double v;
    static OplScalarLane splat(double x) { return {x}; }
    static OplScalarLane load(const double* p) { return {*p}; }
    static OplScalarLane loadBits(const std::uint64_t* p) { return {bitCast<double>(*p)}; }
    void store(double* p) const { *p = v; }
    friend OplScalarLane operator+(OplScalarLane a, OplScalarLane b) { return {a.v + b.v}; }
    friend OplScalarLane operator-(OplScalarLane a, OplScalarLane b) { return {a.v - b.v}; }
    friend OplScalarLane operator*(OplScalarLane a, OplScalarLane b) { return {a.v * b.v}; }
    friend OplScalarLane operator/(OplScalarLane a, OplScalarLane b) { return {a.v / b.v}; }
};

// The low bits of t hold the quarter-turn number k in two's complement, and `shift` 1 turns sine
// into cosine by adding a quarter. An odd sum picks the cosine of the remainder, and bit 1, moved
// to bit 63, becomes the sign. For k = 2 and shift 0 the bits are 10: sine, negated, as sin(r + π)
// = −sin r. For k = −1 they are 11: cosine, negated.
inline void quadrant(OplScalarLane t, std::int64_t shift, OplScalarLane& useCos, OplScalarLane& sign) {
    const std::uint64_t q = bitCast<std::uint64_t>(t.v) + static_cast<std::uint64_t>(shift);
    useCos.v = bitCast<double>((q & 1u) ? ~std::uint64_t{0} : std::uint64_t{0});
    sign.v = bitCast<double>((q << 62) & (std::uint64_t{1} << 63));
}
// The mask must be all ones or all zeros, since a mixed one would splice bits of both values into
// an unrelated double.
inline OplScalarLane select(OplScalarLane mask, OplScalarLane a, OplScalarLane b) {
    const std::uint64_t m = bitCast<std::uint64_t>(mask.v);
    return {bitCast<double>((m & bitCast<std::uint64_t>(a.v)) | (~m & bitCast<std::uint64_t>(b.v)))};
}
inline OplScalarLane xorBits(OplScalarLane a, OplScalarLane b) {
    return {bitCast<double>(bitCast<std::uint64_t>(a.v) ^ bitCast<std::uint64_t>(b.v))};
}
inline OplScalarLane andBits(OplScalarLane a, OplScalarLane b) {
    return {bitCast<double>(bitCast<std::uint64_t>(a.v) & bitCast<std::uint64_t>(b.v))};
}
// table[(k + add) & mask] for the rounded integer k in t.
inline OplScalarLane gather(const double* table, OplScalarLane t, std::uint64_t add, std::uint64_t mask) {
    // The power of ten passes add 512 and mask 1023, so k = −512 reads entry 0 and k = 0 reads
    // entry 512. Unsigned wrap-around makes negative k work without a branch.
    return {table[(bitCast<std::uint64_t>(t.v) + add) & mask]};
}
// The rounded value's bits are 1.5 × 2^52 + k: a multiple of 32 plus k, so the shift gives k >> 5
// below the exponent bits that the final shift drops.
inline OplScalarLane pow2Rounded32(OplScalarLane t) {
    // Adding 1023 biases the exponent. For k = 40, k >> 5 is 1 and the result is 2.0. For k = −1
    // the shift rounds down to −1 and gives 0.5, which pairs with table entry 31 for 2^(−1/32).
    return {bitCast<double>(((bitCast<std::uint64_t>(t.v) >> 5) + 1023u) << 52)};
}

#ifdef ROMP_OPL_SSE2
// Two lanes in an SSE2 register.
struct OplSse2Lane {
    static constexpr int kWidth = 2;
    __m128d v;
    static OplSse2Lane splat(double x) { return {_mm_set1_pd(x)}; }
    // The aligned load and store need addresses that are multiples of 16; the 32-byte alignment
    // asked of batch arrays covers this.
    static OplSse2Lane load(const double* p) { return {_mm_load_pd(p)}; }
    static OplSse2Lane loadBits(const std::uint64_t* p) {
        return {_mm_castsi128_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(p)))};
    }
    void store(double* p) const { _mm_store_pd(p, v); }
    friend OplSse2Lane operator+(OplSse2Lane a, OplSse2Lane b) { return {_mm_add_pd(a.v, b.v)}; }
    friend OplSse2Lane operator-(OplSse2Lane a, OplSse2Lane b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend OplSse2Lane operator*(OplSse2Lane a, OplSse2Lane b) { return {_mm_mul_pd(a.v, b.v)}; }
    friend OplSse2Lane operator/(OplSse2Lane a, OplSse2Lane b) { return {_mm_div_pd(a.v, b.v)}; }
};

inline void quadrant(OplSse2Lane t, std::int64_t shift, OplSse2Lane& useCos, OplSse2Lane& sign) {
    const __m128i q = _mm_add_epi64(_mm_castpd_si128(t.v), _mm_set1_epi64x(shift));
    // Bit 0 moved to the top, then spread over the whole lane.
    const __m128i odd = _mm_srai_epi32(_mm_slli_epi64(q, 63), 31);
    // SSE2 has no 64-bit arithmetic shift, so the 32-bit one leaves the right mask only in each
    // lane's upper half. The shuffle copies that half over the lower one.
    useCos.v = _mm_castsi128_pd(_mm_shuffle_epi32(odd, _MM_SHUFFLE(3, 3, 1, 1)));
    sign.v = _mm_castsi128_pd(_mm_and_si128(_mm_slli_epi64(q, 62), _mm_set1_epi64x(INT64_MIN)));
}
inline OplSse2Lane select(OplSse2Lane mask, OplSse2Lane a, OplSse2Lane b) {
    // The and-not intrinsic inverts its first operand, so the mask has to come first.
    return {_mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v))};
}
inline OplSse2Lane xorBits(OplSse2Lane a, OplSse2Lane b) { return {_mm_xor_pd(a.v, b.v)}; }
inline OplSse2Lane andBits(OplSse2Lane a, OplSse2Lane b) { return {_mm_and_pd(a.v, b.v)}; }
inline OplSse2Lane gather(const double* table, OplSse2Lane t, std::uint64_t add, std::uint64_t mask) {
    const __m128i bits = _mm_castpd_si128(t.v);
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(bits));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bits, bits)));
    // SSE2 cannot load by a vector of indexes, so both go through general registers. _mm_set_pd
    // takes the high lane first.
    return {_mm_set_pd(table[(high + add) & mask], table[(low + add) & mask])};
}
inline OplSse2Lane pow2Rounded32(OplSse2Lane t) {
    const __m128i k = _mm_srli_epi64(_mm_castpd_si128(t.v), 5);
    return {_mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(k, _mm_set1_epi64x(1023)), 52))};
}
#endif

} // namespace
} // namespace romp

#include "audio/OplMathKernel.h"

namespace romp {

#ifdef ROMP_OPL_AVX2
// In OplMathAvx2.cpp, built for processors with AVX2.
void oplOperatorsAvx2(const double* angle, const std::uint64_t* absMask, const double* total, double* out, int n);
void oplSinesAvx2(const double* x, double* out, int n, bool cosine);
void oplPowersOfTwoAvx2(const double* x, double* out, int n);
void oplStepLanesAvx2(OplLaneBank& bank, const OplLaneStep& step);
#endif

// Running the batch kernel at width one is what keeps a single call bit-identical to a batch lane.
double oplSin(double x) { return oplk::sine(OplScalarLane{x}, 0).v; }
double oplCos(double x) { return oplk::sine(OplScalarLane{x}, 1).v; }
double oplExp2(double x) { return oplk::exp2(OplScalarLane{x}).v; }
double oplPow10(double x) { return oplk::pow10(OplScalarLane{x}).v; }

// Every four entries double the factor: entry 4 is 1.0, entry 8 is 2.0. The reference stays valid
// for the whole program because the table is static.
const std::array<double, 64>& oplEnvelopePowers() {
    // 2^((r − 4) / 4), correctly rounded.
    static constexpr std::array<double, 64> kPowers = {
        0.5,     0.5946035575013605, 0.7071067811865476, 0.8408964152537145,
        1.0,     1.189207115002721,  1.4142135623730951, 1.681792830507429,
        2.0,     2.378414230005442,  2.8284271247461903, 3.363585661014858,
        4.0,     4.756828460010884,  5.656854249492381,  6.727171322029716,
        8.0,     9.513656920021768,  11.313708498984761, 13.454342644059432,
        16.0,    19.027313840043536, 22.627416997969522, 26.908685288118864,
        32.0,    38.05462768008707,  45.254833995939045, 53.81737057623773,
        64.0,    76.10925536017415,  90.50966799187809,  107.63474115247546,
        128.0,   152.2185107203483,  181.01933598375618, 215.2694823049509,
        256.0,   304.4370214406966,  362.03867196751236, 430.5389646099018,
        512.0,   608.8740428813932,  724.0773439350247,  861.0779292198037,
        1024.0,  1217.7480857627863, 1448.1546878700494, 1722.1558584396073,
        2048.0,  2435.4961715255727, 2896.309375740099,  3444.3117168792146,
        4096.0,  4870.992343051145,  5792.618751480198,  6888.623433758429,
        8192.0,  9741.98468610229,   11585.237502960395, 13777.246867516858,
        16384.0, 19483.96937220458,  23170.47500592079,  27554.493735033717};
    return kPowers;
}

bool oplLanesAvailable(OplLanes lanes) {
    switch (lanes) {
    case OplLanes::One:
        return true;
    case OplLanes::Sse2:
#ifdef ROMP_OPL_SSE2
        // SSE2 is settled at compile time; only AVX2 is asked of the processor at run time.
        return true;
#else
        return false;
#endif
    case OplLanes::Avx2:
#ifdef ROMP_OPL_AVX2
        // Needed before the query in case this runs ahead of the runtime's own constructors;
        // repeating it does no harm.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
#else
        return false;
#endif
    }
    return false;
}

OplLanes oplBestLanes() {
    if (oplLanesAvailable(OplLanes::Avx2)) return OplLanes::Avx2;
    if (oplLanesAvailable(OplLanes::Sse2)) return OplLanes::Sse2;
    return OplLanes::One;
}

#if defined(ROMP_OPL_AVX2)
// Expands to the whole body of a batch function, returning from each branch. The AVX2 variant is a
// plain function compiled elsewhere, so its instructions stay out of this file. Nothing here
// checks the processor: the caller must pass a width that oplLanesAvailable accepts.
#define ROMP_OPL_DISPATCH(lanes, function, avx2, ...)                                                                  \
    switch (lanes) {                                                                                                   \
    case OplLanes::Avx2:                                                                                               \
        return avx2(__VA_ARGS__);                                                                                      \
    case OplLanes::Sse2:                                                                                               \
        return oplk::function<OplSse2Lane>(__VA_ARGS__);                                                               \
    default:                                                                                                           \
        return oplk::function<OplScalarLane>(__VA_ARGS__);                                                             \
    }
#elif defined(ROMP_OPL_SSE2)
// Without an AVX2 variant, a request for Avx2 runs the SSE2 lanes, with the same results.
#define ROMP_OPL_DISPATCH(lanes, function, avx2, ...)                                                                  \
    if (lanes != OplLanes::One) return oplk::function<OplSse2Lane>(__VA_ARGS__);                                       \
    return oplk::function<OplScalarLane>(__VA_ARGS__);
#else
#define ROMP_OPL_DISPATCH(lanes, function, avx2, ...)                                                                  \
    static_cast<void>(lanes);                                                                                          \
    return oplk::function<OplScalarLane>(__VA_ARGS__);
#endif

void oplOperators(OplLanes lanes, const double* angle, const std::uint64_t* absMask, const double* total, double* out,
                  int n) {
    ROMP_OPL_DISPATCH(lanes, operators, oplOperatorsAvx2, angle, absMask, total, out, n)
}
void oplSines(OplLanes lanes, const double* x, double* out, int n, bool cosine) {
    ROMP_OPL_DISPATCH(lanes, sines, oplSinesAvx2, x, out, n, cosine)
}
void oplPowersOfTwo(OplLanes lanes, const double* x, double* out, int n) {
    ROMP_OPL_DISPATCH(lanes, powersOfTwo, oplPowersOfTwoAvx2, x, out, n)
}

// Resets the delta and both limits before the switch, so nothing of the previous state lingers. An
// infinite limit is one that a finite level cannot reach. The level itself is left alone, which
// lets a release start from wherever the level stands.
void oplEnterEnvelope(OplLaneBank& b, int lane, std::uint8_t state) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    const auto l = static_cast<std::size_t>(lane);
    b.state[l] = state;
    // Stored as a full-width mask because the step ANDs it with the bits of doubles.
    b.sounding[l] = state == OplEnvelope::Off ? 0 : ~std::uint64_t{0};
    b.delta[l] = 0.0;
    b.upper[l] = kNever;
    b.lower[l] = -kNever;
    switch (state) {
    case OplEnvelope::Attack:
        // The level is an attenuation, so attack lowers it towards 0. With a step of 2.0, a level
        // of 3.0 goes to 1.0, then to −1.0, which meets the lower limit.
        b.delta[l] = -b.attackStep[l];
        b.lower[l] = 0.0;
        break;
    case OplEnvelope::Decay:
        b.delta[l] = b.decayStep[l];
        b.upper[l] = b.sustainTarget[l];
        break;
    case OplEnvelope::Sustain:
        // Any level is at or above minus infinity, so the upper test succeeds at once. The flag is
        // read only on entry: changing sustainOn during Sustain has no effect until the state is
        // entered again.
        if (!b.sustainOn[l]) b.upper[l] = -kNever; // released at the next step, the level as it is
        break;
    case OplEnvelope::Release:
        b.delta[l] = b.releaseStep[l];
        // The same 96 dB as the kernel's kSilence, at which a lane's output becomes 0.
        b.upper[l] = 96.0;
        break;
    default: // off: the level stays at silence
        break;
    }
}

// Runs after the step has stored the moved level, and the step reloads it afterwards. Overshoot is
// dropped by setting the exact limit: −1.0 at the end of attack becomes 0.0. One call makes one
// transition, and the new state's delta first counts in the next step.
void oplEnvelopeCrossed(OplLaneBank& b, int lane) {
    const auto l = static_cast<std::size_t>(lane);
    switch (b.state[l]) {
    case OplEnvelope::Attack:
        b.level[l] = 0.0;
        oplEnterEnvelope(b, lane, OplEnvelope::Decay);
        break;
    case OplEnvelope::Decay:
        b.level[l] = b.sustainTarget[l];
        oplEnterEnvelope(b, lane, b.sustainOn[l] ? OplEnvelope::Sustain : OplEnvelope::Release);
        break;
    case OplEnvelope::Sustain:
        // The level is not touched here, so release continues from the sustained value.
        oplEnterEnvelope(b, lane, OplEnvelope::Release);
        break;
    case OplEnvelope::Release:
        b.level[l] = 96.0;
        oplEnterEnvelope(b, lane, OplEnvelope::Off);
        break;
    // Off has a zero delta and infinite limits, so its lanes do not cross.
    default:
        break;
    }
}

void oplStepLanes(OplLaneBank& bank, const OplLaneStep& step) {
#if defined(ROMP_OPL_AVX2)
    // Unlike the batch functions this takes no width and makes no check, so the caller must have
    // confirmed AVX2 beforehand.
    oplStepLanesAvx2(bank, step);
#else
    // Not called: this build has no AVX2 variant.
    static_cast<void>(bank);
    static_cast<void>(step);
#endif
}

} // namespace romp
