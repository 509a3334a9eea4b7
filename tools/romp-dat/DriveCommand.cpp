// romp-dat drive: the whole engine of episode 1 without a window or sound, ticked with input from a
// script, writing rendered frames as it goes. It reaches any screen (menus, dialogs, the high-score
// table after a game over) for tests, bug reports and reviews. It writes no settings file; the
// engine writes only its save slots and high-score file, into the working folder.

#include "Commands.h"

#include "app/Episode.h"
#include "archive/FileRead.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "settings/Settings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rompdat {

namespace {

constexpr const char* kUsage =
    "romp-dat drive ARCHIVE --script FILE --ticks N [--frames-every K --frames DIR] [--workdir DIR]";

// The largest script read.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

struct DriveOptions {
    std::string archive;
    std::string script;
    long long ticks = -1;
    long long framesEvery = 0; // 0: no frames
    std::string framesDir;
    std::string workdir; // empty: the current folder
};

std::optional<DriveOptions> parseOptions(const Args& args, std::string& message) {
    DriveOptions o;
    bool haveTicks = false, haveEvery = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto number = [&](long long& out, bool& seen) {
            seen = takeWholeNumber(args, i, out, message);
            return seen;
        };
        const auto text = [&](std::string& out) { return takeText(args, i, out, false, message); };
        bool ok = true;
        if (a == "--script") {
            ok = text(o.script);
        } else if (a == "--ticks") {
            ok = number(o.ticks, haveTicks);
        } else if (a == "--frames-every") {
            ok = number(o.framesEvery, haveEvery);
        } else if (a == "--frames") {
            ok = text(o.framesDir);
        } else if (a == "--workdir") {
            ok = text(o.workdir);
        } else if (!a.empty() && a[0] == '-') {
            message = "unknown option " + a;
            return std::nullopt;
        } else if (o.archive.empty()) {
            o.archive = a;
        } else {
            message = "unexpected argument " + a;
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    if (o.archive.empty() || o.script.empty() || !haveTicks) {
        message = "ARCHIVE, --script and --ticks are required";
        return std::nullopt;
    }
    if (o.ticks < 0) {
        message = "--ticks must be 0 or more";
        return std::nullopt;
    }
    if (!checkFrameOptions(haveEvery, o.framesEvery, o.framesDir, message)) return std::nullopt;
    return o;
}

// One command of the script.
struct Command {
    enum class Kind : std::uint8_t { Press, Release, Key } kind = Kind::Press;
    romp::Action action = romp::Action::Left;
    std::int32_t scancode = 0;
};

struct Script {
    std::map<long long, std::vector<Command>> commands; // by tick, in file order
    std::map<long long, char> typed;                    // the character typed at a tick
};

std::optional<romp::Action> actionByName(const std::string& name) {
    for (std::size_t a = 0; a < romp::kActionCount; ++a)
        if (name == romp::actionName(static_cast<romp::Action>(a))) return static_cast<romp::Action>(a);
    return std::nullopt;
}

// Parses one line (comment removed); false with `reason` for a bad line.
bool parseLine(std::string line, Script& script, std::string& reason) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    if (std::all_of(line.begin(), line.end(), blank)) return true;

    // TICK and the verb, each followed by one or more blanks.
    std::size_t p = 0;
    const auto word = [&] {
        while (p < line.size() && blank(line[p])) ++p;
        const std::size_t start = p;
        while (p < line.size() && !blank(line[p])) ++p;
        return line.substr(start, p - start);
    };
    long long tick = 0;
    const std::string tickText = word();
    if (!parseWholeInt(tickText, tick) || tick < 1) {
        reason = "the tick must be a whole number of 1 or more";
        return false;
    }
    const std::string verb = word();
    if (verb == "text") {
        // The rest of the line after one blank, character by character on the following ticks.
        const std::string chars = p < line.size() ? line.substr(p + 1) : std::string();
        if (chars.empty()) {
            reason = "text needs characters";
            return false;
        }
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const auto c = static_cast<unsigned char>(chars[i]);
            if (c < 32 || c > 126) {
                reason = "text can only type printable characters";
                return false;
            }
        }
        // A character that would fall beyond the last possible tick is never typed.
        for (std::size_t i = 0; i < chars.size() && static_cast<long long>(i) <= LLONG_MAX - tick; ++i)
            script.typed[tick + static_cast<long long>(i)] = chars[i];
        return true;
    }
    // A key's name is the rest of the line, as some hold blanks ("Left Ctrl", "Keypad Enter"); an
    // action's name is one word.
    const std::size_t restStart = std::min(p + 1, line.size());
    std::string argument = verb == "key" ? line.substr(restStart) : word();
    while (!argument.empty() && blank(argument.front())) argument.erase(argument.begin());
    while (!argument.empty() && blank(argument.back())) argument.pop_back();
    if (argument.empty() || (verb != "key" && !word().empty())) {
        reason = "expected TICK press|release ACTION, TICK key NAME or TICK text CHARS";
        return false;
    }
    Command command;
    if (verb == "press" || verb == "release") {
        const auto action = actionByName(argument);
        if (!action) {
            reason = "unknown action " + argument;
            return false;
        }
        command.kind = verb == "press" ? Command::Kind::Press : Command::Kind::Release;
        command.action = *action;
    } else if (verb == "key") {
        command.kind = Command::Kind::Key;
        command.scancode = romp::scancodeFromName(argument);
        if (command.scancode == 0) {
            reason = "unknown key " + argument;
            return false;
        }
    } else {
        reason = "unknown command " + verb;
        return false;
    }
    script.commands[tick].push_back(command);
    return true;
}

} // namespace

