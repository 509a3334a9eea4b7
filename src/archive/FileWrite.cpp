#include "archive/FileWrite.h"

#include "archive/FileRead.h"
#include "archive/FileSync.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace romp {
namespace {

std::string errnoText(int code) {
    if (code == 0) return "the operating system gave no reason";
    return std::generic_category().message(code);
}

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

#ifndef _WIN32
// Opens a named pipe for writing without waiting for a reader: with nobody reading, opening it would
// block for ever, so that is refused at once (errno ENXIO). Once open, writes wait as usual.
std::FILE* openPipeForWriting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1) file = fdopen(fd, "wb");
    if (!file) {
        const int code = errno;
        ::close(fd);
        errno = code;
    }
    return file;
}
#endif

// Creates `path` for writing only if nothing of that name exists (not even a link), so that a
// temporary file is always a new file of our own. Null with errno set otherwise.
std::FILE* createNewForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    const int fd =
        _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
#endif
    if (!file) {
        const int code = errno;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        errno = code;
    }
    return file;
}

unsigned long processId() {
#ifdef _WIN32
    return static_cast<unsigned long>(GetCurrentProcessId());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Counts the temporary names this process has tried, so that every call (in any thread) gets a
// name of its own.
std::atomic<std::uint64_t> temporaryCounter{0};

// "<name>.<process id>.<count>.tmp" beside the target: unique to this process and this call.
std::filesystem::path nextTemporaryPath(const std::filesystem::path& target) {
    // Appended piece by piece: GCC 12 warns falsely about overlapping copies in the
    // literal-plus-string form at -O3.
    std::string suffix = ".";
    suffix += std::to_string(processId());
    suffix += '.';
    suffix += std::to_string(temporaryCounter.fetch_add(1));
    suffix += ".tmp";
    std::filesystem::path temp = target;
    temp += suffix;
    return temp;
}

// Whether the process of this id still runs. When that cannot be told, it counts as running, so a
// file that may still be written is never taken away.
bool processRuns(unsigned long id) {
#if defined(_WIN32)
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER; // no such process, or one we may not see
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
    CloseHandle(process);
    return !ended;
#elif defined(__EMSCRIPTEN__)
    (void)id; // one page, one process: every file of ours may be in use
    return true;
#else
    if (id == 0 || id > static_cast<unsigned long>(INT32_MAX)) return true;
    if (kill(static_cast<pid_t>(id), 0) == 0) return true;
    return errno != ESRCH; // EPERM: it runs under another user
#endif
}

// Splits a name of our temporary files ("<target>.<process id>.<count>.tmp") into the target's name
// and the process id; false for any other name.
bool splitTemporaryName(std::string_view name, std::string& targetName, unsigned long& owner) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= kEnd.size() || name.substr(name.size() - kEnd.size()) != kEnd) return false;
    name.remove_suffix(kEnd.size());
    const auto digitsBefore = [&](std::string_view& rest) -> std::optional<std::string_view> {
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos) return std::nullopt;
        const std::string_view digits = rest.substr(dot + 1);
        if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        rest = rest.substr(0, dot);
        return digits;
    };
    if (!digitsBefore(name)) return false; // the count
    const auto id = digitsBefore(name);
    if (!id || name.empty()) return false;
    owner = std::strtoul(std::string(*id).c_str(), nullptr, 10);
    targetName.assign(name);
    return owner != 0;
}

// Temporary files that killed runs left, found by listing each folder once per process: by folder,
// then by target name, the files and the processes that made them. A folder is listed the first
// time one of its files is written, so writing many files into one folder costs one listing.
struct LeftoverIndex {
    std::mutex lock;
    unsigned long process = 0; // the process the index belongs to (a forked child starts afresh)
    std::map<std::string, std::map<std::string, std::vector<std::pair<std::filesystem::path, unsigned long>>>> folders;
};

LeftoverIndex& leftoverIndex() {
    static LeftoverIndex index;
    return index;
}

// Removes the temporary files of `target` that processes which no longer run left behind (killed
// part-way through a save). Only regular files of our own naming go; the files of this process and
// of any process that still runs stay, and anything that fails is simply left.
void removeStaleTemporaries(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::string targetName = target.filename().string();
    if (targetName.empty()) return;
    LeftoverIndex& index = leftoverIndex();
    const std::lock_guard<std::mutex> hold(index.lock);
    if (index.process != processId()) {
        index.folders.clear();
        index.process = processId();
    }
    const std::string folderKey = folder.string();
    auto found = index.folders.find(folderKey);
    if (found == index.folders.end()) {
        auto& byTarget = index.folders[folderKey];
        std::error_code ec;
        std::filesystem::directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            try {
                std::string name;
                unsigned long owner = 0;
                if (!splitTemporaryName(it->path().filename().string(), name, owner) || owner == processId()) continue;
                std::error_code typeError;
                if (it->is_symlink(typeError) || !it->is_regular_file(typeError)) continue;
                byTarget[name].emplace_back(it->path(), owner);
            } catch (...) {
                // A name the narrow character set cannot hold is none of ours.
            }
        }
        found = index.folders.find(folderKey);
    }
    const auto leftovers = found->second.find(targetName);
    if (leftovers == found->second.end()) return;
    for (const auto& [path, owner] : leftovers->second) {
        if (processRuns(owner)) continue;
        std::error_code removeError;
        std::filesystem::remove(path, removeError);
    }
    found->second.erase(leftovers);
}

