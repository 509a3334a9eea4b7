/*
 * Locates the archives in two steps: candidateDataFolders builds the ordered folder list, and
 * findInstalledEpisodes tries each catalogue episode against it through findFileIgnoringCase. File
 * system errors count as "not found" in the file search, so an unreadable folder does not stop the
 * search from going on to the next one.
 */
#include "app/Discovery.h"

#include "app/CommandLine.h"

#include <system_error>

namespace fs = std::filesystem;

namespace romp {
namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The entry's file name in the narrow character set; names that cannot be converted never match
// an ASCII archive name, so they come back empty.
std::string narrowName(const fs::path& p) {
    try {
        return p.filename().string();
    } catch (...) {
        return {};
    }
}

} // namespace

std::vector<fs::path> candidateDataFolders(const std::string& dataDir, const std::string& programPath) {
    std::vector<fs::path> folders;
    if (!dataDir.empty()) folders.push_back(argumentPath(dataDir));

    std::error_code ec;
    // On failure this is an empty path, and the "assets" entry below becomes a relative one.
    fs::path current = fs::current_path(ec);
    folders.push_back(current);
    folders.push_back(current / "assets");

    if (!programPath.empty()) {
        fs::path programFolder;
        try {
            std::error_code canonicalError;
            // Symbolic links are resolved, so a program started through a link is searched for
            // beside its real file. For /opt/game/bin/romp the folders added are /opt/game/bin,
            // /opt/game/bin/assets and /opt/game/assets.
            fs::path canonical = fs::weakly_canonical(argumentPath(programPath), canonicalError);
            if (!canonicalError) programFolder = canonical.parent_path();
        } catch (...) {
            programFolder.clear();
        }
        if (!programFolder.empty()) {
            folders.push_back(programFolder);
            folders.push_back(programFolder / "assets");
            folders.push_back(programFolder.parent_path() / "assets");
        }
    }
    return folders;
}

std::optional<fs::path> findFileIgnoringCase(const fs::path& folder, const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;

    const fs::path direct = folder / fileName;
    // The exact spelling wins when a case-sensitive folder holds several variants. Anything but a
    // regular file falls through to the scan.
    if (fs::is_regular_file(direct, ec)) return direct;

    const std::string wanted = lowerAscii(fileName);
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        // A separate error code keeps one entry with an unreadable type from ending the whole
        // scan.
        if (!it->is_regular_file(typeError)) continue;
        if (lowerAscii(narrowName(it->path())) == wanted) return it->path();
    }
    return std::nullopt;
}

std::vector<Episode> findInstalledEpisodes(const std::vector<fs::path>& folders) {
    std::vector<Episode> installed;
    for (const Episode& entry : episodeCatalogue()) {
        for (const fs::path& folder : folders) {
            if (auto found = findFileIgnoringCase(folder, entry.archiveName)) {
                // The catalogue entry is const and its path empty, so the path goes into a copy.
                Episode episode = entry;
                episode.archivePath = *found;
                installed.push_back(std::move(episode));
                // The first folder holding the archive wins, which also keeps an episode from
                // being listed twice. Different episodes may come from different folders.
                break;
            }
        }
    }
    return installed;
}

} // namespace romp
