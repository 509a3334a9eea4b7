#pragma once
// The arithmetic of the synthesiser's sine and powers, written once for every lane width. A lane
// type P supplies + − × / on doubles (each rounded once, to nearest), P::splat, load and store, and
// a few exact bit operations: quadrant (the low bits of a rounded integer as a select mask and a
// sign bit), select, xorBits, andBits, gather (a table entry indexed by the low bits of a rounded
// integer k) and pow2Rounded32 (2^(k >> 5)). Every lane width therefore computes the same bits.
// The operators' lanes (stepLanes) need besides orBits, comparisons giving masks (cmpGe, cmpLt,
// cmpLe), truncated (toward zero, for values below 2^31), anyBits and
// P::loadUnaligned; only the AVX2 lane type has them.
//
// Included by the files that instantiate it, each with its own lane types; everything here has
// internal linkage so that code built for one instruction set never stands in for another. Those
// files are built without contraction into fused multiply-adds.

#include "audio/OplMath.h"
#include "audio/OplMathTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The kernels are inlined into the batch loops even where several vectors go side by side.
#if defined(__GNUC__)
#define ROMP_OPLK_INLINE inline __attribute__((always_inline))
#else
#define ROMP_OPLK_INLINE inline
#endif

namespace romp {
namespace {
namespace oplk {

// Adding and subtracting 1.5 × 2^52 rounds a double below 2^51 in magnitude to the nearest integer;
// the sum's low bits hold that integer in two's complement.
constexpr double kRound = 0x1.8p52;

// π/2 in three parts: the first two have 33 significant bits, so their products with a quadrant
// number below 2^20 are exact.
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;

// Taylor coefficients (−1)^k / (2k+1)! and (−1)^k / (2k)!: enough terms for 2^-63 on |r| ≤ π/4.
constexpr double kSin3 = -0x1.5555555555555p-3;
constexpr double kSin5 = 0x1.1111111111111p-7;
constexpr double kSin7 = -0x1.a01a01a01a01ap-13;
constexpr double kSin9 = 0x1.71de3a556c734p-19;
constexpr double kSin11 = -0x1.ae64567f544e4p-26;
constexpr double kSin13 = 0x1.6124613a86d09p-33;
constexpr double kSin15 = -0x1.ae7f3e733b81fp-41;
constexpr double kSin17 = 0x1.952c77030ad4ap-49;
constexpr double kSin19 = -0x1.2f49b46814157p-57;
constexpr double kCos4 = 0x1.5555555555555p-5;
constexpr double kCos6 = -0x1.6c16c16c16c17p-10;
constexpr double kCos8 = 0x1.a01a01a01a01ap-16;
constexpr double kCos10 = -0x1.27e4fb7789f5cp-22;
constexpr double kCos12 = 0x1.1eed8eff8d898p-29;
constexpr double kCos14 = -0x1.93974a8c07c9dp-37;
constexpr double kCos16 = 0x1.ae7f3e733b81fp-45;
constexpr double kCos18 = -0x1.6827863b97d97p-53;
constexpr double kCos20 = 0x1.e542ba4020225p-62;

// ln 2.
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// 2^(j/32) for j = 0..31 as a double and the rest.
constexpr double kExp2TableHi[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0, 0x1.172b83c7d517bp+0,
    0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0, 0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0,
    0x1.3dea64c123422p+0, 0x1.44e086061892dp+0, 0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0,
    0x1.6247eb03a5585p+0, 0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0, 0x1.ae89f995ad3adp+0,
    0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0, 0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0,
    0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0};
constexpr double kExp2TableLo[32] = {0x0.0p+0,
                                     0x1.d73e2a475b465p-55,
                                     0x1.8a62e4adc610bp-54,
                                     -0x1.6c51039449b3ap-54,
                                     -0x1.19041b9d78a76p-55,
                                     0x1.e016e00a2643cp-54,
                                     0x1.9b07eb6c70573p-54,
                                     0x1.612e8afad1255p-55,
                                     0x1.6f46ad23182e4p-55,
                                     -0x1.63aeabf42eae2p-54,
                                     0x1.ada0911f09ebcp-55,
                                     0x1.89b7a04ef80d0p-59,
                                     0x1.d4397afec42e2p-56,
                                     -0x1.07abe1db13cadp-55,
                                     0x1.6324c054647adp-54,
                                     -0x1.383c17e40b497p-54,
                                     -0x1.bdd3413b26456p-54,
                                     -0x1.16e4786887a99p-55,
                                     -0x1.41577ee04992fp-55,
                                     -0x1.d4c1dd41532d8p-54,
                                     0x1.6e9f156864b27p-54,
                                     -0x1.75fc781b57ebcp-57,
                                     0x1.c7c46b071f2bep-56,
                                     -0x1.d2f6edb8d41e1p-54,
                                     0x1.7a1cd345dcc81p-54,
                                     -0x1.5584f7e54ac3bp-56,
                                     0x1.11065895048ddp-55,
                                     0x1.503cbd1e949dbp-56,
                                     0x1.2ed02d75b3707p-55,
                                     -0x1.1a5cd4f184b5cp-54,
                                     -0x1.e9c23179c2893p-54,
                                     0x1.9d3e12dd8a18bp-54};
// (ln 2)^k / k! for k = 1..8: 2^f − 1 for |f| ≤ 1/64 to 2^-70.
constexpr double kExp2[8] = {0x1.62e42fefa39efp-1,  0x1.ebfbdff82c58fp-3,  0x1.c6b08d704a0c0p-5,
                             0x1.3b2ab6fba4e77p-7,  0x1.5d87fe78a6731p-10, 0x1.430912f86c787p-13,
                             0x1.ffcbfc588b0c7p-17, 0x1.62c0223a5c824p-20};

// sin(x + shift × π/2), shift 0 or 1, for |x| below 2^20.
template <class P>
ROMP_OPLK_INLINE P sine(P x, std::int64_t shift) {
    const P t = x * P::splat(kTwoOverPi) + P::splat(kRound);
    const P k = t - P::splat(kRound);
    // r = x − k π/2 as rh + rl. a is exact (the product is exact and the two nearly cancel).
    const P a = x - k * P::splat(kHalfPi1);
    const P b = k * P::splat(kHalfPi2);
    const P r1 = a - b;
    const P bv = r1 - a;
    const P av = r1 - bv;
    const P e = (a - av) - (b + bv);
    const P lo = e - k * P::splat(kHalfPi3);
    const P rh = r1 + lo;
    const P rl = lo - (rh - r1);
    const P z = rh * rh;

    // sin(rh + rl) = rh + rh z S(z) + rl (1 − z/2).
    // The polynomials by Estrin's scheme: a short chain of dependent steps.
    const P z2 = z * z;
    const P z4 = z2 * z2;
    const P z8 = z4 * z4;
    const P s01 = P::splat(kSin3) + P::splat(kSin5) * z;
    const P s23 = P::splat(kSin7) + P::splat(kSin9) * z;
    const P s45 = P::splat(kSin11) + P::splat(kSin13) * z;
    const P s67 = P::splat(kSin15) + P::splat(kSin17) * z;
    const P s = ((s01 + s23 * z2) + (s45 + s67 * z2) * z4) + P::splat(kSin19) * z8;
    const P sinValue = rh + ((rh * z) * s + rl * (P::splat(1.0) - P::splat(0.5) * z));

    // cos(rh + rl) = 1 − z/2 + z² C(z) − rh rl, with the rounding of 1 − z/2 carried along.
    const P c01 = P::splat(kCos4) + P::splat(kCos6) * z;
    const P c23 = P::splat(kCos8) + P::splat(kCos10) * z;
    const P c45 = P::splat(kCos12) + P::splat(kCos14) * z;
    const P c67 = P::splat(kCos16) + P::splat(kCos18) * z;
    const P c = ((c01 + c23 * z2) + (c45 + c67 * z2) * z4) + P::splat(kCos20) * z8;
    const P hz = P::splat(0.5) * z;
    const P w = P::splat(1.0) - hz;
    const P cosValue = w + (((P::splat(1.0) - w) - hz) + (z2 * c - rh * rl));

    P useCos;
    P sign;
    quadrant(t, shift, useCos, sign);
    return xorBits(select(useCos, cosValue, sinValue), sign);
}

// 2^(yh + yl) for |yh| ≤ 1000 and |yl| tiny beside it: 2^(k/32) from the table times 2^f,
// |f| ≤ 1/64, by its Taylor series.
template <class P>
inline P exp2Sum(P yh, P yl) {
    const P t = yh * P::splat(32.0) + P::splat(kRound);
    const P k = t - P::splat(kRound);
    const P f = yh - k * P::splat(1.0 / 32.0); // exact
    const P f2 = f * f;
    const P q01 = P::splat(kExp2[0]) + P::splat(kExp2[1]) * f;
    const P q23 = P::splat(kExp2[2]) + P::splat(kExp2[3]) * f;
    const P q45 = P::splat(kExp2[4]) + P::splat(kExp2[5]) * f;
    const P q67 = P::splat(kExp2[6]) + P::splat(kExp2[7]) * f;
    const P q = (q01 + q23 * f2) + (q45 + q67 * f2) * (f2 * f2);
    // 2^(f + yl) − 1, yl to first order.
    const P p = q * f + yl * P::splat(kLn2);
    const P hi = gather(kExp2TableHi, t, 0, 31);
    const P lo = gather(kExp2TableLo, t, 0, 31);
    return (hi + (lo + hi * p)) * pow2Rounded32(t);
}

template <class P>
inline P exp2(P x) {
    return exp2Sum(x, P::splat(0.0));
}

// The table entries 10^(k/64) of the rounded integer k in t, as the nearest double and the rest.
// A lane type may bring its own way of fetching them.
template <class P>
inline void pow10Entries(P t, P& hi, P& lo) {
    hi = gather(kPow10TableHi, t, 512, 1023);
    lo = gather(kPow10TableLo, t, 512, 1023);
}

// 10^x for −8 ≤ x ≤ 0: 10^(k/64) from the table times 10^r, |r| ≤ 1/128, by its Taylor series.
template <class P>
ROMP_OPLK_INLINE P pow10(P x) {
    const P t = x * P::splat(64.0) + P::splat(kRound);
    const P k = t - P::splat(kRound);
    const P r = x - k * P::splat(1.0 / 64.0); // exact
    const P r2 = r * r;
    const P q01 = P::splat(kPow10[0]) + P::splat(kPow10[1]) * r;
    const P q23 = P::splat(kPow10[2]) + P::splat(kPow10[3]) * r;
    const P q45 = P::splat(kPow10[4]) + P::splat(kPow10[5]) * r;
    const P q67 = P::splat(kPow10[6]) + P::splat(kPow10[7]) * r;
    const P p = ((q01 + q23 * r2) + (q45 + q67 * r2) * (r2 * r2)) * r; // 10^r − 1
    // The table's index is k + 512, from the low bits of the rounded value.
    P hi;
    P lo;
    pow10Entries(t, hi, lo);
    return hi + (lo + hi * p);
}

// The batches, n a multiple of P's width. Operators: out[i] = wave(angle[i]) × 10^(−total[i] / 20).
template <class P>
inline void operators(const double* angle, const std::uint64_t* absMask, const double* total, double* out, int n) {
    for (int i = 0; i < n; i += P::kWidth) {
        const P wave = andBits(sine(P::load(angle + i), 0), P::loadBits(absMask + i));
        const P negated = xorBits(P::load(total + i), P::splat(-0.0));
        (wave * pow10(negated / P::splat(20.0))).store(out + i);
    }
}

// The operators' lanes (see OplLaneBank): the arithmetic of each lane in the same order as one
// operator at a time, with the wrapping of the phase and the waveform's quarters selected by masks
// in place of branches. The envelope adds its state's step; the rare lane whose state changes is
// finished one at a time (oplEnvelopeCrossed).
constexpr double kSilence = 96.0;
constexpr double kPhaseRange = 1024.0;
constexpr double kTwoPi = 2.0 * 0x1.921fb54442d18p+1;

// x modulo 1024 with the sign of x: x minus its whole periods, both exact. For |x| below 2^41.
template <class P>
inline P wrapPhase(P x) {
    return x - truncated(x * P::splat(1.0 / kPhaseRange)) * P::splat(kPhaseRange);
}

// The same for |x| < 2048, with shorter steps: x minus −1024, 0 or 1024, exact.
template <class P>
inline P wrapPhaseWithinTwoPeriods(P x) {
    const P period = P::splat(kPhaseRange);
    const P below = andBits(cmpLe(x, P::splat(-kPhaseRange)), P::splat(-kPhaseRange));
    return x - select(cmpGe(x, period), period, below);
}

// The same for 0 <= x <= 2048, with shorter steps: x minus 1024 once or twice, each exact.
template <class P>
inline P wrapPhaseBelowTwoPeriods(P x) {
    const P period = P::splat(kPhaseRange);
    const P once = x - andBits(cmpGe(x, period), period);
    return once - andBits(cmpGe(x, P::splat(2.0 * kPhaseRange)), period);
}

// Lanes i.. of one step; `Partial`: only the lanes the step names as active move; `Noise`: some
// lanes take the noise as their modulation (in rhythm mode).
template <class P, bool Partial, bool Noise>
inline void stepLaneVector(OplLaneBank& b, const OplLaneStep& s, int i) {
    const P zero = P::splat(0.0);
    const P level = P::load(b.level + i);
    const P out = P::load(b.out + i);
    const P prevOut = P::load(b.prevOut + i);
    const P oldPhase = P::load(b.phase + i);
    const P early = P::loadBits(b.early + i);
    P moving = P::loadBits(b.sounding + i); // the state before the step decides
    P active = zero;
    if constexpr (Partial) {
        active = P::loadBits(s.active + i);
        moving = andBits(moving, active);
    }

    // Envelope: attack adds its negated step, which is the same as subtracting it.
    const P moved = level + P::load(b.delta + i);
    P crossed = orBits(cmpGe(moved, P::load(b.upper + i)), cmpLe(moved, P::load(b.lower + i)));
    P newLevel = moved;
    if constexpr (Partial) {
        crossed = andBits(crossed, active);
        newLevel = select(active, moved, level);
    }
    if (anyBits(crossed)) {
        newLevel.store(b.level + i);
        alignas(kOplBatchAlign) double flags[P::kWidth];
        crossed.store(flags);
        for (int k = 0; k < P::kWidth; ++k) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &flags[k], sizeof bits);
            if (bits != 0) oplEnvelopeCrossed(b, i + k);
        }
        newLevel = P::load(b.level + i);
    }

