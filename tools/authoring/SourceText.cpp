/*
 * Breaks plain-text sources into lines, words and directives, turns words into numbers, notes and
 * key=value pairs, and reads and lists the source files. A caller working line by line uses
 * sourceLines and then sourceWords, while splitDirectives makes its own scan so that words keep
 * their line numbers. The word parsers report failure by false or an empty optional and leave the
 * message to the caller, who knows the place; the file functions set the message themselves. No
 * state is kept between calls.
 */
#include "authoring/SourceText.h"

#include "archive/FileRead.h"
#include "level/Level.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <system_error>

namespace romp::authoring {

// The views point into `text`, which must outlive them. "a\n\nb\n" gives "a", "" and "b": after
// the last line end `start` equals the size and the loop stops, so no empty line follows.
std::vector<std::string_view> sourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

std::vector<std::string> sourceWords(std::string_view line) {
    std::vector<std::string> words = splitWords(line);
    // Reading w[0] needs a word that is not empty, which holds because stream extraction yields no
    // empty words. "1 2 #x 3" leaves 1 and 2, while "c#4" stays whole.
    const auto comment = std::find_if(words.begin(), words.end(), [](const std::string& w) { return w[0] == '#'; });
    words.erase(comment, words.end());
    return words;
}

std::optional<std::string> readSourceFile(const std::filesystem::path& path, std::string* error) {
    const auto bytes = readFileBytes(path, kMaxSourceFileBytes, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> readLevelSource(const std::filesystem::path& path, std::string* error) {
    FileReadFault fault = FileReadFault::None;
    const auto bytes = readFileBytes(path, kMaxSourceFileBytes, error, &fault);
    if (!bytes) {
        // Just these two faults get the short message; for others, such as a file over the size
        // limit, the text set by readFileBytes stands.
        if (fault == FileReadFault::Missing || fault == FileReadFault::CannotOpen)
            setError(error, path.generic_string() + ": cannot open");
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::filesystem::path>>
sourceFilesWithExtension(const std::filesystem::path& folder, const std::string& extension, std::string* error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    // The error_code forms are used so that a listing fault ends the loop instead of throwing;
    // `ec` is then examined below it. The file status has its own code, which keeps a fault with
    // one file apart from a fault of the listing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != extension) continue;
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) {
            if (error) *error = it->path().generic_string() + ": not a regular file";
            return std::nullopt;
        }
        files.push_back(it->path());
    }
    if (ec) {
        setError(error, folder.generic_string() + ": cannot list the folder: " + ec.message());
        return std::nullopt;
    }
    // Directory order is unspecified, so sorting makes the result, and the file that a clash
    // message names first, the same from run to run.
    std::sort(files.begin(), files.end());
    if (!refuseNamesDifferingInCase(files, error)) return std::nullopt;
    return files;
}

// "0x1F" skips two characters and reads 31 in base 16; a bare "0x" stays decimal, stops at the x
// and is refused because the whole text must be used. `value` may have been changed even when the
// result is false, for example by a number outside the range.
bool parseWholeNumber(std::string_view text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    const auto result = std::from_chars(begin, end, value, base);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

std::vector<SourceDirective> splitDirectives(std::string_view text) {
    std::vector<SourceDirective> out;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // A comment starts with a word that begins with '#' (so a sharp such as "c#4" is no comment).
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
                line = line.substr(0, i);
                break;
            }
        }
        // Decided after the comment is cut off and before the words are split. An indented line
        // that holds just a comment therefore yields no words and is skipped below.
        const bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        std::vector<std::string> words;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > start) words.emplace_back(line.substr(start, i - start));
        }
        if (words.empty()) continue;
        if (continues && !out.empty()) {
            for (std::string& w : words) out.back().words.push_back({std::move(w), lineNumber});
            continue;
        }
        SourceDirective d;
        d.keyword = words[0];
        d.line = lineNumber;
        for (std::size_t w = 1; w < words.size(); ++w) d.words.push_back({std::move(words[w]), lineNumber});
        out.push_back(std::move(d));
    }
    return out;
}

std::string sourcePlace(std::string_view label, int line) { return sourceError(label, line, ""); }

bool setError(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string sourceError(std::string_view label, int line, std::string_view message) {
    std::string s(label);
    s += ':';
    s += std::to_string(line);
    s += ": ";
    s += message;
    return s;
}

std::optional<double> parseNumber(std::string_view text) {
    // Checked by hand so that only plain decimals pass (no "inf", "nan", hex or exponents).
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false;
    bool dot = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits = true;
        } else if (text[i] == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    // One digit anywhere is enough, so "5." and ".5" pass while "-" and "." do not.
    if (!digits) return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::optional<long long> parseInteger(std::string_view text) {
    // std::from_chars accepts a minus but no plus, so a leading plus is removed first.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<std::pair<std::string, std::string>> splitKeyValue(std::string_view word) {
    // The first '=' divides the word: "a=b=c" gives "a" and "b=c", and "a=" gives an empty value.
    const std::size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) return std::nullopt;
    return std::pair<std::string, std::string>(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
}

// A letter, an optional sharp or flat and one octave digit. "c4" is 12 * 5 + 0 = 60; "bb2" takes b
// as 11, the flat makes it 10, and 12 * 3 + 10 = 46. A 'b' in second place counts as a flat when
// another character follows it.
std::optional<int> parseNoteName(std::string_view text) {
    if (text.size() < 2) return std::nullopt;
    static constexpr int kSemitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (letter < 'a' || letter > 'g') return std::nullopt;
    int semitone = kSemitoneOfLetter[letter - 'a'];
    std::size_t i = 1;
    if (text[i] == '#') {
        ++semitone;
        ++i;
    } else if (text[i] == 'b' && i + 1 < text.size()) {
        --semitone;
        ++i;
    }
    if (i + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    const int octave = text[i] - '0';
    return 12 * (octave + 1) + semitone;
}

// Twelve semitones double the frequency: 81 gives 440 * 2^1 = 880.
double noteFrequency(double semitone) { return 440.0 * std::pow(2.0, (semitone - 69.0) / 12.0); }

bool refuseNamesDifferingInCase(const std::vector<std::filesystem::path>& files, std::string* error) {
    // Keyed by the file name without its folder. The map holds pointers into `files`, which stays
    // unchanged during the loop.
    std::map<std::string, const std::filesystem::path*> byLowerName;
    for (const std::filesystem::path& file : files) {
        const auto [it, added] = byLowerName.emplace(lowerAscii(file.filename().string()), &file);
        if (added) continue;
        if (error)
            *error = file.generic_string() + ":1: the name differs from " + it->second->generic_string() +
                     " only in letter case; one would replace the other";
        return false;
    }
    return true;
}

} // namespace romp::authoring
