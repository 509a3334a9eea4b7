// The accurate OPL2 core against the Nuked OPL3 emulator of libadplug, heard the way a listener
// compares two recordings: per stream, the energy of every octave from 40 Hz to 5 kHz within
// 1.5 dB, the loudness over time correlating at least 0.96, the spectral centroid over time at
// least 0.98 and the strongest frequency the same in at least 75 % of the loud frames. The streams
// are single notes over every waveform, multiplier, feedback and key-scaling value, sweeps of the
// envelope rates and levels, vibrato and tremolo at both depths, the rhythm section, and every tune
// of our episode. Skipped when the build has no libadplug.

#include "archive/DatArchive.h"
#include "audio/ImfPlayer.h"
#include "audio/OplAccurate.h"
#include "authoring/Imf.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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
            // At full level the strongest feedback turns chaotic, where the smallest difference of
            // rounding grows into a different noise: 15 dB down it stays a tone.
            in.modulatorLevel = 0x14;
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

// A stream by name: one of our own, or a tune of our episode (its first 20 seconds at most) when
// the build made the episode. Nothing when it is not there.
[[maybe_unused]] std::optional<Stream> findStream(const std::string& name) {
    const std::pair<const char*, std::function<std::vector<ImfCommand>()>> ours[] = {
        {"waveforms", waveforms},    {"multipliers", multipliers}, {"feedback", feedback},
        {"key_scaling", keyScaling}, {"envelopes", envelopes},     {"vibrato_tremolo", vibratoTremolo},
        {"rhythm", rhythm},
    };
    for (const auto& [streamName, make] : ours) {
        if (name != streamName) continue;
        Stream s{name, make(), 0.0};
        s.seconds = streamSeconds(s.commands);
        return s;
    }
#ifdef ROMP_EPISODE_DAT
    romp::DatArchive archive;
    if (!archive.open(ROMP_EPISODE_DAT)) return std::nullopt;
    const auto bytes = archive.read(romp::DatKind::Resource, name);
    if (!bytes) return std::nullopt;
    Stream s{name, romp::parseImf(*bytes), 0.0};
    s.seconds = std::min(20.0, streamSeconds(s.commands));
    return s;
#else
    return std::nullopt;
#endif
}

// Chip-rate samples (mono, every `stride`-th value) brought to 44 100 Hz by linear interpolation.
[[maybe_unused]] std::vector<std::int16_t> toOutputRate(const std::vector<std::int16_t>& chip, std::size_t stride,
                                                        std::size_t frames) {
    std::vector<std::int16_t> out(2 * frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) * romp::kOplChipClock / (72.0 * kRate);
        const auto i = static_cast<std::size_t>(t);
        const double f = t - static_cast<double>(i);
        const double v = chip[stride * i] + (chip[stride * (i + 1)] - chip[stride * i]) * f;
        out[2 * k] = out[2 * k + 1] = static_cast<std::int16_t>(std::lround(v));
    }
    return out;
}

#ifdef ROMP_TEST_HAVE_ADPLUG
// The stream through our core and through Nuked, both at the chip's own rate (where libadplug
// does not resample: its resampler to 44 100 Hz plays 0.6 cents sharp) and then brought to
// 44 100 Hz the same way. Ticks fall on chip samples as ImfPlayer places them on output frames.
// libadplug hands Nuked every write through its write buffer, which applies one write every two
// samples, the first two samples after it is made; our core gets each write at the sample the
// buffer applies it, so both chips see every write at the same time.
struct Rendering {
    std::vector<std::int16_t> ours, reference;
};

Rendering renderBoth(const Stream& s) {
    constexpr int kChipRate = 49716; // 3 579 545 Hz / 72, to the nearest hertz
    constexpr std::int64_t kWriteSpacing = 2;
    CNemuopl nuked(kChipRate);
    nuked.init();
    romp::OplAccurate ours(kChipRate);
    const auto frames = static_cast<std::size_t>(s.seconds * kRate);
    const auto chipFrames = static_cast<std::size_t>(s.seconds * kChipRate) + 2;
    std::vector<std::int16_t> reference(2 * chipFrames), mine(chipFrames);
    struct Write {
        std::int64_t at;
        std::uint8_t reg, value;
    };
    std::deque<Write> pending;
    std::int64_t lastWrite = -kWriteSpacing;
    std::size_t oursDone = 0;
    auto advanceOurs = [&](std::size_t upTo) {
        while (oursDone < upTo) {
            while (!pending.empty() && pending.front().at <= static_cast<std::int64_t>(oursDone)) {
                ours.writeRegister(pending.front().reg, pending.front().value);
                pending.pop_front();
            }
            std::size_t next = upTo;
            if (!pending.empty()) next = std::min(next, static_cast<std::size_t>(pending.front().at));
            ours.renderChipRate(mine.data() + oursDone, static_cast<int>(next - oursDone));
            oursDone = next;
        }
    };
    const double samplesPerTick = kChipRate / romp::kImfTickRate;
    double tickPosition = 0.0;
    std::size_t index = 0;
    int delay = 0;
    for (std::size_t written = 0; written < chipFrames;) {
        while (delay == 0 && index < s.commands.size()) {
            const ImfCommand& c = s.commands[index];
            nuked.write(c.reg, c.value);
            lastWrite = std::max(static_cast<std::int64_t>(written), lastWrite) + kWriteSpacing;
            pending.push_back({lastWrite, c.reg, c.value});
            delay = c.delay;
            ++index;
        }
        auto chunk = static_cast<std::size_t>(std::max(1.0, std::ceil(samplesPerTick - tickPosition)));
        chunk = std::min({chunk, chipFrames - written, std::size_t{512}});
        nuked.update(reference.data() + 2 * written, static_cast<int>(chunk));
        written += chunk;
        advanceOurs(written);
        tickPosition += static_cast<double>(chunk);
        while (tickPosition >= samplesPerTick) {
            if (delay > 0) --delay;
            tickPosition -= samplesPerTick;
        }
    }
    return {toOutputRate(mine, 1, frames), toOutputRate(reference, 2, frames)};
}
#endif

double decibels(double power) { return 10.0 * std::log10(power + 1e-30); }

// The four measures of one stream, ours against the reference.
[[maybe_unused]] void compare(const Stream& stream, const std::vector<std::int16_t>& ours,
                              const std::vector<std::int16_t>& ref) {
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

class OplNukedComparison : public ::testing::TestWithParam<const char*> {};

TEST_P(OplNukedComparison, SoundsLikeTheReferenceEmulator) {
#ifndef ROMP_TEST_HAVE_ADPLUG
    GTEST_SKIP() << "built without libadplug: no reference emulator to compare with";
#else
    const std::optional<Stream> stream = findStream(GetParam());
    if (!stream) {
#ifdef ROMP_EPISODE_DAT
        FAIL() << GetParam() << " is missing from the episode";
#else
        GTEST_SKIP() << "the build made no episode to take " << GetParam() << " from";
#endif
    }
    const Rendering r = renderBoth(*stream);
    compare(*stream, r.ours, r.reference);
#endif
}

const char* const kStreams[] = {"waveforms",       "multipliers", "feedback",     "key_scaling", "envelopes",
                                "vibrato_tremolo", "rhythm",      "vortfnfr.imf", "main.imf",    "bachromp.imf",
                                "demons.imf",      "vulture.imf", "caveromp.imf", "cyclops.imf", "goodbye.imf"};

INSTANTIATE_TEST_SUITE_P(Streams, OplNukedComparison, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
