// Runs the real romp-dat executable on archives in temporary folders.

#include "RompDatRun.h"
#include "authoring/DatWriter.h"
#include "authoring/Pack.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Checks the tool's behaviour from outside: each test works in a temporary folder of its own, runs
// the executable there and compares the exit code, the two output streams and the files left
// behind. Success is exit code 0, bad data 1 and bad usage 2. Archives come either from the writer
// functions, some with deliberately broken bytes, or from the tool's own pack command, whose
// result is then listed and extracted again. File names are relative because the process runs
// inside the temporary folder.
constexpr auto& run = romptest::runRompDat;

} // namespace

TEST(RompDat, ListAndExtract) {
    romptest::TempDir dir;
    const Bytes music = romptest::randomBytes(3000, 11);
    Bytes runs(9000, 0x41);
    // The 31-character name is the longest that fits: the pack test below has a name of 32
    // refused. Its empty payload also covers an entry of size zero.
    auto archive = buildDatArchive(std::vector{rawEntry(32, "MAIN.IMF", music), packedEntry(1, "lev1", runs),
                                               rawEntry(14, std::string(31, 'p'), {})});
    romptest::writeFile(dir / "ROMP1.DAT", *archive);
    const std::size_t packedSize = packEntry(runs).size();

    const auto list = run({"list", "ROMP1.DAT"}, dir);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The columns are kind, name, stored size and unpacked size. A raw entry shows 0 in the last
    // column, so the 9000 marks lev1 as packed.
    EXPECT_EQ(list.outText(), "32\tMAIN.IMF\t3000\t0\n1\tlev1\t" + std::to_string(packedSize) + "\t9000\n14\t" +
                                  std::string(31, 'p') + "\t0\t0\n");

    // The name is asked for in the other letter case, so lookup has to ignore case. Without -o the
    // payload goes to standard output, and nothing else may be printed there.
    const auto toStdout = run({"extract", "ROMP1.DAT", "32", "main.imf"}, dir);
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toStdout.out, std::string(music.begin(), music.end()));

    const auto toFile = run({"extract", "ROMP1.DAT", "1", "LEV1", "-o", "lev1.bin"}, dir);
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(romptest::readFile(dir / "lev1.bin"), runs);
}

TEST(RompDat, DataErrorsExitOne) {
    romptest::TempDir dir;
    // The header promises 5 payload bytes but only one follows, which is where "5 payload bytes, 1
    // left" in the expected message comes from.
    Bytes broken = datHeader(7, 5, "lev9", 0);
    broken.push_back(1);
    romptest::writeFile(dir / "broken.dat", broken);
    Bytes badPacked = datHeader(1, 3, "bad", 100);
    // Three bytes match the size in the header, so the archive itself reads well. Only unpacking
    // them to the promised 100 bytes can fail.
    badPacked.insert(badPacked.end(), {1, 2, 3});
    romptest::writeFile(dir / "badpack.dat", badPacked);

    const auto truncated = run({"list", "broken.dat"}, dir);
    EXPECT_EQ(truncated.exitCode, 1);
    EXPECT_EQ(truncated.err,
              "Truncated DAT payload for entry 'lev9' in broken.dat (entry index 0 at offset 0: 5 payload "
              "bytes, 1 left)\n");

    const auto missingFile = run({"list", "nothing.dat"}, dir);
    EXPECT_EQ(missingFile.exitCode, 1);
    EXPECT_EQ(missingFile.err, "Unable to open DAT archive: nothing.dat\n");

    const auto missingEntry = run({"extract", "badpack.dat", "32", "gone.txt"}, dir);
    EXPECT_EQ(missingEntry.exitCode, 1);
    EXPECT_NE(missingEntry.err.find("32 'gone.txt'"), std::string::npos) << missingEntry.err;

    const auto unpackable = run({"extract", "badpack.dat", "1", "bad", "-o", "out.bin"}, dir);
    EXPECT_EQ(unpackable.exitCode, 1);
    EXPECT_NE(unpackable.err.find("1 'bad'"), std::string::npos);
    // A failed unpack must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

TEST(RompDat, UsageErrorsExitTwoAndHelpWorks) {
    romptest::TempDir dir;
    // None of the named archives exist, and a missing archive exits with 1. Getting 2 therefore
    // shows that the arguments are checked before any file is opened. The kind 70000 is a number
    // but lies above the 16-bit limit of 65535.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"frobnicate"},
                                               {"list"},
                                               {"list", "a", "b"},
                                               {"extract", "a.dat", "x", "name"},
                                               {"extract", "a.dat", "70000", "name"},
                                               {"extract", "a.dat", "1", "n", "-o"},
                                               {"pack", "out.dat"}}) {
        const auto r = run(args, dir);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    for (const char* command :
         {"list", "extract", "pack", "render-map", "render-music", "render-speaker", "decode-voc"}) {
        const auto r = run({command, "--help"}, dir);
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_NE(r.out.find("Usage: romp-dat"), std::string::npos) << command;
    }
    EXPECT_EQ(run({"--help"}, dir).exitCode, 0);
}

