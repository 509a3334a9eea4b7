// The real program with the real SDL2: offscreen video and the disk audio driver, which writes what
// the mixer produced into a file, for a few hundred frames with "--smoke-frames"; the settings file
// written at the end; a recorded level.

#include "app/TestEpisode.h"
#include "archive/DatArchive.h"
#include "audio/AudioSystem.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const fs::path kGame = ROMP_GAME_EXE;
const fs::path kDat = ROMP_DAT_EXE;

struct GameFixture : ::testing::Test {
    romptest::TempDir dir;
    void SetUp() override { romptest::writeFile(dir / "ROMP1.DAT", apptest::buildTestEpisode()); }
    // Starts the game with the temporary folder as its working directory, so relative names in the
    // arguments, the settings file and ROMP1.DAT all meet there. The "dummy" driver discards
    // sound; only a run with "disk" fills audio.raw.
    romptest::ProcessResult run(const std::vector<std::string>& args, const std::string& audioDriver = "dummy") {
        auto environment = romptest::videoProgramEnvironment();
        environment.insert(environment.end(), {{"SDL_VIDEODRIVER", "offscreen"},
                                               {"SDL_AUDIODRIVER", audioDriver},
                                               {"SDL_DISKAUDIOFILE", (dir / "audio.raw").string()}});
        return romptest::runProcess(kGame, args, dir.path(), environment);
    }
    std::string settingsFile() const {
        const auto bytes = romptest::readFile(dir / romp::kSettingsFileName);
        return std::string(bytes.begin(), bytes.end());
    }
};

// Joins byte pairs, low byte first, into signed samples: 0x34 0x12 becomes 0x1234, and 0xFF 0xFF
// becomes -1. An odd byte at the end is dropped.
std::vector<std::int16_t> samplesOf(const std::vector<std::uint8_t>& raw) {
    std::vector<std::int16_t> out(raw.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    return out;
}

} // namespace

TEST_F(GameFixture, RunsAFewHundredFramesWithTheLogoMusicAndSavesTheSettings) {
    // A settings file that says windowed; "--fullscreen" wins and is written back.
    romp::Settings windowed = romp::defaultSettings();
    // The reference mixer further down uses this volume too, so the sample comparison also shows
    // that the program took it from the file.
    windowed.musicVolume = 60;
    romptest::writeText(dir / romp::kSettingsFileName, romp::formatSettings(windowed));

    // At 60 ticks a second, 200 frames last about 3.3 s.
    const auto result = run({"--smoke-frames", "200", "--fullscreen"}, "disk");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");

    romp::Settings expected = windowed;
    expected.fullscreen = true;
    romp::Settings saved = romp::defaultSettings();
    ASSERT_TRUE(romp::loadSettings(saved, dir / romp::kSettingsFileName));
    EXPECT_EQ(saved, expected);
    EXPECT_NE(settingsFile().find("fullscreen = true"), std::string::npos);

    const auto raw = romptest::readFile(dir / "audio.raw");
#ifdef _WIN32
    // Only Windows may skip here; elsewhere an empty file goes on to fail the size check below.
    if (raw.empty()) GTEST_SKIP() << "SDL has no disk audio driver here";
#endif
    const auto recorded = samplesOf(raw);
    // Samples are interleaved stereo, so 2 * kMixRate is one second. That is well under the
    // expected length and leaves room for a slow start.
    ASSERT_GT(recorded.size(), std::size_t{2 * romp::kMixRate}) << "about 3 s of sound was written";
    // Widening to int lets the magnitude of -32768 be held, as 32768 does not fit in 16 bits.
    const auto loudest = std::max_element(recorded.begin(), recorded.end(), [](std::int16_t a, std::int16_t b) {
        return std::abs(int{a}) < std::abs(int{b});
    });
    ASSERT_GT(std::abs(int{*loudest}), 500) << "the logo music sounds, not silence";

    // The music as the mixer makes it without a device, from the first buffer that holds it.
    romp::DatArchive archive;
    ASSERT_TRUE(archive.open(dir / "ROMP1.DAT"));
    romp::AudioSystem reference;
    // Takes the addresses of the archive and the settings; both are declared before the mixer and
    // so outlive it.
    reference.load(&archive, &expected);
    reference.playMusic("vortfnfr.imf", false);
    const int frames = romp::kMixRate; // one second
    std::vector<std::int16_t> music(2 * static_cast<std::size_t>(frames));
    reference.mixAudio(music.data(), frames);
    // The loudness check above guarantees that a sample other than zero exists, so this index lies
    // inside the recording.
    const std::size_t firstSound = static_cast<std::size_t>(
        std::find_if(recorded.begin(), recorded.end(), [](std::int16_t s) { return s != 0; }) - recorded.begin());
    const std::size_t bufferSamples = 2 * romp::kDeviceBufferFrames;
    // Rounds down to the start of a device buffer, because the music itself may open with zero
    // samples that the search skipped. If a buffer held 1024 samples and the first sound were at
    // 2500, the start would be 2500 / 1024 * 1024 = 2048. This relies on the music starting on a
    // buffer boundary.
    const std::size_t start = firstSound / bufferSamples * bufferSamples;
    // Keeps the comparison below from reading past the end of the recording.
    ASSERT_GE(recorded.size() - start, music.size());
    EXPECT_TRUE(std::equal(music.begin(), music.end(), recorded.begin() + static_cast<std::ptrdiff_t>(start)))
        << "the device played what the mixer makes of the music, at the settings' volume";
}

