#include "archive/FileWrite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string readText(const fs::path& path) {
    const Bytes bytes = romptest::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(FileWrite, ReplacesTheTargetWithoutWritingIntoTheOldFile) {
    romptest::TempDir dir;
    const fs::path file = dir / "out.bin";
    const Bytes bytes = romptest::randomBytes(100000, 3);
    std::string error;
    ASSERT_TRUE(romp::writeFileSafely(file, bytes, &error)) << error;
    EXPECT_EQ(romptest::readFile(file), bytes);

    // A second name for the old file keeps the old content: the new file took the old one's place.
    std::error_code ec;
    fs::create_hard_link(file, dir / "old-view", ec);
    ASSERT_TRUE(romp::writeFileSafely(file, std::string_view("new"), &error)) << error;
    EXPECT_EQ(readText(file), "new");
    if (!ec) {
        EXPECT_EQ(romptest::readFile(dir / "old-view"), bytes);
    }
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

    // Temporary files of other names, and those of processes that still run, are neither used nor
    // taken for the target: they stay as they are (another program may still be writing one) and
    // the target gets the new content.
    romptest::writeText(dir / "out.bin.tmp", "stale stale stale");
    const std::string running = "out.bin." + std::to_string(romptest::runningProcessId()) + ".0.tmp";
    romptest::writeText(dir / running, "a running program's part");
    ASSERT_TRUE(romp::writeFileSafely(file, std::string_view(""), &error)) << error;
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(readText(dir / "out.bin.tmp"), "stale stale stale");
    EXPECT_EQ(readText(dir / running), "a running program's part");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), (std::vector<std::string>{running, "out.bin.tmp"}));
}

TEST(FileWrite, TemporaryFilesOfEndedProcessesAreRemoved) {
    romptest::TempDir dir;
    const fs::path file = dir / "save0.qz1";
    const std::string ended = std::to_string(romptest::endedProcessId());
    const std::string running = std::to_string(romptest::runningProcessId());
    // Left by killed saves of this target: removed. Everything else stays.
    const std::vector<std::string> stale = {"save0.qz1." + ended + ".0.tmp", "save0.qz1." + ended + ".17.tmp"};
    const std::vector<std::string> kept = {
        "save0.qz1." + running + ".3.tmp", // a program that still runs may be writing it
        "save1.qz1." + ended + ".0.tmp",   // another target's
        "save0.qz1." + ended + ".tmp",     // not of our naming
        "save0.qz1.x" + ended + ".0.tmp",  "save0.qz1." + ended + ".0.tmp.old", "save0.qz1.." + ended + ".0.tmp",
    };
    for (const std::string& name : stale) romptest::writeText(dir / name, "part");
    for (const std::string& name : kept) romptest::writeText(dir / name, "keep");
    fs::create_directory(dir / ("save0.qz1." + ended + ".5.tmp")); // not a file: left alone
    std::string error;
    ASSERT_TRUE(romp::writeFileSafely(file, std::string_view("new"), &error)) << error;
    EXPECT_EQ(readText(file), "new");
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(readText(dir / name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(dir / ("save0.qz1." + ended + ".5.tmp")));
}

TEST(FileWrite, AReadOnlyFileIsNotReplaced) {
    romptest::TempDir dir;
    const fs::path file = dir / "ghoul_romp.cfg";
    romptest::writeText(file, "the player's own");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string error;
    EXPECT_FALSE(romp::writeFileSafely(file, std::string_view("new"), &error));
    EXPECT_EQ(error, "cannot write " + file.string() + ": it is read-only");
    EXPECT_EQ(readText(file), "the player's own");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
    // Writable again, it is replaced as usual.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(romp::writeFileSafely(file, std::string_view("new"), &error)) << error;
    EXPECT_EQ(readText(file), "new");
}

TEST(FileWrite, WritersOfTheSameFileAtOnceEachGetTheirOwnTemporaryFile) {
    romptest::TempDir dir;
    const fs::path file = dir / "shared.cfg";
    std::string error;
    romp::SafeFileWriter first;
    romp::SafeFileWriter second;
    ASSERT_TRUE(first.open(file, &error)) << error;
    ASSERT_TRUE(first.write(std::string_view("first, complete"), &error)) << error;
    ASSERT_TRUE(second.open(file, &error)) << error;
    ASSERT_TRUE(second.write(std::string_view("second"), &error)) << error;
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()).size(), 2u);
    // Each commit moves its own complete file over the target.
    ASSERT_TRUE(first.commit(&error)) << error;
    EXPECT_EQ(readText(file), "first, complete");
    ASSERT_TRUE(second.write(std::string_view(", complete too"), &error)) << error;
    ASSERT_TRUE(second.commit(&error)) << error;
    EXPECT_EQ(readText(file), "second, complete too");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST(FileWrite, TextGetsThePlatformsLineEnds) {
    romptest::TempDir dir;
    ASSERT_TRUE(romp::writeTextFileSafely(dir / "t.txt", "a\nb\n"));
#ifdef _WIN32
    EXPECT_EQ(readText(dir / "t.txt"), "a\r\nb\r\n");
#else
    EXPECT_EQ(readText(dir / "t.txt"), "a\nb\n");
#endif
}

