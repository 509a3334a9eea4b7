// The main thread starts sounds and music and changes the settings while the audio thread mixes.
// Built with ThreadSanitizer (-DROMP_TSAN=ON) these runs show any state shared without the lock;
// in every build they check that the mixer's output stays in range under that traffic.

#include "AudioTestArchive.h"
#include "audio/AudioSystem.h"
#include "authoring/Imf.h"
#include "settings/Settings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace audiotest;
using romp::SoundId;

namespace {

romp::DatArchive busyArchive() {
    std::map<SoundId, Bytes> samples;
    for (int id = 0; id < romp::kSoundCount; id += 3)
        samples[static_cast<SoundId>(id)] = constantVoc(static_cast<std::uint8_t>(40 + id * 4), 200 + 50 * id, 180);
    std::vector<romp::authoring::SpeakerBankEffect> bank = {
        {"BUMP", 2, 0, std::vector<std::uint16_t>(6, 900)},
        {"JUMP", 4, 0, std::vector<std::uint16_t>(3, 1400)},
        {"DIE", 6, 0, std::vector<std::uint16_t>(9, 3000)},
    };
    return makeArchive({samples,
                        bank,
                        {{"a.imf", romp::authoring::encodeImf(romp::authoring::busyTune(1, false))},
                         {"b.imf", romp::authoring::encodeImf(romp::authoring::busyTune(1, true))}}});
}

// The game's side: a stream of requests and settings changes, as the main loop makes them.
void hammer(romp::AudioSystem& audio, romp::Settings& settings, int rounds) {
    std::mt19937 rng(1234);
    const char* tunes[] = {"a.imf", "b.imf", "missing.imf", ""};
    for (int i = 0; i < rounds; ++i) {
        audio.playSound(static_cast<SoundId>(rng() % 50), static_cast<std::int32_t>(rng() % 10));
        if (i % 7 == 0) audio.playMusic(tunes[rng() % 4], rng() % 2 == 0);
        if (i % 5 == 0) {
            settings.musicEnabled = rng() % 4 != 0;
            settings.sfxEnabled = rng() % 5 != 0;
            settings.soundBlaster = rng() % 2 == 0;
            settings.musicVolume = static_cast<std::int32_t>(rng() % 101);
            settings.sfxVolume = static_cast<std::int32_t>(rng() % 101);
            audio.applySettings(i % 35 == 0 ? nullptr : &settings);
        }
        if (i % 3 == 0) std::this_thread::yield();
    }
}

} // namespace

TEST(AudioThreads, MixerThreadAgainstGameRequests) {
    auto archive = busyArchive();
    romp::Settings settings;
    romp::AudioSystem audio;
    audio.load(&archive, &settings);

    std::atomic<bool> stop{false};
    std::atomic<int> buffers{0};
    std::atomic<bool> outOfRange{false};
    std::thread mixer([&] {
        std::vector<std::int16_t> out(2 * 512);
        while (!stop.load()) {
            audio.mixAudio(out.data(), 512);
            for (std::int16_t v : out)
                if (v < -32767) outOfRange = true;
            ++buffers;
            // A device asks for the next buffer only after playing this one; without the pause
            // this thread would take the lock back at once and starve the game's side.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // The requests start once the mixer is running, and the mixer sees their final state a few
    // times before it stops.
    while (buffers.load() == 0) std::this_thread::yield();
    hammer(audio, settings, 600);
    const int seen = buffers.load();
    while (buffers.load() < seen + 3) std::this_thread::yield();
    stop = true;
    mixer.join();

    EXPECT_FALSE(outOfRange.load());
    audio.shutdown();
    EXPECT_FALSE(audio.musicPlaying());
}

TEST(AudioThreads, DeviceCallbackAgainstGameRequests) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    auto archive = busyArchive();
    romp::Settings settings;
    romp::AudioSystem audio;
    ASSERT_TRUE(audio.open(&archive, &settings)) << SDL_GetError();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end) {
        hammer(audio, settings, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.shutdown();
    EXPECT_FALSE(audio.deviceOpen());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
