// Broken and special files through every romp-dat command that reads or writes that kind of file,
// run as real processes. Each case must fail with its own message and exit code 1, leave no output
// file behind and leave an existing output untouched. The small broken files are made here; the
// special ones (folders, pipes, devices, sparse files of several GiB) are made at run time where
// the system has that kind of file.

#include "RompDatRun.h"
#include "authoring/DatWriter.h"
#include "authoring/LevelWriter.h"
#include "authoring/SpeakerBankWriter.h"
#include "authoring/TiledMap.h"
#include "authoring/VocWriter.h"
#include "level/LevelFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;
using Args = std::vector<std::string>;

namespace {

// The path for the cases that start the tool themselves and not through `run`: runRaw and the test
// under a memory limit.
const fs::path& kTool = romptest::kRompDat;

constexpr auto& run = romptest::runRompDat;

// `args` with every "@" replaced by `value`.
Args substitute(Args args, const std::string& value) {
    // Just an argument that is exactly "@" is replaced. `args` is a copy, so the command tables
    // stay as they are for the next case.
    for (std::string& a : args)
        if (a == "@") a = value;
    return args;
}

// A file of `size` bytes that takes no room on the disk.
void makeSparse(const fs::path& path, std::uintmax_t size) {
    // resize_file needs a file that exists, hence the empty one first. The part it adds reads as
    // zero bytes.
    romptest::writeFile(path, {});
    fs::resize_file(path, size);
}

// Every file in the folder whose name starts with "out" (the outputs of the commands below).
std::vector<std::string> outputsIn(const romptest::TempDir& dir) {
    // Folders count as well, so a frames folder or a map folder left behind is found too. The
    // names come in the folder's own order, unsorted, which is enough while the callers expect one
    // name at most.
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("out", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

// A command's message without the tool's name, which some commands put in front.
std::string withoutToolName(const std::string& err) {
    // The name is taken off at the very start of the text and nowhere else; a message without it
    // comes back unchanged.
    const std::string name = "romp-dat: ";
    return err.rfind(name, 0) == 0 ? err.substr(name.size()) : err;
}

// A broken input: the path given to the command and the message it must print.
struct Broken {
    // Relative to the test's folder, or absolute for a device such as /dev/zero.
    std::string path;
    // Without the line end, which the tests add. In InputsAndScriptsFail it is just the reason,
    // and the test puts each command's own words in front.
    std::string message;
};

// Every command that reads an archive, with "@" for the archive.
const std::vector<Args> kArchiveReaders = {
    {"list", "@"},
    {"extract", "@", "32", "song.imf"},
    {"extract", "@", "32", "song.imf", "-o", "out.bin"},
    {"render-map", "@", "lev1", "out.bmp"},
    {"render-map", "@", "lev1", "--whole", "out.png"},
    {"export-tmx", "@", "lev1", "outtmx"},
    {"render-music", "@", "song.imf", "out.wav", "--seconds", "1"},
    {"render-speaker", "@", "beep", "out.wav"},
    {"decode-voc", "@", "digi\\jump.voc", "out.wav"},
    {"play", "@", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "out.txt"},
    {"drive", "@", "--script", "s.txt", "--ticks", "5", "--frames-every", "1", "--frames", "outframes"},
};

// A small archive with something for every command: a map, music, a speaker bank, a sample and a
// large entry.
void writeGoodArchive(const romptest::TempDir& dir) {
    // The names used here (lev1, song.imf, big.bin, beep, digi\jump.voc) are those that
    // kArchiveReaders and kWriters ask for, so a change in one place needs the same change in the
    // other.
    std::string error;
    auto entries = levelEntries(romptest::randomLevel("lev1", 24, 16, 5), &error);
    ASSERT_TRUE(entries) << error;
    entries->push_back(rawEntry(32, "song.imf", Bytes(400, 0)));
    // 20000 bytes are more than the 8 KiB every writer has to reach, and fewer than the 65535 that
    // fit in an entry.
    entries->push_back(rawEntry(32, "big.bin", romptest::randomBytes(20000, 3)));
    entries->push_back(
        rawEntry(8, "romp.snd", *encodeSpeakerBank({{"beep", 1, 0, std::vector<std::uint16_t>(10, 1193)}})));
    // In C++ source the backslash is doubled; the entry's name holds a single one.
    entries->push_back(rawEntry(32, "digi\\jump.voc", encodeVocPcm8(8000, romptest::randomBytes(8000, 4))));
    auto bytes = buildDatArchive(*entries, &error);
    ASSERT_TRUE(bytes) << error;
    romptest::writeFile(dir / "ROMP1.DAT", *bytes);
    // Our own episode, for the commands that play it, and 400 ticks of input.
    const auto built = run({"build", ROMP_CONTENT_DIR, "EPISODE.DAT"}, dir);
    // `run` reports a failed build through the exit code, so it is checked here. Otherwise the
    // commands that play the episode would later fail for a reason that has nothing to do with
    // their case.
    ASSERT_EQ(built.exitCode, 0) << built.err;
    romptest::writeFile(dir / "in.bin", romptest::randomBytes(400, 6));
    // At one byte a tick, as in in.bin above, 9000 ticks come to more than the 8192 bytes that
    // BrokenOutput asks of every writer.
    romptest::writeText(dir / "in.txt", "RIGHT+JUMP 9000\n"); // input notation for 9000 ticks
}

// Every command that writes a file, with "@" for the output; each writes more than 8 KiB.
const std::vector<Args> kWriters = {
    {"extract", "ROMP1.DAT", "32", "big.bin", "-o", "@"},
    {"pack", "@", "m.txt"},
    {"render-map", "ROMP1.DAT", "lev1", "@"},
    {"render-map", "ROMP1.DAT", "lev1", "--whole", "@"},
    {"render-music", "ROMP1.DAT", "song.imf", "@", "--seconds", "0.2"},
    {"render-speaker", "ROMP1.DAT", "beep", "@"},
    {"decode-voc", "ROMP1.DAT", "digi\\jump.voc", "@"},
    {"build", ROMP_CONTENT_DIR, "@"},
    {"play", "EPISODE.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "@"},
    {"compile-input", "in.txt", "@"},
};

// The manifest holds a single raw entry of 20000 bytes, so "pack" too writes more than 8 KiB while
// staying under the limit of one entry.
void writeGoodManifest(const romptest::TempDir& dir) {
    romptest::writeFile(dir / "noise.bin", romptest::randomBytes(20000, 9));
    romptest::writeText(dir / "m.txt", "32 noise noise.bin raw\n");
}

#ifndef _WIN32
// The writers that work in this build: render-map --whole needs PNG support.
std::vector<Args> workingWriters(const romptest::TempDir& dir) {
    // The build is asked by trying it: one PNG is rendered, and the exit code tells whether PNG
    // output works.
    const auto png = run({"render-map", "ROMP1.DAT", "lev1", "--whole", "probe.png"}, dir);
    // Removing a file that is not there is no error, so this line serves the failed probe as well.
    fs::remove(dir / "probe.png");
    // Lacking PNG support is the one accepted reason for a failure here. Any other message fails
    // the test, so a broken render-map cannot quietly drop out of the list.
    if (png.exitCode != 0) {
        EXPECT_NE(png.err.find("needs PNG support"), std::string::npos) << png.err;
    }
    std::vector<Args> working;
    for (const Args& w : kWriters)
        if (png.exitCode == 0 || std::find(w.begin(), w.end(), "--whole") == w.end()) working.push_back(w);
    return working;
}

// The exit code stays -1 when the tool could not be started as a process or was ended by a signal,
// so a test that expects 1 also notices a crash.
struct RawResult {
    int exitCode = -1;
    std::string err;
};

// Runs romp-dat in `dir` with its standard output on `stdoutFd` and, when `fileSizeLimit` is not
// 0, no file it writes allowed to grow beyond that many bytes.
RawResult runRaw(const Args& args, const romptest::TempDir& dir, int stdoutFd, rlim_t fileSizeLimit = 0) {
    // Standard error goes to a file outside `dir`, which keeps it out of what the tests find
    // there. The file size limit counts for this file too, so the messages have to stay shorter
    // than the limit.
    romptest::TempDir capture;
    const std::string errPath = (capture / "stderr").string();
    // Everything the child needs is prepared before the fork. Between fork and exec the child then
    // makes plain system calls and allocates no memory, which could hang if another thread held
    // the allocator's lock at the fork.
    std::vector<std::string> all = {kTool.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must not change from here until execv.
    for (std::string& a : all) argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const std::string where = dir.path().string();

    const pid_t child = fork();
    if (child == 0) {
        const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The codes 126 and 127 follow the shells' custom for a command that could not be run or
        // found. They differ from the tool's own 1 and 2, so a failed preparation is not mistaken
        // for a refusal.
        if (errFd < 0 || dup2(errFd, 2) < 0 || dup2(stdoutFd, 1) < 0 || chdir(where.c_str()) != 0) _exit(126);
        if (fileSizeLimit != 0) {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            // The limit is set in the child, so it holds for the tool and leaves the test process
            // itself unlimited. Setting the soft and the hard limit alike keeps the tool from
            // raising it again.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    RawResult result;
    int status = 0;
    // A failed fork gives -1, and waitpid(-1) would wait for any child at all, hence the test of
    // `child` first.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    // The child has ended by now, so the file holds its whole message.
    const Bytes err = romptest::readFile(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}
#endif

} // namespace

// The broken archives, made in `dir`, each with the message every command must print.
std::vector<Broken> makeBrokenArchives(const romptest::TempDir& dir) {
    // The paths returned are relative to `dir`, because the tool is run there and repeats the path
    // in its message just as it was given.
    romptest::writeFile(dir / "empty.dat", {});
    // 36 zero bytes are too few for one entry header, so reading stops at the very first entry.
    romptest::writeFile(dir / "short.dat", Bytes(36, 0));
    Bytes cut = datHeader(7, 100, "lev9", 0);
    // The header announces 100 bytes and 99 follow, the smallest possible shortfall. A check that
    // is off by one would let this archive through.
    cut.resize(cut.size() + 99);
    romptest::writeFile(dir / "cut.dat", cut);
    // A name that would clear the terminal: control characters are shown as '?'.
    Bytes escape = datHeader(7, 100, "lev\x1b[2J\x07", 0);
    // Two characters of the name are control characters, 0x1b and 0x07, so the message shows
    // "lev?[2J?". The rest of the sequence is printable and stays.
    escape.resize(escape.size() + 10);
    romptest::writeFile(dir / "escape.dat", escape);
    fs::create_directory(dir / "folder.dat");
    // The shift is done in uintmax_t, since 1 << 32 does not fit in a 32-bit int. Being sparse,
    // the file costs next to no disk space.
    makeSparse(dir / "huge.dat", std::uintmax_t{1} << 32);
    // 256 << 20 is 268435456, the largest size accepted; the one byte more makes this the smallest
    // archive refused for that reason.
    makeSparse(dir / "large.dat", (std::uintmax_t{256} << 20) + 1);
    std::vector<Broken> archives = {
        {"missing.dat", "Unable to open DAT archive: missing.dat"},
        {"empty.dat", "DAT archive is empty: empty.dat"},
        {"short.dat", "Truncated DAT entry header at offset 0"},
        {"cut.dat",
         "Truncated DAT payload for entry 'lev9' in cut.dat (entry index 0 at offset 0: 100 payload bytes, 99 "
         "left)"},
        {"escape.dat",
         "Truncated DAT payload for entry 'lev?[2J?' in escape.dat (entry index 0 at offset 0: 100 payload "
         "bytes, 10 left)"},
        {"folder.dat", "Unable to open DAT archive: folder.dat"},
        // One byte more than 32-bit offsets can address, refused before anything is read.
        {"huge.dat", "DAT archive is too large: huge.dat (the format addresses at most 4294967295 bytes)"},
        // Within the format's reach but beyond the largest archive opened.
        {"large.dat", "DAT archive is too large: large.dat (at most 268435456 bytes are accepted)"},
    };
#ifndef _WIN32
    // Where the pipe cannot be made the list comes out shorter, and the comparison with
    // kBrokenArchiveCount in the test then says so.
    if (mkfifo((dir / "fifo.dat").c_str(), 0600) == 0)
        archives.push_back({"fifo.dat", "Unable to open DAT archive: fifo.dat"});
    // A device that delivers zeros without end: a reader that went on to the end of the file would
    // not come back.
    archives.push_back({"/dev/zero", "Unable to open DAT archive: /dev/zero"});
#endif
    return archives;
}

#ifdef _WIN32
// The test cases are registered before any folder exists to make the archives in, so their number
// has to be written down. Whoever adds an archive to makeBrokenArchives raises the number for both
// kinds of system, or just the second if it is made on POSIX alone.
constexpr int kBrokenArchiveCount = 8;
#else
constexpr int kBrokenArchiveCount = 10;
#endif

// The parameter is an index into the list that makeBrokenArchives returns.
class BrokenArchive : public ::testing::TestWithParam<int> {};

// Takes one broken archive through all the reading commands in one folder. The outputs are checked
// after each command, so a file left behind is reported with the command that left it.
TEST_P(BrokenArchive, FailsInEveryCommand) {
    romptest::TempDir dir;
    // The input and the script are good ones, so that for "play" and "drive" the archive is the
    // only thing wrong.
    romptest::writeFile(dir / "in.bin", Bytes(10, 0));
    romptest::writeText(dir / "s.txt", "1 press confirm\n");
    const std::vector<Broken> archives = makeBrokenArchives(dir);
    ASSERT_EQ(archives.size(), static_cast<std::size_t>(kBrokenArchiveCount));
    const Broken& archive = archives[static_cast<std::size_t>(GetParam())];
    for (const Args& command : kArchiveReaders) {
        if (command[0] == "export-tmx" && !tiledMapsAvailable()) continue; // it says so before anything else
        const Args args = substitute(command, archive.path);
        // The fourth argument is added because it tells apart commands that occur more than once,
        // such as the two forms of "extract".
        SCOPED_TRACE(args[0] + " " + archive.path + (args.size() > 3 ? " " + args[3] : ""));
        const auto r = run(args, dir);
        EXPECT_EQ(r.exitCode, 1);
        // The whole of standard error is compared, so a second message or a warning would fail the
        // case as well.
        EXPECT_EQ(r.err, archive.message + "\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
}

// Range leaves out its upper end: with 10 archives the cases are 0 to 9, each a test of its own.
INSTANTIATE_TEST_SUITE_P(Each, BrokenArchive, ::testing::Range(0, kBrokenArchiveCount));

// Has "pack" fail twice over: first with a manifest that cannot be read, then with a good manifest
// whose one entry names a file that cannot be used. The second kind of message names the manifest
// and its line.
TEST(BrokenFiles, ManifestsAndTheirEntriesFail) {
    romptest::TempDir dir;
    const std::string where = "romp-dat: m.txt: line 1: ";
    fs::create_directory(dir / "folder");
    makeSparse(dir / "huge.bin", std::uintmax_t{5} << 30);
    // 17 << 20 is 17825792, which is 1 MiB above the 16777216 bytes accepted, and is the number
    // the message has to give.
    makeSparse(dir / "huge.txt", 17u << 20); // beyond any manifest's size
    std::vector<Broken> manifests = {
        {"missing.txt", "romp-dat: missing.txt: cannot read manifest missing.txt: no such file"},
        {"folder", "romp-dat: folder: cannot read manifest folder: it is a folder, not a file"},
        {"huge.txt", "romp-dat: huge.txt: cannot read manifest huge.txt: it is 17825792 bytes long; at most 16777216 "
                     "are accepted"},
    };
    // Entry files, named by a one-line manifest "m.txt".
    std::vector<Broken> entries = {
        {"missing.bin", where + "cannot read missing.bin: no such file"},
        {"folder", where + "cannot read folder: it is a folder, not a file"},
        {"huge.bin", where + "payload of 'x' is 5368709120 bytes; at most 65535 fit"},
    };
#ifndef _WIN32
    // Opening a pipe for reading waits until somebody opens it for writing, and nobody does here.
    // A tool that opened it without looking first would hang and not fail.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    manifests.push_back({"fifo", "romp-dat: fifo: cannot read manifest fifo: it is a pipe, not a regular file"});
    manifests.push_back(
        {"/dev/zero", "romp-dat: /dev/zero: cannot read manifest /dev/zero: it is a device, not a regular file"});
    entries.push_back({"fifo", where + "cannot read fifo: it is a pipe, not a regular file"});
    entries.push_back({"/dev/zero", where + "cannot read /dev/zero: it is a device, not a regular file"});
#endif
    for (const Broken& m : manifests) {
        SCOPED_TRACE("manifest " + m.path);
        const auto r = run({"pack", "out.dat", m.path}, dir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, m.message + "\n");
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
    // A file that is too large gets another message here than as a manifest: an entry is measured
    // against the 65535 bytes of a payload, and the message names the entry, 'x', and not the
    // file.
    for (const Broken& e : entries) {
        SCOPED_TRACE("entry " + e.path);
        romptest::writeText(dir / "m.txt", "32 x " + e.path + " raw\n");
        const auto r = run({"pack", "out.dat", "m.txt"}, dir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, e.message + "\n");
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
}

// The files of input that romp-dat reads besides archives: the input of "play", the script of
// "drive" and the input notation of "compile-input".
TEST(BrokenFiles, InputsAndScriptsFail) {
    // The archive is a good one, so each command gets as far as the file it is given for its
    // input. That file is the part that varies.
    romptest::TempDir dir;
    writeGoodArchive(dir);
    fs::create_directory(dir / "folder");
    // 5 << 30 is 5368709120 bytes, more than a 32-bit number holds, so the message also shows that
    // the size is not cut short on its way.
    makeSparse(dir / "huge.bin", std::uintmax_t{5} << 30);
    std::vector<Broken> inputs = {
        {"missing.bin", "no such file"},
        {"folder", "it is a folder, not a file"},
        {"huge.bin", "it is 5368709120 bytes long; at most 16777216 are accepted"},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    inputs.push_back({"fifo", "it is a pipe, not a regular file"});
    inputs.push_back({"/dev/zero", "it is a device, not a regular file"});
#endif
    // One broken file goes through all three commands. The reason is the same text each time,
    // while the words in front differ: "play" says "input file", and "compile-input" leaves out
    // the tool's name.
    for (const Broken& input : inputs) {
        SCOPED_TRACE(input.path);
        const auto play = run(
            {"play", "EPISODE.DAT", "--level", "0", "--skill", "1", "--input", input.path, "--digest", "out.txt"}, dir);
        EXPECT_EQ(play.exitCode, 1);
        EXPECT_EQ(play.err, "romp-dat: cannot read input file " + input.path + ": " + input.message + "\n");

        const auto drive = run({"drive", "EPISODE.DAT", "--script", input.path, "--ticks", "5", "--frames-every", "1",
                                "--frames", "outframes"},
                               dir);
        EXPECT_EQ(drive.exitCode, 1);
        EXPECT_EQ(drive.err, "romp-dat: cannot read " + input.path + ": " + input.message + "\n");

        const auto compile = run({"compile-input", input.path, "out.bin"}, dir);
        EXPECT_EQ(compile.exitCode, 1);
        // The content build's sources name the file first when it cannot be opened at all.
        EXPECT_EQ(compile.err, input.path == "missing.bin" ? "missing.bin: cannot open\n"
                                                           : "cannot read " + input.path + ": " + input.message + "\n");
        // Covers the three commands at once: out.txt, the folder outframes and out.bin all begin
        // with "out".
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
}

// The frames of "play" and "drive": a frames folder that cannot be made, and a frame that cannot be
// written, each fail with the reason; the frames written before stay whole.
TEST(BrokenFiles, FramesThatCannotBeWrittenFail) {
    romptest::TempDir dir;
    writeGoodArchive(dir);
    romptest::writeText(dir / "s.txt", "1 press confirm\n");
    // Both commands save every second tick, so the first two frames are frame_00002.bmp and
    // frame_00004.bmp. The checks below rest on these names; another interval would need other
    // names there.
    const std::vector<Args> framers = {
        {"play", "EPISODE.DAT", "--level", "0", "--skill", "1", "--input", "in.bin", "--digest", "digest.txt",
         "--frames-every", "2", "--frames", "@"},
        {"drive", "EPISODE.DAT", "--script", "s.txt", "--ticks", "6", "--frames-every", "2", "--frames", "@"},
    };
    for (const Args& framer : framers) {
        SCOPED_TRACE(framer[0]);
        // A plain file has the name that the frames folder should get.
        romptest::writeText(dir / "taken", "a file, not a folder");
        const auto file = run(substitute(framer, "taken"), dir);
        EXPECT_EQ(file.exitCode, 1);
        // Just the beginning is compared; what follows is the reason for the failure, which is
        // added to the output if the check fails.
        EXPECT_EQ(file.err.rfind("romp-dat: cannot create frames folder taken: ", 0), 0u) << file.err;
        EXPECT_EQ(romptest::readFile(dir / "taken"), Bytes(std::string_view("a file, not a folder").begin(),
                                                           std::string_view("a file, not a folder").end()));

        // The second frame's name is taken by a folder, and then by a pipe that nothing reads.
        const fs::path second = fs::path("frames") / "frame_00004.bmp";
        // This also makes the folder "frames" itself, so the command finds its frames folder there
        // already and has to accept it. The first frame can then be written, and the second
        // cannot.
        fs::create_directories(dir.path() / second);
        const auto folder = run(substitute(framer, "frames"), dir);
        EXPECT_EQ(folder.exitCode, 1);
        EXPECT_EQ(folder.err, "romp-dat: cannot write " + second.string() + ": it is a folder\n");
        // The size of a complete BMP file: 54 bytes of headers and 320 x 200 pixels of 3 bytes,
        // 192054 in all. A row has 960 bytes, a multiple of 4, so no padding is added.
        EXPECT_EQ(fs::file_size(dir / "frames" / "frame_00002.bmp"), 54u + 320u * 200u * 3u);
#ifndef _WIN32
        // The folder at the second frame's name is empty, so a plain remove is enough to make room
        // for the pipe.
        fs::remove(dir.path() / second);
        ASSERT_EQ(mkfifo((dir.path() / second).c_str(), 0600), 0);
        const auto pipe = run(substitute(framer, "frames"), dir);
        EXPECT_EQ(pipe.exitCode, 1);
        EXPECT_EQ(pipe.err, "romp-dat: cannot write " + second.string() + ": it is a pipe that nothing reads\n");
#endif
        // A frame that failed must not leave its temporary file beside the finished ones.
        EXPECT_EQ(romptest::temporaryFilesIn(dir / "frames"), std::vector<std::string>{});
        // The next command starts without the frames of this one; otherwise an old first frame
        // could pass for a new one.
        fs::remove_all(dir / "frames");
    }
}

TEST(BrokenFiles, ContentSourcesFail) {
    // A copy of our content folder with one source of each kind of reader made into something that
    // cannot be a source: too large, a folder, or a pipe (which would block a reader for ever).
    enum class Make { Huge, Folder, Fifo };
    struct Case {
        // Written with forward slashes and turned into a path for the system when the case is run.
        std::string source; // under the content folder
        Make make;
        // The whole line the build prints, without its line end.
        std::string message;
    };
    const std::string huge = ": it is 5368709120 bytes long; at most 16777216 are accepted";
    // Two forms of message occur. The size is refused when the file is read, with the path in the
    // system's own spelling, so the text is put together with fs::path. "Not a regular file" names
    // the source with forward slashes on every system.
    std::vector<Case> cases = {
        {"maps/lev1.map", Make::Huge, "cannot read " + (fs::path("content") / "maps" / "lev1.map").string() + huge},
        {"art/pictures/choose.pic", Make::Huge,
         "cannot read " + (fs::path("content") / "art" / "pictures" / "choose.pic").string() + huge},
        {"maps/lev1.map", Make::Folder, "content/maps/lev1.map: not a regular file"},
        {"tiles/zz.tiles", Make::Folder, "content/tiles/zz.tiles: not a regular file"},
        {"music/main.tune", Make::Folder, "content/music/main.tune: not a regular file"},
        {"art/sprites/hero.spr", Make::Folder, "content/art/sprites/hero.spr: not a regular file"},
    };
#ifndef _WIN32
    cases.push_back({"maps/lev1.map", Make::Fifo, "content/maps/lev1.map: not a regular file"});
    cases.push_back({"demos/qz1_d1.demo", Make::Fifo, "content/demos/qz1_d1.demo: not a regular file"});
    cases.push_back({"speaker/zz.spk", Make::Fifo, "content/speaker/zz.spk: not a regular file"});
    cases.push_back({"art/pictures/zz.pic", Make::Fifo, "content/art/pictures/zz.pic: not a regular file"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Each case gets a fresh copy of the content, so the damage done by one does not reach the
        // next.
        romptest::TempDir dir;
        const fs::path content = dir / "content";
        fs::copy(ROMP_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path source = content / fs::path(c.source);
        // Guards the table of cases: a folder renamed in the content shows up here and not as a
        // puzzling message from the build.
        ASSERT_TRUE(fs::is_directory(source.parent_path()));
        if (c.make == Make::Huge) {
            // A file has to exist to be made larger, so a Huge case must name a source that the
            // content really has.
            ASSERT_TRUE(fs::is_regular_file(source));
            fs::resize_file(source, std::uintmax_t{5} << 30);
        } else {
            // Does nothing when there is no such file. The other cases may therefore name a source
            // that is new to the content, such as tiles/zz.tiles.
            fs::remove(source);
            if (c.make == Make::Folder) {
                fs::create_directory(source);
                // With a file inside, the folder is not an empty one that could be removed or
                // replaced unnoticed.
                romptest::writeText(source / "inside", "x");
            }
#ifndef _WIN32
            if (c.make == Make::Fifo) {
                ASSERT_EQ(mkfifo(source.c_str(), 0600), 0);
            }
#endif
        }
        const auto r = run({"build", "content", "out.dat"}, dir);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
}

namespace {

// The line of `text` that holds the first `marker`.
int lineOf(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// A good Tiled map of 3 x 2 cells: background and high tilesets inside it, the flags tileset in a
// file of its own beside it.
const std::string kGoodTiledMap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<map version=\"1.8\" orientation=\"orthogonal\" width=\"3\" height=\"2\" "
                                  "tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
                                  " <properties>\n"
                                  "  <property name=\"tiles\" value=\"bg\"/>\n"
                                  " </properties>\n"
                                  " <tileset firstgid=\"1\" name=\"background\" tilewidth=\"16\" tileheight=\"16\" "
                                  "tilecount=\"512\" columns=\"16\"/>\n"
                                  " <tileset firstgid=\"513\" source=\"lev1.flags.tsx\"/>\n"
                                  " <tileset firstgid=\"769\" name=\"high\" tilewidth=\"16\" tileheight=\"16\" "
                                  "tilecount=\"128\" columns=\"16\"/>\n"
                                  " <layer id=\"1\" name=\"background\" width=\"3\" height=\"2\">\n"
                                  "  <data encoding=\"csv\">\n1,1,1,\n1,1,1\n</data>\n"
                                  " </layer>\n"
                                  " <layer id=\"2\" name=\"flags\" width=\"3\" height=\"2\">\n"
                                  "  <data encoding=\"csv\">0,514,0,0,0,0</data>\n"
                                  " </layer>\n"
                                  " <objectgroup id=\"3\" name=\"placements\">\n"
                                  "  <object id=\"1\" name=\"bat\" x=\"4\" y=\"2\"/>\n"
                                  " </objectgroup>\n"
                                  "</map>\n";

// Describes a single tile, id 1, with all seven properties the build asks for. The map reaches it
// by the number 514: its flags tileset starts at 513, and 514 - 513 = 1. The cases below break one
// side or the other of this link.
const std::string kGoodFlagTileset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tileset version=\"1.8\" name=\"flags\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"128\" columns=\"16\">\n"
    " <tile id=\"1\">\n"
    "  <properties>\n"
    "   <property name=\"bottom\" type=\"bool\" value=\"false\"/>\n"
    "   <property name=\"climb\" type=\"bool\" value=\"false\"/>\n"
    "   <property name=\"left\" type=\"bool\" value=\"true\"/>\n"
    "   <property name=\"right\" type=\"bool\" value=\"false\"/>\n"
    "   <property name=\"slope\" type=\"bool\" value=\"false\"/>\n"
    "   <property name=\"special\" type=\"bool\" value=\"false\"/>\n"
    "   <property name=\"top\" type=\"bool\" value=\"false\"/>\n"
    "  </properties>\n"
    " </tile>\n"
    "</tileset>\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The first match is replaced and the others stay. A text that is not found fails the test, so
    // a case cannot turn into a run with the good map after an edit to the fixture.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace

// Builds the good map once to prove the fixture, then a changed copy for each case, and last some
// broken flag tilesets, whose messages name the .tsx file and not the map.
TEST(BrokenFiles, TiledMapsFail) {
    // Hand-made broken Tiled maps in a content folder: each refused by the build with its file, the
    // line and, where there is one, the layer and the cell.
    romptest::TempDir probe;
    // The archive does not exist, so this run fails in any build. A build without Tiled support
    // says so before it looks at the archive, which is what the text is searched for.
    const auto support = run({"export-tmx", "none.dat", "lev1", "outtmx"}, probe);
    if (support.err.find("built without Tiled map support") != std::string::npos)
        GTEST_SKIP() << "this build has no Tiled map support";
    struct Case {
        std::string map;     // the map's text
        std::string tileset; // the flags tileset's text
        std::string marker;  // text on the line the message names
        std::string message; // after "content/maps/lev1.tmx:LINE: "
    };
    const std::string& good = kGoodTiledMap;
    // Has to match the layer's data in kGoodTiledMap to the letter, line breaks included, because
    // `replaced` looks for it there.
    const std::string csv = "<data encoding=\"csv\">\n1,1,1,\n1,1,1\n</data>";
    // The sixth value of a map 3 cells wide has index 5 and so is cell (5 % 3, 5 / 3) = (2, 1);
    // the third is (2, 0). Tile numbers count from each tileset's first: 770 is tile 1 of 'high',
    // which starts at 769, and 3 lies in 'background' (1 to 512). The last tileset ends at 896, so
    // 9999 is in none. 2147483649 is 2^31 + 1, tile number 1 with the highest bit set, which in
    // this format marks a flipped tile.
    const std::vector<Case> cases = {
        {replaced(good, "name=\"background\" width=\"3\"", "name=\"background\" width=\"2\""), kGoodFlagTileset,
         "<layer id=\"1\"", "layer 'background' is 2 x 2 cells, the map 3 x 2"},
        {replaced(good, csv, "<data encoding=\"hex\">010101010101</data>"), kGoodFlagTileset, "\"hex\"",
         "layer 'background': unknown encoding 'hex' (csv and base64 are read)"},
        {replaced(good, csv, "<data encoding=\"base64\" compression=\"lzma\">AAAA</data>"), kGoodFlagTileset, "lzma",
         "layer 'background': unknown compression 'lzma' (zlib, gzip and zstd are read)"},
        {replaced(good, csv, "<data encoding=\"csv\">1,1,1,1,1,770</data>"), kGoodFlagTileset, "770",
         "layer 'background', cell (2, 1): a tile of the tileset 'high'; this layer takes tiles of 'background' only"},
        {replaced(good, "0,514,0", "0,3,0"), kGoodFlagTileset, "0,3,0",
         "layer 'flags', cell (1, 0): a tile of the tileset 'background'; this layer takes tiles of 'flags' only"},
        {replaced(good, csv, "<data encoding=\"csv\">1,1,1,1,1,2147483649</data>"), kGoodFlagTileset, "2147483649",
         "layer 'background', cell (2, 1): the tile is flipped or rotated, which the game cannot show"},
        {replaced(good, csv, "<data encoding=\"csv\">1,1,0,1,1,1</data>"), kGoodFlagTileset, "1,1,0",
         "layer 'background', cell (2, 0): the cell is empty; every cell needs a background tile"},
        {replaced(good, csv, "<data encoding=\"csv\">1,1,1,1,1</data>"), kGoodFlagTileset, "1,1,1,1,1<",
         "layer 'background': holds 5 cells, the map 6"},
        {replaced(good, csv, "<data encoding=\"csv\">1,1,1,1,1,9999</data>"), kGoodFlagTileset, "9999",
         "layer 'background', cell (2, 1): tile 9999 is in no tileset"},
        {replaced(good, "  <property name=\"tiles\" value=\"bg\"/>\n", ""), kGoodFlagTileset, "<map ",
         "the map has no property 'tiles' naming its background tile set"},
        {replaced(good, "infinite=\"0\"", "infinite=\"1\""), kGoodFlagTileset, "<map ",
         "an infinite map is not read (untick Infinite in the map's properties)"},
        {replaced(good, "<object id=\"1\" name=\"bat\" x=\"4\" y=\"2\"/>",
                  "<object id=\"1\" name=\"bat\" x=\"4\" y=\"2\"><properties>\n<property name=\"speed\" "
                  "value=\"3\"/></properties></object>"),
         kGoodFlagTileset, "speed",
         "layer 'placements', object 'bat', property 'speed': unknown property (kind, extra and word0..word20 but "
         "for word3, word6 and word8 are read)"},
        {replaced(good, "x=\"4\"", "x=\"40000\""), kGoodFlagTileset, "<object id",
         "layer 'placements', object 'bat': x 40000 is outside -32768..32767"},
        {replaced(good, "lev1.flags.tsx", "gone.tsx"), kGoodFlagTileset, "gone.tsx",
         "cannot read the tileset 'gone.tsx': cannot read " +
             fs::path("content/maps/gone.tsx").make_preferred().string() + ": no such file"},
    };
    // Builds the smallest content that holds the map, in a new folder each time. Without
    // --incomplete the build would ask for the rest of the game's content and refuse the good map
    // too.
    auto build = [&](const std::string& map, const std::string& tileset) {
        romptest::TempDir dir;
        fs::create_directories(dir / "content/maps");
        fs::create_directories(dir / "content/tiles");
        // Every background cell of the good map holds the number 1, which is tile 0 of a tileset
        // that starts at 1. One tile of 16 rows of 16 pixels is therefore all the tile set needs.
        std::string tile = "background\ntile 0\n";
        for (int i = 0; i < 16; ++i) tile += std::string(16, '1') + "\n";
        romptest::writeText(dir / "content/tiles/bg.tiles", tile);
        romptest::writeText(dir / "content/maps/lev1.tmx", map);
        romptest::writeText(dir / "content/maps/lev1.flags.tsx", tileset);
        auto r = run({"build", "content", "out.dat", "--incomplete"}, dir);
        // Checked for every build: the archive is there after a success, and nothing after a
        // failure.
        EXPECT_EQ(outputsIn(dir), r.exitCode == 0 ? std::vector<std::string>{"out.dat"} : std::vector<std::string>{});
        return r;
    };
    // If the good map did not build, the refusals below would prove nothing about the one change
    // each case makes.
    const auto fine = build(good, kGoodFlagTileset);
    ASSERT_EQ(fine.exitCode, 0) << fine.err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = build(c.map, c.tileset);
        EXPECT_EQ(r.exitCode, 1);
        // The line is looked up in the changed map, since a change can move it: the good data
        // takes four lines, and most replacements take one.
        EXPECT_EQ(r.err, "content/maps/lev1.tmx:" + std::to_string(lineOf(c.map, c.marker)) + ": " + c.message + "\n");
    }
    // A flag tile without one of its properties is refused where the tile is described.
    const std::string noClimb =
        replaced(kGoodFlagTileset, "   <property name=\"climb\" type=\"bool\" value=\"false\"/>\n", "");
    const auto missing = build(good, noClimb);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "content/maps/lev1.flags.tsx:" + std::to_string(lineOf(noClimb, "<tile id")) +
                               ": tile 1 of the tileset 'flags' has no property 'climb'\n");
    // So is a flag tile that the tileset does not describe at all.
    const auto undescribed = build(replaced(good, "0,514,0", "0,515,0"), kGoodFlagTileset);
    EXPECT_EQ(undescribed.err, "content/maps/lev1.flags.tsx:2: tile 2 of the tileset 'flags' has no property 'left'\n");
    // The type goes along with the value: a property without a type is a string in Tiled's format,
    // so both the type and the value are wrong here.
    const std::string notBool =
        replaced(kGoodFlagTileset, "\"left\" type=\"bool\" value=\"true\"", "\"left\" value=\"yes\"");
    const auto wrongType = build(good, notBool);
    EXPECT_EQ(wrongType.err, "content/maps/lev1.flags.tsx:" + std::to_string(lineOf(notBool, "<tile id")) +
                                 ": the property 'left' of tile 1 is not true or false\n");
}

// Exports from a good archive, so that what fails is the name of the level, the target folder or
// the number of arguments.
TEST(BrokenFiles, TiledExportFails) {
    romptest::TempDir dir;
    writeGoodArchive(dir);
    const auto probe = run({"export-tmx", "ROMP1.DAT", "lev1", "outprobe"}, dir);
    if (probe.err.find("built without Tiled map support") != std::string::npos)
        GTEST_SKIP() << "this build has no Tiled map support";
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    // The probe's folder begins with "out" and would turn up in outputsIn further down.
    fs::remove_all(dir / "outprobe");
    // Takes the name of a target folder with a plain file, which the command must leave alone.
    romptest::writeText(dir / "outfile", "x");
    // An empty message stands for a call with an argument missing. That ends with exit code 2,
    // unlike the 1 of a command that was understood and failed, and its text is not compared.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"export-tmx", "ROMP1.DAT", "lev9", "outtmx"}, "Missing .mif for map: lev9"},
        {{"export-tmx", "ROMP1.DAT", "lev1", "outfile"}, "romp-dat: outfile is there and is not a folder"},
        {{"export-tmx", "ROMP1.DAT", "lev1"}, ""},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args.size() > 3 ? args[3] : "usage");
        const auto r = run(args, dir);
        if (message.empty()) {
            EXPECT_EQ(r.exitCode, 2);
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, message + "\n");
        // Just the file made above may be there; a folder "outtmx" begun before the level was
        // looked up would show here.
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{"outfile"});
    }
}

// The parameter is an index into kWriters.
class BrokenOutput : public ::testing::TestWithParam<int> {};

// Takes one writer through a target that is an old file, then a folder, a pipe, and a path whose
// folder does not exist. The first has to succeed, which shows that the later failures come from
// the target and not from the command.
TEST_P(BrokenOutput, FailsAndKeepsWhatIsThere) {
    romptest::TempDir dir;
    writeGoodArchive(dir);
    writeGoodManifest(dir);
    const Args& writer = kWriters[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(writer[0] + (writer.size() > 3 ? " " + writer[3] : ""));
    // Written over an old file.
    romptest::writeText(dir / "out.x", "old");
    const auto ok = run(substitute(writer, "out.x"), dir);
    // A build without PNG support cannot write the --whole picture at all, so this one case is
    // skipped. Any other failure goes on to the check of the exit code.
    if (ok.exitCode != 0 && ok.err.find("needs PNG support") != std::string::npos)
        GTEST_SKIP() << "no PNG support in this build";
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // The size matters beyond this test: the one with the file size limit stops each writer at
    // 4096 bytes, which is part-way only while its output is larger than that.
    EXPECT_GT(fs::file_size(dir / "out.x"), 8192u);
    // After a success, too, no temporary file may remain beside the output.
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
    // Has to go, because the last check of the test expects no name beginning with "out".
    fs::remove(dir / "out.x");

    fs::create_directory(dir / "taken");
    romptest::writeText(dir / "taken" / "inside", "keep");
    const auto folder = run(substitute(writer, "taken"), dir);
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(withoutToolName(folder.err), "cannot write taken: it is a folder\n");
    // The folder is still there with its content, so it was neither replaced nor emptied to make
    // room for the output.
    EXPECT_EQ(romptest::readFile(dir / "taken" / "inside"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

#ifndef _WIN32
    // A named pipe that nothing reads: refused at once, never waited on, and left as it is.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const auto pipe = run(substitute(writer, "pipe"), dir);
    EXPECT_EQ(pipe.exitCode, 1);
    EXPECT_EQ(withoutToolName(pipe.err), "cannot write pipe: it is a pipe that nothing reads\n");
    // A writer that prepares a temporary file and renames it over the target would turn the pipe
    // into a regular file; this check would notice.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
#endif

    // The folder "outdir" does not exist. Its name begins with "out", so the last check also fails
    // if a command makes the folder by itself.
    const auto noFolder = run(substitute(writer, "outdir/x"), dir);
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(withoutToolName(noFolder.err).rfind("cannot write " + fs::path("outdir/x").string() + ": ", 0), 0u)
        << noFolder.err;
    EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
}

// The number comes from the table, so a writer added to kWriters is tested here without any
// change.
INSTANTIATE_TEST_SUITE_P(EveryWriter, BrokenOutput, ::testing::Range(0, static_cast<int>(kWriters.size())));

#ifndef _WIN32
// Lets every writer fail in the middle of its work, once on a device that is full and once at a
// file size limit, and checks that what was there before is kept.
TEST(BrokenFiles, FullDiskAndFileSizeLimitKeepTheOldFile) {
    romptest::TempDir dir;
    writeGoodArchive(dir);
    writeGoodManifest(dir);
    // These runs are about the output file, so standard output goes where every write succeeds.
    const int out = open("/dev/null", O_WRONLY);
    ASSERT_GE(out, 0);
    for (const Args& writer : workingWriters(dir)) {
        SCOPED_TRACE(writer[0] + (writer.size() > 3 ? " " + writer[3] : ""));
        // /dev/full can be opened for writing, but every write to it fails with ENOSPC. The
        // failure thus comes from the write and not from the opening.
        const auto full = runRaw(substitute(writer, "/dev/full"), dir, out);
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(withoutToolName(full.err),
                  "cannot write /dev/full: " + std::generic_category().message(ENOSPC) + "\n");

        // The write stops at 4096 bytes, part-way: the old file stays whole and no part remains.
        romptest::writeText(dir / "out.old", "the old, complete file");
        // Beyond the limit the system sends SIGXFSZ, which ends a process by default; the write
        // returns EFBIG just when that signal is ignored or handled. Exit code 1 and the message
        // below therefore require the tool to outlive the signal.
        const auto limited = runRaw(substitute(writer, "out.old"), dir, out, 4096);
        EXPECT_EQ(limited.exitCode, 1);
        // The reason is taken from the system's own list of errors, so the expected text fits the
        // C library the test runs on.
        EXPECT_EQ(withoutToolName(limited.err),
                  "cannot write out.old: " + std::generic_category().message(EFBIG) + "\n");
        EXPECT_EQ(romptest::readFile(dir / "out.old"), Bytes(std::string_view("the old, complete file").begin(),
                                                             std::string_view("the old, complete file").end()));
        // The old file itself begins with "out", so it is in the list, and it has to be alone
        // there.
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{"out.old"});
    }
    close(out);
}

// Runs each printing command with a standard output that cannot be written. Such a failure is
// easily missed, because a short text may sit in the stream's buffer until the end and fail only
// when it is flushed. The help texts are of that short kind, while the 20000 bytes of big.bin are
// more than a small buffer holds.
TEST(BrokenFiles, StandardOutputThatCannotBeWrittenFailsEveryCommand) {
    romptest::TempDir dir;
    writeGoodArchive(dir);
    // Every command's help, and the commands that print data.
    std::vector<Args> printers = {{"--help"}, {"list", "ROMP1.DAT"}, {"extract", "ROMP1.DAT", "32", "big.bin"}};
    for (const char* command : {"list", "extract", "pack", "render-map", "render-music", "render-speaker", "decode-voc",
                                "build", "compile-input", "play", "drive"})
        printers.push_back({command, "--help"});

    // Has to live through both loops, since it owns the descriptors that the runs receive.
    const romptest::FailingOutputs outputs;
    ASSERT_TRUE(outputs.ready());
    // Each sink brings the error number that the message must explain. For the pipe, a process
    // that leaves SIGPIPE at its default is ended by the signal and exits with no code, so the
    // expected 1 requires the tool to get EPIPE back from its write.
    for (const romptest::FailingOutputs::Sink sink : outputs.sinks()) {
        for (const Args& args : printers) {
            SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : "") + " errno " + std::to_string(sink.error));
            const auto r = runRaw(args, dir, sink.fd);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, "romp-dat: cannot write to standard output: " +
                                 std::generic_category().message(sink.error) + "\n");
        }
    }
}
#endif

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// An archive of 200 MB of empty entries (all zero bytes, sparse on the disk) under a memory limit
// of 450 MB: the bytes fit, the index of its five million entries does not. The allocation failure
// ends the run with the usual message and exit code 1, never with an uncaught exception.
TEST(BrokenFiles, AnArchiveTooLargeForTheMemoryFailsWithAMessage) {
    romptest::TempDir dir;
    // 200 << 20 is 209715200 bytes, which is under the 268435456 accepted. The size check lets the
    // archive pass, and the run gets as far as building the index.
    makeSparse(dir / "ROMP1.DAT", 200u << 20);
    const std::string expected =
        "Failed reading DAT archive: ROMP1.DAT (not enough memory for the index of its entries)\n";
    // ulimit -v counts in KiB and holds for the shell and what it starts. exec puts the tool in
    // the shell's place, so the exit code is the tool's own.
    const auto limited = [&](const std::string& command) {
        return romptest::runProcess("/bin/sh", {"-c", "ulimit -v 450000 && exec " + command, kTool.string()},
                                    dir.path());
    };
    // The first argument after the command text of sh -c becomes $0, so the tool's path reaches
    // the inner shell as it is, without further quoting. runProcess escapes the $, which keeps the
    // outer shell from replacing it.
    const auto list = limited("\"$0\" list ROMP1.DAT");
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.err, expected);
    EXPECT_EQ(list.out, "");
    // The game is put under the same limit. It is not told the archive's name; it finds ROMP1.DAT
    // in its working folder and reports the full path, after a line of its own.
    const auto game = romptest::runProcess(
        "/bin/sh", {"-c", "ulimit -v 450000 && exec \"$0\" --dump-screens out", ROMP_GAME_EXE}, dir.path());
    EXPECT_EQ(game.exitCode, 1);
    EXPECT_EQ(game.err, "Failed to initialize GameEngine.\nFailed reading DAT archive: " +
                            (dir / "ROMP1.DAT").string() + " (not enough memory for the index of its entries)\n");
}
#endif

// A copy of our content folder with one thing made that cannot be right: each build is refused
// with the file, the line where there is one, and the name at fault, and writes nothing.
TEST(BrokenFiles, ContentThatCannotBeRightIsRefused) {
    // Changes one thing in a copy of the real content for each case. The lines in the expected
    // messages are worked out from the copy and not written down, so the content can be edited
    // without touching this test.
    const auto readText = [](const fs::path& path) {
        const Bytes bytes = romptest::readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    // The number of the first line of `path` that starts with `start`.
    const auto lineStarting = [&](const fs::path& path, const std::string& start) {
        std::istringstream in(readText(path));
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (line.rfind(start, 0) == 0) return number;
        // Lines count from 1, so 0 stands for no such line.
        return 0;
    };
    const auto lineCount = [&](const fs::path& path) {
        const std::string text = readText(path);
        // For a text that ends with a line end this is the number of its last line, and one more
        // is the line that appended text will get.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    };
    const auto insertAfterLine = [&](const fs::path& path, int number, const std::string& line) {
        std::istringstream in(readText(path));
        std::string out, each;
        // Copies the text line by line and adds the new line behind the one with that number,
        // counted from 1. A number beyond the end adds nothing.
        for (int n = 1; std::getline(in, each); ++n) {
            out += each + "\n";
            if (n == number) out += line + "\n";
        }
        romptest::writeText(path, out);
    };
    struct Case {
        const char* what;
        // Runs on the case's own copy just before the build. It returns the whole expected message
        // without its line end.
        std::function<std::string(const fs::path&)> make; // changes the copy, gives the message
    };
    std::vector<Case> cases = {
        {"a missing level map",
         [&](const fs::path& c) {
             // The message explains who needs the map, so the build has to hold the list of levels
             // against the files and not merely read what is there.
             fs::remove(c / "maps" / "grave3.map");
             return std::string("content/maps/grave3.map: missing: level 3 plays the map 'grave3'");
         }},
        {"a missing story",
         [&](const fs::path& c) {
             fs::remove(c / "text" / "story.txt");
             return std::string("content/text/story.txt: missing: the title menu shows the text 'story.txt'");
         }},
        {"a missing sound",
         [&](const fs::path& c) {
             // The source is called jump.sfx, while the message gives the name under which the
             // game asks for the sound, 'digi\jump.voc'.
             fs::remove(c / "sounds" / "jump.sfx");
             return std::string("content/sounds/jump.sfx: missing: the game plays the sound 'digi\\jump.voc'");
         }},
        {"an unknown actor placed",
         [&](const fs::path& c) {
             const fs::path map = c / "maps" / "lev1.map";
             // Taken before the line is appended; counted afterwards it would be one too high.
             const int line = lineCount(map) + 1;
             romptest::writeText(map, readText(map) + "place nosuchthing 16 16\n");
             return "content/maps/lev1.map:" + std::to_string(line) +
                    ": unknown actor 'nosuchthing' (no actor of that kind and no sprite of that name)";
         }},
        {"a picture placing a sprite there is not",
         [&](const fs::path& c) {
             const fs::path picture = c / "art" / "pictures" / "intro.pic";
             const int line = lineStarting(picture, "picture ") + 1;
             insertAfterLine(picture, line - 1, "place nosprite 10 10");
             return "content/art/pictures/intro.pic:" + std::to_string(line) +
                    ": no sprite 'nosprite' to place (art/sprites/*.spr)";
         }},
        {"a skill screen without its cursor",
         [&](const fs::path& c) {
             const fs::path picture = c / "art" / "pictures" / "choose.pic";
             std::string text = readText(picture);
             const auto at = text.find("place cursor_arm");
             // Removes the placement together with its line end; the + 1 takes in the '\n'.
             // Without it an empty line would stay behind.
             text.erase(at, text.find('\n', at) - at + 1);
             romptest::writeText(picture, text);
             // Something that is absent has no line of its own, so the message points to the line
             // that begins the picture.
             return "content/art/pictures/choose.pic:" + std::to_string(lineStarting(picture, "picture ")) +
                    ": the skill screen 'choose' needs the placement 'cursor_arm'";
         }},
        {"a tile attribute out of range",
         [&](const fs::path& c) {
             const fs::path tiles = c / "tiles" / "lv_woods.tiles";
             const int line = lineStarting(tiles, "tile ");
             std::string text = readText(tiles);
             // Searching with the line end in front finds "tile " at the start of a line and not
             // inside one; the + 1 steps over that line end.
             const auto at = text.find("\ntile ") + 1;
             // The attribute goes to the end of the tile's own line, so no line moves and the
             // number found above stays right. 256 is the first value beyond the range 0 to 255.
             text.insert(text.find('\n', at), " attr 256");
             romptest::writeText(tiles, text);
             return "content/tiles/lv_woods.tiles:" + std::to_string(line) +
                    ": attr takes a number from 0 to 255, not '256'";
         }},
        {"a text too long for an entry",
         [&](const fs::path& c) {
             romptest::writeText(c / "text" / "story.txt", std::string(70000, 'x'));
             return std::string("content/text/story.txt:1: payload of 'story.txt' is 70000 bytes; at most 65535 fit");
         }},
    };
#ifndef _WIN32
    // (Where names ignore letter case, the second file cannot even be made.)
    const std::vector<Case> caseCases = {
        {"names differing in case",
         [&](const fs::path& c) {
             // The copy differs from the original in nothing but the letter case of its name, so
             // the clash of names is the only thing the build can object to.
             fs::copy_file(c / "tiles" / "lv_woods.tiles", c / "tiles" / "LV_WOODS.tiles");
             return std::string("content/tiles/lv_woods.tiles:1: the name differs from content/tiles/LV_WOODS.tiles "
                                "only in letter case; one would replace the other");
         }},
        {"texts differing in case",
         [&](const fs::path& c) {
             fs::copy_file(c / "text" / "story.txt", c / "text" / "STORY.txt");
             return std::string("content/text/story.txt:1: the name differs from content/text/STORY.txt only in "
                                "letter case; one would replace the other");
         }},
    };
    // Added behind the others and run by the same loop, with the same expectations.
    cases.insert(cases.end(), caseCases.begin(), caseCases.end());
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        romptest::TempDir dir;
        const fs::path content = dir / "content";
        fs::copy(ROMP_CONTENT_DIR, content, fs::copy_options::recursive);
        // Must come before the build: the call damages the copy, and the message it returns may
        // depend on the text as it was before or after the change.
        const std::string message = c.make(content);
        const auto r = run({"build", "content", "out.dat"}, dir);
        EXPECT_EQ(r.exitCode, 1);
        // Compared as a whole, so the build has to report this one fault and nothing that follows
        // from it.
        EXPECT_EQ(r.err, message + "\n");
        EXPECT_EQ(outputsIn(dir), std::vector<std::string>{});
    }
}
