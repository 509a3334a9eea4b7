// The accurate OPL2 core on its own: its tables against their formulas, the register behaviours a
// listener notices (pitch, keying, envelopes, waveforms, rhythm keys), the choice of core through
// the player and the audio system, and SHA-256 digests that pin its output bytes on every system.

#include "audio/OplAccurate.h"
#include "audio/AudioSystem.h"
#include "audio/ImfPlayer.h"
#include "authoring/Imf.h"
#include "authoring/Wav.h"
#include "settings/Settings.h"
#include "support/Sha256.h"

#include "AudioTestArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

void write(romp::OplAccurate& chip, int reg, int value) {
    chip.writeRegister(static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value));
}

// One carrier on channel 0 with the modulator silent: attack/decay `ad`, sustain/release `sr`,
// waveform `ws`; fnum 0x241, block 4, keyed.
void keyCarrier(romp::OplAccurate& chip, int ad = 0xF0, int sr = 0x00, int ws = 0, int character = 0x21) {
    write(chip, 0x20, 0x21);
    write(chip, 0x40, 0x3F);
    write(chip, 0x60, 0xF0);
    write(chip, 0x23, character);
    write(chip, 0x43, 0x00);
    write(chip, 0x63, ad);
    write(chip, 0x83, sr);
    write(chip, 0xE3, ws);
    write(chip, 0xA0, 0x41);
    write(chip, 0xB0, 0x32);
}

std::vector<std::int16_t> renderMono(romp::OplAccurate& chip, int frames) {
    std::vector<std::int16_t> stereo(2 * static_cast<std::size_t>(frames));
    chip.render(stereo.data(), frames, 1.0f);
    std::vector<std::int16_t> mono(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]);
        mono[i] = stereo[2 * i];
    }
    return mono;
}

int peak(const std::vector<std::int16_t>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int p = 0;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(static_cast<int>(v[i])));
    return p;
}

TEST(OplAccurate, TablesFollowTheirFormulas) {
    const auto& logSine = romp::OplAccurate::logSineTable();
    const auto& exponent = romp::OplAccurate::exponentTable();
    for (int i = 0; i < 256; ++i) {
        const double s = -std::log2(std::sin((i + 0.5) * std::numbers::pi / 512.0)) * 256.0;
        const double e = (std::exp2(i / 256.0) - 1.0) * 1024.0;
        EXPECT_EQ(logSine[static_cast<std::size_t>(i)], std::lround(s)) << i;
        EXPECT_EQ(exponent[static_cast<std::size_t>(i)], std::lround(e)) << i;
    }
    EXPECT_EQ(logSine[0], 2137);
    EXPECT_EQ(logSine[255], 0);
    EXPECT_EQ(exponent[255], 1018);
}

TEST(OplAccurate, SilentAfterResetAndWithoutAttack) {
    romp::OplAccurate chip(kRate);
    EXPECT_EQ(peak(renderMono(chip, 2000)), 0);

    keyCarrier(chip, 0x00); // attack rate 0: the note never sounds
    EXPECT_EQ(peak(renderMono(chip, 4410)), 0);

    chip.reset();
    keyCarrier(chip);
    EXPECT_GT(peak(renderMono(chip, 441)), 4000);
    chip.reset();
    EXPECT_EQ(peak(renderMono(chip, 441)), 0);
}

TEST(OplAccurate, FullLevelSineAtTheNotesPitch) {
    romp::OplAccurate chip(kRate);
    keyCarrier(chip); // attack 15: full level at once
    const auto v = renderMono(chip, kRate);
    EXPECT_GE(peak(v, 0, 64), 4000); // the first cycle is already loud
    EXPECT_LE(peak(v), 4096);        // one operator: the exponent table's 2 × (1024 + 1018), through the DAC
    // Rising zero crossings over the second: 49 715.9 × 577 / 65536 ≈ 437.7 Hz.
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (v[i - 1] < 0 && v[i] >= 0) {
            const double t = static_cast<double>(i - 1) + v[i - 1] / static_cast<double>(v[i - 1] - v[i]);
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }
    ASSERT_GT(crossings, 400);
    const double hz = crossings * kRate / (last - first);
    EXPECT_NEAR(hz, 3579545.0 / 72.0 * 577.0 / 65536.0, 0.05);
}

