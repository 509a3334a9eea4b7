/*
 * Gives the tests throwaway folders, whole-file reading and writing, and a way to run a real
 * program through the system's shell and collect what it printed. runProcess joins the arguments
 * into one command line, sends both output streams to files in a TempDir of its own and reads them
 * back into the ProcessResult before that folder goes. The remaining functions supply fixtures:
 * failing output descriptors, process ids, programs on the PATH and seeded bytes. Where POSIX and
 * Windows differ, each function holds both variants.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace romptest {

// create_directory returns false for a folder that exists already, so a name that is taken leads
// to another attempt instead of two tests sharing one folder.
TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate =
            fs::temp_directory_path() / ("romp_test_" + std::to_string(rd()) + std::to_string(attempt));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form is used because an exception leaving a destructor would end the whole
    // test run.
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // A bare file name has an empty parent path, so there is no folder to make.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> temporaryFilesIn(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // With a folder that is not there, `ec` is set and the iterator equals the end, so the result
    // is empty.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The length is tested first: for a name of one character, 1 - 4 would wrap round and
        // compare would throw.
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// Inside double quotes a POSIX shell still acts on these four characters, so a$b becomes "a\$b".
// On Windows the backslash stays as it is, being the path separator.
std::string quote(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
#ifdef _WIN32
        if (c == '"') q.push_back('\\');
#else
        if (c == '"' || c == '\\' || c == '$' || c == '`') q.push_back('\\');
#endif
        q.push_back(c);
    }
    q.push_back('"');
    return q;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Text as it would read on POSIX systems: CR LF line ends become LF.
std::string withUnixLineEnds(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Just the CR directly before an LF is dropped: "a\r\nb\r" becomes "a\nb\r".
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out.push_back(s[i]);
    }
    return out;
}

} // namespace

std::string ProcessResult::outText() const { return withUnixLineEnds(out); }

ProcessResult runProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingDir) {
    return runProcess(program, args, workingDir, {});
}

ProcessResult runProcess(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingDir,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
    // The captures lie outside the working folder, so a test that lists its own folder does not
    // find them there.
    TempDir capture;
    const fs::path outFile = capture / "stdout";
    const fs::path errFile = capture / "stderr";
    std::string command;
#ifdef _WIN32
    command = "cd /d " + quote(workingDir.string()) + " && ";
    // The quotes around the whole assignment keep the blank before && out of the value.
    for (const auto& [name, value] : environment) command += "set \"" + name + "=" + value + "\" && ";
#else
    // The POSIX line reads: cd "dir" && NAME="value" "program" "arg" >"file" 2>"file". An
    // assignment in front of a command holds for that command alone.
    command = "cd " + quote(workingDir.string()) + " && ";
    for (const auto& [name, value] : environment) command += name + "=" + quote(value) + " ";
#endif
    command += quote(program.string());
    for (const std::string& a : args) {
        command += ' ';
        command += quote(a);
    }
    command += " >";
    command += quote(outFile.string());
    command += " 2>";
    command += quote(errFile.string());
#ifdef _WIN32
    // cmd.exe strips one pair of quotes around the whole line.
    command = "\"" + command + "\"";
#endif
#ifdef _WIN32
    // Under Wine the command processor itself now and then fails to start (the call returns -1 and
    // sets errno, and the program never ran): try again, a few times at most.
    int status = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        errno = 0;
        status = std::system(command.c_str());
        // A -1 with errno still 0 is taken as the program's own exit code and is not tried again.
        if (status != -1 || errno == 0) break;
    }
#else
    const int status = std::system(command.c_str());
#endif
    ProcessResult result;
#ifdef _WIN32
    result.exitCode = status;
#else
    // This is the shell's status. A program killed by a signal is usually reported by the shell as
    // 128 plus the signal's number, so SIGSEGV (11) gives 139.
    result.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
#endif
    result.out = slurp(outFile);
    result.err = withUnixLineEnds(slurp(errFile));
    return result;
}

std::vector<std::pair<std::string, std::string>> videoProgramEnvironment() {
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string value = options ? options : "";
    // Options already set are kept and the new one goes last: "a=1" becomes "a=1:detect_leaks=0".
    if (!value.empty()) value += ":";
    return {{"ASAN_OPTIONS", value + "detect_leaks=0"}};
#else
    return {};
#endif
}

#ifndef _WIN32
FailingOutputs::FailingOutputs() {
    full_ = open("/dev/full", O_WRONLY);
    int pipeEnds[2];
    if (pipe(pipeEnds) == 0) {
        close(pipeEnds[0]); // nobody reads: every write fails
        pipeWrite_ = pipeEnds[1];
    }
}

FailingOutputs::~FailingOutputs() {
    if (full_ >= 0) close(full_);
    if (pipeWrite_ >= 0) close(pipeWrite_);
}

// The descriptors stay owned by this object; a caller must not close them or use them after it is
// gone.
std::vector<FailingOutputs::Sink> FailingOutputs::sinks() const { return {{full_, ENOSPC}, {pipeWrite_, EPIPE}}; }
#endif

bool updateRequested(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && std::string(value) == "1";
}

std::optional<std::filesystem::path> findProgram(const std::string& name) {
#ifdef _WIN32
    (void)name;
    return std::nullopt;
#else
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    const std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
        // The last folder has no colon after it, so the end of the text serves instead. For
        // "/bin:/usr/bin" the pieces are 0 to 4 and 5 to 13; then start is 14 and the loop ends.
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / name;
        std::error_code ec;
        if (end > start && std::filesystem::is_regular_file(candidate, ec)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
#endif
}

unsigned long runningProcessId() {
#ifdef _WIN32
    return static_cast<unsigned long>(GetCurrentProcessId());
#else
    return static_cast<unsigned long>(getppid());
#endif
}

unsigned long endedProcessId() {
#ifdef _WIN32
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it needs an array and not a literal.
    wchar_t command[] = L"cmd.exe /c exit 0";
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start a process");
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<unsigned long>(process.dwProcessId);
#else
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start a process");
    // _exit leaves out the exit handlers and the flushing of stream buffers that the child has
    // copied from the test process.
    if (child == 0) _exit(0);
    int status = 0;
    // Waiting also removes the ended child from the process table, where it would otherwise still
    // be found under its id.
    waitpid(child, &status, 0);
    return static_cast<unsigned long>(child);
#endif
}

std::vector<std::uint8_t> randomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(count);
    // The standard fixes the output of mt19937 but not that of the distributions, so taking the
    // low byte gives the same fixture with every library.
    for (auto& b : out) b = static_cast<std::uint8_t>(rng() & 0xFF);
    return out;
}

} // namespace romptest
