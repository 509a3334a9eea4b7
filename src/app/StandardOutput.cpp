#include "app/StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>

namespace romp {
namespace {

// errno of the first failed write or flush of standard output (0: none seen yet).
int firstFailure = 0;

} // namespace

void treatClosedPipeAsWriteError() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // A write beyond the file-size limit then fails with its reason (and the unfinished file is
    // removed) instead of ending the process.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool writeStandardOutput(const void* data, std::size_t size) {
    errno = 0;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, stdout) == size) && std::fflush(stdout) == 0;
    if (!ok && firstFailure == 0) firstFailure = errno;
    return ok;
}

bool flushStandardOutput(std::string* error) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed && firstFailure == 0) firstFailure = errno;
    if (flushed && !std::ferror(stdout)) return true;
    if (error) {
        try {
            *error = firstFailure != 0 ? std::generic_category().message(firstFailure) : "a write failed";
        } catch (...) {
            error->clear();
        }
    }
    return false;
}

} // namespace romp
