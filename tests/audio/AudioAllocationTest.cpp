// The audio thread must not allocate once its scratch buffers exist: this file counts every
// operator new made on the calling thread while counting is switched on.

#include "AudioTestArchive.h"
#include "audio/AudioSystem.h"
#include "authoring/Imf.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// The replacement pair below is malloc/free on both sides; GCC's check cannot see that once it
// inlines them into this file's own news and deletes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
thread_local bool tCounting = false;
thread_local std::size_t tAllocations = 0;
} // namespace

void* operator new(std::size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace audiotest;
using romp::SoundId;

namespace {

std::size_t allocationsDuring(romp::AudioSystem& audio, std::vector<std::int16_t>& out, int frames, int buffers) {
    tAllocations = 0;
    tCounting = true;
    for (int i = 0; i < buffers; ++i) audio.mixAudio(out.data(), frames);
    tCounting = false;
    return tAllocations;
}

} // namespace

TEST(MixerAllocation, FullLoadMixesWithoutAllocating) {
    auto archive = makeArchive(
        {{{SoundId::Jump, constantVoc(0xA0, 60000)}, {SoundId::Bump, constantVoc(0x70, 3000, 200)}},
         std::vector<romp::authoring::SpeakerBankEffect>{{"BUMP", 1, 0, std::vector<std::uint16_t>(400, 900)}},
         {{"busy.imf", romp::authoring::encodeImf(romp::authoring::busyTune(1, false))}}});
    romp::Settings settings;
    romp::AudioSystem audio;
    audio.load(&archive, &settings);
    audio.playMusic("busy.imf", true);
    for (int v = 0; v < 8; ++v) audio.playSound(v % 2 ? SoundId::Jump : SoundId::Bump, v);
    settings.soundBlaster = false;
    audio.playSound(SoundId::Bump, 1);
    settings.soundBlaster = true;
    audio.applySettings(&settings);
    ASSERT_TRUE(audio.speakerPlaying());

    std::vector<std::int16_t> out(2 * 4096);
    EXPECT_GT(allocationsDuring(audio, out, 1024, 1), 0u) << "the first buffer creates the scratch space";
    // Over two seconds: voices end and the looping tune starts again, all without allocating.
    EXPECT_EQ(allocationsDuring(audio, out, 1024, 100), 0u);
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_FALSE(audio.voice(0).active) << "the short voices ended during the run";

    // A larger request grows the buffers once; smaller ones reuse them.
    EXPECT_GT(allocationsDuring(audio, out, 4096, 1), 0u);
    EXPECT_EQ(allocationsDuring(audio, out, 4096, 5), 0u);
    EXPECT_EQ(allocationsDuring(audio, out, 333, 5), 0u);
}
