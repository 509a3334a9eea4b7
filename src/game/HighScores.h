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

// What reading the score file found.
struct HighScoreFile {
    std::vector<HighScoreEntry> table; // the default table when the file gave no entry
    // False when a file is there but could not be read whole (no permission, not a regular file,
    // a read that failed): it may hold scores that were not read, so it must not be written over.
    bool writable = true;
    std::string error; // why, when not writable
};

// The file's table. Malformed lines are skipped; at most the first ten entries are taken, then
// sorted best first (equal scores in file order). A file longer than the reader takes is read as
// far as it goes: the good lines there are kept, and the file counts as read whole when they give
// the ten entries (nothing after them could be taken).
HighScoreFile readHighScores(const std::filesystem::path& path);

// The table of readHighScores alone.
std::vector<HighScoreEntry> loadHighScores(const std::filesystem::path& path);

// Writes at most ten entries; true when every write succeeded.
bool saveHighScores(const std::filesystem::path& path, const std::vector<HighScoreEntry>& table,
                    std::string* error = nullptr);

// Adds `pending` (entries not yet in the file) to the table in the file as it is now, read again
// just before writing, so that entries another game wrote meanwhile are kept, and writes the result
// in one replace. On success `pending` is emptied and `table` becomes the merged table. False, with
// `error`, when the file could not be read whole (it is then left as it is) or not written; then
// `pending` and `table` stay as they were.
bool addHighScores(const std::filesystem::path& path, std::vector<HighScoreEntry>& pending,
                   std::vector<HighScoreEntry>& table, std::string* error = nullptr);

// The entry as the table stores it: the name cut to 16 characters, an empty name the hero's.
HighScoreEntry highScoreEntry(std::string name, std::int32_t score, std::int32_t level);

// Whether `score` earns a place: at least 1, and the table is not full or its last score is lower.
bool qualifies(const std::vector<HighScoreEntry>& table, std::int32_t score);

// Adds an entry below older ones of the same score and keeps the best ten. The name is cut to 16
// characters; an empty name becomes the hero's.
void insertHighScore(std::vector<HighScoreEntry>& table, std::string name, std::int32_t score, std::int32_t level);

} // namespace romp