TEST(OplAccurate, EnvelopeTimesFollowTheRates) {
    // Decay rate 4 towards silence; block 4 with fnum bit 9 adds 9 >> 2 = 2 without KSR: effective
    // rate 18, 0.1875 dB per step once in 2^(12 - 4) samples, six steps of eight: about 27 dB per
    // second.
    romp::OplAccurate chip(kRate);
    keyCarrier(chip, 0xF4, 0xF0, 0, 0x01);
    const auto v = renderMono(chip, kRate);
    const double early = peak(v, 0, 2205);
    const double late = peak(v, kRate - 2205, kRate);
    const double dbPerSecond = 20.0 * std::log10(early / late) / (1.0 - 0.05);
    EXPECT_NEAR(dbPerSecond, 0.1875 * 6.0 / 8.0 * 49715.9 / 256.0, 1.0);

    // Attack rate 3 takes about 0.45 s from silence to full level; release 15 ends a note at once.
    chip.reset();
    keyCarrier(chip, 0x30, 0x0F);
    const auto rising = renderMono(chip, kRate / 2);
    EXPECT_LT(peak(rising, 0, 2205), 200);
    EXPECT_GT(peak(rising, kRate / 2 - 2205), 4000);
    write(chip, 0xB0, 0x12);
    const auto released = renderMono(chip, 441);
    EXPECT_EQ(peak(released, 200), 0);

    // A key while keyed changes nothing: the wave goes on without a restart.
    romp::OplAccurate a(kRate), b(kRate);
    keyCarrier(a);
    keyCarrier(b);
    renderMono(a, 1000);
    renderMono(b, 1000);
    write(a, 0xB0, 0x32);
    EXPECT_EQ(renderMono(a, 500), renderMono(b, 500));
}

TEST(OplAccurate, WaveformsNeedTheirEnableBit) {
    auto render = [](bool enable, int ws) {
        romp::OplAccurate chip(kRate);
        if (enable) write(chip, 0x01, 0x20);
        keyCarrier(chip, 0xF0, 0x00, ws);
        return renderMono(chip, 2000);
    };
    const auto sine = render(true, 0);
    EXPECT_EQ(render(false, 3), sine);
    const auto half = render(true, 1);
    EXPECT_NE(half, sine);
    EXPECT_TRUE(std::all_of(half.begin(), half.end(), [](std::int16_t s) { return s >= -20; })); // no negative half
    const auto absolute = render(true, 2);
    EXPECT_TRUE(std::all_of(absolute.begin(), absolute.end(), [](std::int16_t s) { return s >= -20; }));
    EXPECT_GT(peak(absolute), 4000);
}

TEST(OplAccurate, RegistersThatNameNoOperatorAreIgnored) {
    romp::OplAccurate chip(kRate);
    write(chip, 0x26, 0x0F); // slot 0x06
    write(chip, 0x46, 0x3F);
    write(chip, 0xE6, 0x03);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(chip.op(i).mult, 0) << i;
        EXPECT_EQ(chip.op(i).tl, 0) << i;
        EXPECT_EQ(chip.op(i).ws, 0) << i;
    }
}

TEST(OplAccurate, DrumsAndChannelKeysAddUp) {
    romp::OplAccurate chip(kRate);
    write(chip, 0xBD, 0x30); // rhythm mode, bass drum keyed
    EXPECT_TRUE(chip.rhythmMode());
    EXPECT_NE(chip.op(12).keys, 0);
    EXPECT_NE(chip.op(15).keys, 0);
    EXPECT_EQ(chip.op(13).keys, 0);
    write(chip, 0xB6, 0x20); // the channel's own key too: still one note
    write(chip, 0xBD, 0x20); // the drum bit goes, the channel key holds the operators
    EXPECT_NE(chip.op(12).keys, 0);
    EXPECT_EQ(chip.op(12).state, romp::OplEnvelope::Attack);
    write(chip, 0xB6, 0x00);
    EXPECT_EQ(chip.op(12).keys, 0);
    EXPECT_EQ(chip.op(12).state, romp::OplEnvelope::Release);
    write(chip, 0xBD, 0x21); // hi-hat
    EXPECT_NE(chip.op(13).keys, 0);
    write(chip, 0xBD, 0x01); // rhythm mode off releases the drums
    EXPECT_EQ(chip.op(13).keys, 0);
}

TEST(OplAccurate, VolumeScalesAndClamps) {
    auto render = [](float volume) {
        romp::OplAccurate chip(kRate);
        for (int ch = 0; ch < 9; ++ch) {
            const int m = romp::authoring::kChannelModulatorSlot[ch];
            write(chip, 0x20 + m, 0x01);
            write(chip, 0x40 + m, 0x3F);
            write(chip, 0x60 + m, 0xF0);
            write(chip, 0x23 + m, 0x01);
            write(chip, 0x43 + m, 0x00);
            write(chip, 0x63 + m, 0xF0);
            write(chip, 0xA0 + ch, 0x41);
            write(chip, 0xB0 + ch, 0x32); // nine equal notes in step: nine times one operator
        }
        std::vector<std::int16_t> stereo(800);
        chip.render(stereo.data(), 400, volume);
        return stereo;
    };
    const auto full = render(1.0f);
    EXPECT_EQ(peak(full), 32767); // 9 × 4084 clamps
    EXPECT_EQ(render(0.0f), std::vector<std::int16_t>(800, 0));
    const auto half = render(0.5f);
    EXPECT_GT(peak(half), 16000);
    EXPECT_LT(peak(half), 17000);
    EXPECT_EQ(render(-1.0f), render(0.0f));
    EXPECT_EQ(render(5.0f), render(2.0f));
}

