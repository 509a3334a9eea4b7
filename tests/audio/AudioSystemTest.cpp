// The mixer driven buffer by buffer without a device: voices, the priority rule, the speaker
// path, music pausing and the output clamp.

#include "audio/AudioSystem.h"
#include "AudioTestArchive.h"
#include "authoring/Imf.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiotest;
using romp::AudioSystem;
using romp::Settings;
using romp::SoundId;
using romp::authoring::SpeakerBankEffect;
using Samples = std::vector<std::int16_t>;

namespace {

Samples mix(AudioSystem& audio, int frames) {
    // Filled with a nonzero pattern, so samples that mixAudio fails to write show up as noise and
    // not as silence.
    Samples out(2 * static_cast<std::size_t>(frames), 0x5555);
    audio.mixAudio(out.data(), frames);
    return out;
}

bool allZero(const Samples& s) {
    return std::all_of(s.begin(), s.end(), [](std::int16_t v) { return v == 0; });
}

// Frames of an effect of n ticks at 44 100 Hz: the tick count times 306.03, rounded up.
std::size_t speakerFramesFor(int ticks) {
    // For example, 3 ticks last 918.09 frames, which gives 919.
    return static_cast<std::size_t>(std::ceil(ticks * (44100.0 / 144.10406602254832)));
}

// Mixes until the speaker stops; returns how many frames sounded (every divisor sounds).
std::size_t speakerFrames(AudioSystem& audio) {
    std::size_t sounding = 0;
    // The guard stops after 200 buffers, so an effect that never ends makes the count wrong and
    // does not hang the test. The count is right only while no voice or music is sounding, since
    // it looks at the mixed output.
    for (int guard = 0; guard < 200 && audio.speakerPlaying(); ++guard) {
        const Samples s = mix(audio, 1024);
        for (std::size_t f = 0; f < 1024; ++f) sounding += s[2 * f] != 0 ? 1 : 0;
    }
    return sounding;
}

SpeakerBankEffect speakerEffect(std::string name, std::uint8_t priority, int ticks) {
    // Every tick gets the same nonzero divisor, so the effect has no silent gaps and its sounding
    // frames can be counted.
    return {std::move(name), priority, 0, std::vector<std::uint16_t>(static_cast<std::size_t>(ticks), 1500)};
}

Bytes ramp10() {
    Bytes b;
    // Bytes 128, 138, ... 218 decode as (byte - 128) × 256, which gives 0, 2560, ... 23040.
    for (int k = 0; k < 10; ++k) b.push_back(static_cast<std::uint8_t>(128 + 10 * k));
    return *romp::authoring::encodeVocFile({romp::authoring::vocSoundBlock(156, 0, b)});
}

Bytes shortTune() {
    romp::authoring::ImfBuilder b;
    b.instrument(0, {});
    // Only 25 ticks of waiting, so that a test can play the tune to its end in a few buffers.
    b.noteOn(0, 0x241, 4).wait(20).noteOff(0).wait(5);
    return b.bytes();
}

} // namespace

TEST(Mixer, VoiceGainAndClampAtBothEnds) {
    auto archive = makeArchive({{{SoundId::Jump, constantVoc(0xFF, 5000)}, {SoundId::Bonk, constantVoc(0x00, 5000)}}});
    AudioSystem audio;
    audio.load(&archive, nullptr); // no settings: samples on at full volume

    audio.playSound(SoundId::Jump, 1);
    Samples one = mix(audio, 256);
    EXPECT_EQ(one[0], 24384) << "0.75 × 32512";
    EXPECT_EQ(one[1], 24384);
    // One less is allowed because interpolating between equal samples can land just under the
    // value, and the conversion to an integer then cuts it down.
    for (std::int16_t v : one) ASSERT_TRUE(v == 24384 || v == 24383) << v;

    audio.playSound(SoundId::Jump, 1);
    audio.playSound(SoundId::Jump, 1);
    // The first voice is still playing, so three voices add up to 3 × 24384 = 73152, which is cut
    // to 32767.
    Samples three = mix(audio, 256);
    for (std::int16_t v : three) ASSERT_EQ(v, 32767);

    AudioSystem low;
    low.load(&archive, nullptr);
    low.playSound(SoundId::Bonk, 1);
    // Byte 0x00 decodes to -128 × 256 = -32768, and 0.75 of that is -24576.
    EXPECT_EQ(mix(low, 1)[0], -24576);
    low.playSound(SoundId::Bonk, 1);
    // Two voices sum to -49152. The lower bound mirrors the upper one, so -32768 never comes out
    // here.
    for (std::int16_t v : mix(low, 256)) ASSERT_EQ(v, -32767) << "negative sums stop at -32767";
}

