#pragma once
// A file in a scratch folder of its own under the system's temporary folder, for harnesses whose
// code under test reads a path: each input is written there and read back through that code. The
// folder is removed when the program ends.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace fuzzsupport {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        std::error_code ec;
        path_ = std::filesystem::temp_directory_path(ec) / ("romp_fuzz_" + std::to_string(random()));
        std::filesystem::create_directories(path_, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes as the whole new file `name`; false when that failed.
    bool write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        // Removed first: a file truncated in place may be flushed to the disk when it is closed.
        std::error_code ec;
        std::filesystem::remove(path_ / name, ec);
        std::FILE* f = std::fopen((path_ / name).string().c_str(), "wb");
        if (!f) return false;
        const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
        return std::fclose(f) == 0 && ok;
    }

private:
    std::filesystem::path path_;
};

} // namespace fuzzsupport
