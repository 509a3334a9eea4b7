// Runs a fuzz harness over files or folders of files without libFuzzer, so the seed corpora can be
// replayed by an ordinary build. Exits 1 when an argument cannot be read.

#include "archive/FileRead.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The largest input replayed: far more than any corpus file (libFuzzer's own inputs stay within a
// few kilobytes).
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

bool replayFile(const std::filesystem::path& path) {
    std::string error;
    const auto bytes = romp::readFileBytes(path, kMaxInputBytes, &error);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // An empty input still comes with a valid pointer, as libFuzzer gives it.
    static const std::uint8_t kNone = 0;
    LLVMFuzzerTestOneInput(bytes->empty() ? &kNone : bytes->data(), bytes->size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (std::filesystem::directory_iterator it(arg, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code statusError;
                if (!it->is_regular_file(statusError)) continue;
                if (!replayFile(it->path())) return 1;
                ++replayed;
            }
            if (ec) {
                std::fprintf(stderr, "cannot list %s: %s\n", argv[i], ec.message().c_str());
                return 1;
            }
        } else if (replayFile(arg)) {
            ++replayed;
        } else {
            return 1;
        }
    }
    std::printf("replayed %d input(s)\n", replayed);
    return replayed > 0 ? 0 : 1;
}
