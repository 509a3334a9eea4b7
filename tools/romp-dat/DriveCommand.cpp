// romp-dat drive: the whole engine of episode 1 without a window or sound, ticked with input from a
// script, writing rendered frames as it goes. It reaches any screen (menus, dialogs, the high-score
// table after a game over) for tests, bug reports and reviews. It writes no settings file; the
// engine writes only its save slots and high-score file, into the working folder.

#include "Commands.h"

#include "archive/FileRead.h"
#include "catalogue/Episode.h"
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
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    const OptionSpec table[] = {
        textOption("--script", o.script),
        numberOption("--ticks", o.ticks, haveTicks),
        numberOption("--frames-every", o.framesEvery, haveEvery),
        textOption("--frames", o.framesDir),
        textOption("--workdir", o.workdir),
    };
    if (!parseOptionTable(args, table, false, o.archive, message)) return std::nullopt;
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

// The characters of one text command: typed one a tick from `tick` on, taken from the script's
// own text. A later command typing at the same tick wins.
struct TextRun {
    long long tick = 0;
    std::size_t offset = 0; // into the script's text
    std::size_t length = 0;
    long long end() const { return tick + static_cast<long long>(length); } // the first tick after it
};

// The script held compactly: its text once, and a small record per command, so that memory stays
// a small multiple of the script's size whatever its lines hold.
struct Script {
    std::string text;
    std::vector<std::pair<long long, Command>> commands; // by tick, in file order once sorted
    std::vector<TextRun> texts;                          // in file order
};

// The character the text commands type at each tick, ticks asked for in increasing order.
class TypedCharacters {
public:
    explicit TypedCharacters(const Script& script) : script_(script) {
        for (std::size_t i = 0; i < script.texts.size(); ++i) byStart_.push_back(i);
        std::stable_sort(byStart_.begin(), byStart_.end(),
                         [&](std::size_t a, std::size_t b) { return script.texts[a].tick < script.texts[b].tick; });
    }

    char at(long long tick) {
        const std::vector<TextRun>& runs = script_.texts;
        while (next_ < byStart_.size() && runs[byStart_[next_]].tick <= tick) {
            active_.push_back(byStart_[next_++]);
            std::push_heap(active_.begin(), active_.end());
        }
        // The latest command in file order that still types here; those that ended are dropped.
        while (!active_.empty() && runs[active_.front()].end() <= tick) {
            std::pop_heap(active_.begin(), active_.end());
            active_.pop_back();
        }
        if (active_.empty()) return 0;
        const TextRun& run = runs[active_.front()];
        return script_.text[run.offset + static_cast<std::size_t>(tick - run.tick)];
    }

private:
    const Script& script_;
    std::vector<std::size_t> byStart_; // the runs by first tick
    std::size_t next_ = 0;             // the first run of byStart_ not yet started
    std::vector<std::size_t> active_;  // a heap of started runs, the latest in file order on top
};

std::optional<romp::Action> actionByName(const std::string& name) {
    for (std::size_t a = 0; a < romp::kActionCount; ++a)
        if (name == romp::actionName(static_cast<romp::Action>(a))) return static_cast<romp::Action>(a);
    return std::nullopt;
}

// Parses one line (comment removed), which starts at `lineOffset` in the script's text; false with
// `reason` for a bad line.
bool parseLine(std::string line, std::size_t lineOffset, Script& script, std::string& reason) {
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
        const std::string_view chars = p < line.size() ? std::string_view(line).substr(p + 1) : std::string_view();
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
        TextRun run;
        run.tick = tick;
        run.offset = lineOffset + p + 1;
        run.length = std::min<unsigned long long>(chars.size(), static_cast<unsigned long long>(LLONG_MAX - tick));
        script.texts.push_back(run);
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
        command.scancode = romp::keyFromName(argument);
        if (command.scancode == 0) {
            reason = "unknown key " + argument;
            return false;
        }
    } else {
        reason = "unknown command " + verb;
        return false;
    }
    script.commands.emplace_back(tick, command);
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
    auto bytes = romp::readFileBytes(std::filesystem::path(o.script), kMaxScriptBytes, &error);
    if (!bytes) return dataError("romp-dat: " + error);
    Script script;
    {
        script.text.assign(bytes->begin(), bytes->end());
        bytes.reset();
        const std::string& text = script.text;
        std::size_t start = 0;
        for (std::size_t number = 1; start < text.size(); ++number) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string reason;
            if (!parseLine(text.substr(start, end - start), start, script, reason))
                return usageError(o.script + " line " + std::to_string(number) + ": " + reason, kUsage);
            start = end + 1;
        }
        std::stable_sort(script.commands.begin(), script.commands.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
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
    romp::ActionFlags down{};
    romp::FrameBuffer frame;
    TypedCharacters typed(script);
    std::size_t nextCommand = 0;
    for (long long t = 1; t <= o.ticks; ++t) {
        input.beginFrame();
        for (; nextCommand < script.commands.size() && script.commands[nextCommand].first <= t; ++nextCommand) {
            const Command& c = script.commands[nextCommand].second;
            if (c.kind == Command::Kind::Key) {
                input.pressKey(c.scancode);
            } else {
                down[romp::actionIndex(c.action)] = c.kind == Command::Kind::Press;
            }
        }
        romp::setHeld(input, down);
        input.typedChar = typed.at(t);

        // A quit request does not stop the run; changed settings are not saved.
        const romp::GameEngine::TickRequests requests = engine.tick(input);
        if (requests.rebind) input.beginRebind(*requests.rebind);

        if (o.framesEvery > 0 && t % o.framesEvery == 0) {
            engine.render(frame);
            const std::filesystem::path path = framesDir / frameFileName(t);
            if (!romp::writeBmp(frame, path, &error)) return dataError("romp-dat: " + error);
        }
    }
    return kExitOk;
}

} // namespace rompdat
