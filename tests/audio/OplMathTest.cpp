// The synthesiser's own sine, cosine and powers against long-double references computed here by
// series (independent of the C library), their exact special values, the envelope's table of
// powers, and the batch evaluation giving the same bits at every lane width.

#include "audio/OplMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using romp::OplLanes;

constexpr bool kHaveLongDouble = std::numeric_limits<long double>::digits >= 64;

// π/2 in three parts, the first two of 40 bits: their products with small integers are exact in
// long double.
constexpr long double kHalfPiA = 0xc90fdaa221000000p-63L;
constexpr long double kHalfPiB = 0xd18469898d000000p-104L;
constexpr long double kHalfPiC = -0xeba3f91f1976b7eep-146L;
constexpr long double kLn2 = 0xb17217f7d1cf79acp-64L;
constexpr long double kLog2Of10 = 0xd49a784bcd1b8afep-62L;

// sin(x + shift π/2) by reduction to |r| ≤ π/4 and Taylor series.
long double referenceSine(double x, int shift) {
    const long double k = std::nearbyint(static_cast<long double>(x) / kHalfPiA);
    const long double r = ((x - k * kHalfPiA) - k * kHalfPiB) - k * kHalfPiC;
    const long double z = r * r;
    long double s = 0, c = 0, ts = r, tc = 1;
    for (int n = 0; n < 14; ++n) {
        s += ts;
        c += tc;
        ts *= -z / ((2 * n + 2) * (2 * n + 3));
        tc *= -z / ((2 * n + 1) * (2 * n + 2));
    }
    const int q = ((static_cast<int>(k) + shift) % 4 + 4) % 4;
    return q == 0 ? s : q == 1 ? c : q == 2 ? -s : -c;
}

long double referenceExp2(long double y) {
    const long double n = std::floor(y + 0.5L);
    const long double u = (y - n) * kLn2;
    long double sum = 0, term = 1;
    for (int i = 1; i < 30; ++i) {
        sum += term;
        term *= u / i;
    }
    return std::ldexp(sum, static_cast<int>(n));
}

// Distance in units of the last place of the double nearest the reference.
double ulps(double value, long double reference) {
    const double nearest = static_cast<double>(reference);
    if (nearest == 0.0) return value == 0.0 ? 0.0 : 1e9;
    const double ulp = std::nextafter(std::fabs(nearest), 1e300) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / ulp);
}

struct ErrorStats {
    double worst = 0.0;
    std::size_t count = 0;
    std::size_t rounded = 0; // results that are the double nearest the reference
    void add(double value, long double reference) {
        worst = std::max(worst, ulps(value, reference));
        ++count;
        if (value == static_cast<double>(reference)) ++rounded;
    }
    double roundedShare() const { return count ? static_cast<double>(rounded) / static_cast<double>(count) : 0.0; }
};

} // namespace

TEST(OplMath, SineAndCosineWithinOneUlpOverADenseGrid) {
    if (!kHaveLongDouble) GTEST_SKIP() << "needs a long double wider than double";
    ErrorStats sine, cosine;
    // Every phase position the synthesiser forms, p / 1024 × 2π for p in steps of 1/64, and a
    // wider range in steps that are not fractions of π.
    for (int i = 0; i < 1024 * 64; ++i) {
        const double x = (i / 64.0) / 1024.0 * (2.0 * std::numbers::pi);
        sine.add(romp::oplSin(x), referenceSine(x, 0));
        cosine.add(romp::oplCos(x), referenceSine(x, 1));
    }
    for (double x = -8.0; x <= 8.0; x += 0.000123) {
        sine.add(romp::oplSin(x), referenceSine(x, 0));
        cosine.add(romp::oplCos(x), referenceSine(x, 1));
    }
    EXPECT_LT(sine.worst, 1.0) << sine.roundedShare();
    EXPECT_LT(cosine.worst, 1.0) << cosine.roundedShare();
    EXPECT_GT(sine.roundedShare(), 0.95) << sine.worst;
    EXPECT_GT(cosine.roundedShare(), 0.95) << cosine.worst;
}