    // Phase: an operator that is off keeps it.
    const P vibratoValue = select(early, P::splat(s.vibrato[1]), P::splat(s.vibrato[0]));
    const P vibrato = select(P::loadBits(b.vibrato + i), vibratoValue, P::splat(1.0));
    // The phase advances by less than a period but at the highest notes and the lowest rates.
    P phase = oldPhase + (P::load(b.phaseFrequency + i) * vibrato) * P::splat(b.dt);
    if (anyBits(cmpGe(phase, P::splat(2.0 * kPhaseRange))))
        phase = wrapPhase(phase);
    else
        phase = wrapPhaseBelowTwoPeriods(phase);

    // Modulation and the position in the wave, made non-negative by adding 1024 and wrapping again.
    const P feedback = ((out + prevOut) * P::splat(0.5)) * P::load(b.feedbackFactor + i);
    const P modulator = P::loadUnaligned(b.prior() + i - kOplCarrierLane);
    P modulation =
        orBits(andBits(P::loadBits(b.fedBack + i), feedback), andBits(P::loadBits(b.modulated + i), modulator));
    if constexpr (Noise)
        modulation =
            orBits(modulation, andBits(P::loadBits(b.noisy + i), P::splat(s.noise) * P::load(b.noiseDepth + i)));
    // Mostly within a period either side of 0 (always but where a modulator feeds back strongly);
    // the sum with 1024 lies between 0 and 2048.
    const P x = modulation * P::splat(kPhaseRange) + phase;
    P r;
    if (anyBits(orBits(cmpGe(x, P::splat(2.0 * kPhaseRange)), cmpLe(x, P::splat(-2.0 * kPhaseRange)))))
        r = wrapPhase(x);
    else
        r = wrapPhaseWithinTwoPeriods(x);
    const P p = wrapPhaseBelowTwoPeriods(r + P::splat(kPhaseRange));
    P heardQuarter = P::loadBits(b.quarter[0] + i);
    heardQuarter = select(cmpGe(p, P::splat(256.0)), P::loadBits(b.quarter[1] + i), heardQuarter);
    heardQuarter = select(cmpGe(p, P::splat(512.0)), P::loadBits(b.quarter[2] + i), heardQuarter);
    heardQuarter = select(cmpGe(p, P::splat(768.0)), P::loadBits(b.quarter[3] + i), heardQuarter);

