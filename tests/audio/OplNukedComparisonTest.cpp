// The accurate OPL2 core against the Nuked OPL3 emulator of libadplug, heard the way a listener
// compares two recordings: per stream, the energy of every octave from 40 Hz to 5 kHz within
// 1.5 dB, the loudness over time correlating at least 0.96, the spectral centroid over time at
// least 0.98 and the strongest frequency the same in at least 75 % of the loud frames. The streams
// are single notes over every waveform, multiplier, feedback and key-scaling value, sweeps of the
// envelope rates and levels, vibrato and tremolo at both depths, the rhythm section, and every tune
// of our episode. Skipped when the build has no libadplug.

#include "archive/DatArchive.h"
#include "audio/ImfPlayer.h"
#include "authoring/Imf.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef ROMP_TEST_HAVE_ADPLUG
#include <adplug/nemuopl.h>
#endif

namespace {

using romp::ImfCommand;
using romp::authoring::ImfBuilder;
using romp::authoring::OplInstrument;

constexpr int kRate = 44100;
constexpr int kNoteTicks = 120;   // about 0.21 s keyed
constexpr int kReleaseTicks = 60; // and 0.1 s released

// One note on channel 0 with `in`, keyed for `keyed` ticks and released for `released`.
void note(ImfBuilder& b, const OplInstrument& in, int fnum, int block, int keyed = kNoteTicks,
          int released = kReleaseTicks) {
    b.instrument(0, in);
    b.noteOn(0, fnum, block).wait(static_cast<std::uint32_t>(keyed));
    b.noteOff(0).wait(static_cast<std::uint32_t>(released));
}

// A modulator that is heard through the carrier: level 0x18, sustained.
OplInstrument fmVoice() {
    OplInstrument in;
    in.modulatorChar = 0x21;
    in.carrierChar = 0x21;
    in.modulatorLevel = 0x18;
    in.modulatorAttack = 0xF2;
    in.carrierAttack = 0xF2;
    in.modulatorSustain = 0x23;
    in.carrierSustain = 0x24;
    return in;
}

ImfBuilder start(std::uint8_t depths = 0x00) {
    ImfBuilder b;
    b.write(0x01, 0x20); // waveform select on
    b.write(0xBD, depths);
    return b;
}

std::vector<ImfCommand> waveforms() {
    ImfBuilder b = start();
    for (int ws = 0; ws < 4; ++ws) {
        OplInstrument in = fmVoice();
        in.carrierWave = static_cast<std::uint8_t>(ws);
        note(b, in, 0x241, 4);
        in.modulatorWave = static_cast<std::uint8_t>(ws);
        in.modulatorLevel = 0x10;
        note(b, in, 0x241, 4);
    }
    // Not compared: the waveforms without their enable bit. The OPL3 that the reference emulates
    // has no enable bit and keeps playing them; the OPL2 plays sines (OplAccurateTest).
    return b.commands();
}

std::vector<ImfCommand> multipliers() {
    ImfBuilder b = start();
    for (int mult = 0; mult < 16; ++mult) {
        OplInstrument in = fmVoice();
        in.modulatorChar = static_cast<std::uint8_t>(0x20 | mult);
        note(b, in, 0x241, 3);
        in = fmVoice();
        in.modulatorLevel = 0x3F;
        in.carrierChar = static_cast<std::uint8_t>(0x20 | mult);
        note(b, in, 0x1C0, 2);
    }
    return b.commands();
}

std::vector<ImfCommand> feedback() {
    ImfBuilder b = start();
    for (int fb = 0; fb < 8; ++fb) {
        for (int additive = 0; additive < 2; ++additive) {
            OplInstrument in = fmVoice();
            in.modulatorLevel = additive ? 0x00 : 0x14;
            in.carrierLevel = additive ? 0x3F : 0x00; // the modulator alone when additive
            in.feedbackConnection = static_cast<std::uint8_t>((fb << 1) | additive);
            note(b, in, 0x1B0, 3);
        }
    }
    return b.commands();
}

std::vector<ImfCommand> keyScaling() {
    ImfBuilder b = start();
    for (int ksl = 0; ksl < 4; ++ksl) {
        for (int block : {1, 4, 7}) {
            OplInstrument in = fmVoice();
            in.carrierLevel = static_cast<std::uint8_t>(ksl << 6);
            in.modulatorLevel = static_cast<std::uint8_t>((ksl << 6) | 0x1C);
            note(b, in, 0x2A0, block);
        }
    }
    for (int ksr = 0; ksr < 2; ++ksr) {
        for (int block : {1, 4, 7}) {
            OplInstrument in = fmVoice();
            in.carrierChar = static_cast<std::uint8_t>(0x01 | (ksr << 4)); // decaying
            in.modulatorChar = static_cast<std::uint8_t>(0x21 | (ksr << 4));
            in.carrierAttack = 0x75;
            in.carrierSustain = 0x46;
            note(b, in, 0x2A0, block, 240, 120);
        }
    }
    return b.commands();
}

std::vector<ImfCommand> envelopes() {
    ImfBuilder b = start();
    for (int rate = 1; rate < 16; ++rate) {
        OplInstrument in = fmVoice();
        in.carrierAttack = static_cast<std::uint8_t>(rate << 4);
        note(b, in, 0x241, 4, 240, 60);
    }
    for (int rate = 1; rate < 16; ++rate) {
        OplInstrument in = fmVoice();
        in.carrierChar = 0x01; // decays towards the sustain level, then releases
        in.carrierAttack = static_cast<std::uint8_t>(0xF0 | rate);
        in.carrierSustain = 0x85;
        note(b, in, 0x241, 4, 240, 60);
    }
    for (int sl = 0; sl < 16; ++sl) {
        OplInstrument in = fmVoice();
        in.carrierAttack = 0xF6;
        in.carrierSustain = static_cast<std::uint8_t>(sl << 4 | 4);
        note(b, in, 0x241, 4);
    }
    for (int rate = 1; rate < 16; ++rate) {
        OplInstrument in = fmVoice();
        in.carrierSustain = static_cast<std::uint8_t>(0x20 | rate);
        note(b, in, 0x241, 4, 60, 240);
    }
    return b.commands();
}

std::vector<ImfCommand> vibratoTremolo() {
    std::vector<ImfCommand> all;
    for (std::uint8_t depths : {0x00, 0x40, 0x80, 0xC0}) {
        ImfBuilder b = start(depths);
        OplInstrument in = fmVoice();
        in.carrierChar = 0xE1; // tremolo and vibrato on the carrier
        in.modulatorChar = 0x61;
        note(b, in, 0x300, 5, 700, 60);
        all.insert(all.end(), b.commands().begin(), b.commands().end());
    }
    return all;
}

std::vector<ImfCommand> rhythm() {
    ImfBuilder b = start(0x20);
    OplInstrument drum;
    drum.modulatorChar = 0x00;
    drum.carrierChar = 0x00;
    drum.modulatorLevel = 0x08;
    drum.carrierLevel = 0x00;
    drum.modulatorAttack = 0xF8;
    drum.carrierAttack = 0xF6;
    drum.modulatorSustain = 0x57;
    drum.carrierSustain = 0x56;
    drum.feedbackConnection = 0x04;
    for (int ch = 6; ch < 9; ++ch) b.instrument(ch, drum);
    b.write(0xA6, 0x57).write(0xB6, 0x09);
    b.write(0xA7, 0x20).write(0xB7, 0x0A);
    b.write(0xA8, 0x80).write(0xB8, 0x09);
    for (int step = 0; step < 24; ++step) {
        const int bits = step < 10 ? (0x10 >> (step % 5)) : (step % 2 ? 0x11 : 0x0A) | (step % 6 == 0 ? 0x04 : 0);
        b.write(0xBD, 0x20);
        b.write(0xBD, static_cast<std::uint8_t>(0x20 | bits)).wait(70);
    }
    b.write(0xBD, 0x20).wait(100);
    return b.commands();
}

struct Stream {
    std::string name;
    std::vector<ImfCommand> commands;
    double seconds = 0.0; // 0: the whole stream
};

double streamSeconds(const std::vector<ImfCommand>& commands) {
    double ticks = 0.0;
    for (const ImfCommand& c : commands) ticks += c.delay;
    return ticks / romp::kImfTickRate;
}

// Our episode's tunes, when the build made the episode.
std::vector<Stream> episodeTunes() {
    std::vector<Stream> tunes;
#ifdef ROMP_EPISODE_DAT
    romp::DatArchive archive;
    if (!archive.open(ROMP_EPISODE_DAT)) return tunes;
    for (const char* name : {"vortfnfr.imf", "main.imf", "bachromp.imf", "demons.imf", "vulture.imf", "caveromp.imf",
                             "cyclops.imf", "goodbye.imf"}) {
        const auto bytes = archive.read(romp::DatKind::Resource, name);
        if (!bytes) continue;
        Stream s{name, romp::parseImf(*bytes), 0.0};
        s.seconds = std::min(30.0, streamSeconds(s.commands));
        tunes.push_back(std::move(s));
    }
#endif
    return tunes;
}

std::vector<std::int16_t> renderOurs(const Stream& s) {
    romp::ImfPlayer player(kRate);
    player.load(romp::authoring::encodeImf(s.commands), false, romp::OplCore::Accurate);
    const auto frames = static_cast<std::size_t>(s.seconds * kRate);
    std::vector<std::int16_t> out(2 * frames);
    for (std::size_t done = 0; done < frames; done += 512)
        player.render(out.data() + 2 * done, static_cast<int>(std::min<std::size_t>(512, frames - done)), 1.0f);
    return out;
}

#ifdef ROMP_TEST_HAVE_ADPLUG
// The same commands through Nuked with ImfPlayer's alignment of ticks to samples.
std::vector<std::int16_t> renderNuked(const Stream& s) {
    CNemuopl chip(kRate);
    chip.init();
    const auto frames = static_cast<std::size_t>(s.seconds * kRate);
    std::vector<std::int16_t> out(2 * frames);
    const double samplesPerTick = kRate / romp::kImfTickRate;
    double tickPosition = 0.0;
    std::size_t index = 0;
    int delay = 0;
    for (std::size_t written = 0; written < frames;) {
        while (delay == 0 && index < s.commands.size()) {
            chip.write(s.commands[index].reg, s.commands[index].value);
            delay = s.commands[index].delay;
            ++index;
        }
        auto chunk = static_cast<std::size_t>(std::max(1.0, std::ceil(samplesPerTick - tickPosition)));
        chunk = std::min({chunk, frames - written, std::size_t{512}});
        chip.update(out.data() + 2 * written, static_cast<int>(chunk));
        written += chunk;
        tickPosition += static_cast<double>(chunk);
        while (tickPosition >= samplesPerTick) {
            if (delay > 0) --delay;
            tickPosition -= samplesPerTick;
        }
    }
    return out;
}
#endif

double decibels(double power) { return 10.0 * std::log10(power + 1e-30); }

// The four measures of one stream, ours against the reference.
void compare(const Stream& stream, const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& ref) {
    SCOPED_TRACE(stream.name);
    const romptest::Spectrum a = romptest::analyse(ours, 2);
    const romptest::Spectrum b = romptest::analyse(ref, 2);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    ASSERT_FALSE(b.frames.empty());

    // Octaves that hold a noticeable share of the reference's energy (within 30 dB of its
    // strongest octave). Further down an octave holds only the clicks of notes keyed at another
    // point of the previous note's wave, which differs between the two: the reference's resampler
    // runs 0.6 cents sharp, so its phases drift from ours.
    const double strongest = *std::max_element(std::begin(b.octaveEnergy), std::end(b.octaveEnergy));
    for (int o = 0; o < romptest::kOctaves; ++o) {
        if (decibels(b.octaveEnergy[o]) < decibels(strongest) - 30.0) continue;
        EXPECT_NEAR(decibels(a.octaveEnergy[o]), decibels(b.octaveEnergy[o]), 1.5)
            << "octave from " << romptest::kLowestHz * (1 << o) << " Hz";
    }

    // Loudness and centroid over the loud frames (within 30 dB of the loudest reference frame). A
    // series that hardly moves is compared by its mean instead, as a correlation means nothing there.
    double loudest = 0.0;
    for (const auto& f : b.frames) loudest = std::max(loudest, f.rms);
    std::vector<double> rmsA, rmsB, centA, centB;
    int loud = 0, samePeak = 0;
    for (std::size_t i = 0; i < b.frames.size(); ++i) {
        rmsA.push_back(a.frames[i].rms);
        rmsB.push_back(b.frames[i].rms);
        if (b.frames[i].rms < loudest * 0.0316) continue;
        centA.push_back(a.frames[i].centroid);
        centB.push_back(b.frames[i].centroid);
        ++loud;
        if (std::abs(a.frames[i].peakBin - b.frames[i].peakBin) <= 1) ++samePeak;
    }
    auto meanOf = [](const std::vector<double>& x) { return std::accumulate(x.begin(), x.end(), 0.0) / x.size(); };
    if (romptest::relativeSpread(rmsB) > 0.05)
        EXPECT_GE(romptest::correlation(rmsA, rmsB), 0.96) << "loudness envelope";
    else
        EXPECT_NEAR(20.0 * std::log10(meanOf(rmsA) / meanOf(rmsB)), 0.0, 1.5) << "steady loudness";
    ASSERT_GT(loud, 0);
    if (romptest::relativeSpread(centB) > 0.05)
        EXPECT_GE(romptest::correlation(centA, centB), 0.98) << "spectral centroid";
    else
        EXPECT_NEAR(meanOf(centA) / meanOf(centB), 1.0, 0.05) << "steady spectral centroid";
    EXPECT_GE(samePeak, 0.75 * loud) << "strongest frequency in " << samePeak << " of " << loud << " loud frames";
}

TEST(OplNukedComparison, EveryStreamSoundsLikeTheReferenceEmulator) {
#ifndef ROMP_TEST_HAVE_ADPLUG
    GTEST_SKIP() << "built without libadplug: no reference emulator to compare with";
#else
    std::vector<Stream> streams = {
        {"waveforms", waveforms(), 0.0}, {"multipliers", multipliers(), 0.0},
        {"feedback", feedback(), 0.0},   {"key scaling", keyScaling(), 0.0},
        {"envelopes", envelopes(), 0.0}, {"vibrato and tremolo", vibratoTremolo(), 0.0},
        {"rhythm", rhythm(), 0.0},
    };
    for (Stream& s : streams) s.seconds = streamSeconds(s.commands);
    const std::vector<Stream> tunes = episodeTunes();
#ifdef ROMP_EPISODE_DAT
    EXPECT_EQ(tunes.size(), 8u) << "the episode's eight tunes";
#endif
    streams.insert(streams.end(), tunes.begin(), tunes.end());
    for (const Stream& s : streams) compare(s, renderOurs(s), renderNuked(s));
#endif
}

} // namespace
