// Speed of the OPL2 synthesiser as real-time factors (seconds of audio per second of CPU):
// OplChip::render with all nine melodic channels sounding, with rhythm mode, a busy nine-channel
// IMF stream through ImfPlayer, and the whole mixer playing that stream with every voice and the
// speaker. When the build found libadplug, the same stream also runs through its OPL emulators
// (Satoh, Woody, Ken, Nuked), and through our accurate core. The end of the run prints our synthesiser, the mixer and
// each emulator as multiples of real time, and the pitch of one note from our chip and from the Nuked emulator.

#include "archive/DatArchive.h"
#include "audio/AudioSystem.h"
#include "audio/ImfPlayer.h"
#include "audio/OplChip.h"
#include "authoring/DatWriter.h"
#include "authoring/Imf.h"
#include "authoring/SpeakerBankWriter.h"
#include "authoring/VocWriter.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef ROMP_HAVE_ADPLUG
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/temuopl.h>
#include <adplug/wemuopl.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;                // frames per render call, as in an audio callback
constexpr int kFramesPerIteration = kRate; // one second of audio

using romp::authoring::kChannelModulatorSlot;

void write(romp::OplChip& chip, int reg, int value) {
    chip.writeRegister(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
}

// Channel `ch` held on a sustained note with feedback, vibrato on the carrier and tremolo on the
// modulator, so every operator does its full work every sample.
void sustainedVoice(romp::OplChip& chip, int ch, int fnum, int block) {
    const int m = kChannelModulatorSlot[ch];
    const int c = m + 3;
    write(chip, 0x20 + m, 0xA1 + ch % 3); // tremolo, sustain, mult
    write(chip, 0x20 + c, 0x61);          // vibrato, sustain
    write(chip, 0x40 + m, 0x18 + ch);
    write(chip, 0x40 + c, 0x00);
    write(chip, 0x60 + m, 0xF2);
    write(chip, 0x60 + c, 0xF2);
    write(chip, 0x80 + m, 0x24);
    write(chip, 0x80 + c, 0x24);
    write(chip, 0xE0 + m, ch % 4);
    write(chip, 0xE0 + c, (ch + 1) % 4);
    write(chip, 0xC0 + ch, (1 + ch % 7) << 1);
    write(chip, 0xA0 + ch, fnum & 0xFF);
    write(chip, 0xB0 + ch, 0x20 | (block << 2) | (fnum >> 8));
}

void setRealTimeCounter(benchmark::State& state) {
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFramesPerIteration / kRate, benchmark::Counter::kIsRate);
}

void renderSecond(romp::OplChip& chip, std::vector<std::int16_t>& buffer) {
    for (int done = 0; done < kFramesPerIteration; done += kBlock) chip.render(buffer.data(), kBlock, 1.0f);
}

