#pragma once
// Writing a file so that a failure never damages what was there: the new content goes to a
// temporary file beside the target ("<name>.<process id>.<count>.tmp", a new file unique to the
// process and the call, so programs saving the same file at once never share one), which is
// written, checked, flushed to the disk and only then moved over the target in one step. On any
// failure the target is untouched and the temporary file is removed. A target that is a device or
// a pipe (such as /dev/null) cannot be replaced and is written directly; a named pipe that nothing
// reads is refused at once, never waited on. A file nobody may write (made read-only) is refused,
// not replaced. Temporary files of the same target left by processes that no longer run (killed
// part-way through a save) are removed when the target is written again. Failures come back as false with a message
// beginning "cannot write " and the path; no exception leaves these functions.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace romp {

// Writes `bytes` as the whole new content of `path`.
bool writeFileSafely(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);
bool writeFileSafely(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// As writeFileSafely, with the platform's own line ends: on Windows every '\n' becomes CR LF, as a
// text stream writes it; elsewhere the text as it is.
bool writeTextFileSafely(const std::filesystem::path& path, std::string_view text, std::string* error = nullptr);

// The same in steps, for output made piece by piece: open, any number of writes, then commit. A
// writer destroyed (or abandoned) before a successful commit removes its temporary file and leaves
// the target as it was.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    bool open(const std::filesystem::path& path, std::string* error = nullptr);
    bool write(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    bool write(std::string_view bytes, std::string* error = nullptr);
    // Checks, flushes and closes the temporary file and moves it over the target.
    bool commit(std::string* error = nullptr);
    // Drops the unfinished output; the target stays as it was.
    void abandon();

private:
    bool fail(std::string* error, const std::string& reason);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    bool direct_ = false; // writing straight into a device or pipe
};

} // namespace romp
