// romp-dat render-music run as a real process, and the WAV files it writes.

#include "RompDatRun.h"
#include "audio/ImfPlayer.h"
#include "authoring/DatWriter.h"
#include "authoring/Imf.h"
#include "authoring/Wav.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Starts the tool as a child process in the test's own directory and returns its exit code and
// both output streams. Bare names in the arguments therefore refer to files under `dir`.
constexpr auto& run = romptest::runRompDat;

// A short tune: one note, a wait, another note, a wait.
Bytes shortTune() {
    // The instrument is set before the first note because the builder writes its commands in call
    // order.
    ImfBuilder b;
    OplInstrument in;
    in.carrierChar = 0x21;
    in.modulatorLevel = 0x20;
    in.feedbackConnection = 0x06;
    b.instrument(0, in);
    // The waits add up to 40 + 30 + 10 = 80 ticks. The loop test works out the tune's end from
    // that number, so a change here must be carried over there.
    b.noteOn(0, 0x241, 4).wait(40).noteOff(0).noteOn(0, 0x1B0, 4).wait(30).noteOff(0).wait(10);
    return b.bytes();
}

// Writes the one archive the tests share: a raw tune, a packed one and an entry of three bytes.
// The stored names mix upper and lower case, and the tests ask for them in other spellings, so
// lookups must ignore case.
void writeArchive(const romptest::TempDir& dir, const Bytes& music) {
    const auto archive = buildDatArchive(std::vector{rawEntry(32, "SONG.IMF", music),
                                                     packedEntry(32, "BUSY.IMF", encodeImf(busyTune(1, true))),
                                                     rawEntry(32, "tiny.imf", {1, 2, 3})});
    romptest::writeFile(dir / "ROMP1.DAT", *archive);
}

// Renders the tune in this process with the same player class. The tests thus check that the tool
// passes the player's output on unchanged, not how the music should sound.
std::vector<std::int16_t> expectedSamples(const Bytes& music, std::size_t frames, bool loop,
                                          romp::OplCore core = romp::OplCore::Standard) {
    // Must be the rate the tool writes into the WAV, otherwise neither the samples nor their
    // number would match.
    romp::ImfPlayer player(44100);
    player.load(music, loop, core);
    // Stereo: each frame takes two samples, while render() is given the count in frames.
    std::vector<std::int16_t> out(frames * 2);
    player.render(out.data(), static_cast<int>(frames), 1.0f);
    return out;
}

} // namespace

