// Unpacking speed of a 64 KiB packed entry, reported as output bytes per second.

#include "archive/Unpack.h"
#include "authoring/Pack.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A map-like payload: runs of tile numbers mixed with patterned and noisy stretches.
std::vector<std::uint8_t> mapLikePayload() {
    std::mt19937 rng(42);
    std::vector<std::uint8_t> out;
    // 65535 is the largest size that fits the 16-bit value benchUnpack passes on; one byte more
    // would wrap to 0. The inner loop tests the limit too, so the last stretch is cut short to
    // land on it exactly.
    while (out.size() < 65535) {
        const int kind = static_cast<int>(rng() % 3);
        // Stretches are 8..207 bytes long, so the length also fits in a byte and serves as the
        // repeated value for kind 0.
        const std::size_t len = 8 + rng() % 200;
        for (std::size_t i = 0; i < len && out.size() < 65535; ++i) {
            if (kind == 0)
                out.push_back(static_cast<std::uint8_t>(len));
            else if (kind == 1)
                out.push_back(static_cast<std::uint8_t>(i % 16));
            else
                out.push_back(static_cast<std::uint8_t>(rng()));
        }
    }
    return out;
}

// Packs once outside the loop, so only unpacking is timed, and counts unpacked bytes, not packed
// ones.
void benchUnpack(benchmark::State& state, const std::vector<std::uint8_t>& input) {
    const std::vector<std::uint8_t> packed = romp::authoring::packEntry(input);
    const auto size = static_cast<std::uint16_t>(input.size());
    for (auto _ : state) {
        auto out = romp::unpackEntry(packed, size);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}

void BM_UnpackMapLike(benchmark::State& state) { benchUnpack(state, mapLikePayload()); }

// Random bytes offer next to no repeats, the opposite of the map-like payload.
void BM_UnpackNoise(benchmark::State& state) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> input(60000);
    for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    benchUnpack(state, input);
}

} // namespace

BENCHMARK(BM_UnpackMapLike);
BENCHMARK(BM_UnpackNoise);
