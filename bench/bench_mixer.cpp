// The mixer under load, one 1024-frame device buffer per iteration. "realtime_x" is the
// real-time factor: seconds of audio mixed per second of CPU.

#include "archive/DatArchive.h"
#include "audio/AudioSystem.h"
#include "authoring/DatWriter.h"
#include "authoring/Imf.h"
#include "authoring/SpeakerBankWriter.h"
#include "authoring/VocWriter.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using Bytes = std::vector<std::uint8_t>;
using romp::SoundId;

constexpr int kFrames = romp::kDeviceBufferFrames;

// Long samples (about 15 s at 3906 Hz), a long speaker effect and a busy nine-channel tune.
romp::DatArchive loadArchive() {
    using namespace romp::authoring;
    std::vector<DatWriterEntry> entries;
    for (int v = 0; v < romp::kVoiceCount; ++v) {
        // Unsigned 8-bit samples centred on 128 and swinging by 60, so they stay within 68..188
        // and the cast can't wrap. Each voice gets its own sine step, which makes the samples
        // differ.
        Bytes pcm(60000);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::uint8_t>(128 + 60 * std::sin(static_cast<double>(i) * (0.01 + 0.003 * v)));
        entries.push_back(rawEntry(romp::DatKind::Resource, std::string(romp::soundSampleName(static_cast<SoundId>(v))),
                                   *encodeVocFile({vocSoundBlock(0, 0, pcm)})));
    }
    std::vector<std::uint16_t> divisors(20000);
    // Divisors run 600, 637, 674 and so on, wrapping below 3600, so the tone changes at every
    // entry.
    for (std::size_t i = 0; i < divisors.size(); ++i) divisors[i] = static_cast<std::uint16_t>(600 + (i * 37) % 3000);
    entries.push_back(rawEntry(romp::DatKind::SpeakerBank, "romp.snd", *encodeSpeakerBank({{"BUMP", 1, 0, divisors}})));
    entries.push_back(rawEntry(romp::DatKind::Resource, "busy.imf", encodeImf(busyTune(8, false))));
    romp::DatArchive archive;
    archive.openBytes(*buildDatArchive(entries));
    return archive;
}

struct Load {
    bool music;
    bool voices;
    bool speaker;
};

// The soundBlaster flag is on while the sampled voices are started and off only for the speaker
// effect, then on again. This works on the same Settings object that the audio system was given by
// pointer. A speaker effect still playing is left to run.
void startEffects(romp::AudioSystem& audio, romp::Settings& settings, const Load& load) {
    if (load.voices) {
        settings.soundBlaster = true;
        for (int v = 0; v < romp::kVoiceCount; ++v) audio.playSound(static_cast<SoundId>(v), 5);
    }
    if (load.speaker && !audio.speakerPlaying()) {
        settings.soundBlaster = false;
        audio.playSound(SoundId::Bump, 1);
        settings.soundBlaster = true;
    }
}

void mixUnder(benchmark::State& state, Load load) {
    // Static, so the costly build happens once although the library may call this function several
    // times while it settles the iteration count. It also outlives each AudioSystem that is given
    // its address.
    static const romp::DatArchive archive = loadArchive();
    // Declared before `audio`, so it is destroyed after it.
    romp::Settings settings;
    romp::AudioSystem audio;
    audio.load(&archive, &settings);
    if (load.music) audio.playMusic("busy.imf", true);
    startEffects(audio, settings, load);
    // Two samples per frame, left and right.
    std::vector<std::int16_t> out(2 * kFrames);

    // Counts mixed buffers, both to time the restarts and to work out the audio length for the
    // counter.
    std::int64_t buffers = 0;
    for (auto _ : state) {
        audio.mixAudio(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        // The samples last about 15 s; start them again before they run out.
        if (++buffers % 500 == 0) startEffects(audio, settings, load);
    }
    // The value is seconds of audio mixed, frames divided by the mix rate; kIsRate then divides it
    // by the measured time.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(buffers) * kFrames / romp::kMixRate, benchmark::Counter::kIsRate);
}

// The flags follow the order of Load: music, voices, speaker.
void BM_MixFullLoad(benchmark::State& state) { mixUnder(state, {true, true, true}); }
void BM_MixMusicOnly(benchmark::State& state) { mixUnder(state, {true, false, false}); }
void BM_MixEffectsOnly(benchmark::State& state) { mixUnder(state, {false, true, true}); }

} // namespace

BENCHMARK(BM_MixFullLoad);
BENCHMARK(BM_MixMusicOnly);
BENCHMARK(BM_MixEffectsOnly);
