// romp-dat render-speaker and decode-voc, run as real processes on archives in temporary folders.

#include "RompDatRun.h"
#include "audio/Speaker.h"
#include "audio/Voc.h"
#include "authoring/DatWriter.h"
#include "authoring/SpeakerBankWriter.h"
#include "authoring/VocWriter.h"
#include "authoring/Wav.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Tests the two commands that turn archive entries into WAV files. Each test writes a small
// archive with the authoring functions, runs the command on it and reads the WAV back to compare
// its channels, rate and samples. Speaker effects are also compared with what the synthesiser
// class renders in this process, and voice files with samples worked out by hand. The last test
// covers refusals, telling bad data (exit code 1) from bad usage (exit code 2).
constexpr auto& run = romptest::runRompDat;

// Replaces any earlier ROMP1.DAT in the folder, which the tests use to swap banks. The assertion
// returns from this helper only, so the calling test goes on after a failure.
void writeArchive(const romptest::TempDir& dir, const std::vector<DatWriterEntry>& entries) {
    auto bytes = buildDatArchive(entries);
    ASSERT_TRUE(bytes);
    romptest::writeFile(dir / "ROMP1.DAT", *bytes);
}

std::vector<SpeakerBankEffect> effects() {
    std::vector<std::uint16_t> sweep;
    // Every sixth divisor is 0 (i = 5, 11, 17 and 23), and the others rise from 400 to 2728. The
    // last one, i = 24, is not 0, so the zeros all lie inside the effect and still count towards
    // its length.
    for (int i = 0; i < 25; ++i) sweep.push_back(static_cast<std::uint16_t>(i % 6 == 5 ? 0 : 400 + 97 * i));
    return {{"Beep", 3, 0, std::vector<std::uint16_t>(10, 1193)},
            {"SWEEP", 5, 0, sweep},
            {"NOTHING", 1, 0, {}},
            {"beep", 2, 0, std::vector<std::uint16_t>(2, 600)}}; // a later equal name wins
}

} // namespace

TEST(SoundCommands, RenderSpeakerWritesExactlyTheSoundingFrames) {
    romptest::TempDir dir;
    writeArchive(dir, {rawEntry(8, "romp.snd", *encodeSpeakerBank(effects()))});

    struct Case {
        const char* name;
        std::size_t frames;
    };
    // The lengths follow 306 frames a divisor plus one: 2 divisors give 613 and 25 give 7651. Had
    // the first "Beep" with its 10 divisors been chosen, the result would be 3061. An effect
    // without divisors still gives a valid file with no frames. It comes last, so it also has to
    // replace the longer out.wav before it.
    for (Case c : {Case{"beep", 613}, Case{"Sweep", 7651}, Case{"nothing", 0}}) {
        const auto r = run({"render-speaker", "ROMP1.DAT", c.name, "out.wav"}, dir);
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        auto wav = readWavFile(dir / "out.wav");
        ASSERT_TRUE(wav) << c.name;
        EXPECT_EQ(wav->channels, 2);
        EXPECT_EQ(wav->rate, 44100);
        EXPECT_EQ(wav->frames(), c.frames) << c.name;
    }

    // Ten divisors give 3061 frames, the same samples as the synthesiser at full volume.
    std::vector<SpeakerBankEffect> ten = {{"TEN", 1, 0, std::vector<std::uint16_t>(10, 1193)}};
    writeArchive(dir, {rawEntry(8, "ROMP.SND", *encodeSpeakerBank(ten))});
    ASSERT_EQ(run({"render-speaker", "ROMP1.DAT", "ten", "ten.wav"}, dir).exitCode, 0);
    auto wav = readWavFile(dir / "ten.wav");
    ASSERT_TRUE(wav);
    // This must stop the test on failure, since the buffer below is sized for exactly 3061 stereo
    // frames.
    ASSERT_EQ(wav->frames(), 3061u);
    romp::SpeakerSynth synth(44100);
    romp::SpeakerEffect e;
    e.divisors = ten[0].divisors;
    synth.start(e);
    std::vector<std::int32_t> acc(2 * 3061, 0);
    synth.render(acc.data(), 3061, 1.0f);
    EXPECT_EQ(wav->samples, std::vector<std::int16_t>(acc.begin(), acc.end()));
}

