#pragma once
// The headless screen dump: four fixed views of the game (the title menu, the skill choice, a
// moment of the first level and of the tenth) rendered without a window or an audio device and
// written as BMP files, for checks on machines without a display.

#include "catalogue/Episode.h"
#include "settings/Settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace romp {

// The files written, in order, into the dump folder.
inline constexpr const char* kDumpFileNames[4] = {"main_menu.bmp", "choose_difficulty.bmp", "gameplay_lev1.bmp",
                                                  "gameplay_boss.bmp"};

struct ScreenDumpResult {
    int exitCode = 0;
    std::string out;                 // for standard output
    std::vector<std::string> errors; // lines for standard error, each ending in "\n"
};

// Runs the dump into `dumpDir` (created with its parents when missing). `dumpDir` is named in the
// report exactly as given. A file that cannot be written is named in `errors` and the others are
// still written; the run then ends with code 1 and without the success line.
ScreenDumpResult runScreenDump(const Episode& episode, Settings* settings, const std::filesystem::path& workingFolder,
                               const std::string& dumpDir);

} // namespace romp