TEST(FileWrite, FailuresLeaveTheTargetAndNoTemporaryFile) {
    romptest::TempDir dir;
    std::string error;
    EXPECT_FALSE(romp::writeFileSafely(dir / "no-such-folder" / "x", std::string_view("x"), &error));
    EXPECT_EQ(error.rfind("cannot write " + (dir / "no-such-folder" / "x").string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));

    const fs::path folder = dir / "taken";
    fs::create_directory(folder);
    romptest::writeText(folder / "inside", "keep");
    EXPECT_FALSE(romp::writeFileSafely(folder, std::string_view("x"), &error));
    EXPECT_EQ(error, "cannot write " + folder.string() + ": it is a folder");
    EXPECT_EQ(readText(folder / "inside"), "keep");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

    // Abandoned part-way: the old file stays as it was.
    romptest::writeText(dir / "old", "old content");
    {
        romp::SafeFileWriter writer;
        ASSERT_TRUE(writer.open(dir / "old", &error)) << error;
        ASSERT_TRUE(writer.write(std::string_view("half of the new"), &error)) << error;
    }
    EXPECT_EQ(readText(dir / "old"), "old content");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}

#ifndef _WIN32
TEST(FileWrite, LinksPermissionsAndDevices) {
    romptest::TempDir dir;
    std::string error;
    // A link to the target: the file it names is replaced and the link stays a link.
    romptest::writeText(dir / "real", "old");
    fs::create_symlink(dir / "real", dir / "link");
    ASSERT_TRUE(romp::writeFileSafely(dir / "link", std::string_view("new"), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(readText(dir / "real"), "new");

    // The new file keeps the old one's permissions.
    fs::permissions(dir / "real", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(romp::writeFileSafely(dir / "real", std::string_view("private"), &error)) << error;
    EXPECT_EQ(fs::status(dir / "real").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Links planted where this process's temporary files would go are never written through (nor
    // removed): the writer takes a name that is free.
    romptest::writeText(dir / "victim", "untouched");
    const std::string planted = "out." + std::to_string(getpid()) + ".";
    for (int n = 0; n < 200; ++n) fs::create_symlink(dir / "victim", dir / (planted + std::to_string(n) + ".tmp"));
    ASSERT_TRUE(romp::writeFileSafely(dir / "out", std::string_view("data"), &error)) << error;
    EXPECT_EQ(readText(dir / "victim"), "untouched");
    EXPECT_EQ(readText(dir / "out"), "data");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()).size(), 200u);
    for (int n = 0; n < 200; ++n) fs::remove(dir / (planted + std::to_string(n) + ".tmp"));

    // Devices are written directly; a full one is a failure with the system's reason.
    EXPECT_TRUE(romp::writeFileSafely("/dev/null", std::string_view("gone"), &error)) << error;
    EXPECT_FALSE(romp::writeFileSafely("/dev/full", std::string_view("no room"), &error));
    EXPECT_EQ(error, "cannot write /dev/full: " + std::generic_category().message(ENOSPC));
}

TEST(FileWrite, NamedPipeIsWrittenOnlyWhileSomethingReadsIt) {
    romptest::TempDir dir;
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Nothing reads it: refused at once, where opening it would wait for a reader for ever.
    std::string error;
    EXPECT_FALSE(romp::writeFileSafely(pipe, std::string_view("lost"), &error));
    EXPECT_EQ(error, "cannot write " + pipe.string() + ": it is a pipe that nothing reads");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

    // With a reader the bytes go through the pipe, and the pipe stays a pipe.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(romp::writeFileSafely(pipe, std::string_view("through"), &error)) << error;
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "through");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST(FileWrite, WriteStoppedByTheFileSizeLimitKeepsTheOldFile) {
    // A child process may write files of at most 1000 bytes; its 5000-byte write fails part-way.
    romptest::TempDir dir;
    const fs::path file = dir / "save";
    romptest::writeText(file, "the old, complete file");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(5000, 'x');
        std::string error;
        const bool ok = romp::writeFileSafely(file, std::string_view(big), &error);
        _exit(!ok && error.rfind("cannot write " + file.string() + ": ", 0) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readText(file), "the old, complete file");
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST(FileWrite, ProgramsSavingTheSameFileAtOnceNeverCollide) {
    // Four processes replace one file 40 times each, all at the same time. Every save succeeds and
    // the file is always one of the complete versions.
    romptest::TempDir dir;
    const fs::path file = dir / "scores";
    std::vector<pid_t> children;
    for (int c = 0; c < 4; ++c) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string mine(3000 + c, static_cast<char>('a' + c));
            bool ok = true;
            for (int i = 0; i < 40 && ok; ++i) {
                ok = romp::writeFileSafely(file, std::string_view(mine));
                const std::string now = readText(file);
                ok = ok && now.size() >= 3000 && now.size() < 3004 && now == std::string(now.size(), now[0]) &&
                     now[0] == static_cast<char>('a' + (now.size() - 3000));
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    const std::string last = readText(file);
    ASSERT_GE(last.size(), 3000u);
    EXPECT_EQ(last, std::string(last.size(), static_cast<char>('a' + (last.size() - 3000))));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}
#endif
