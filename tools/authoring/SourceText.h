#pragma once
// Reading the plain-text sources of our content: lines split into words, a word that begins with '#' starts a comment,
// and a line that begins with a space or tab continues the directive above it. Every word keeps
// its line number, so each error can name "file:line".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romp::authoring {

struct SourceWord {
    std::string text;
    int line = 0;
};

// One directive: its first word (the keyword) and the words that follow, across continuation lines.
struct SourceDirective {
    std::string keyword;
    int line = 0;
    std::vector<SourceWord> words;
};

// The lines of a text without their line ends (LF or CR LF); the line end of the last line is
// optional, and there is no empty line after it.
std::vector<std::string_view> sourceLines(std::string_view text);
// The words of one line, split at white space.
std::vector<std::string> splitWords(std::string_view line);
// The words of one line up to a word that begins with '#', which starts a comment.
std::vector<std::string> sourceWords(std::string_view line);

// The largest source file read: far more than any hand-written source needs.
inline constexpr std::uintmax_t kMaxSourceFileBytes = 16u << 20;
// A source file's whole text; on failure the file reader's message, which names the file and the
// reason.
std::optional<std::string> readSourceFile(const std::filesystem::path& path, std::string* error);
// The same for the sources of levels, texts and inputs, but for a file that is missing or cannot be
// opened: "path: cannot open".
std::optional<std::string> readLevelSource(const std::filesystem::path& path, std::string* error);

// The files of `folder` with the extension, sorted by name; none when the folder is missing. Such a
// name that is a folder, a pipe or another special file is refused, not skipped: the build would
// otherwise lack that source without a word. So are two names differing only in letter case, and a
// folder whose listing fails part way.
std::optional<std::vector<std::filesystem::path>>
sourceFilesWithExtension(const std::filesystem::path& folder, const std::string& extension, std::string* error);

// A whole decimal or 0x-prefixed hexadecimal number from `low` to `high`.
bool parseWholeNumber(std::string_view text, long long low, long long high, long long& value);

// Splits a whole source into directives. Never fails: an indented line with nothing above it
// becomes its own directive.
std::vector<SourceDirective> splitDirectives(std::string_view text);

// "label:line: message", the form every content error takes.
std::string sourceError(std::string_view label, int line, std::string_view message);
// "label:line: ", the start of such a message.
std::string sourcePlace(std::string_view label, int line);
// Stores `message` in `error` (when given); returns false, for `return setError(...)`.
bool setError(std::string* error, const std::string& message);

// False, with a message naming both files, when two of `files` have names that differ only in the
// letter case of A..Z: their entries would have the same name in the archive, and on a system that
// ignores case only one of them would exist, so one would silently replace the other.
bool refuseNamesDifferingInCase(const std::vector<std::filesystem::path>& files, std::string* error);

// A decimal number (digits, an optional sign, an optional fraction) using the whole text.
std::optional<double> parseNumber(std::string_view text);
// A decimal integer using the whole text.
std::optional<long long> parseInteger(std::string_view text);

// Splits "key=value"; empty when there is no '=' or the key is empty.
std::optional<std::pair<std::string, std::string>> splitKeyValue(std::string_view word);

// A note name such as "c4", "f#3", "bb2" (c4 is middle C) as a semitone number where a4 = 69.
std::optional<int> parseNoteName(std::string_view text);
// Hz of the semitone number (a4 = 69 = 440 Hz, equal temperament).
double noteFrequency(double semitone);

} // namespace romp::authoring