void BM_OplNineMelodicChannels(benchmark::State& state) {
    romp::OplChip chip(kRate);
    write(chip, 0x01, 0x20);
    write(chip, 0xBD, 0xC0);
    for (int ch = 0; ch < 9; ++ch) sustainedVoice(chip, ch, 0x159 + 37 * ch, 3 + ch % 3);
    std::vector<std::int16_t> buffer(kBlock * 2);
    for (auto _ : state) {
        renderSecond(chip, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    setRealTimeCounter(state);
}
BENCHMARK(BM_OplNineMelodicChannels)->Unit(benchmark::kMillisecond);

void BM_OplRhythmMode(benchmark::State& state) {
    romp::OplChip chip(kRate);
    write(chip, 0x01, 0x20);
    for (int ch = 0; ch < 9; ++ch) sustainedVoice(chip, ch, 0x159 + 37 * ch, 3 + ch % 3);
    write(chip, 0xBD, 0xC0 | 0x20 | 0x1F); // rhythm mode, all five drums keyed
    std::vector<std::int16_t> buffer(kBlock * 2);
    for (auto _ : state) {
        renderSecond(chip, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    setRealTimeCounter(state);
}
BENCHMARK(BM_OplRhythmMode)->Unit(benchmark::kMillisecond);

// The busy stream all players render: all nine channels, re-keyed every few steps.
const std::vector<romp::ImfCommand>& busyStream() {
    static const std::vector<romp::ImfCommand> commands = romp::authoring::busyTune(20, false);
    return commands;
}

void BM_ImfBusyStream_Ours(benchmark::State& state) {
    const auto bytes = romp::authoring::encodeImf(busyStream());
    romp::ImfPlayer player(kRate);
    player.load(bytes, true);
    std::vector<std::int16_t> buffer(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < kFramesPerIteration; done += kBlock) player.render(buffer.data(), kBlock, 1.0f);
        benchmark::DoNotOptimize(buffer.data());
    }
    setRealTimeCounter(state);
}
BENCHMARK(BM_ImfBusyStream_Ours)->Unit(benchmark::kMillisecond);

// The same stream through the accurate core.
void BM_ImfBusyStream_Accurate(benchmark::State& state) {
    const auto bytes = romp::authoring::encodeImf(busyStream());
    romp::ImfPlayer player(kRate);
    player.load(bytes, true, romp::OplCore::Accurate);
    std::vector<std::int16_t> buffer(kBlock * 2);
    for (auto _ : state) {
        for (int done = 0; done < kFramesPerIteration; done += kBlock) player.render(buffer.data(), kBlock, 1.0f);
        benchmark::DoNotOptimize(buffer.data());
    }
    setRealTimeCounter(state);
}
BENCHMARK(BM_ImfBusyStream_Accurate)->Unit(benchmark::kMillisecond);

// The mixer under full load: the busy stream, every sampled voice and the speaker, one device
// buffer at a time.
void BM_MixerFullLoad(benchmark::State& state) {
    using namespace romp::authoring;
    std::vector<DatWriterEntry> entries;
    for (int v = 0; v < romp::kVoiceCount; ++v) {
        std::vector<std::uint8_t> pcm(60000); // about 15 s
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::uint8_t>(128 + 60 * std::sin(static_cast<double>(i) * (0.01 + 0.003 * v)));
        entries.push_back(rawEntry(romp::DatKind::Resource,
                                   std::string(romp::soundSampleName(static_cast<romp::SoundId>(v))),
                                   *encodeVocFile({vocSoundBlock(0, 0, pcm)})));
    }
    std::vector<std::uint16_t> divisors(20000);
    for (std::size_t i = 0; i < divisors.size(); ++i) divisors[i] = static_cast<std::uint16_t>(600 + (i * 37) % 3000);
    entries.push_back(rawEntry(romp::DatKind::SpeakerBank, "romp.snd", *encodeSpeakerBank({{"BUMP", 1, 0, divisors}})));
    entries.push_back(rawEntry(romp::DatKind::Resource, "busy.imf", encodeImf(busyStream())));
    romp::DatArchive archive;
    archive.openBytes(*buildDatArchive(entries));
    romp::Settings settings;
    romp::AudioSystem audio;
    audio.load(&archive, &settings);
    audio.playMusic("busy.imf", true);
    auto startEffects = [&] {
        settings.soundBlaster = true;
        for (int v = 0; v < romp::kVoiceCount; ++v) audio.playSound(static_cast<romp::SoundId>(v), 5);
        if (!audio.speakerPlaying()) {
            settings.soundBlaster = false;
            audio.playSound(romp::SoundId::Bump, 1);
            settings.soundBlaster = true;
        }
    };
    startEffects();
    constexpr int kFrames = romp::kDeviceBufferFrames;
    std::vector<std::int16_t> out(2 * kFrames);
    std::int64_t buffers = 0;
    for (auto _ : state) {
        audio.mixAudio(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        if (++buffers % 500 == 0) startEffects(); // before the samples run out
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(buffers) * kFrames / romp::kMixRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerFullLoad)->Unit(benchmark::kMillisecond);

#ifdef ROMP_HAVE_ADPLUG
// Drives another emulator through the same commands with the same tick-to-sample alignment as
// ImfPlayer, looping.
template <typename Emulator>
class AdplugImf {
public:
    explicit AdplugImf(Emulator& emu) : emu_(emu) { emu_.init(); }

    void render(short* buffer, int frames) {
        const auto& commands = busyStream();
        const double samplesPerTick = kRate / romp::kImfTickRate;
        int written = 0;
        while (written < frames) {
            while (delay_ == 0) {
                if (index_ >= commands.size()) index_ = 0;
                emu_.write(commands[index_].reg, commands[index_].value);
                delay_ = commands[index_].delay;
                ++index_;
            }
            int chunk = static_cast<int>(std::ceil(samplesPerTick - tickPosition_));
            if (chunk < 1) chunk = 1;
            if (chunk > frames - written) chunk = frames - written;
            emu_.update(buffer, chunk);
            written += chunk;
            tickPosition_ += chunk;
            while (tickPosition_ >= samplesPerTick) {
                if (delay_ > 0) --delay_;
                tickPosition_ -= samplesPerTick;
            }
        }
    }

private:
    Emulator& emu_;
    std::size_t index_ = 0;
    int delay_ = 0;
    double tickPosition_ = 0.0;
};

template <typename Emulator>
void runAdplug(benchmark::State& state, Emulator& emu) {
    AdplugImf<Emulator> driver(emu);
    std::vector<short> buffer(kBlock * 2); // room for stereo emulators
    for (auto _ : state) {
        for (int done = 0; done < kFramesPerIteration; done += kBlock) driver.render(buffer.data(), kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    setRealTimeCounter(state);
}

void BM_ImfBusyStream_AdplugSatoh(benchmark::State& state) {
    CTemuopl emu(kRate, true, false);
    runAdplug(state, emu);
}
void BM_ImfBusyStream_AdplugWoody(benchmark::State& state) {
    CWemuopl emu(kRate, true, false);
    runAdplug(state, emu);
}
void BM_ImfBusyStream_AdplugKen(benchmark::State& state) {
    CKemuopl emu(kRate, true, false);
    runAdplug(state, emu);
}
void BM_ImfBusyStream_AdplugNuked(benchmark::State& state) {
    CNemuopl emu(kRate);
    runAdplug(state, emu);
}
BENCHMARK(BM_ImfBusyStream_AdplugSatoh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImfBusyStream_AdplugWoody)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImfBusyStream_AdplugKen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImfBusyStream_AdplugNuked)->Unit(benchmark::kMillisecond);
#endif

// The console report, keeping every benchmark's real-time factor for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("realtime");
            // Counters arrive finished: a rate is already divided by the CPU time.
            if (it != run.counters.end() && run.aggregate_name.empty())
                factors[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> factors;
};

#ifdef ROMP_HAVE_ADPLUG
// The register writes of one steady note: channel 0, fnum 0x241, block 4, multiplier 1, carrier at
// full level, modulator silent.
template <typename Write>
void writeTestNote(Write write) {
    const std::pair<int, int> regs[] = {{0x20, 0x21}, {0x40, 0x3F}, {0x60, 0xF0}, {0x80, 0x00},
                                        {0x23, 0x21}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00},
                                        {0xC0, 0x00}, {0xA0, 0x41}, {0xB0, 0x32}};
    for (auto [reg, value] : regs) write(reg, value);
}

// Frequency from the rising zero crossings of every `stride`-th sample, interpolated between samples.
double measurePitch(const std::vector<short>& samples, int stride) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(stride);
    for (std::size_t i = kRate / 10; i + 1 < frames; ++i) { // skip the first 0.1 s
        const double a = samples[i * static_cast<std::size_t>(stride)];
        const double b = samples[(i + 1) * static_cast<std::size_t>(stride)];
        if (a < 0.0 && b >= 0.0) {
            const double t = static_cast<double>(i) + a / (a - b);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    return crossings > 0 ? crossings * kRate / (last - first) : 0.0;
}

// The pitch of the same note from our chip and from the Nuked emulator, and their distance in cents.
void comparePitchWithNuked() {
    constexpr int kFrames = 2 * kRate;
    romp::OplChip chip(kRate);
    writeTestNote([&](int reg, int value) {
        chip.writeRegister(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
    });
    std::vector<std::int16_t> oursRaw(2 * kFrames);
    chip.render(oursRaw.data(), kFrames, 1.0f);
    const std::vector<short> ours(oursRaw.begin(), oursRaw.end());

    CNemuopl nuked(kRate);
    nuked.init();
    writeTestNote([&](int reg, int value) { nuked.write(reg, value); });
    std::vector<short> theirs(2 * kFrames); // stereo
    for (int done = 0; done < kFrames; done += kBlock)
        nuked.update(theirs.data() + 2 * done, std::min(kBlock, kFrames - done)); // the last block is short

    const double expected = 49715.90277777778 * 577 / 65536;
    const double a = measurePitch(ours, 2);
    const double b = measurePitch(theirs, 2);
    std::printf("\nPitch of fnum 0x241 block 4 (expected %.3f Hz): ours %.3f Hz, Nuked %.3f Hz, "
                "difference %.2f cents\n",
                expected, a, b, 1200.0 * std::log2(a / b));
}
#endif

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

#ifdef ROMP_HAVE_ADPLUG
    comparePitchWithNuked();
#endif
    const auto ours = reporter.factors.find("BM_ImfBusyStream_Ours");
    if (ours == reporter.factors.end()) return 0;
    std::printf("\nBusy nine-channel IMF stream: ours %.1fx real time\n", ours->second);
    const auto accurate = reporter.factors.find("BM_ImfBusyStream_Accurate");
    if (accurate != reporter.factors.end())
        std::printf("  the accurate core on the same stream: %.1fx real time\n", accurate->second);
    const auto mixer = reporter.factors.find("BM_MixerFullLoad");
    if (mixer != reporter.factors.end())
        std::printf("  the full mixer playing it with every voice and the speaker: %.1fx real time\n", mixer->second);
    for (const auto& [name, factor] : reporter.factors) {
        const std::string prefix = "BM_ImfBusyStream_Adplug";
        if (name.rfind(prefix, 0) != 0 || factor <= 0.0) continue;
        std::printf("  %-8s %7.1fx real time; ours / theirs = %.2f", name.substr(prefix.size()).c_str(), factor,
                    ours->second / factor);
        if (accurate != reporter.factors.end()) std::printf(", accurate / theirs = %.2f", accurate->second / factor);
        std::printf("\n");
    }
    return 0;
}