    // Output: heard below silence where the waveform is not 0, else 0.
    const P tremoloValue = select(early, P::splat(s.tremolo[1]), P::splat(s.tremolo[0]));
    const P total = ((P::load(b.tlAttenuation + i) + newLevel) + P::load(b.kslAttenuation + i)) +
                    andBits(P::loadBits(b.tremolo + i), tremoloValue);
    const P heard = andBits(andBits(moving, heardQuarter), cmpLt(total, P::splat(kSilence)));
    P newOut = zero;
    if (anyBits(heard)) {
        // p / 1024 is exact: a power of two.
        const P wave =
            andBits(sine((p * P::splat(1.0 / kPhaseRange)) * P::splat(kTwoPi), 0), P::loadBits(b.signMask + i));
        const P negated = xorBits(total, P::splat(-0.0));
        newOut = andBits(heard, wave * pow10(negated / P::splat(20.0)));
    }

    if constexpr (Partial) {
        newLevel.store(b.level + i);
        select(moving, phase, oldPhase).store(b.phase + i);
        select(active, out, prevOut).store(b.prevOut + i);
        select(active, newOut, out).store(b.out + i);
    } else {
        newLevel.store(b.level + i);
        select(moving, phase, oldPhase).store(b.phase + i);
        out.store(b.prevOut + i);
        newOut.store(b.out + i);
    }
}

// N vectors of P side by side as one wider lane type: the same operations on each, written out
// together so that the processor overlaps their chains of dependent steps.
template <class P, std::size_t N>
struct Multi {
    static constexpr int kWidth = static_cast<int>(N) * P::kWidth;
    std::array<P, N> v;

