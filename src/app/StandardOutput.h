#pragma once
// Checking the game's own output on standard output (the help and version text, the screen dump's
// line, the recording's line): a write that did not reach the system (a full disk, a closed pipe)
// is a failure with the system's reason, not a silent success.

#include <cstddef>
#include <string>

namespace romp {

// Makes a closed pipe on standard output a failed write (EPIPE), and a file grown to the system's
// file-size limit a failed write (EFBIG), instead of a signal that ends the process without a word.
// Called once at start-up.
void treatClosedPipeAsWriteError();

// Writes `size` bytes to standard output and flushes them. False when that fails; the first
// failure's reason is kept for `flushStandardOutput`.
bool writeStandardOutput(const void* data, std::size_t size);

// Flushes standard output. False when this flush or any earlier write to it failed; `error` then
// receives the reason ("No space left on device"). The first failure's reason is kept, so a later
// call still gives it.
bool flushStandardOutput(std::string* error = nullptr);

} // namespace romp
