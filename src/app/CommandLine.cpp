/*
 * Scans the argument list once from left to right into a CommandLine, so a repeated option
 * overwrites its earlier value. The argc/argv form copies the arguments into strings and hands
 * them to the vector form. The other functions share no state with the scan: they convert between
 * UTF-8 text and paths, and pick an episode from a list.
 */
#include "app/CommandLine.h"

#include "settings/TextNumber.h"

#include <algorithm>

namespace romp {

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    const std::size_t count = args.size();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < count;
        if (arg == "--fullscreen") {
            cl.fullscreen = true;
            continue;
        }
        if (arg == "--help") {
            cl.help = true;
            continue;
        }
        if (arg == "--version") {
            cl.version = true;
            continue;
        }
        const bool takesValue = arg == "--data-dir" || arg == "--dump-screens" || arg == "--episode" ||
                                arg == "--level" || arg == "--smoke-frames" || arg == "--record" || arg == "--opl-core";
        if (!takesValue || !hasValue) continue;
        // The next argument is taken whatever it looks like: in "--level --fullscreen" the second
        // word is used up as the level's value and fullscreen stays off.
        const std::string& value = args[++i];
        if (arg == "--data-dir") {
            cl.dataDir = value;
        } else if (arg == "--dump-screens") {
            cl.dumpDir = value;
        } else if (arg == "--record") {
            cl.recordFile = value;
        } else if (arg == "--opl-core") {
            if (value == "standard") cl.oplCore = OplCore::Standard;
            if (value == "accurate") cl.oplCore = OplCore::Accurate;
        } else if (auto n = parseInt32(value)) {
            // Numbers out of range are clamped: "--episode 7" gives 3, and "--level 0" or
            // "--smoke-frames 0" gives 1, so the defaults of 0 cannot be asked for.
            if (arg == "--episode")
                cl.episode = std::clamp(*n, 1, 3);
            else if (arg == "--level")
                cl.level = std::clamp(*n, 1, 10);
            else
                cl.smokeFrames = std::max(*n, 1);
        }
    }
    return cl;
}

CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(std::max(argc, 0)));
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    return parseCommandLine(args);
}

std::filesystem::path argumentPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Text(const std::filesystem::path& path) {
    // The conversion can throw; the caller then gets empty text.
    try {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (...) {
        return {};
    }
}

// The result points into `installed`, so it lasts only while that vector is unchanged.
const Episode* selectEpisode(const std::vector<Episode>& installed, std::int32_t wanted) {
    for (const Episode& e : installed)
        if (e.number == wanted) return &e;
    return installed.empty() ? nullptr : &installed.front();
}

} // namespace romp
