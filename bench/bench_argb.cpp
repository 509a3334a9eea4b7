// toArgb over a full frame: without fade (plain lookups) and with a fade (table built per frame).

#include "display/FrameBuffer.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

void convert(benchmark::State& state, std::uint8_t fade) {
    romp::FrameBuffer fb;
    for (std::size_t i = 0; i < fb.pixels.size(); ++i)
        fb.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320) & 0x1F);
    fb.fadeLevel = fade;
    static std::array<std::uint32_t, romp::kScreenPixels> out;
    for (auto _ : state) {
        romp::toArgb(fb, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * romp::kScreenPixels); // pixels per second
}

void BM_ToArgbNoFade(benchmark::State& state) { convert(state, 255); }
void BM_ToArgbFade(benchmark::State& state) { convert(state, 128); }

} // namespace

BENCHMARK(BM_ToArgbNoFade);
BENCHMARK(BM_ToArgbFade);
