// The game's own lines on standard output (help, version, the screen dump's line, the recording's
// line) written to a full disk or to a pipe nobody reads: each run fails with the system's reason
// on standard error, and what it wrote to files is still written. Run as real processes whose
// standard output is set up here, so POSIX only.

#include "app/TestEpisode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kGame = ROMP_GAME_EXE;

struct GameRun {
    int exitCode = -1;
    std::string err;
};

// Runs the game in `dir` with standard output on `stdoutFd` and SDL's offscreen video and dummy
// audio.
GameRun runGame(std::vector<std::string> args, const romptest::TempDir& dir, int stdoutFd) {
    romptest::TempDir capture;
    const std::string errPath = (capture / "stderr").string();
    args.insert(args.begin(), kGame.string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (const auto& [name, value] : romptest::videoProgramEnvironment()) environment.push_back(name + "=" + value);
    const std::string where = dir.path().string();

    const pid_t child = fork();
    if (child == 0) {
        const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errFd < 0 || dup2(errFd, 2) < 0 || dup2(stdoutFd, 1) < 0 || chdir(where.c_str()) != 0) _exit(126);
        for (std::string& e : environment) putenv(e.data());
        execv(argv[0], argv.data());
        _exit(127);
    }
    GameRun result;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    const auto err = romptest::readFile(errPath);
    result.err.assign(err.begin(), err.end());
    return result;
}

} // namespace

TEST(StandardOutputProcess, AFailedWriteOfStandardOutputFailsTheRun) {
    romptest::TempDir dir;
    romptest::writeFile(dir / "ROMP1.DAT", apptest::buildTestEpisode());
    const romptest::FailingOutputs outputs;
    ASSERT_TRUE(outputs.ready());
    for (const romptest::FailingOutputs::Sink sink : outputs.sinks()) {
        const std::string failed =
            "Cannot write to standard output: " + std::generic_category().message(sink.error) + "\n";
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--help"}, {"--version"}}) {
            SCOPED_TRACE(args[0] + " errno " + std::to_string(sink.error));
            const GameRun r = runGame(args, dir, sink.fd);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, failed);
        }

        // The images are written; only the line naming them is lost.
        fs::remove_all(dir / "shots");
        const GameRun dump = runGame({"--dump-screens", "shots"}, dir, sink.fd);
        EXPECT_EQ(dump.exitCode, 1);
        EXPECT_EQ(dump.err, failed);
        EXPECT_FALSE(fs::is_empty(dir / "shots"));

        // The recording is written; only the line naming the replay command is lost.
        fs::remove(dir / "run.bin");
        const GameRun record = runGame({"--level", "1", "--smoke-frames", "3", "--record", "run.bin"}, dir, sink.fd);
        EXPECT_EQ(record.exitCode, 1);
        EXPECT_EQ(record.err, failed);
        EXPECT_GE(fs::file_size(dir / "run.bin"), 3u);
    }
}
#endif
