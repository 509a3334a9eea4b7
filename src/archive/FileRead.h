#pragma once
// Reading a whole file into memory with a size limit. Only regular files are read: folders, pipes,
// devices and anything else are refused before they are opened, and so is a file larger than the
// caller's limit, so no file can make a reader block, run without bound or run out of memory.
// Every failure comes back as an empty result with a message; no exception leaves these functions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp {

// Why a read failed, for callers that word their own messages.
enum class FileReadFault : std::uint8_t {
    None = 0,
    Missing,     // nothing of that name exists
    CannotOpen,  // no permission, or the operating system refused to open it
    NotRegular,  // a folder, a pipe, a device or some other special file
    TooLarge,    // larger than the caller's limit (checked before reading, and again while reading)
    ReadFailed,  // an error part-way through reading
    OutOfMemory, // the bytes did not fit in memory
};

// The whole file, at most `maxBytes` bytes long. On failure `error` (when given) receives a message
// beginning "cannot read " and the path, and `fault` (when given) the reason.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                       std::string* error = nullptr, FileReadFault* fault = nullptr);

// The whole file as text, read the way the platform reads text files: on Windows a carriage return
// before a line feed is dropped and a Ctrl-Z (byte 26) ends the text; elsewhere the bytes as they
// are. `maxBytes` limits the bytes in the file.
std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                        std::string* error = nullptr, FileReadFault* fault = nullptr);

// As readTextFile, but a file longer than `maxBytes` is no failure: the text of its first
// `maxBytes` bytes comes back and `whole` is false (true when that was the whole file).
std::optional<std::string> readTextFileStart(const std::filesystem::path& path, std::uintmax_t maxBytes, bool& whole,
                                             std::string* error = nullptr, FileReadFault* fault = nullptr);

// The path as messages show it: in the narrow character set, or as UTF-8 when that set cannot hold
// the name.
std::string pathForMessage(const std::filesystem::path& path);

} // namespace romp