int cmdDrive(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n", kUsage);
        return kExitOk;
    }
    std::string message;
    const std::optional<DriveOptions> options = parseOptions(args, message);
    if (!options) return usageError(message, kUsage);
    const DriveOptions& o = *options;

    std::string error;
    const auto bytes = romp::readFileBytes(std::filesystem::path(o.script), kMaxScriptBytes, &error);
    if (!bytes) return dataError("romp-dat: " + error);
    Script script;
    {
        const std::string text(bytes->begin(), bytes->end());
        std::size_t start = 0;
        for (std::size_t number = 1; start < text.size(); ++number) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string reason;
            if (!parseLine(text.substr(start, end - start), script, reason))
                return usageError(o.script + " line " + std::to_string(number) + ": " + reason, kUsage);
            start = end + 1;
        }
    }

    std::error_code ec;
    const std::filesystem::path workdir =
        o.workdir.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(o.workdir);
    if (!o.workdir.empty() && !createFolder(o.workdir, "working folder", error)) return dataError(error);
    romp::Episode episode = romp::catalogueEpisode(1);
    episode.archivePath = std::filesystem::path(o.archive);
    // The settings live in memory only: toggles and rebindings change them, nothing saves them.
    romp::Settings settings = romp::defaultSettings();
    romp::GameEngine engine;
    if (!engine.initialise(episode, &settings, nullptr, workdir, &error)) return dataError(error);

    // Made once the archive is known to be good: a run that cannot start leaves no folder behind.
    const std::filesystem::path framesDir(o.framesDir);
    if (o.framesEvery > 0 && !createFolder(o.framesDir, "frames folder", error)) return dataError(error);

    // One input for the whole run, without SDL: held as the script last set it, edges against the
    // previous tick.
    romp::Input input;
    input.settings = &settings;
    std::array<bool, romp::kActionCount> down{};
    romp::FrameBuffer frame;
    for (long long t = 1; t <= o.ticks; ++t) {
        input.beginFrame();
        const auto commands = script.commands.find(t);
        if (commands != script.commands.end()) {
            for (const Command& c : commands->second) {
                if (c.kind == Command::Kind::Key) {
                    input.pressKey(c.scancode);
                } else {
                    down[romp::actionIndex(c.action)] = c.kind == Command::Kind::Press;
                }
            }
        }
        for (std::size_t a = 0; a < romp::kActionCount; ++a) {
            input.held[a] = down[a];
            input.pressed[a] = down[a] && !input.previous[a];
            input.released[a] = !down[a] && input.previous[a];
        }
        const auto typed = script.typed.find(t);
        input.typedChar = typed != script.typed.end() ? typed->second : 0;

        engine.tick(input); // a quit request does not stop the run
        engine.applyRebindRequest(input);
        engine.clearSettingsChanged();

        if (o.framesEvery > 0 && t % o.framesEvery == 0) {
            engine.render(frame);
            const std::filesystem::path path = framesDir / frameFileName(t);
            if (!romp::writeBmp(frame, path, &error)) return dataError("romp-dat: " + error);
        }
    }
    return kExitOk;
}

} // namespace rompdat