TEST(Mixer, VoiceInterpolatesAndEndsInsideTheBuffer) {
    auto archive = makeArchive({{{SoundId::Cat, ramp10()}}}); // 10 samples of 0, 2560, ... 23040 at 10 kHz
    AudioSystem audio;
    audio.load(&archive, nullptr);
    audio.playSound(SoundId::Cat, 2);
    // The voice moves 10000 / 44100 = 0.2268 samples per output frame, and the fraction is used to
    // interpolate.
    EXPECT_DOUBLE_EQ(audio.voice(0).step, 10000.0 / 44100.0);

    const Samples s = mix(audio, 1024);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[2], 435) << "0.75 × 0.2268 × 2560, truncated";
    // Frame 44 is at 44 × 0.2268 = 9.98, past the start of the last sample, and there is no next
    // one to blend with: 0.75 × 23040 = 17280. Frame 45 would be at 10.2, beyond the ten samples,
    // so silence starts there.
    EXPECT_EQ(s[2 * 44], 17280) << "position 9.98: the last sample interpolates with itself";
    for (std::size_t f = 45; f < 1024; ++f) ASSERT_EQ(s[2 * f], 0) << f;
    EXPECT_FALSE(audio.voice(0).active);
    EXPECT_TRUE(allZero(mix(audio, 1024)));
}

TEST(Mixer, VoiceChoiceFollowsThePriorityTable) {
    auto archive = makeArchive({{{SoundId::Bump, constantVoc(0x90, 30000)}}});
    AudioSystem audio;
    audio.load(&archive, nullptr);
    const std::int32_t priorities[8] = {5, 3, 3, 7, 9, 4, 6, 8};
    for (std::int32_t p : priorities) audio.playSound(SoundId::Bump, p);
    // Moves all eight voices off position 0, so that a later position of 0 shows which voice was
    // restarted.
    mix(audio, 100);
    for (int v = 0; v < 8; ++v) {
        ASSERT_TRUE(audio.voice(v).active);
        ASSERT_EQ(audio.voice(v).priority, priorities[v]);
        ASSERT_GT(audio.voice(v).position, 0.0);
    }

    // All voices are busy and the lowest priority is 3, held by voices 1 and 2. An equal priority
    // is enough to take over, and the later of the two is replaced.
    audio.playSound(SoundId::Bump, 3); // ties at 3: the last of them gives way
    EXPECT_EQ(audio.voice(2).position, 0.0);
    EXPECT_GT(audio.voice(1).position, 0.0);

    mix(audio, 10);
    const double before = audio.voice(2).position;
    // Priority 2 is below the lowest one playing, so the request is dropped and no voice is
    // touched.
    audio.playSound(SoundId::Bump, 2); // every voice matters more
    for (int v = 0; v < 8; ++v) EXPECT_EQ(audio.voice(v).priority, priorities[v]);
    EXPECT_EQ(audio.voice(2).position, before);

    // Voices 1 and 2 still tie at 3, so voice 2 gives way again and takes on the new priority.
    audio.playSound(SoundId::Bump, 10);
    EXPECT_EQ(audio.voice(2).priority, 10);
    EXPECT_EQ(audio.voice(2).position, 0.0);
}

TEST(Mixer, FinishedVoiceIsFreeWhateverItsPriority) {
    auto archive = makeArchive({{{SoundId::Cat, ramp10()}}});
    AudioSystem audio;
    audio.load(&archive, nullptr);
    audio.playSound(SoundId::Cat, 9);
    // Ten samples last 45 frames, so the voice ends well inside this buffer.
    mix(audio, 1024);
    ASSERT_FALSE(audio.voice(0).active);
    // Priority 1 would lose against a playing 9, but a voice that has ended takes no part in the
    // comparison.
    audio.playSound(SoundId::Cat, 1);
    EXPECT_TRUE(audio.voice(0).active);
    EXPECT_EQ(audio.voice(0).priority, 1);
}

