#pragma once
// A child process that writes a file over and over, killed at varying moments: each time the file
// must be whole, the old content or the new one. POSIX only (fork and kill).

#ifndef _WIN32

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace romptest {

// The child calls `write(i)` for i = round, round + 1, … without end, where `write` writes content
// `a` for even i and `b` for odd i. The rounds go on (with longer waits on a busy machine), at
// least `minRounds` of them, until both contents have been caught, so the kills did land while
// writing was under way.
inline void expectWholeAfterKills(const std::filesystem::path& file, const std::function<void(unsigned)>& write,
                                  const std::string& a, const std::string& b, int minRounds) {
    const auto readText = [&] {
        const auto bytes = readFile(file);
        return std::string(bytes.begin(), bytes.end());
    };
    int seenA = 0, seenB = 0;
    for (int round = 0; round < 400 && (round < minRounds || seenA == 0 || seenB == 0); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) write(i + static_cast<unsigned>(round));
        }
        usleep(static_cast<useconds_t>(200 + (331 * round) % 3000 + 25 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = readText();
        ASSERT_TRUE(now == a || now == b) << "partial file after round " << round << ":\n" << now;
        (now == a ? seenA : seenB)++;
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
}

} // namespace romptest

#endif
