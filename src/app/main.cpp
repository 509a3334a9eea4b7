// Ghoul Romp: entry point. SDL2's main wrapper hands us the arguments in UTF-8.

#include "app/CommandLine.h"
#include "app/Discovery.h"

#include <SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
    const romp::CommandLine options = romp::parseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(romp::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs("ghoul_romp " ROMP_VERSION "\n", stdout);
        return 0;
    }
    const std::string programPath = (argc > 0 && argv[0]) ? argv[0] : "";
    const auto folders = romp::candidateDataFolders(options.dataDir, programPath);
    const auto installed = romp::findInstalledEpisodes(folders);
    const romp::Episode* episode = romp::selectEpisode(installed, options.episode);
    if (!episode) {
        std::fputs(romp::kNoArchiveMessage, stderr);
        return 1;
    }
    // The run sequence (settings, window, audio and the engine) follows here once it exists.
    return 0;
}