TEST_F(GameFixture, RecordsTheFirstLevelAndNamesTheReplayCommand) {
    const auto result = run({"--level", "1", "--smoke-frames", "30", "--record", "my run.bin"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto file = romptest::readFile(dir / "my run.bin");
    // The header names episode 1, level index 0, Medium, and the random state a fresh game has.
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 12),
              (std::vector<std::uint8_t>{0xD2, 'R', 'E', 'C', 1, 1, 0, 1, 0x5E, 0xBA, 0x93, 0x19}));
    const std::vector<std::uint8_t> bytes(file.begin() + 12, file.end());
    EXPECT_GE(bytes.size(), 30u) << "one byte per world step, at least one step per frame";
    EXPECT_LE(bytes.size(), 120u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }))
        << "nothing was pressed";
    const std::string out = result.outText();
    const std::string prefix = "Recorded " + std::to_string(bytes.size()) + " world steps; replay with: romp-dat play ";
    EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_NE(out.find("ROMP1.DAT --input "), std::string::npos) << out;
    EXPECT_NE(out.find("my run.bin\" --digest "), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_TRUE(fs::exists(dir / romp::kSettingsFileName));

    // The command it names replays the recording from its header: one digest line per recorded step.
    const auto replay = romptest::runProcess(
        kDat,
        {"play", (dir / "ROMP1.DAT").string(), "--input", (dir / "my run.bin").string(), "--digest", "digest.txt"},
        dir.path());
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    const auto digest = romptest::readFile(dir / "digest.txt");
    EXPECT_EQ(static_cast<std::size_t>(std::count(digest.begin(), digest.end(), '\n')), bytes.size());

    // Without a level started nothing is recorded, and the player is told.
    const auto idle = run({"--smoke-frames", "3", "--record", "idle.bin"});
    EXPECT_EQ(idle.exitCode, 0);
    EXPECT_EQ(idle.out, "");
    EXPECT_EQ(idle.err, "Nothing was recorded: no level was started from a new game.\n");
    EXPECT_FALSE(fs::exists(dir / "idle.bin"));
}