TEST(OplAccurate, PlayerAndAudioSystemChooseTheCoreForTheNextTune) {
    const auto tune = romp::authoring::encodeImf(romp::authoring::busyTune(1, false));
    romp::ImfPlayer standard(kRate), accurate(kRate);
    standard.load(tune, false);
    accurate.load(tune, false, romp::OplCore::Accurate);
    EXPECT_EQ(standard.core(), romp::OplCore::Standard);
    EXPECT_EQ(accurate.core(), romp::OplCore::Accurate);
    std::vector<std::int16_t> a(2 * 4410), b(2 * 4410);
    standard.render(a.data(), 4410, 1.0f);
    accurate.render(b.data(), 4410, 1.0f);
    EXPECT_NE(a, b);
    EXPECT_GT(peak(b), 1000);

    const romp::DatArchive archive = audiotest::makeArchive({.music = {{"one.imf", tune}, {"two.imf", tune}}});
    romp::Settings settings;
    romp::AudioSystem audio;
    audio.load(&archive, &settings);
    audio.playMusic("one.imf", true);
    EXPECT_EQ(audio.musicSnapshot().core(), romp::OplCore::Standard);
    settings.oplCore = romp::OplCore::Accurate;
    audio.playMusic("one.imf", true); // the tune goes on as it was
    EXPECT_EQ(audio.musicSnapshot().core(), romp::OplCore::Standard);
    audio.playMusic("two.imf", true);
    EXPECT_EQ(audio.musicSnapshot().core(), romp::OplCore::Accurate);
}

TEST(OplAccurate, SettingsKeepTheCoreOnlyWhenNotTheDefault) {
    romp::Settings s;
    EXPECT_EQ(romp::formatSettings(s).find("opl_core"), std::string::npos);
    romp::applySettingsText(s, "opl_core = accurate\n");
    EXPECT_EQ(s.oplCore, romp::OplCore::Accurate);
    EXPECT_NE(romp::formatSettings(s).find("opl_core = accurate\n"), std::string::npos);
    romp::applySettingsText(s, "opl_core = loud\n"); // not a core: unchanged
    EXPECT_EQ(s.oplCore, romp::OplCore::Accurate);
    romp::Settings back;
    romp::applySettingsText(back, romp::formatSettings(s));
    EXPECT_EQ(back, s);
    romp::applySettingsText(s, "opl_core = standard\n");
    EXPECT_EQ(s.oplCore, romp::OplCore::Standard);
    EXPECT_EQ(romp::formatSettings(s), romp::formatSettings(romp::Settings{}));
}

std::string digestOf(const std::vector<std::int16_t>& stereo, int channels) {
    const auto wav = romp::authoring::encodeWav(stereo, channels, kRate);
    return wav ? romptest::sha256Hex(*wav) : std::string("no wav");
}

std::vector<std::int16_t> renderTune(bool rhythm) {
    const auto bytes = romp::authoring::encodeImf(romp::authoring::busyTune(3, rhythm));
    romp::ImfPlayer player(kRate);
    player.load(bytes, false, romp::OplCore::Accurate);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate * 3) * 2);
    for (std::size_t done = 0; done < out.size(); done += 2 * 500)
        player.render(out.data() + done, static_cast<int>(std::min<std::size_t>(500, (out.size() - done) / 2)), 0.9f);
    return out;
}

// The busy tunes at the chip's own rate, a tick of 86 samples at a time.
std::vector<std::int16_t> renderChipRate(bool rhythm) {
    romp::OplAccurate chip(kRate);
    std::vector<std::int16_t> out;
    for (const romp::ImfCommand& c : romp::authoring::busyTune(2, rhythm)) {
        chip.writeRegister(c.reg, c.value);
        const std::size_t samples = c.delay * 86u;
        out.resize(out.size() + samples);
        if (samples > 0) chip.renderChipRate(out.data() + out.size() - samples, static_cast<int>(samples));
    }
    return out;
}

TEST(OplAccurate, OutputBytesArePinned) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        int channels;
        const char* digest;
    };
    const Case cases[] = {
        {"busy tune", renderTune(false), 2, "ead288b4e0f50cd1fe30bfa3d9f48304a41bbe9a2cc8b8acf8ae892184265f48"},
        {"busy rhythm tune", renderTune(true), 2, "4a04a78e971c781d55591034b6833a91fa340ced52bb32fe87020f8484ddb78c"},
        {"busy tune at the chip rate", renderChipRate(false), 1,
         "08b0ce72085c8cf50a22164b169dcb3859ebee52a440a43cbc12bfa0ded71f63"},
        {"busy rhythm tune at the chip rate", renderChipRate(true), 1,
         "11dcfbc1ce213d98ab9842fa0d2ba40030dd098dd73b7ca4f7f60359995b29a9"},
    };
    for (const Case& c : cases) {
        EXPECT_GT(peak(c.samples), 1000) << c.name;
        EXPECT_EQ(digestOf(c.samples, c.channels), c.digest) << c.name;
    }
}

} // namespace
