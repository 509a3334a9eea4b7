// Decodes our own VOC files with sox and ffmpeg, when they are installed, and compares their
// samples with the game's decoder. Skipped when the programs are missing.

#include "audio/Voc.h"
#include "authoring/VocWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::int16_t>;

namespace {

// Joins each pair of bytes low byte first, whatever the host's byte order, so 0x00 0x7F becomes
// 0x7F00 = 32512. The halved size drops an odd last byte.
Samples littleEndian16(const Bytes& raw) {
    Samples s(raw.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    return s;
}

// A sine around the 8-bit midpoint 128, with a period of about 203 samples, plus noise from -4 to
// 4. The clamp matters at high amplitudes: with 127 the sum can reach 128 + 127 + 4 = 259, which
// would not fit the byte.
Bytes pcmSignal(std::size_t count, double amplitude, std::uint32_t seed) {
    const Bytes noise = romptest::randomBytes(count, seed);
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(std::clamp(
            128.0 + amplitude * std::sin(static_cast<double>(i) * 0.031) + (noise[i] % 9) - 4.0, 0.0, 255.0));
    return out;
}

struct Fixture {
    const char* name;
    Bytes file;
};

// 8-bit files: several rates, full-scale bytes, a continuation block.
std::vector<Fixture> pcmFixtures() {
    // Holds each byte value once, so the whole 8-bit range, both extremes included, goes through
    // the conversion to 16 bits.
    Bytes ramp(256);
    for (int i = 0; i < 256; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const Bytes a = pcmSignal(2000, 100, 1), b = pcmSignal(700, 127, 2);
    return {
        {"rate8000", encodeVocPcm8(8000, a)},
        {"rate11111", *encodeVocFile({vocSoundBlock(166, 0, ramp), vocEndBlock()})},
        {"rate22222", *encodeVocFile({vocSoundBlock(211, 0, b), vocEndBlock()})},
        {"continued", *encodeVocFile({vocSoundBlock(156, 0, a), vocContinuationBlock(b), vocEndBlock()})},
    };
}

} // namespace

TEST(VocExternal, EightBitMatchesSox) {
    const auto sox = romptest::findProgram("sox");
    if (!sox) GTEST_SKIP() << "sox is not installed";
    romptest::TempDir dir;
    for (const Fixture& f : pcmFixtures()) {
        const auto ours = romp::decodeVoc(f.file);
        ASSERT_TRUE(ours) << f.name;
        romptest::writeFile(dir / "in.voc", f.file);
        // The raw output has no header, so sample type, width and byte order must be spelled out
        // to match what littleEndian16 reads. The file names are relative to the temporary folder,
        // which is passed as the working directory.
        const auto run = romptest::runProcess(
            *sox, {"in.voc", "-t", "raw", "-e", "signed", "-b", "16", "-L", "out.raw"}, dir.path());
        ASSERT_EQ(run.exitCode, 0) << f.name << ": " << run.err;
        EXPECT_EQ(littleEndian16(romptest::readFile(dir / "out.raw")), ours->data) << f.name;
        // Raw samples carry no rate, so it is asked for separately, from the VOC file itself.
        const auto rate = romptest::runProcess(*sox, {"--i", "-r", "in.voc"}, dir.path());
        EXPECT_EQ(std::atoi(rate.out.c_str()), ours->rate) << f.name;
    }
}

TEST(VocExternal, EightBitMatchesFfmpeg) {
    const auto ffmpeg = romptest::findProgram("ffmpeg");
    if (!ffmpeg) GTEST_SKIP() << "ffmpeg is not installed";
    romptest::TempDir dir;
    for (const Fixture& f : pcmFixtures()) {
        const auto ours = romp::decodeVoc(f.file);
        ASSERT_TRUE(ours) << f.name;
        romptest::writeFile(dir / "in.voc", f.file);
        // Each fixture reuses the same file names, and -y lets ffmpeg overwrite the out.raw left
        // by the one before.
        const auto run = romptest::runProcess(
            *ffmpeg, {"-v", "error", "-y", "-i", "in.voc", "-f", "s16le", "-acodec", "pcm_s16le", "out.raw"},
            dir.path());
        ASSERT_EQ(run.exitCode, 0) << f.name << ": " << run.err;
        EXPECT_EQ(littleEndian16(romptest::readFile(dir / "out.raw")), ours->data) << f.name;
    }
}

// Single-block ADPCM files of each codec. sox keeps extra low bits once its level hits the top, so
// from the first sample at the top (32512 here, 32767 there) the two may differ by up to 255.
TEST(VocExternal, AdpcmMatchesSoxUntilTheTopSaturates) {
    const auto sox = romptest::findProgram("sox");
    if (!sox) GTEST_SKIP() << "sox is not installed";
    romptest::TempDir dir;
    for (std::uint8_t codec : {1, 2, 3}) {
        struct Input {
            const char* what;
            Bytes sound;
        };
        Bytes random = romptest::randomBytes(1500, 40u + codec);
        // An ADPCM sound block opens with one plain 8-bit sample as the starting level, and the
        // codes follow it. Setting it to 128 starts the random codes from the middle of the range.
        random[0] = 128;
        for (const Input& in :
             {Input{"encoded signal", encodeAdpcm(codec, pcmSignal(3000, 90, codec))}, Input{"random codes", random}}) {
            const Bytes file = *encodeVocFile({vocSoundBlock(156, codec, in.sound), vocEndBlock()});
            const auto ours = romp::decodeVoc(file);
            ASSERT_TRUE(ours);
            romptest::writeFile(dir / "in.voc", file);
            const auto run = romptest::runProcess(
                *sox, {"in.voc", "-t", "raw", "-e", "signed", "-b", "16", "-L", "out.raw"}, dir.path());
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const Samples theirs = littleEndian16(romptest::readFile(dir / "out.raw"));
            // The loop below indexes both sample lists by the same i, so their sizes must agree
            // first.
            ASSERT_EQ(theirs.size(), ours->data.size()) << "codec " << int(codec) << ", " << in.what;
            // Stays set for the rest of this input once our level reaches the top, (255 - 128) *
            // 256 = 32512, because a difference in level carries on into later samples. Every
            // sample before that must match exactly.
            bool saturated = false;
            for (std::size_t i = 0; i < theirs.size(); ++i) {
                saturated = saturated || ours->data[i] == 32512;
                if (saturated)
                    ASSERT_LE(std::abs(theirs[i] - ours->data[i]), 255) << "codec " << int(codec) << " at " << i;
                else
                    ASSERT_EQ(theirs[i], ours->data[i]) << "codec " << int(codec) << ", " << in.what << " at " << i;
            }
        }
    }
}