TEST_F(GameFixture, ARecordingThatCannotBeWrittenFailsTheRun) {
    fs::create_directories(dir / "folder.bin");
    const auto result = run({"--level", "1", "--smoke-frames", "3", "--record", "folder.bin"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("Could not save the recording: cannot write ", 0), 0u) << result.err;
    EXPECT_TRUE(fs::exists(dir / romp::kSettingsFileName)) << "the settings are saved all the same";
}

#ifndef _WIN32
// A named pipe where the settings file or the recording goes is refused at once: nothing reads it,
// and waiting for a reader would never end the run.
TEST_F(GameFixture, PipesThatNothingReadsAreNotWaitedOn) {
    ASSERT_EQ(mkfifo((dir / romp::kSettingsFileName).c_str(), 0600), 0);
    const auto settings = run({"--smoke-frames", "3"});
    EXPECT_EQ(settings.exitCode, 0) << settings.err; // the game goes on with the defaults
    const std::string notRead = "Settings: cannot read " + (dir / romp::kSettingsFileName).string() +
                                ": it is a pipe, not a regular file\nThe game goes on with the default settings and "
                                "leaves the file as it is.\n";
    EXPECT_EQ(settings.err, notRead);
    EXPECT_TRUE(fs::is_fifo(dir / romp::kSettingsFileName));

    ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    const auto recording = run({"--level", "1", "--smoke-frames", "3", "--record", "pipe.bin"});
    EXPECT_EQ(recording.exitCode, 1);
    EXPECT_EQ(recording.out, "");
    EXPECT_EQ(recording.err,
              notRead + "Could not save the recording: cannot write pipe.bin: it is a pipe that nothing reads\n");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.bin"));
}
#endif

TEST_F(GameFixture, EngineThatCannotStartEndsWithItsMessageAndNoSave) {
    romptest::writeText(dir / "ROMP1.DAT", "not an archive");
    const auto result = run({"--smoke-frames", "3"});
    EXPECT_EQ(result.exitCode, 1);
    // The archive's own message on the next line says why.
    EXPECT_EQ(result.err, "GameEngine initialization failed.\nTruncated DAT entry header at offset 0\n");
    EXPECT_FALSE(fs::exists(dir / romp::kSettingsFileName));
}

TEST_F(GameFixture, SdlThatCannotStartIsReported) {
    // Calls runProcess directly, because run() would select the offscreen video driver and SDL
    // would start.
    const auto result = romptest::runProcess(kGame, {"--smoke-frames", "3"}, dir.path(),
                                             {{"SDL_VIDEODRIVER", "no_such_driver"}, {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err.rfind("SDL_Init failed: ", 0), 0u) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
    // With no SDL the run ends before the point where settings are saved.
    EXPECT_FALSE(fs::exists(dir / romp::kSettingsFileName));
}

// The settings file is the player's: one that is there but cannot be read is never written over,
// and neither is one the player made read-only. The game says so on standard error and goes on.
TEST_F(GameFixture, SettingsThatCannotBeReadOrWrittenAreKept) {
    const fs::path file = dir / romp::kSettingsFileName;
    // Beyond the largest settings file read: refused with a message, and kept.
    romptest::writeText(file, "window_scale = 2\n");
    fs::resize_file(file, romp::kMaxSettingsFileBytes + 1);
    const auto large = run({"--smoke-frames", "3"});
    EXPECT_EQ(large.exitCode, 0) << large.err;
    EXPECT_EQ(large.err,
              "Settings: cannot read " + file.string() + ": it is " + std::to_string(romp::kMaxSettingsFileBytes + 1) +
                  " bytes long; at most " + std::to_string(romp::kMaxSettingsFileBytes) +
                  " are accepted\nThe game goes on with the default settings and leaves the file as it is.\n");
    EXPECT_EQ(fs::file_size(file), romp::kMaxSettingsFileBytes + 1);
    EXPECT_EQ(settingsFile().rfind("window_scale = 2\n", 0), 0u);

    // Read-only: read, used, and not replaced at the exit save.
    romp::Settings mine = romp::defaultSettings();
    mine.musicVolume = 12;
    romptest::writeText(file, romp::formatSettings(mine) + "# the player's own\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto readOnly = run({"--smoke-frames", "3", "--fullscreen"});
    EXPECT_EQ(readOnly.exitCode, 0) << readOnly.err;
    EXPECT_EQ(readOnly.err, "Could not save the settings: cannot write " + file.string() + ": it is read-only\n");
    EXPECT_EQ(settingsFile(), romp::formatSettings(mine) + "# the player's own\n");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);

#ifndef _WIN32
    // Without permission to read (for a player who is not the system's administrator).
    if (geteuid() != 0) {
        fs::permissions(file, fs::perms::none);
        const auto unreadable = run({"--smoke-frames", "3"});
        EXPECT_EQ(unreadable.exitCode, 0) << unreadable.err;
        EXPECT_EQ(unreadable.err.rfind("Settings: cannot read " + file.string() + ": ", 0), 0u) << unreadable.err;
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(settingsFile(), romp::formatSettings(mine) + "# the player's own\n");
    }
#endif
}

#ifdef __linux__
// With no room for the settings file (files may grow to 512 bytes: room for the messages on
// standard error, which the test keeps in a file), the exit save fails with its reason instead of
// a signal, and leaves neither a part nor the old file damaged.
TEST_F(GameFixture, AFileSizeLimitFailsTheSettingsSaveWithItsReason) {
    romp::Settings mine = romp::defaultSettings();
    mine.musicVolume = 12;
    romptest::writeText(dir / romp::kSettingsFileName, romp::formatSettings(mine));
    auto environment = romptest::videoProgramEnvironment();
    environment.insert(environment.end(), {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    const auto result = romptest::runProcess(
        "/bin/sh", {"-c", "ulimit -f 1 && exec \"$0\" --smoke-frames 3 --fullscreen", kGame.string()}, dir.path(),
        environment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "Could not save the settings: cannot write " + (dir / romp::kSettingsFileName).string() +
                              ": " + std::generic_category().message(EFBIG) + "\n");
    EXPECT_EQ(settingsFile(), romp::formatSettings(mine));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}
#endif

// Temporary files that killed runs left beside the settings file are removed by the next save; a
// running program's stays.
TEST_F(GameFixture, TemporaryFilesOfKilledRunsAreRemovedAtTheNextSave) {
    const std::string name = romp::kSettingsFileName;
    const std::string stale = name + "." + std::to_string(romptest::endedProcessId()) + ".0.tmp";
    const std::string running = name + "." + std::to_string(romptest::runningProcessId()) + ".0.tmp";
    romptest::writeText(dir / name, romp::formatSettings(romp::defaultSettings()));
    romptest::writeText(dir / stale, "a killed run's part");
    romptest::writeText(dir / running, "being written");
    const auto result = run({"--smoke-frames", "3"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{running});
}
