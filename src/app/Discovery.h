#pragma once
// Finding the episode archives: a fixed list of candidate folders searched in order, with file
// names matched without regard to letter case.

#include "catalogue/Episode.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp {

// The folders searched for archives, in order: the data folder (when given), the current folder,
// its "assets", then the program's folder, its "assets" and the "assets" beside it.
std::vector<std::filesystem::path> candidateDataFolders(const std::string& dataDir, const std::string& programPath);

// The catalogue episodes whose archive was found, in episode order, each with its `archivePath`.
std::vector<Episode> findInstalledEpisodes(const std::vector<std::filesystem::path>& folders);

// The regular file in `folder` whose name equals `fileName` ignoring the case of A..Z.
std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& folder,
                                                          const std::string& fileName);

} // namespace romp
