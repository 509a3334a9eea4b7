#pragma once
// Reading the plain-text sources of our content: lines split into words, a word that begins with '#' starts a comment,
// and a line that begins with a space or tab continues the directive above it. Every word keeps
// its line number, so each error can name "file:line".

#include <cstddef>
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

// Splits a whole source into directives. Never fails: an indented line with nothing above it
// becomes its own directive.
std::vector<SourceDirective> splitDirectives(std::string_view text);

// "label:line: message", the form every content error takes.
std::string sourceError(std::string_view label, int line, std::string_view message);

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
