/*
 * Builds an archive from a text manifest in two passes: the text becomes checked lines, then the
 * file of each line is read, encoded and appended in manifest order. Both passes add to one shared
 * error list and carry on after a bad line, so a single run reports as many problems as it can. An
 * archive comes back only if that list is still empty at the end.
 */
#include "authoring/Manifest.h"

#include "archive/FileRead.h"
#include "authoring/SourceText.h"

namespace fs = std::filesystem;

namespace romp::authoring {
namespace {

// Five digits at most keep the value at or below 99999, so the sum cannot overflow before the
// range check. Signs and blanks are refused, leading zeros are accepted: "00007" is 7.
std::optional<std::uint16_t> parseKind(const std::string& text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The largest manifest read: some hundred thousand lines.
constexpr std::uintmax_t kMaxManifestBytes = 16u << 20;
// An entry's file: an archive entry holds at most this many bytes, packed or not.
constexpr std::uintmax_t kMaxEntryFileBytes = 0xFFFF;

// The reason part of a read failure's message, which begins "cannot read " and the path.
std::string readFailureReason(const std::string& message, const fs::path& path) {
    // The caller has already written the path, so a matching prefix is cut to avoid naming it
    // twice; a message that begins otherwise is kept whole after ": ".
    const std::string prefix = "cannot read " + pathForMessage(path);
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : ": " + message;
}

} // namespace

std::vector<ManifestLine> parseManifest(const std::string& text, const fs::path& baseFolder,
                                        std::vector<std::string>& errors) {
    std::vector<ManifestLine> lines;
    int number = 0;
    for (const std::string_view line : sourceLines(text)) {
        // Counted before blank lines are skipped, so the numbers match the manifest as an editor
        // shows it.
        ++number;
        const std::vector<std::string> fields = sourceWords(line);
        if (fields.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() != 4) {
            errors.push_back(where + "expected KIND NAME PATH raw|packed, found " + std::to_string(fields.size()) +
                             " field(s)");
            continue;
        }
        ManifestLine entry;
        entry.lineNumber = number;
        const auto kind = parseKind(fields[0]);
        if (!kind) {
            errors.push_back(where + "kind '" + fields[0] + "' is not a number from 0 to 65535");
            continue;
        }
        entry.kind = *kind;
        entry.name = fields[1];
        if (entry.name.size() > 31) {
            errors.push_back(where + "name '" + entry.name + "' is " + std::to_string(entry.name.size()) +
                             " bytes long; at most 31 fit");
            continue;
        }
        if (fields[3] == "raw") {
            entry.packed = false;
        } else if (fields[3] == "packed") {
            entry.packed = true;
        } else {
            errors.push_back(where + "storage '" + fields[3] + "' must be raw or packed");
            continue;
        }
        // With operator/, an absolute PATH replaces baseFolder instead of being joined to it.
        entry.file = baseFolder / fs::path(fields[2]);
        lines.push_back(std::move(entry));
    }
    return lines;
}

// `errors` must come in empty: a message already in it makes the result nullopt even when every
// line succeeds.
std::optional<std::vector<std::uint8_t>> buildFromManifest(const fs::path& manifestPath,
                                                           std::vector<std::string>& errors) {
    std::string readError;
    const auto text = readFileBytes(manifestPath, kMaxManifestBytes, &readError);
    if (!text) {
        errors.push_back("cannot read manifest " + pathForMessage(manifestPath) +
                         readFailureReason(readError, manifestPath));
        return std::nullopt;
    }
    const std::vector<ManifestLine> lines =
        parseManifest(std::string(text->begin(), text->end()), manifestPath.parent_path(), errors);

    std::vector<std::uint8_t> archive;
    for (const ManifestLine& line : lines) {
        const std::string where = "line " + std::to_string(line.lineNumber) + ": ";
        FileReadFault fault = FileReadFault::None;
        auto payload = readFileBytes(line.file, kMaxEntryFileBytes, &readError, &fault);
        if (!payload) {
            // Too large for an entry: worded as for any payload that does not fit.
            std::error_code ec;
            // The size is asked for again to put it in the message: a file of 70000 bytes is
            // reported as "70000 bytes; at most 65535 fit". If it can't be had, or no longer
            // exceeds the limit, the reader's own message is used.
            const std::uintmax_t size = fs::file_size(line.file, ec);
            if (fault == FileReadFault::TooLarge && !ec && size > kMaxEntryFileBytes)
                errors.push_back(where + "payload of '" + line.name + "' is " + std::to_string(size) +
                                 " bytes; at most 65535 fit");
            else
                errors.push_back(where + readError);
            continue;
        }
        std::string reason;
        auto bytes = encodeDatEntry({line.kind, line.name, std::move(*payload), line.packed}, &reason);
        if (!bytes) {
            errors.push_back(where + reason);
            continue;
        }
        archive.insert(archive.end(), bytes->begin(), bytes->end());
    }
    // Tested before the empty case, so a manifest whose lines are all bad reports those lines and
    // not a lack of entries.
    if (!errors.empty()) return std::nullopt;
    if (lines.empty()) {
        errors.push_back("the manifest names no entries");
        return std::nullopt;
    }
    return archive;
}

} // namespace romp::authoring
