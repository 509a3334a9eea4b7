/*
 * Turns command-line words into values, and failures into messages and exit codes, for the
 * commands. parseOptionTable walks the arguments with one index, which takeWholeNumber and
 * takeText move past each value they accept; on a fault they fill a message for the caller to pass
 * to usageError. finishStdout belongs after a command's last output, because buffered bytes may
 * not fail until they are flushed.
 */
#include "Commands.h"

#include "app/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace rompdat {

bool wantsHelp(const Args& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

std::string printable(const std::string& message) {
    std::string out = message;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned: where char is signed, bytes from 0x80 up are negative and would
        // pass for control characters, turning UTF-8 names into question marks.
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) c = '?';
    }
    return out;
}

int usageError(const std::string& message, const char* usage) {
    std::fprintf(stderr, "romp-dat: %s\nUsage: %s\n", printable(message).c_str(), usage);
    return kExitUsage;
}

int dataError(const std::string& message) {
    std::fprintf(stderr, "%s\n", printable(message).c_str());
    return kExitData;
}

// strtoll stops at the first character it cannot use, so "12x" fails because `end` is not at the
// terminator. An empty text would pass that test as 0, hence the check before it. errno is cleared
// first, as strtoll sets it on overflow but never resets it. `value` may be overwritten even when
// the result is false.
bool parseWholeInt(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool takeWholeNumber(const Args& args, std::size_t& i, long long& value, std::string& message) {
    if (i + 1 >= args.size() || !parseWholeInt(args[i + 1], value)) {
        message = args[i] + " needs a whole number";
        return false;
    }
    ++i;
    return true;
}

bool takeText(const Args& args, std::size_t& i, std::string& text, bool allowEmpty, std::string& message) {
    if (i + 1 >= args.size() || (!allowEmpty && args[i + 1].empty())) {
        message = args[i] + " needs a value";
        return false;
    }
    text = args[++i];
    return true;
}

bool parseOptionTable(const Args& args, std::span<const OptionSpec> table, bool allowEmptyText, std::string& positional,
                      std::string& message) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : table)
            if (a == o.flag) spec = &o;
        // The word after a flag is taken as its value even if it starts with a dash, so "--ticks
        // -5" reads -5 and the range check is left to the command. A repeated flag overwrites the
        // earlier value.
        if (spec && spec->number) {
            const bool read = takeWholeNumber(args, i, *spec->number, message);
            if (spec->seen) *spec->seen = read;
            if (!read) return false;
        } else if (spec) {
            if (!takeText(args, i, *spec->text, allowEmptyText, message)) return false;
        } else if (!a.empty() && a[0] == '-') {
            message = "unknown option " + a;
            return false;
        } else if (positional.empty()) {
            positional = a;
        } else {
            message = "unexpected argument " + a;
            return false;
        }
    }
    return true;
}

bool checkFrameOptions(bool haveEvery, long long every, const std::string& dir, std::string& message) {
    // An empty `dir` stands for --frames not given.
    if (haveEvery != !dir.empty()) {
        message = "--frames-every and --frames go together";
        return false;
    }
    if (haveEvery && every < 1) {
        message = "--frames-every must be 1 or more";
        return false;
    }
    return true;
}

std::string frameFileName(long long step) {
    std::string digits = std::to_string(step);
    // Step 7 gives frame_00007.bmp; 123456 keeps its six digits.
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    return "frame_" + digits + ".bmp";
}

bool createFolder(const std::string& dir, const char* what, std::string& message) {
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(std::filesystem::path(dir), ec);
    if (!ec) return true;
    message = std::string("romp-dat: cannot create ") + what + " " + dir + ": " + ec.message();
    return false;
}

bool writeStdout(const void* data, std::size_t size) {
#ifdef _WIN32
    // In text mode Windows would write each 0x0A byte as 0x0D 0x0A and so corrupt binary data.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return romp::writeStandardOutput(data, size);
}

int finishStdout(int exitCode) {
    std::string reason;
    // The flush comes first in the condition so that it also runs after a failed command, whose
    // own exit code is then kept.
    if (romp::flushStandardOutput(&reason) || exitCode != kExitOk) return exitCode;
    std::fprintf(stderr, "romp-dat: cannot write to standard output: %s\n", reason.c_str());
    return kExitData;
}

} // namespace rompdat