TEST(Mixer, RequestsThatStartNothing) {
    auto archive =
        makeArchive({{{SoundId::Jump, constantVoc(0x90, 100)}},
                     std::vector<SpeakerBankEffect>{speakerEffect("BUMP", 1, 5), speakerEffect("JUMP", 1, 5)}});
    AudioSystem audio;
    Settings settings;
    audio.load(&archive, &settings);

    // Numbers cast to SoundId that have no sample must be ignored, however high their priority.
    audio.playSound(static_cast<SoundId>(48), 10);
    audio.playSound(static_cast<SoundId>(255), 10);
    audio.playSound(SoundId::Bonk, 10); // no sample entry: silent with samples on, no speaker fallback
    EXPECT_FALSE(audio.voice(0).active);
    EXPECT_FALSE(audio.speakerPlaying());
    EXPECT_FALSE(audio.sampleLoaded(SoundId::Bonk));

    settings.sfxEnabled = false;
    audio.applySettings(&settings);
    audio.playSound(SoundId::Jump, 10);
    EXPECT_FALSE(audio.voice(0).active);
    // This selects the speaker path, where the bank does hold JUMP. The effects are still switched
    // off, so it stays quiet as well.
    settings.soundBlaster = false;
    audio.applySettings(&settings);
    audio.playSound(SoundId::Jump, 10);
    EXPECT_FALSE(audio.speakerPlaying());
}

TEST(Mixer, SpeakerPathChoosesTheEffectByName) {
    auto archive =
        makeArchive({{},
                     std::vector<SpeakerBankEffect>{speakerEffect("BUMP", 4, 50), speakerEffect("jump", 5, 3),
                                                    speakerEffect("SHOOT", 1, 2), speakerEffect("Shoot", 1, 7)}});
    AudioSystem audio;
    Settings settings;
    settings.soundBlaster = false;
    audio.load(&archive, &settings);
    ASSERT_EQ(audio.speakerEffectCount(), 4u);

    audio.playSound(SoundId::Jump, 1);
    // speakerFrames runs the effect to its end, so the next request meets an idle speaker and no
    // priority is compared.
    EXPECT_EQ(speakerFrames(audio), speakerFramesFor(3)) << "names compare in upper case";
    // Slishot3 looks for SHOOT. The bank has it twice once case is ignored, and the 7-tick entry
    // comes after the 2-tick one.
    audio.playSound(SoundId::Slishot3, 1);
    EXPECT_EQ(speakerFrames(audio), speakerFramesFor(7)) << "the later of two equal names wins";
    audio.playSound(SoundId::Birds, 1);
    EXPECT_EQ(speakerFrames(audio), speakerFramesFor(50)) << "every other id plays BUMP";

    // The bank's priorities decide, not the caller's: BUMP (4) cannot cut JUMP (5) short.
    audio.playSound(SoundId::Jump, 1);
    // If BUMP had won, its 50 ticks would give 15302 frames in place of 919.
    audio.playSound(SoundId::Bonk, 1000);
    EXPECT_EQ(speakerFrames(audio), speakerFramesFor(3));

    // No "DIE" in the bank: id 9 plays the effect at 9 mod 4 = 1.
    audio.playSound(SoundId::Death, 1);
    // Index 1 is the jump entry, hence 3 ticks again.
    EXPECT_EQ(speakerFrames(audio), speakerFramesFor(3));

    // Half volume halves the square wave.
    settings.sfxVolume = 50;
    audio.applySettings(&settings);
    audio.playSound(SoundId::Jump, 1);
    const Samples s = mix(audio, 64);
    // The wave flips between +2750 and -2750, so the size is compared without the sign. Full
    // volume is twice that, 5500.
    for (std::int16_t v : s) ASSERT_EQ(std::abs(v), 2750);
}

TEST(Mixer, SpeakerPathWithoutABankIsSilent) {
    auto archive = makeArchive({{{SoundId::Jump, constantVoc(0x90, 100)}}});
    AudioSystem audio;
    Settings settings;
    settings.soundBlaster = false;
    audio.load(&archive, &settings);
    // The archive does hold a Jump sample, but the speaker path does not fall back to it.
    audio.playSound(SoundId::Jump, 5);
    EXPECT_FALSE(audio.speakerPlaying());
    EXPECT_FALSE(audio.voice(0).active);
    EXPECT_TRUE(allZero(mix(audio, 512)));
}

