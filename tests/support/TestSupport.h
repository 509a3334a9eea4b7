#pragma once
// Helpers shared by the tests: temporary folders, files and running the real executables.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace romptest {

// A fresh folder under the system's temporary folder, removed again when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::filesystem::path& path, const std::string& text);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
// The names of the files in `folder` ending in ".tmp" (the safe writer's temporary files), sorted.
std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder);

struct ProcessResult {
    int exitCode = -1;
    std::string out; // standard output, byte for byte
    std::string err; // standard error, read as text: a CR LF line end counts as LF
    // Standard output read as text. The Windows runtime ends lines of text streams with CR LF.
    std::string outText() const;
};

// Runs a program with arguments in the given working folder, capturing both output streams.
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir);
// The same with environment variables set for the program only (name, value).
ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDir,
                         const std::vector<std::pair<std::string, std::string>>& environment);

// The environment additions for running a program that opens SDL video. Under AddressSanitizer the
// system's GL libraries, which the offscreen driver loads and SDL_Quit unloads, leave allocations
// the leak checker cannot tell from the program's, so such a child runs without the leak check.
// Elsewhere nothing is added.
std::vector<std::pair<std::string, std::string>> videoProgramEnvironment();

// Whether the update switch `variable` (ROMP_UPDATE_GOLDEN, ROMP_UPDATE_REPLAYS) asks the tests to
// write their expected files afresh: only the value "1" does, so that "0" or an empty value leaves
// them as they are.
bool updateRequested(const char* variable);

// The program of that name on the PATH; none when it is not installed (and always none on
// Windows, where the tests use no outside programs).
std::optional<std::filesystem::path> findProgram(const std::string& name);

// The id of a process that runs for as long as this one does (its parent; on Windows this process
// itself).
unsigned long runningProcessId();
// The id of a process that has just ended (a child started and waited for).
unsigned long endedProcessId();

#ifndef _WIN32
// Two standard outputs on which every write fails: /dev/full (ENOSPC) and a pipe whose reading end
// is closed (EPIPE), each with the error its writes get; closed again when the object goes. False
// `ready()` when either could not be made.
class FailingOutputs {
public:
    struct Sink {
        int fd;
        int error;
    };
    FailingOutputs();
    ~FailingOutputs();
    FailingOutputs(const FailingOutputs&) = delete;
    FailingOutputs& operator=(const FailingOutputs&) = delete;
    bool ready() const { return full_ >= 0 && pipeWrite_ >= 0; }
    std::vector<Sink> sinks() const;

private:
    int full_ = -1;
    int pipeWrite_ = -1;
};
#endif

// Deterministic pseudo-random bytes for fixtures.
std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed);

} // namespace romptest
