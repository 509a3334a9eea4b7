#include "archive/FileRead.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <system_error>

namespace romp {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20; // read at most this much at a time

bool fail(std::string* error, FileReadFault* fault, FileReadFault why, const std::filesystem::path& path,
          const std::string& reason) {
    if (fault) *fault = why;
    if (error) {
        try {
            *error = "cannot read " + pathForMessage(path) + ": " + reason;
        } catch (...) {
            error->clear();
        }
    }
    return false;
}

const char* kindName(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory:
        return "it is a folder, not a file";
    case std::filesystem::file_type::fifo:
        return "it is a pipe, not a regular file";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return "it is a device, not a regular file";
    case std::filesystem::file_type::socket:
        return "it is a socket, not a regular file";
    default:
        return "it is not a regular file";
    }
}

// The body of readFileBytes; may throw only std::bad_alloc, which the caller turns into a message.
// With `whole` given, a file longer than the limit is no failure: its first `maxBytes` bytes are
// read and `whole` says whether that was all of it.
bool readInto(const std::filesystem::path& path, std::uintmax_t maxBytes, std::vector<std::uint8_t>& bytes,
              std::string* error, FileReadFault* fault, bool* whole = nullptr) {
    if (whole) *whole = true;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return fail(error, fault, FileReadFault::Missing, path, "no such file");
    if (ec) return fail(error, fault, FileReadFault::CannotOpen, path, ec.message());
    if (!std::filesystem::is_regular_file(status))
        return fail(error, fault, FileReadFault::NotRegular, path, kindName(status.type()));
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail(error, fault, FileReadFault::CannotOpen, path, ec.message());
    if (size > maxBytes && !whole)
        return fail(error, fault, FileReadFault::TooLarge, path,
                    "it is " + std::to_string(size) + " bytes long; at most " + std::to_string(maxBytes) +
                        " are accepted");

    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, fault, FileReadFault::CannotOpen, path, "it cannot be opened");

    bytes.clear();
    // Room for the one byte more that the first read asks for, so a large file is never moved to
    // a buffer twice its size.
    bytes.reserve(static_cast<std::size_t>(std::min(size, maxBytes)) + 1);
    // Read in chunks until the end, never past the limit: the file may have grown or shrunk since
    // its size was taken, and some files report a size of 0 whatever they hold.
    std::uintmax_t total = 0;
    const std::uintmax_t expectedEnd = std::min(size, maxBytes) + 1; // the room reserved
    for (;;) {
        const std::uintmax_t room = maxBytes - total; // total never exceeds maxBytes here
        // One byte beyond the limit is asked for, so a file that grew past it is noticed. Up to one
        // byte more than the size taken, the reads stay within the room reserved, so that a file
        // costs no more memory than it needs; a file longer than its size said is read on in
        // whole chunks.
        std::uintmax_t want64 = std::min<std::uintmax_t>(kChunkBytes, room == UINTMAX_MAX ? room : room + 1);
        if (total < expectedEnd) want64 = std::min<std::uintmax_t>(want64, expectedEnd - total);
        const auto want = static_cast<std::size_t>(want64);
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        in.read(reinterpret_cast<char*>(bytes.data() + at), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
        bytes.resize(at + got);
        total += got;
        if (total > maxBytes && whole) {
            bytes.resize(static_cast<std::size_t>(maxBytes));
            *whole = false;
            return true;
        }
        if (total > maxBytes) {
            bytes.clear();
            return fail(error, fault, FileReadFault::TooLarge, path,
                        "it grew past " + std::to_string(maxBytes) + " bytes while being read");
        }
        if (in.bad()) {
            bytes.clear();
            return fail(error, fault, FileReadFault::ReadFailed, path, "a read failed part-way");
        }
        if (got < want) break; // the end of the file
        if (in.eof()) break;
    }
    return true;
}

} // namespace

std::string pathForMessage(const std::filesystem::path& path) {
    try {
        return path.string();
    } catch (...) {
        try {
            const std::u8string utf8 = path.u8string();
            return std::string(utf8.begin(), utf8.end());
        } catch (...) {
            return {};
        }
    }
}

namespace {

std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                   std::string* error, FileReadFault* fault, bool* whole) {
    if (fault) *fault = FileReadFault::None;
    try {
        std::vector<std::uint8_t> bytes;
        if (!readInto(path, maxBytes, bytes, error, fault, whole)) return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        fail(error, fault, FileReadFault::OutOfMemory, path, "not enough memory to hold it");
    } catch (...) {
        fail(error, fault, FileReadFault::ReadFailed, path, "a read failed part-way");
    }
    return std::nullopt;
}

std::optional<std::string> readText(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string* error,
                                    FileReadFault* fault, bool* whole) {
    auto bytes = readBytes(path, maxBytes, error, fault, whole);
    if (!bytes) return std::nullopt;
    try {
        std::string text;
        text.reserve(bytes->size());
#ifdef _WIN32
        // The Windows runtime's text mode: CR LF reads as LF, and Ctrl-Z ends the file.
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            const char c = static_cast<char>((*bytes)[i]);
            if (c == '\x1A') {
                if (whole) *whole = true; // the text ends here, whatever follows
                break;
            }
            if (c == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n') continue;
            text.push_back(c);
        }
#else
        text.assign(bytes->begin(), bytes->end());
#endif
        return text;
    } catch (...) {
        fail(error, fault, FileReadFault::OutOfMemory, path, "not enough memory to hold it");
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                       std::string* error, FileReadFault* fault) {
    return readBytes(path, maxBytes, error, fault, nullptr);
}

std::optional<std::string> readTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string* error,
                                        FileReadFault* fault) {
    return readText(path, maxBytes, error, fault, nullptr);
}

std::optional<std::string> readTextFileStart(const std::filesystem::path& path, std::uintmax_t maxBytes, bool& whole,
                                             std::string* error, FileReadFault* fault) {
    return readText(path, maxBytes, error, fault, &whole);
}

} // namespace romp