TEST(Mixer, DisabledEffectsHoldVoicesAndSpeaker) {
    auto archive = makeArchive(
        {{{SoundId::Jump, constantVoc(0x90, 30000)}}, std::vector<SpeakerBankEffect>{speakerEffect("BUMP", 1, 2)}});
    AudioSystem audio;
    Settings settings;
    audio.load(&archive, &settings);
    audio.playSound(SoundId::Jump, 1);
    // No applySettings call follows, yet the next playSound takes the speaker path: the settings
    // object given to load is consulted again on each request.
    settings.soundBlaster = false;
    audio.playSound(SoundId::Jump, 1); // the speaker too
    mix(audio, 10);
    const double position = audio.voice(0).position;

    for (int volumeOff = 0; volumeOff < 2; ++volumeOff) {
        // Starting from the defaults in each pass leaves just one thing off: first the switch,
        // then the volume.
        settings = Settings{};
        if (volumeOff)
            settings.sfxVolume = 0;
        else
            settings.sfxEnabled = false;
        audio.applySettings(&settings);
        // Two ticks last 613 frames, so 4096 frames would finish the effect if the speaker kept
        // running while silenced.
        EXPECT_TRUE(allZero(mix(audio, 4096)));
        EXPECT_EQ(audio.voice(0).position, position);
        EXPECT_TRUE(audio.speakerPlaying()) << "a two-tick effect would have ended";
    }
    settings = Settings{};
    audio.applySettings(&settings);
    EXPECT_FALSE(allZero(mix(audio, 16)));
    // The voice goes on from the held position, so sounds are paused and not dropped.
    EXPECT_GT(audio.voice(0).position, position);
}

TEST(Mixer, MusicWithoutSettingsPlaysAt85Percent) {
    const Bytes tune = romp::authoring::encodeImf(romp::authoring::busyTune(1, false));
    auto archive = makeArchive({{}, std::nullopt, {{"song.imf", tune}}});
    AudioSystem audio;
    audio.load(&archive, nullptr);
    audio.playMusic("song.imf", true);
    EXPECT_EQ(audio.currentMusic(), "song.imf");

    // A separate player at the same rate and gain gives the exact samples the mixer must produce
    // when music is the only source.
    romp::ImfPlayer reference(44100);
    reference.load(tune, true);
    Samples expected(2 * 1000);
    // Several blocks in a row show that the player's state carries over from one buffer to the
    // next without a gap.
    for (int block = 0; block < 4; ++block) {
        reference.render(expected.data(), 1000, 0.85f);
        ASSERT_EQ(mix(audio, 1000), expected) << block;
    }
    // Guards against two silent outputs passing as equal.
    EXPECT_FALSE(allZero(expected));
}

TEST(Mixer, DisabledMusicPausesInPlace) {
    const Bytes tune = romp::authoring::encodeImf(romp::authoring::busyTune(1, false));
    auto archive = makeArchive({{}, std::nullopt, {{"song.imf", tune}}});
    AudioSystem audio;
    Settings settings;
    settings.musicVolume = 60;
    audio.load(&archive, &settings);
    audio.playMusic("song.imf", true);

    romp::ImfPlayer reference(44100);
    reference.load(tune, true);
    Samples expected(2 * 1500);
    reference.render(expected.data(), 1500, 0.6f);
    ASSERT_EQ(mix(audio, 1500), expected);

    const auto before = audio.musicSnapshot();
    for (int way = 0; way < 2; ++way) {
        // The first pass turns the switch off and keeps the volume at 60; the second turns it on
        // with volume 0. Both must freeze the tune.
        settings.musicEnabled = way != 0;
        settings.musicVolume = way != 0 ? 0 : 60;
        audio.applySettings(&settings);
        EXPECT_TRUE(allZero(mix(audio, 3000)));
        const auto now = audio.musicSnapshot();
        EXPECT_EQ(now.index(), before.index());
        EXPECT_EQ(now.tickPosition(), before.tickPosition());
    }

    settings.musicEnabled = true;
    settings.musicVolume = 60;
    audio.applySettings(&settings);
    // The reference rendered nothing during the pause, so the outputs match only if the mixer's
    // tune did not advance in those 6000 frames.
    reference.render(expected.data(), 1500, 0.6f);
    EXPECT_EQ(mix(audio, 1500), expected) << "the tune resumes where it stopped";
}

