#include "app/Installation.h"

#include "app/CommandLine.h"
#include "settings/Settings.h"

#include <system_error>

// Set by the build: the data folder relative to the program's folder, and the data folder under the
// build's install prefix.
#ifndef ROMP_INSTALL_DATA_FROM_PROGRAM
#define ROMP_INSTALL_DATA_FROM_PROGRAM "../share/games/ghoul-romp"
#endif
#ifndef ROMP_INSTALL_DATA_DIR
#define ROMP_INSTALL_DATA_DIR ""
#endif

namespace fs = std::filesystem;

namespace romp {
namespace {

// The folder in a form two spellings of it share, without touching the file system.
fs::path comparable(const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(folder, ec);
    if (ec) p = folder.lexically_normal();
    // A trailing separator leaves an empty last element; drop it so that "a/b/" equals "a/b".
    if (!p.empty() && p.filename().empty()) p = p.parent_path();
    return p;
}

} // namespace

std::vector<fs::path> installationDataFolders(const fs::path& programFolder) {
    std::vector<fs::path> folders;
    if (!programFolder.empty()) folders.push_back((programFolder / ROMP_INSTALL_DATA_FROM_PROGRAM).lexically_normal());
    const fs::path prefixFolder = argumentPath(ROMP_INSTALL_DATA_DIR);
    if (!prefixFolder.empty()) folders.push_back(prefixFolder);
    return folders;
}

bool playsInstalledEpisode(const Episode& episode, const std::vector<fs::path>& installationFolders) {
    if (episode.archivePath.empty()) return false;
    const fs::path folder = comparable(episode.archivePath.parent_path());
    for (const fs::path& candidate : installationFolders)
        if (comparable(candidate) == folder) return true;
    return false;
}

bool keepsFilesPerUser(bool installed, const fs::path& workingFolder) {
    if (!installed) return false;
    std::error_code ec;
    return !fs::exists(workingFolder / kSettingsFileName, ec);
}

fs::path playerFilePath(const fs::path& given, const fs::path& playerFolder) {
    if (given.has_parent_path() || given.is_absolute() || given.has_root_name()) return given;
    return playerFolder / given;
}

} // namespace romp