TEST(RompDat, PackBuildsFromAManifest) {
    romptest::TempDir dir;
    const Bytes tune = romptest::randomBytes(1200, 4);
    const Bytes map(20000, 3);
    romptest::writeFile(dir / "src" / "music" / "main.imf", tune);
    romptest::writeFile(dir / "src" / "lev1.map", map);
    // The columns are kind, name, path and storage, with any run of spaces between them. The paths
    // are relative to the manifest's folder: the tool runs one level above src, yet music/main.imf
    // is found.
    romptest::writeText(dir / "src" / "episode.txt", "# our episode\n"
                                                     "32 main.imf music/main.imf raw\n"
                                                     "1  lev1     lev1.map      packed\n");
    const auto packed = run({"pack", "ROMP1.DAT", "src/episode.txt"}, dir);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const auto list = run({"list", "ROMP1.DAT"}, dir);
    EXPECT_EQ(list.outText().substr(0, list.outText().find('\n')), "32\tmain.imf\t1200\t0");
    // Only the unpacked size is pinned, since the stored size depends on how well the packer does.
    EXPECT_NE(list.outText().find("\t20000\n"), std::string::npos);
    EXPECT_EQ(run({"extract", "ROMP1.DAT", "1", "lev1", "-o", "m.bin"}, dir).exitCode, 0);
    EXPECT_EQ(romptest::readFile(dir / "m.bin"), map);
}

TEST(RompDat, PackRefusesBadManifestsAndWritesNothing) {
    romptest::TempDir dir;
    // One byte more than a 16-bit size can express, so it is refused even as a raw entry.
    romptest::writeFile(dir / "big.bin", Bytes(65536, 1));
    // At 65535 bytes this would still fit raw, but random bytes do not shrink, so the packed form
    // goes over the limit. That is why its message speaks of the packed payload.
    romptest::writeFile(dir / "noise.bin", romptest::randomBytes(65535, 8));
    romptest::writeFile(dir / "ok.bin", Bytes{1});
    struct Case {
        std::string manifest;
        std::string expected; // part of the message on standard error
    };
    const Case cases[] = {
        {"1 ok ok.bin raw\n1 " + std::string(32, 'n') + " ok.bin raw\n", "line 2: name"},
        {"1 big big.bin raw\n", "line 1: payload of 'big' is 65536 bytes"},
        {"1 noise noise.bin packed\n", "line 1: packed payload of 'noise'"},
        {"1 ok missing.bin raw\n", "line 1: cannot read"},
        {"1 ok ok.bin maybe\n", "line 1: storage 'maybe'"},
        {"# nothing\n", "names no entries"},
    };
    for (const Case& c : cases) {
        romptest::writeText(dir / "m.txt", c.manifest);
        const auto r = run({"pack", "OUT.DAT", "m.txt"}, dir);
        EXPECT_EQ(r.exitCode, 1) << c.manifest;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // The cases share one folder, so an archive written by any of them would also fail the
        // cases after it.
        EXPECT_FALSE(fs::exists(dir / "OUT.DAT")) << c.manifest;
    }
}
