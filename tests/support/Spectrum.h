#pragma once
// A small spectrum analyser for comparing two renderings of the same music as a listener would:
// the energy per octave, the loudness over time, the spectral centroid over time and the strongest
// frequency of each frame. Frames of 2048 samples at 44 100 Hz, a Hann window, hop 1024.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

namespace romptest {

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0, 0.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

inline constexpr int kSpectrumFrame = 2048;
inline constexpr int kSpectrumHop = 1024;
inline constexpr double kSpectrumRate = 44100.0;
inline constexpr double kLowestHz = 40.0;
inline constexpr int kOctaves = 7; // 40 Hz .. 5120 Hz

struct SpectrumFrame {
    double rms = 0.0;      // of the unwindowed samples
    double centroid = 0.0; // Hz, over 40 Hz .. 5120 Hz
    int peakBin = 0;       // strongest bin in that range
};

struct Spectrum {
    std::vector<SpectrumFrame> frames;
    double octaveEnergy[kOctaves] = {}; // summed power per octave over all frames
};

// The analysis of mono samples (the left channel of interleaved stereo with stride 2).
inline Spectrum analyse(const std::vector<std::int16_t>& samples, int stride) {
    Spectrum s;
    const std::size_t count = samples.size() / static_cast<std::size_t>(stride);
    std::vector<double> window(kSpectrumFrame);
    for (int i = 0; i < kSpectrumFrame; ++i)
        window[static_cast<std::size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kSpectrumFrame);
    const double binHz = kSpectrumRate / kSpectrumFrame;
    const int lowBin = static_cast<int>(std::ceil(kLowestHz / binHz));
    const int highBin = static_cast<int>(kLowestHz * (1 << kOctaves) / binHz);
    std::vector<std::complex<double>> a(kSpectrumFrame);
    for (std::size_t start = 0; start + kSpectrumFrame <= count; start += kSpectrumHop) {
        double sq = 0.0;
        for (int i = 0; i < kSpectrumFrame; ++i) {
            const double v = samples[(start + static_cast<std::size_t>(i)) * static_cast<std::size_t>(stride)];
            sq += v * v;
            a[static_cast<std::size_t>(i)] = {v * window[static_cast<std::size_t>(i)], 0.0};
        }
        fft(a);
        SpectrumFrame f;
        f.rms = std::sqrt(sq / kSpectrumFrame);
        double total = 0.0, weighted = 0.0, best = -1.0;
        for (int k = lowBin; k < highBin; ++k) {
            const double p = std::norm(a[static_cast<std::size_t>(k)]);
            const double hz = k * binHz;
            total += p;
            weighted += p * hz;
            if (p > best) {
                best = p;
                f.peakBin = k;
            }
            const int octave = static_cast<int>(std::floor(std::log2(hz / kLowestHz)));
            if (octave >= 0 && octave < kOctaves) s.octaveEnergy[octave] += p;
        }
        f.centroid = total > 0.0 ? weighted / total : 0.0;
        s.frames.push_back(f);
    }
    return s;
}

// Pearson correlation of two series of the same length; 1 when both are constant and equal.
inline double correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return 1.0;
    const double mx = std::accumulate(x.begin(), x.begin() + static_cast<long>(n), 0.0) / static_cast<double>(n);
    const double my = std::accumulate(y.begin(), y.begin() + static_cast<long>(n), 0.0) / static_cast<double>(n);
    double sxy = 0.0, sxx = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx == 0.0 || syy == 0.0) return sxx == syy ? 1.0 : 0.0;
    return sxy / std::sqrt(sxx * syy);
}

// How far a series strays from its mean, relative to the mean.
inline double relativeSpread(const std::vector<double>& x) {
    if (x.empty()) return 0.0;
    const double m = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    double v = 0.0;
    for (double e : x) v += (e - m) * (e - m);
    return m == 0.0 ? 0.0 : std::sqrt(v / static_cast<double>(x.size())) / std::abs(m);
}

} // namespace romptest
