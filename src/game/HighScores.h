#pragma once
// The episode's table of the ten best games and its text file: one entry per line,
// name "|" score "|" level, best first.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace romp {

inline constexpr std::size_t kHighScoreCount = 10;      // entries kept
inline constexpr std::size_t kHighScoreNameLength = 16; // a stored name is cut to this
inline constexpr const char* kDefaultPlayerName = "Robbie Quill";
inline constexpr char kScoreFileSeparator = '|'; // between the fields of a line of the score file

struct HighScoreEntry {
    std::string name;
    std::int32_t score = 0;
    std::int32_t level = 1; // the level number reached

    bool operator==(const HighScoreEntry&) const = default;
};

// The table used when there is no file or it holds no entry.
std::vector<HighScoreEntry> defaultHighScores();

// The table in the file; the default table when it cannot be read or yields no entry. Malformed
// lines are skipped; at most the first ten entries are taken, then sorted best first (equal scores
// in file order).
std::vector<HighScoreEntry> loadHighScores(const std::filesystem::path& path);

// Writes at most ten entries; true when every write succeeded.
bool saveHighScores(const std::filesystem::path& path, const std::vector<HighScoreEntry>& table);

// Whether `score` earns a place: at least 1, and the table is not full or its last score is lower.
bool qualifies(const std::vector<HighScoreEntry>& table, std::int32_t score);

// Adds an entry below older ones of the same score and keeps the best ten. The name is cut to 16
// characters; an empty name becomes the hero's.
void insertHighScore(std::vector<HighScoreEntry>& table, std::string name, std::int32_t score, std::int32_t level);

} // namespace romp
