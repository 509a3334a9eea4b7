#pragma once
// The text manifest from which `romp-dat pack` builds an archive. One entry per line:
//   KIND NAME PATH raw|packed
// KIND is decimal 0..65535, PATH is relative to the manifest's folder, and a line or a field
// beginning with '#' starts a comment that runs to the end of the line.

#include "authoring/DatWriter.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

struct ManifestLine {
    int lineNumber = 0;
    std::uint16_t kind = 0;
    std::string name;
    std::filesystem::path file; // as resolved against the manifest's folder
    bool packed = false;
};

// Parses the manifest text; every bad line is reported as "line N: reason" in `errors`.
std::vector<ManifestLine> parseManifest(const std::string& text, const std::filesystem::path& baseFolder,
                                        std::vector<std::string>& errors);

// Reads every file the manifest names and builds the archive; nothing when any line fails.
std::optional<std::vector<std::uint8_t>> buildFromManifest(const std::filesystem::path& manifestPath,
                                                           std::vector<std::string>& errors);

} // namespace romp::authoring