    template <class F>
    static Multi make(F f) {
        return make(f, std::make_index_sequence<N>{});
    }
    template <class F, std::size_t... I>
    static Multi make(F f, std::index_sequence<I...>) {
        return {{{f(std::integral_constant<std::size_t, I>{})...}}};
    }
    static Multi splat(double x) {
        return make([&](auto) { return P::splat(x); });
    }
    static Multi load(const double* p) {
        return make([&](auto i) { return P::load(p + i * P::kWidth); });
    }
    static Multi loadBits(const std::uint64_t* p) {
        return make([&](auto i) { return P::loadBits(p + i * P::kWidth); });
    }
    static Multi loadUnaligned(const double* p) {
        return make([&](auto i) { return P::loadUnaligned(p + i * P::kWidth); });
    }
    void store(double* p) const {
        for (std::size_t i = 0; i < N; ++i) v[i].store(p + i * P::kWidth);
    }
    friend Multi operator+(const Multi& a, const Multi& b) {
        return make([&](auto i) { return a.v[i] + b.v[i]; });
    }
    friend Multi operator-(const Multi& a, const Multi& b) {
        return make([&](auto i) { return a.v[i] - b.v[i]; });
    }
    friend Multi operator*(const Multi& a, const Multi& b) {
        return make([&](auto i) { return a.v[i] * b.v[i]; });
    }
    friend Multi operator/(const Multi& a, const Multi& b) {
        return make([&](auto i) { return a.v[i] / b.v[i]; });
    }
    friend void quadrant(const Multi& t, std::int64_t shift, Multi& useCos, Multi& sign) {
        for (std::size_t i = 0; i < N; ++i) quadrant(t.v[i], shift, useCos.v[i], sign.v[i]);
    }
    friend Multi select(const Multi& mask, const Multi& a, const Multi& b) {
        return make([&](auto i) { return select(mask.v[i], a.v[i], b.v[i]); });
    }
    friend Multi xorBits(const Multi& a, const Multi& b) {
        return make([&](auto i) { return xorBits(a.v[i], b.v[i]); });
    }
    friend Multi andBits(const Multi& a, const Multi& b) {
        return make([&](auto i) { return andBits(a.v[i], b.v[i]); });
    }
    friend Multi orBits(const Multi& a, const Multi& b) {
        return make([&](auto i) { return orBits(a.v[i], b.v[i]); });
    }
    friend Multi cmpGe(const Multi& a, const Multi& b) {
        return make([&](auto i) { return cmpGe(a.v[i], b.v[i]); });
    }
    friend Multi cmpLt(const Multi& a, const Multi& b) {
        return make([&](auto i) { return cmpLt(a.v[i], b.v[i]); });
    }
    friend Multi cmpLe(const Multi& a, const Multi& b) {
        return make([&](auto i) { return cmpLe(a.v[i], b.v[i]); });
    }
    friend Multi truncated(const Multi& a) {
        return make([&](auto i) { return truncated(a.v[i]); });
    }
    friend bool anyBits(const Multi& a) {
        bool any = false;
        for (std::size_t i = 0; i < N; ++i) any = any || anyBits(a.v[i]);
        return any;
    }
    friend Multi gather(const double* table, const Multi& t, std::uint64_t add, std::uint64_t mask) {
        return make([&](auto i) { return gather(table, t.v[i], add, mask); });
    }
    friend void pow10Entries(const Multi& t, Multi& hi, Multi& lo) {
        for (std::size_t i = 0; i < N; ++i) pow10Entries(t.v[i], hi.v[i], lo.v[i]);
    }
    friend Multi pow2Rounded32(const Multi& t) {
        return make([&](auto i) { return pow2Rounded32(t.v[i]); });
    }
};

// The lanes of the operators in two blocks, of twelve and of eight (P four lanes wide), each
// evaluated side by side; a block that holds no group named is skipped.
template <class P, bool Partial, bool Noise>
inline void stepLanesOf(OplLaneBank& b, const OplLaneStep& s) {
    static_assert(P::kWidth == 4 && kOplLaneCount == 20);
    double* prior = b.prior();
    for (int i = 0; i < kOplLaneCount; i += 4) P::load(b.out + i).store(prior + i);
    if ((s.groups & 0x07u) != 0) stepLaneVector<Multi<P, 3>, Partial, Noise>(b, s, 0);
    if ((s.groups & 0x18u) != 0) stepLaneVector<Multi<P, 2>, Partial, Noise>(b, s, 12);
}

template <class P>
inline void stepLanes(OplLaneBank& b, const OplLaneStep& s) {
    if (s.active)
        stepLanesOf<P, true, true>(b, s);
    else if (b.noiseUsed)
        stepLanesOf<P, false, true>(b, s);
    else
        stepLanesOf<P, false, false>(b, s);
}

template <class P>
inline void sines(const double* x, double* out, int n, bool cosine) {
    for (int i = 0; i < n; i += P::kWidth) sine(P::load(x + i), cosine ? 1 : 0).store(out + i);
}

template <class P>
inline void powersOfTwo(const double* x, double* out, int n) {
    for (int i = 0; i < n; i += P::kWidth) exp2(P::load(x + i)).store(out + i);
}

} // namespace oplk
} // namespace
} // namespace romp
