#pragma once
// The program's command line and the choice of the episode to play.

#include "catalogue/Episode.h"
#include "settings/Settings.h"

#include <cstdint>
#include <filesystem>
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
    std::string recordFile;       // empty: no recording
    bool help = false;            // "--help": print the usage and end
    bool version = false;         // "--version": print the version and end
    // "--opl-core standard|accurate"; none: as the settings say.
    std::optional<OplCore> oplCore;
};

// Scans the arguments after the program name. Unknown arguments, an option missing its value and
// a value without any digits (or beyond 32 bits) are ignored.
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, char** argv);

// A path given on the command line. The arguments are UTF-8 on every system (on Windows SDL's main
// wrapper converts them); a path made from a plain narrow string would read them in the ANSI code
// page there instead.
std::filesystem::path argumentPath(const std::string& utf8);

// A path as UTF-8 text, for messages and printed commands (never throws).
std::string utf8Text(const std::filesystem::path& path);

// The installed episode with the wanted number, else the first installed one; null when none.
const Episode* selectEpisode(const std::vector<Episode>& installed, std::int32_t wanted);

// What "--help" prints on standard output.
inline constexpr const char* kUsage =
    "Usage: ghoul_romp [options]\n"
    "\n"
    "Options:\n"
    "  --data-dir FOLDER      look for ROMP1.DAT, ROMP2.DAT and ROMP3.DAT in FOLDER first\n"
    "  --episode N            play episode N (1..3)\n"
    "  --level N              start a new game at level N (1..10) at once, skill Medium\n"
    "  --fullscreen           start in fullscreen (and remember it in the settings)\n"
    "  --dump-screens FOLDER  write four verification screens as BMP files into FOLDER, no window\n"
    "  --smoke-frames N       quit after N presented frames\n"
    "  --record FILE          record the first level played into FILE, for romp-dat play\n"
    "  --opl-core CORE        play music through CORE: standard (the synthesiser) or accurate\n"
    "                         (the integer model of the OPL2 chip); remembered in the settings\n"
    "  --help                 show this text\n"
    "  --version              show the program's version\n"
    "\n"
    "Settings (ghoul_romp.cfg), saved games, high scores, screenshots and recordings\n"
    "named without a folder are kept in the current folder. An installed game, one\n"
    "whose episode was found in its installation's data folder\n"
    "(share/games/ghoul-romp), keeps them in the user's data folder instead\n"
    "(~/.local/share/ghoul-romp/ on Linux, %APPDATA%\\ghoul-romp\\ on Windows), unless\n"
    "ghoul_romp.cfg is already in the current folder.\n";

// The two lines written to standard error when no archive is installed.
inline constexpr const char* kNoArchiveMessage =
    "Error: Could not locate ROMP1.DAT (or ROMP2.DAT / ROMP3.DAT).\n"
    "Place ROMP1.DAT in the game folder (or ./assets/) or pass --data-dir <folder>.\n";

} // namespace romp
