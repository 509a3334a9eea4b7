#pragma once
// The program's command line and the choice of the episode to play.

#include "app/Episode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp {

struct CommandLine {
    std::string dataDir;
    std::string dumpDir;
    std::int32_t episode = 1; // 1..3
    std::int32_t level = 0;   // 0: none, else 1..10
    bool fullscreen = false;
    std::int32_t smokeFrames = 0; // 0: unlimited
};

// Scans the arguments after the program name. Unknown arguments, an option missing its value and
// a value without any digits (or beyond 32 bits) are ignored.
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, char** argv);

// Reads a number the way the standard string-to-int conversion does: leading white space and a
// sign are accepted and trailing characters ignored. Nothing when there are no digits or the value
// does not fit in 32 bits.
std::optional<std::int32_t> parseInt32(const std::string& text);

// The installed episode with the wanted number, else the first installed one; null when none.
const Episode* selectEpisode(const std::vector<Episode>& installed, std::int32_t wanted);

// The two lines written to standard error when no archive is installed.
inline constexpr const char* kNoArchiveMessage =
    "Error: Could not locate ROMP1.DAT (or ROMP2.DAT / ROMP3.DAT).\n"
    "Place ROMP1.DAT in the game folder (or ./assets/) or pass --data-dir <folder>.\n";

} // namespace romp