TEST(SoundCommands, DecodeVocWritesMonoAtTheFileRate) {
    romptest::TempDir dir;
    const Bytes pcm = {0x00, 0x80, 0xFF, 0x81};
    // The time constant 156 means 1000000 / (256 - 156) = 10000 samples a second. The sound block
    // holds one starting sample and one byte with two 4-bit codes, three samples in all, and the
    // silence block adds three more.
    const Bytes adpcm = *encodeVocFile({vocSoundBlock(156, 1, Bytes{0x80, 0x70}), vocSilenceBlock(3, 156)});
    writeArchive(dir, {rawEntry(32, "digi\\jump.voc", encodeVocPcm8(8000, pcm)), rawEntry(32, "ad.voc", adpcm)});

    ASSERT_EQ(run({"decode-voc", "ROMP1.DAT", "DIGI\\JUMP.VOC", "a.wav"}, dir).exitCode, 0);
    auto a = readWavFile(dir / "a.wav");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->channels, 1);
    EXPECT_EQ(a->rate, 8000);
    // Unsigned 8-bit samples become (v - 128) * 256: 0x00 gives -32768, 0x80 gives 0, 0xFF gives
    // 127 * 256 = 32512 and 0x81 gives 256.
    EXPECT_EQ(a->samples, (std::vector<std::int16_t>{-32768, 0, 32512, 256}));

    ASSERT_EQ(run({"decode-voc", "ROMP1.DAT", "ad.voc", "b.wav"}, dir).exitCode, 0);
    auto b = readWavFile(dir / "b.wav");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->rate, 10000);
    // The start 0x80 is 0, code 7 raises it to 7 * 256 = 1792, and code 0 still adds one step of
    // 256 because the step size has grown. Three samples of silence follow.
    EXPECT_EQ(b->samples, (std::vector<std::int16_t>{0, 1792, 2048, 0, 0, 0}));
}

TEST(SoundCommands, ErrorsAndUsage) {
    romptest::TempDir dir;
    Bytes badBank = *encodeSpeakerBank(effects());
    badBank.resize(40); // the count asks for four headers
    writeArchive(dir, {rawEntry(32, "text.voc", Bytes(40, 'x')), rawEntry(8, "romp.snd", badBank)});
    // A second archive that is valid but holds no speaker bank, to tell a missing bank from a
    // damaged one.
    romptest::TempDir empty;
    writeArchive(empty, {rawEntry(32, "other", Bytes{1})});

    struct Case {
        const romptest::TempDir* dir;
        std::vector<std::string> args;
        int exit;
        const char* message;
    };
    const std::vector<Case> cases = {
        {&dir, {"render-speaker", "ROMP1.DAT", "BEEP", "o.wav"}, 1, "'romp.snd' is not valid"},
        {&empty, {"render-speaker", "ROMP1.DAT", "BEEP", "o.wav"}, 1, "'romp.snd' (kind 8) is not in the archive"},
        {&dir, {"decode-voc", "ROMP1.DAT", "text.voc", "o.wav"}, 1, "is not a Creative Voice File"},
        {&dir, {"decode-voc", "ROMP1.DAT", "gone.voc", "o.wav"}, 1, "'gone.voc' is not in the archive"},
        {&dir, {"decode-voc", "NOPE.DAT", "text.voc", "o.wav"}, 1, ""},
        {&dir, {"decode-voc", "ROMP1.DAT", "text.voc"}, 2, "takes ARCHIVE NAME OUT.wav"},
        {&dir, {"render-speaker", "ROMP1.DAT", "A", "o.wav", "--loud"}, 2, "unknown option '--loud'"},
    };
    for (const Case& c : cases) {
        const auto r = run(c.args, *c.dir);
        // The failure text uses the third argument, so each case needs at least three.
        EXPECT_EQ(r.exitCode, c.exit) << c.args[0] << " " << c.args[2] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "o.wav"));

    // The damaged bank is replaced by a good one, so the run gets as far as looking up the effect.
    writeArchive(dir, {rawEntry(8, "romp.snd", *encodeSpeakerBank(effects()))});
    const auto missing = run({"render-speaker", "ROMP1.DAT", "BOOM", "o.wav"}, dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("speaker effect 'BOOM' is not in 'romp.snd'"), std::string::npos) << missing.err;

    for (const char* command : {"render-speaker", "decode-voc"}) {
        const auto help = run({command, "--help"}, dir);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find("Usage: romp-dat"), std::string::npos);
    }
}