TEST(Mixer, PlayMusicRules) {
    const Bytes tune = romp::authoring::encodeImf(romp::authoring::busyTune(1, false));
    auto archive =
        makeArchive({{}, std::nullopt, {{"a.imf", tune}, {"short.imf", shortTune()}, {"tiny.imf", {1, 2, 3}}}});
    AudioSystem audio;
    audio.playMusic("a.imf", true); // nothing loaded yet: no archive
    EXPECT_EQ(audio.currentMusic(), "");

    audio.load(&archive, nullptr);
    audio.playMusic("a.imf", true);
    // Gets the tune past its first command, so that a restart would show as a smaller index.
    mix(audio, 2000);
    const std::size_t index = audio.musicSnapshot().index();
    ASSERT_GT(index, 0u);
    audio.playMusic("a.imf", true);
    EXPECT_EQ(audio.musicSnapshot().index(), index) << "asking for the playing tune does not restart it";
    // A name that is not found, or an empty one, leaves the playing tune alone.
    audio.playMusic("missing.imf", true);
    audio.playMusic("", true);
    EXPECT_EQ(audio.currentMusic(), "a.imf");
    EXPECT_TRUE(audio.musicPlaying());

    // An IMF command takes four bytes, so three bytes hold none. The old tune is replaced all the
    // same.
    audio.playMusic("tiny.imf", true);
    EXPECT_EQ(audio.currentMusic(), "tiny.imf") << "recorded even though it holds no command";
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_TRUE(allZero(mix(audio, 1024)));

    audio.playMusic("short.imf", false);
    for (int guard = 0; guard < 20 && audio.musicPlaying(); ++guard) mix(audio, 1024);
    ASSERT_FALSE(audio.musicPlaying());
    // The name equals the current one, as in the repeated a.imf request, but this tune is no
    // longer playing, so the request is not skipped.
    audio.playMusic("short.imf", false);
    EXPECT_TRUE(audio.musicPlaying()) << "a tune that ended starts again";
}

TEST(Mixer, ShutdownSilencesEverything) {
    auto archive = makeArchive({{{SoundId::Jump, constantVoc(0x90, 30000)}},
                                std::vector<SpeakerBankEffect>{speakerEffect("JUMP", 1, 50)},
                                {{"a.imf", romp::authoring::encodeImf(romp::authoring::busyTune(1, false))}}});
    AudioSystem audio;
    Settings settings;
    audio.load(&archive, &settings);
    // A voice, a speaker effect and a tune are all started here, so shutdown has each kind of
    // source to stop.
    audio.playSound(SoundId::Jump, 1);
    settings.soundBlaster = false;
    audio.playSound(SoundId::Jump, 1);
    audio.playMusic("a.imf", true);
    EXPECT_FALSE(allZero(mix(audio, 512)));

    audio.shutdown();
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_FALSE(audio.voice(0).active);
    EXPECT_FALSE(audio.speakerPlaying());
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(audio.currentMusic(), "");
    // Mixing is still allowed after shutdown and fills the whole buffer with zeros.
    EXPECT_TRUE(allZero(mix(audio, 512)));
}

TEST(Mixer, LoadKeepsOnlyDecodableSamplesAndValidBanks) {
    Bytes badBank = *romp::authoring::encodeSpeakerBank({speakerEffect("BUMP", 1, 3)});
    // Changes one byte at the very start of a valid bank, which is enough to have the whole bank
    // rejected.
    badBank[0] = 'X';
    // Forty zero bytes are not a VOC file, so Cat is left without a sample while Jump still loads.
    auto good = makeArchive({{{SoundId::Jump, constantVoc(0x90, 10)}, {SoundId::Cat, Bytes(40, 0)}},
                             std::vector<SpeakerBankEffect>{speakerEffect("BUMP", 1, 3)}});
    AudioSystem audio;
    audio.load(&good, nullptr);
    EXPECT_TRUE(audio.sampleLoaded(SoundId::Jump));
    EXPECT_FALSE(audio.sampleLoaded(SoundId::Cat));
    EXPECT_EQ(audio.speakerEffectCount(), 1u);

    romp::DatArchive broken;
    // The archive is built from a raw entry so that the damaged bytes go in as they are.
    auto bytes = romp::authoring::buildDatArchive(
        std::vector{romp::authoring::rawEntry(romp::DatKind::SpeakerBank, "romp.snd", badBank)});
    ASSERT_TRUE(broken.openBytes(*bytes));
    // A second load on the same object replaces everything from the first: the Jump sample is gone
    // and the effect count drops from 1 to 0.
    audio.load(&broken, nullptr);
    EXPECT_FALSE(audio.sampleLoaded(SoundId::Jump));
    EXPECT_EQ(audio.speakerEffectCount(), 0u) << "a rejected bank leaves no effects";
}
