#pragma once
// The commands of romp-dat. Each takes the arguments after its own name and returns the exit
// code: 0 on success, 1 for bad or missing data, 2 for a usage error.

#include <span>
#include <string>
#include <vector>

namespace rompdat {

using Args = std::vector<std::string>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitData = 1;
inline constexpr int kExitUsage = 2;

int cmdList(const Args& args);
int cmdExtract(const Args& args);
int cmdPack(const Args& args);
int cmdBuild(const Args& args);
int cmdCompileInput(const Args& args);
int cmdRenderMap(const Args& args);
int cmdExportTmx(const Args& args);
int cmdRenderMusic(const Args& args);
int cmdRenderSpeaker(const Args& args);
int cmdDecodeVoc(const Args& args);
int cmdPlay(const Args& args);
int cmdDrive(const Args& args);
int cmdCheck(const Args& args);

// True when the arguments ask for help ("--help" or "-h" anywhere).
bool wantsHelp(const Args& args);

// Prints "romp-dat: <message>" and the usage line on standard error; returns kExitUsage.
int usageError(const std::string& message, const char* usage);

// Prints the message alone on standard error (so the archive's and the loader's own messages come
// out exactly as they are, but for control characters, shown as by printable); returns kExitData.
int dataError(const std::string& message);

// The message as it is safe to print on a terminal: names taken from a file (an archive's entry
// names, a manifest's words) may hold control characters, such as the escape that starts a
// terminal command; each of those but the line feed is shown as '?'.
std::string printable(const std::string& message);

// Parses a decimal integer that must use the whole text.
bool parseWholeInt(const std::string& text, long long& value);

// The value after the option args[i], stepping `i` over it. A whole number, else "OPTION needs a
// whole number" in `message`.
bool takeWholeNumber(const Args& args, std::size_t& i, long long& value, std::string& message);
// A text, else "OPTION needs a value" in `message`; an empty text counts as missing unless
// `allowEmpty`.
bool takeText(const Args& args, std::size_t& i, std::string& text, bool allowEmpty, std::string& message);

// One option of a command's table: its flag and the value it takes, a whole number (`seen` set once
// it is read) or a text.
struct OptionSpec {
    const char* flag;
    long long* number = nullptr;
    bool* seen = nullptr;
    std::string* text = nullptr;
};
inline OptionSpec numberOption(const char* flag, long long& value, bool& seen) { return {flag, &value, &seen}; }
inline OptionSpec textOption(const char* flag, std::string& value) { return {flag, nullptr, nullptr, &value}; }

// Reads the arguments by the table: each flag takes the argument after it (texts: an empty one
// counts as missing unless `allowEmptyText`), the one argument that is no option goes to
// `positional`. False with the usage message at the first fault: a value missing or not a whole
// number, an unknown option ("unknown option -x") or a second positional ("unexpected argument").
bool parseOptionTable(const Args& args, std::span<const OptionSpec> table, bool allowEmptyText, std::string& positional,
                      std::string& message);

// --frames-every K and --frames DIR of play and drive go together, with K of 1 or more; false with
// the usage message otherwise.
bool checkFrameOptions(bool haveEvery, long long every, const std::string& dir, std::string& message);
// "frame_" + the step in at least 5 digits + ".bmp".
std::string frameFileName(long long step);
// Creates `dir` with its parents; false with "romp-dat: cannot create WHAT DIR: reason".
bool createFolder(const std::string& dir, const char* what, std::string& message);

// Writes bytes to standard output in binary mode.
bool writeStdout(const void* data, std::size_t size);

// Flushes standard output. When any write to it failed (a full disk, a closed pipe) and `exitCode`
// is a success, prints "romp-dat: cannot write to standard output: <reason>" and returns kExitData;
// otherwise returns `exitCode`.
int finishStdout(int exitCode);

} // namespace rompdat
