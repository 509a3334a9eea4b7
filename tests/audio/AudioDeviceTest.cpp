// The real SDL audio device: the dummy driver (CTest's default) for the callback path, and the
// disk driver, whose output file shows exactly what the callback produced.

#include "AudioTestArchive.h"
#include "audio/AudioSystem.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

using namespace audiotest;
using romp::SoundId;

namespace {

// Brings up SDL's audio with the named driver (empty: the environment's choice) for one test.
class SdlAudio {
public:
    explicit SdlAudio(const std::string& driver) {
        // The value is copied at once, because the pointer from SDL_getenv may not outlive the
        // SDL_setenv below.
        if (const char* old = SDL_getenv("SDL_AUDIODRIVER")) oldDriver_ = old;
        if (!driver.empty()) SDL_setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
        // SDL picks the driver during this call, so the variable has to be set before it.
        ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    ~SdlAudio() {
        // SDL counts subsystem starts, so only a start that succeeded is paired with a quit.
        if (ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
    }
    bool ok() const { return ok_; }

private:
    std::string oldDriver_;
    bool ok_ = false;
};

template <typename Pred>
bool waitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline, for a condition that came true during the final sleep.
    return pred();
}

} // namespace

TEST(AudioDevice, CallbackMixesUntilShutdown) {
    // Declared first and so destroyed last: the AudioSystem goes away while SDL's audio is still
    // up.
    SdlAudio sdl("");
    ASSERT_TRUE(sdl.ok()) << SDL_GetError();
    auto archive = makeArchive({{{SoundId::Jump, constantVoc(0xA0, 500)}}});
    romp::Settings settings;
    romp::AudioSystem audio;
    ASSERT_TRUE(audio.open(&archive, &settings)) << SDL_GetError();
    EXPECT_TRUE(audio.deviceOpen());

    audio.playSound(SoundId::Jump, 3);
    // Nothing in this test calls mixAudio, so only the device callback can move the voice to its
    // end.
    EXPECT_TRUE(waitFor([&] { return !audio.voice(0).active; })) << "the device callback plays the voice out";

    audio.shutdown();
    EXPECT_FALSE(audio.deviceOpen());
    audio.playSound(SoundId::Jump, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(audio.voice(0).active) << "no callback runs after shutdown";
    // The voice was started but has not moved one step in the 100 ms wait.
    EXPECT_EQ(audio.voice(0).position, 0.0);
}

TEST(AudioDevice, OpenFailsWithoutAudioSubsystem) {
    // There is no SdlAudio here, so the audio subsystem is down and opening a device must fail.
    auto archive = makeArchive({{{SoundId::Jump, constantVoc(0xA0, 500)}}});
    romp::AudioSystem audio;
    EXPECT_FALSE(audio.open(&archive, nullptr));
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_TRUE(audio.sampleLoaded(SoundId::Jump)) << "the samples were loaded all the same";
}

TEST(AudioDevice, DiskDriverRecordsTheMixedStream) {
    romptest::TempDir dir;
    const std::string file = (dir / "out.raw").string();
    // The disk driver looks up its output path when the device is opened, so this must come before
    // open.
    SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SdlAudio sdl("disk");
    if (!sdl.ok()) GTEST_SKIP() << "SDL has no disk audio driver: " << SDL_GetError();

    Bytes ramp;
    // Values run from 129 to 248 and never hit 128, the silent level. The first sample is
    // therefore nonzero, which lets the search below find the exact start of the voice.
    for (int i = 0; i < 3000; ++i) ramp.push_back(static_cast<std::uint8_t>(129 + (i * 7) % 120));
    auto archive = makeArchive(
        {{{SoundId::Jump, *romp::authoring::encodeVocFile({romp::authoring::vocSoundBlock(156, 0, ramp)})}}});
    romp::AudioSystem audio;
    ASSERT_TRUE(audio.open(&archive, nullptr)) << SDL_GetError();
    // Gives the device time to record some silence before the voice.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    audio.playSound(SoundId::Jump, 3);
    ASSERT_TRUE(waitFor([&] { return !audio.voice(0).active; }));
    // The device is closed before the file is read back, so the recording no longer grows.
    audio.shutdown();

    // The same voice mixed without a device, from its first frame.
    romp::AudioSystem reference;
    reference.load(&archive, nullptr);
    reference.playSound(SoundId::Jump, 3);
    // The 70 frames beyond the end check that silence follows the voice.
    const int frames = 13300; // 3000 samples at 10 kHz last 13 230 frames
    std::vector<std::int16_t> expected(2 * frames);
    reference.mixAudio(expected.data(), frames);

    const Bytes raw = romptest::readFile(file);
    std::vector<std::int16_t> recorded(raw.size() / 2);
    for (std::size_t i = 0; i < recorded.size(); ++i)
        recorded[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    std::size_t start = 0;
    while (start < recorded.size() && recorded[start] == 0) ++start;
    ASSERT_LT(start, recorded.size()) << "the recording holds the voice";
    // start counts single samples and a stereo frame has two, hence the factor 2.
    EXPECT_EQ(start % (2 * romp::kDeviceBufferFrames), 0u) << "a started sound begins with a buffer";
    // Keeps std::equal below from reading past the end of the recording.
    ASSERT_GE(recorded.size() - start, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), recorded.begin() + static_cast<std::ptrdiff_t>(start)));
}
