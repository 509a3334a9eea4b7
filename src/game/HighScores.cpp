/*
 * Turns the score file into a table of at most ten entries and back again. Reading passes each
 * line through a parser and then sorts the result, which also carries whether the file may be
 * written over. Merging reads the file afresh, stops if it may not be replaced, inserts the
 * pending entries and hands over the new table only after the save has succeeded. A single
 * comparison orders the table, and the place check relies on that order.
 */
#include "game/HighScores.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "settings/TextNumber.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

namespace romp {
namespace {

// The largest score file read: ten short lines need well under 1 KiB.
constexpr std::uintmax_t kMaxHighScoreFileBytes = 64u << 10;

// Takes the line by value so that a trailing carriage return can be dropped in place. One bar
// means there is no level field, so "Ann|1200" gives score 1200 at level 1. A line without a bar,
// or with a number that does not parse, gives nothing.
std::optional<HighScoreEntry> parseLine(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t bar = line.find(kScoreFileSeparator);
    if (bar == std::string::npos) return std::nullopt;
    HighScoreEntry entry;
    entry.name = line.substr(0, bar);
    const std::size_t second = line.find(kScoreFileSeparator, bar + 1);
    if (second == std::string::npos) {
        const auto score = parseInt32(line.substr(bar + 1));
        if (!score) return std::nullopt;
        entry.score = *score;
        entry.level = 1;
        return entry;
    }
    const auto score = parseInt32(line.substr(bar + 1, second - bar - 1));
    const auto level = parseInt32(line.substr(second + 1));
    if (!score || !level) return std::nullopt;
    entry.score = *score;
    entry.level = *level;
    return entry;
}

// The sort must be stable: a new entry is pushed at the end, and so stays below older ones with an
// equal score.
void sortTable(std::vector<HighScoreEntry>& table) {
    std::stable_sort(table.begin(), table.end(),
                     [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.score > b.score; });
}

} // namespace

std::vector<HighScoreEntry> defaultHighScores() {
    return {
        {"H. Corwin", 50000, 10}, {"R. Voss", 45000, 9},    {"R. Voss Jr.", 40000, 8}, {"E. Brand", 35000, 7},
        {"T. Grell", 30000, 6},   {"Dr. Ostrow", 25000, 5}, {"K. Van Dorn", 20000, 4}, {"N. Pike", 15000, 3},
        {"G. Linwood", 10000, 2}, {"S. Morrow", 5000, 1},
    };
}

HighScoreFile readHighScores(const std::filesystem::path& path) {
    HighScoreFile file;
    // Read as the platform reads text, as the file was written; a longer file as far as the limit.
    bool whole = true;
    FileReadFault fault = FileReadFault::None;
    std::optional<std::string> text = readTextFileStart(path, kMaxHighScoreFileBytes, whole, &file.error, &fault);
    if (!text) {
        // Only a missing file may be created from the default table; after any other failure the
        // error is kept and the file must stay untouched.
        file.writable = fault == FileReadFault::Missing;
        if (file.writable) file.error.clear();
        file.table = defaultHighScores();
        return file;
    }
    // Of a file read only in part, the last line may be cut: it is not taken.
    if (!whole) text->resize(text->rfind('\n') == std::string::npos ? 0 : text->rfind('\n') + 1);
    std::istringstream in(*text);
    std::string line;
    // Skipped lines use up no place, since only parsed entries count towards the ten.
    while (file.table.size() < kHighScoreCount && std::getline(in, line))
        if (auto entry = parseLine(line)) file.table.push_back(std::move(*entry));
    // The unread rest could still fill the free places, so saving this table would lose those
    // scores.
    if (!whole && file.table.size() < kHighScoreCount) {
        file.writable = false;
        file.error = "cannot read " + pathForMessage(path) + ": only its first " +
                     std::to_string(kMaxHighScoreFileBytes) + " bytes are read, and they hold fewer than " +
                     std::to_string(kHighScoreCount) + " scores";
    }
    if (file.table.empty())
        file.table = defaultHighScores();
    else
        sortTable(file.table);
    return file;
}

std::vector<HighScoreEntry> loadHighScores(const std::filesystem::path& path) { return readHighScores(path).table; }

bool saveHighScores(const std::filesystem::path& path, const std::vector<HighScoreEntry>& table, std::string* error) {
    std::ostringstream out;
    const std::size_t count = std::min(table.size(), kHighScoreCount);
    for (std::size_t i = 0; i < count; ++i)
        out << table[i].name << kScoreFileSeparator << table[i].score << kScoreFileSeparator << table[i].level << '\n';
    // Text with the platform's line ends, replacing the old file only once it is complete.
    return writeTextFileSafely(path, out.str(), error);
}

bool addHighScores(const std::filesystem::path& path, std::vector<HighScoreEntry>& pending,
                   std::vector<HighScoreEntry>& table, std::string* error) {
    HighScoreFile now = readHighScores(path);
    if (!now.writable) {
        if (error) *error = now.error;
        return false;
    }
    for (const HighScoreEntry& entry : pending) insertHighScore(now.table, entry.name, entry.score, entry.level);
    // A failed save returns before either list is touched, so the pending entries can be tried
    // again later.
    if (!saveHighScores(path, now.table, error)) return false;
    pending.clear();
    table = std::move(now.table);
    return true;
}

// Applying this to its own result changes nothing, so an entry shaped here can go through
// insertHighScore again unaltered.
HighScoreEntry highScoreEntry(std::string name, std::int32_t score, std::int32_t level) {
    if (name.size() > kHighScoreNameLength) name.resize(kHighScoreNameLength);
    if (name.empty()) name = kDefaultPlayerName;
    return {std::move(name), score, level};
}

// Needs a table sorted best first, because the last entry is taken as the lowest. The size test
// comes first, so back() is never called on an empty table. With the default table 5000 earns no
// place and 5001 does.
bool qualifies(const std::vector<HighScoreEntry>& table, std::int32_t score) {
    if (score < 1) return false;
    return table.size() < kHighScoreCount || score > table.back().score;
}

void insertHighScore(std::vector<HighScoreEntry>& table, std::string name, std::int32_t score, std::int32_t level) {
    table.push_back(highScoreEntry(std::move(name), score, level));
    sortTable(table);
    if (table.size() > kHighScoreCount) table.resize(kHighScoreCount);
}

} // namespace romp