// A regular file nobody may write (the player made it read-only) is not replaced.
bool isReadOnly(const std::filesystem::file_status& status) {
    using std::filesystem::perms;
    return std::filesystem::is_regular_file(status) &&
           (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

// How many names are tried before giving up (each taken only by a leftover or a planted file).
constexpr int kTemporaryAttempts = 1000;

// Hands what the C library buffered to the operating system, and the operating system's buffers to
// the disk, so that the renamed file holds its content even after a crash.
int syncToDisk(std::FILE* file) {
#ifdef _WIN32
    return _commit(_fileno(file));
#else
    return fsync(fileno(file));
#endif
}

// Moves the finished file over the target in one step.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
    reason = std::system_category().message(static_cast<int>(GetLastError()));
    return false;
#else
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec) return true;
    reason = ec.message();
    return false;
#endif
}

} // namespace

SafeFileWriter::~SafeFileWriter() { abandon(); }

bool SafeFileWriter::fail(std::string* error, const std::string& reason) {
    if (error) {
        try {
            *error = "cannot write " + pathForMessage(target_) + ": " + reason;
        } catch (...) {
            error->clear();
        }
    }
    abandon();
    return false;
}

void SafeFileWriter::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!direct_ && !temp_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
    temp_.clear();
    direct_ = false;
}

bool SafeFileWriter::open(const std::filesystem::path& path, std::string* error) {
    abandon();
    try {
        target_ = path;
        std::error_code ec;
        const std::filesystem::file_status link = std::filesystem::symlink_status(path, ec);
        if (std::filesystem::is_symlink(link)) {
            // Replace the file the link names, not the link.
            std::filesystem::path resolved = std::filesystem::canonical(path, ec);
            if (!ec) target_ = resolved;
        }
        const std::filesystem::file_status status = std::filesystem::status(target_, ec);
        if (std::filesystem::is_directory(status)) return fail(error, "it is a folder");
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            // A device or a pipe: there is nothing to keep, and it cannot be replaced.
            errno = 0;
#ifndef _WIN32
            if (std::filesystem::is_fifo(status)) {
                file_ = openPipeForWriting(target_);
                if (!file_ && errno == ENXIO) return fail(error, "it is a pipe that nothing reads");
            } else {
                file_ = openForWriting(target_);
            }
#else
            file_ = openForWriting(target_);
#endif
            if (!file_) return fail(error, errnoText(errno));
            direct_ = true;
            return true;
        }
        if (isReadOnly(status)) return fail(error, "it is read-only");
        try {
            removeStaleTemporaries(target_);
        } catch (...) {
            // Leftovers that cannot be listed stay; the save itself goes on.
        }
        // A name already taken (a leftover of a killed run, another program's file being written,
        // or a link) is never opened, removed or reused: the next name is tried.
        int code = 0;
        for (int attempt = 0; attempt < kTemporaryAttempts && !file_; ++attempt) {
            const std::filesystem::path candidate = nextTemporaryPath(target_);
            errno = 0;
            file_ = createNewForWriting(candidate);
            if (file_) {
                temp_ = candidate;
            } else {
                code = errno;
                if (code != EEXIST) break;
            }
        }
        if (!file_) return fail(error, errnoText(code)); // nothing of ours was created
#ifndef _WIN32
        // The new file keeps the old one's permissions (a private file stays private).
        if (std::filesystem::is_regular_file(status)) std::filesystem::permissions(temp_, status.permissions(), ec);
#endif
        return true;
    } catch (...) {
        return fail(error, "not enough memory");
    }
}

bool SafeFileWriter::write(std::span<const std::uint8_t> bytes, std::string* error) {
    if (!file_) return fail(error, "the file is not open");
    if (bytes.empty()) return true;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return fail(error, errnoText(errno));
    return true;
}

bool SafeFileWriter::write(std::string_view bytes, std::string* error) {
    return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                 error);
}

bool SafeFileWriter::commit(std::string* error) {
    if (!file_) return fail(error, "the file is not open");
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) return fail(error, errnoText(errno));
    if (!direct_ && syncToDisk(file_) != 0) return fail(error, errnoText(errno));
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) return fail(error, errnoText(errno));
    if (direct_) {
        direct_ = false;
        return true;
    }
    std::string reason;
    try {
        if (!replaceFile(temp_, target_, reason)) return fail(error, reason);
    } catch (...) {
        return fail(error, "not enough memory");
    }
    temp_.clear();
    fileWritten();
    return true;
}

bool writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string* error) {
    SafeFileWriter writer;
    return writer.open(path, error) && writer.write(bytes, error) && writer.commit(error);
}

bool writeFileSafely(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    SafeFileWriter writer;
    return writer.open(path, error) && writer.write(bytes, error) && writer.commit(error);
}

bool writeTextFileSafely(const std::filesystem::path& path, std::string_view text, std::string* error) {
#ifdef _WIN32
    std::string withCrLf;
    try {
        withCrLf.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n') withCrLf.push_back('\r');
            withCrLf.push_back(c);
        }
    } catch (...) {
        if (error) *error = "cannot write " + pathForMessage(path) + ": not enough memory";
        return false;
    }
    return writeFileSafely(path, std::string_view(withCrLf), error);
#else
    return writeFileSafely(path, text, error);
#endif
}

} // namespace romp