TEST(OplMath, PowersWithinOneUlpOverADenseGrid) {
    if (!kHaveLongDouble) GTEST_SKIP() << "needs a long double wider than double";
    ErrorStats ten, two;
    // 10^(−total / 20) for totals 0..96 dB in steps that hit the envelope's fractions and others.
    for (int i = 0; i <= 96 * 1000; ++i) {
        const double x = -(i * 0.001) / 20.0;
        ten.add(romp::oplPow10(x), referenceExp2(static_cast<long double>(x) * kLog2Of10));
    }
    for (double x = -4.8; x <= 0.0; x += 0.0000731)
        ten.add(romp::oplPow10(x), referenceExp2(static_cast<long double>(x) * kLog2Of10));
    // The vibrato's small exponents and a wider range.
    for (double x = -0.02; x <= 0.02; x += 0.00000137) two.add(romp::oplExp2(x), referenceExp2(x));
    for (double x = -20.0; x <= 20.0; x += 0.000977) two.add(romp::oplExp2(x), referenceExp2(x));
    EXPECT_LT(ten.worst, 0.75) << ten.roundedShare();
    EXPECT_LT(two.worst, 0.75) << two.roundedShare();
    EXPECT_GT(ten.roundedShare(), 0.95) << ten.worst;
    EXPECT_GT(two.roundedShare(), 0.95) << two.worst;
}

TEST(OplMath, ExactValues) {
    EXPECT_EQ(romp::oplSin(0.0), 0.0);
    EXPECT_EQ(romp::oplSin(std::numbers::pi / 2), 1.0);
    EXPECT_EQ(romp::oplSin(3 * std::numbers::pi / 2), -1.0);
    EXPECT_EQ(romp::oplCos(0.0), 1.0);
    EXPECT_EQ(romp::oplCos(std::numbers::pi), -1.0);
    // 0 dB and every 20 dB: the attenuations an unmodulated note at a whole level reaches.
    const double tens[] = {1.0, 0.1, 0.01, 0.001, 0.0001};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(romp::oplPow10(-k), tens[k]) << k;
    for (int n = -30; n <= 30; ++n) EXPECT_EQ(romp::oplExp2(n), std::ldexp(1.0, n)) << n;
    EXPECT_EQ(romp::oplExp2(0.5), std::numbers::sqrt2);
}

TEST(OplMath, EnvelopePowersAreTheFormulaRounded) {
    const auto& powers = romp::oplEnvelopePowers();
    for (int r = 0; r < 64; ++r) {
        SCOPED_TRACE(r);
        if (kHaveLongDouble) {
            EXPECT_EQ(powers[r], static_cast<double>(std::pow(2.0L, (r - 4) / 4.0L)));
        }
        EXPECT_EQ(powers[r], romp::oplExp2((r - 4) / 4.0));
    }
}

TEST(OplMath, EveryLaneWidthGivesTheSameBits) {
    constexpr int n = 4096;
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::uniform_real_distribution<double> total(0.0, 96.0);
    std::uniform_real_distribution<double> exponent(-0.02, 0.02);
    struct alignas(romp::kOplBatchAlign) Lanes {
        double angle[n], total[n], exponent[n], out[n];
        std::uint64_t absMask[n];
    };
    auto in = std::make_unique<Lanes>();
    for (int i = 0; i < n; ++i) {
        in->angle[i] = angle(rng);
        in->total[i] = i % 7 == 0 ? 20.0 * (i % 5) : total(rng);
        in->exponent[i] = exponent(rng);
        in->absMask[i] = i % 3 == 0 ? 0x7FFF'FFFF'FFFF'FFFFull : ~0ull;
    }
    // One lane at a time, through the scalar functions.
    std::vector<double> operators(n), sines(n), cosines(n), powers(n);
    for (int i = 0; i < n; ++i) {
        double wave = romp::oplSin(in->angle[i]);
        if (i % 3 == 0) wave = std::fabs(wave);
        operators[i] = wave * romp::oplPow10(-in->total[i] / 20.0);
        sines[i] = romp::oplSin(in->angle[i]);
        cosines[i] = romp::oplCos(in->angle[i]);
        powers[i] = romp::oplExp2(in->exponent[i]);
    }
    auto out = std::make_unique<Lanes>();
    auto same = [&](const std::vector<double>& expected) {
        return std::equal(expected.begin(), expected.end(), out->out, [](double a, double b) {
            return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
        });
    };
    int tried = 0;
    for (OplLanes lanes : {OplLanes::One, OplLanes::Sse2, OplLanes::Avx2}) {
        if (!romp::oplLanesAvailable(lanes)) continue;
        ++tried;
        SCOPED_TRACE(static_cast<int>(lanes));
        romp::oplOperators(lanes, in->angle, in->absMask, in->total, out->out, n);
        EXPECT_TRUE(same(operators));
        romp::oplSines(lanes, in->angle, out->out, n, false);
        EXPECT_TRUE(same(sines));
        romp::oplSines(lanes, in->angle, out->out, n, true);
        EXPECT_TRUE(same(cosines));
        romp::oplPowersOfTwo(lanes, in->exponent, out->out, n);
        EXPECT_TRUE(same(powers));
    }
    EXPECT_GE(tried, 1);
    EXPECT_EQ(romp::oplLanesAvailable(romp::oplBestLanes()), true);
}