TEST(RenderMusic, WritesExactlyTheRequestedFramesOfThePlayersOutput) {
    romptest::TempDir dir;
    const Bytes music = shortTune();
    writeArchive(dir, music);

    struct Case {
        std::string seconds;
        bool loop;
        std::size_t frames;
    };
    // The frame counts are seconds times 44100 with the fraction dropped: 0.1234567 s is 5444.44,
    // so 5444 frames, and 0.00001 s is 0.44, so none. A length of zero is valid and gives an empty
    // WAV.
    const Case cases[] = {
        {"1.5", false, 66150}, {"0.00001", false, 0}, {"0.1234567", true, 5444}, {"0", false, 0}, {"3", true, 132300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::vector<std::string> args = {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", c.seconds};
        if (c.loop) args.push_back("--loop");
        const auto result = run(args, dir);
        // Fatal because out.wav is reused: after a failed run the file of the case before would be
        // read.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::string error;
        const auto wav = readWavFile(dir / "out.wav", &error);
        ASSERT_TRUE(wav) << error;
        EXPECT_EQ(wav->channels, 2);
        EXPECT_EQ(wav->rate, 44100);
        EXPECT_EQ(wav->frames(), c.frames);
        // A 44-byte header and four bytes per frame: 66150 frames make 264644 bytes, and no frames
        // leave just the header.
        EXPECT_EQ(romptest::readFile(dir / "out.wav").size(), 44 + c.frames * 4);
        EXPECT_EQ(wav->samples, expectedSamples(music, c.frames, c.loop));
    }
}

// Renders the same tune with and without --loop for 0.5 s, which is 22050 frames or more than
// three times its length, and compares the parts before and after the tune's end.
TEST(RenderMusic, LoopRepeatsTheTuneAndWithoutItSilenceFollows) {
    romptest::TempDir dir;
    const Bytes music = shortTune(); // 80 ticks: about 6120 frames
    writeArchive(dir, music);
    ASSERT_EQ(run({"render-music", "ROMP1.DAT", "SONG.IMF", "once.wav", "--seconds", "0.5"}, dir).exitCode, 0);
    ASSERT_EQ(run({"render-music", "ROMP1.DAT", "SONG.IMF", "loop.wav", "--loop", "--seconds", "0.5"}, dir).exitCode,
              0);
    const auto once = readWavFile(dir / "once.wav");
    const auto loop = readWavFile(dir / "loop.wav");
    ASSERT_TRUE(once && loop);
    // Ticks to frames, rounded up to a whole frame and then doubled, because the position counts
    // single samples.
    const std::size_t tuneEnd = static_cast<std::size_t>(std::ceil(80 * 44100 / romp::kImfTickRate)) * 2;
    auto silent = [](auto begin, auto end) { return std::all_of(begin, end, [](std::int16_t v) { return v == 0; }); };
    // Starts one frame after the rounded end, so the frame on the boundary does not matter.
    // Silence means samples of exactly zero.
    EXPECT_TRUE(silent(once->samples.begin() + static_cast<long>(tuneEnd) + 2, once->samples.end()));
    // The counterpart of the check above: without it, a player that stops after one pass even with
    // --loop would go unnoticed.
    EXPECT_FALSE(silent(loop->samples.begin() + static_cast<long>(tuneEnd) + 2, loop->samples.end()));
    // Looping must change nothing before the first repeat.
    EXPECT_TRUE(
        std::equal(once->samples.begin(), once->samples.begin() + static_cast<long>(tuneEnd), loop->samples.begin()));

    // A packed entry plays the same as it would raw.
    ASSERT_EQ(run({"render-music", "ROMP1.DAT", "busy.imf", "busy.wav", "--seconds", "0.3"}, dir).exitCode, 0);
    const auto busy = readWavFile(dir / "busy.wav");
    ASSERT_TRUE(busy);
    // 0.3 s is 13230 frames. The arguments of busyTune must be those used in writeArchive, or
    // another tune would be expected.
    EXPECT_EQ(busy->samples, expectedSamples(encodeImf(busyTune(1, true)), 13230, false));

    // --core accurate plays it through the accurate core; --core standard is the default.
    for (const romp::OplCore core : {romp::OplCore::Standard, romp::OplCore::Accurate}) {
        // Translates the enum value into the word the command line takes.
        const char* name = core == romp::OplCore::Accurate ? "accurate" : "standard";
        ASSERT_EQ(run({"render-music", "ROMP1.DAT", "busy.imf", "core.wav", "--seconds", "0.3", "--core", name}, dir)
                      .exitCode,
                  0);
        const auto wav = readWavFile(dir / "core.wav");
        ASSERT_TRUE(wav);
        // The core is passed to the expected rendering as well, so a tool that ignored --core
        // would fail wherever the two cores give different samples.
        EXPECT_EQ(wav->samples, expectedSamples(encodeImf(busyTune(1, true)), 13230, false, core)) << name;
    }
}

// A name that is not in the archive is an error, but an entry that exists and holds too little to
// play is not: it gives a WAV of full length.
TEST(RenderMusic, MissingEntriesExitOneAndTooShortOnesPlaySilence) {
    romptest::TempDir dir;
    writeArchive(dir, shortTune());
    const auto missing = run({"render-music", "ROMP1.DAT", "none.imf", "out.wav", "--seconds", "1"}, dir);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("music entry 'none.imf' is not in the archive"), std::string::npos) << missing.err;

    // Three bytes hold no command: the player stays silent for the whole length asked for.
    const auto tiny = run({"render-music", "ROMP1.DAT", "TINY.IMF", "tiny.wav", "--seconds", "0.5"}, dir);
    EXPECT_EQ(tiny.exitCode, 0) << tiny.err;
    const auto tinyWav = readWavFile(dir / "tiny.wav");
    ASSERT_TRUE(tinyWav);
    // 22050 frames of two samples each. Checking the count first matters because all_of is also
    // true for an empty range.
    EXPECT_EQ(tinyWav->samples.size(), 2u * 22050);
    EXPECT_TRUE(std::all_of(tinyWav->samples.begin(), tinyWav->samples.end(), [](std::int16_t v) { return v == 0; }));

    const auto noArchive = run({"render-music", "NOPE.DAT", "song.imf", "out.wav", "--seconds", "1"}, dir);
    EXPECT_EQ(noArchive.exitCode, 1);
    EXPECT_FALSE(noArchive.err.empty());
    // Both failing runs named out.wav and the good one wrote tiny.wav, so this one check covers
    // both failures.
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

TEST(RenderMusic, UsageErrorsExitTwo) {
    romptest::TempDir dir;
    writeArchive(dir, shortTune());
    // Besides missing arguments and unknown options, the rows try values that look like numbers
    // but are refused: a negative one, one with a unit, "nan", and 1e12 seconds, which would need
    // far more bytes than the 32-bit size fields of a WAV can express.
    const std::vector<std::vector<std::string>> bad = {
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "-1"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "1s"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "nan"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "1e12"},
        {"render-music", "ROMP1.DAT", "song.imf", "--seconds", "1"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "1", "--fast"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "1", "--core", "nuked"},
        {"render-music", "ROMP1.DAT", "song.imf", "out.wav", "--seconds", "1", "--core"},
    };
    for (const auto& args : bad) {
        const auto result = run(args, dir);
        // The last argument identifies the row in a failure message.
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_NE(result.err.find("Usage: romp-dat render-music"), std::string::npos) << result.err;
    }
    const auto help = run({"render-music", "--help"}, dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--seconds S"), std::string::npos);
}

TEST(WavFile, EncodesAndDecodesMonoAndStereo) {
    // Holds both ends of the 16-bit range and negative values, so a mistake in sign or byte order
    // shows. Six samples are three stereo frames or six mono ones.
    const std::vector<std::int16_t> stereo = {0, -1, 32767, -32768, 1234, -4321};
    const auto bytes = encodeWav(stereo, 2, 44100);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 44u + 12u);
    const Bytes header(bytes->begin(), bytes->begin() + 44);
    // The third argument counts frames, not samples or bytes. The header must be the same whether
    // built alone or as part of a file.
    EXPECT_EQ(header, wavHeader(2, 44100, 3));
    // RIFF size, format, channels, rate, byte rate, block align, bits, data size.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 4), "RIFF");
    // The RIFF size leaves out the first eight bytes: 56 - 8 = 48.
    EXPECT_EQ((*bytes)[4], 48);
    EXPECT_EQ(std::string(bytes->begin() + 8, bytes->begin() + 16), "WAVEfmt ");
    EXPECT_EQ((*bytes)[20], 1);
    EXPECT_EQ((*bytes)[22], 2);
    // Little-endian, low byte first. Three of the four bytes are enough because 44100 is below
    // 2^24.
    EXPECT_EQ((*bytes)[24] | ((*bytes)[25] << 8) | ((*bytes)[26] << 16), 44100);
    // 44100 frames of two channels with two bytes each.
    EXPECT_EQ((*bytes)[28] | ((*bytes)[29] << 8) | ((*bytes)[30] << 16), 176400);
    EXPECT_EQ((*bytes)[32], 4);
    EXPECT_EQ((*bytes)[34], 16);
    EXPECT_EQ((*bytes)[40], 12);
    // The data starts at byte 44, so the second sample, -1, is in bytes 46 and 47.
    EXPECT_EQ((*bytes)[46], 0xFF); // -1 little-endian
    EXPECT_EQ((*bytes)[47], 0xFF);

    const auto back = decodeWav(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->rate, 44100);
    EXPECT_EQ(back->samples, stereo);

    // The same six samples, now read as one channel: the frame count doubles from three to six,
    // which shows that frames() divides by the channel count.
    const auto mono = encodeWav(stereo, 1, 8000);
    ASSERT_TRUE(mono);
    const auto monoBack = decodeWav(*mono);
    ASSERT_TRUE(monoBack);
    EXPECT_EQ(monoBack->channels, 1);
    EXPECT_EQ(monoBack->rate, 8000);
    EXPECT_EQ(monoBack->frames(), 6u);

    std::string error;
    EXPECT_FALSE(encodeWav(stereo, 4, 44100, &error)); // 6 samples are not whole frames of 4
    EXPECT_NE(error.find("whole number of frames"), std::string::npos);
    // No channels or a rate of zero is refused as well, here without asking for the error text.
    EXPECT_FALSE(encodeWav(stereo, 0, 44100));
    EXPECT_FALSE(encodeWav(stereo, 2, 0));
    // wavHeader has no error argument; it reports bad values by returning no bytes.
    EXPECT_TRUE(wavHeader(2, 0, 10).empty());

    // Broken files are refused.
    Bytes truncated(bytes->begin(), bytes->begin() + 30);
    // The cut at 30 bytes falls inside the format chunk, whose fields run from byte 20 to byte 35.
    EXPECT_FALSE(decodeWav(truncated));
    Bytes notWave = *bytes;
    // Spoils only the first letter of "WAVE", so everything else in the file is still valid. It is
    // done on a copy to leave the good bytes alone.
    notWave[8] = 'X';
    EXPECT_FALSE(decodeWav(notWave));
}
