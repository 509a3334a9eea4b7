// romp-dat play: replays a recorded input on one level without a window or sound, one world step per
// input byte (the episode, level, skill and random state from the recording's header; a file
// without one is a level of episode 1 begun from a fresh engine, named by --level and --skill), and writes one digest
// line per step (and, when asked, the rendered frames), so that a run can be attached to a bug report and compared
// across builds and platforms.

#include "Commands.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "catalogue/Episode.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "game/Recording.h"
#include "mapcheck/MapMeasures.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace rompdat {

namespace {

constexpr const char* kUsage = "romp-dat play ARCHIVE [--level INDEX --skill S] --input FILE --digest OUT.txt "
                               "[--frames-every K --frames DIR]";

struct PlayOptions {
    std::string archive;
    std::optional<long long> level; // needed for a recording without a header
    std::optional<long long> skill;
    std::string input;
    std::string digest;
    long long framesEvery = 0; // 0: no frames
    std::string framesDir;
};

// Reads the arguments; on a usage error returns nothing and stores the message.
std::optional<PlayOptions> parseOptions(const Args& args, std::string& message) {
    PlayOptions o;
    bool haveLevel = false, haveSkill = false, haveEvery = false;
    long long level = 0, skill = 0;
    const OptionSpec table[] = {
        numberOption("--level", level, haveLevel),
        numberOption("--skill", skill, haveSkill),
        numberOption("--frames-every", o.framesEvery, haveEvery),
        textOption("--input", o.input),
        textOption("--digest", o.digest),
        textOption("--frames", o.framesDir),
    };
    if (!parseOptionTable(args, table, true, o.archive, message)) return std::nullopt;
    if (haveLevel) o.level = level;
    if (haveSkill) o.skill = skill;
    if (o.archive.empty() || o.input.empty() || o.digest.empty()) {
        message = "ARCHIVE, --input and --digest are required";
        return std::nullopt;
    }
    if (o.skill && (*o.skill < 0 || *o.skill > 2)) {
        message = "--skill must be 0 (Hard), 1 (Medium) or 2 (Easy)";
        return std::nullopt;
    }
    if (!checkFrameOptions(haveEvery, o.framesEvery, o.framesDir, message)) return std::nullopt;
    return o;
}

// The largest input file read: one byte per tick, so some 77 hours of play.
constexpr std::uintmax_t kMaxInputBytes = 16u << 20;

// The input file's bytes; on failure `reason` says why.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path, std::string& reason) {
    std::string error;
    auto bytes = romp::readFileBytes(std::filesystem::path(path), kMaxInputBytes, &error);
    // The message begins "cannot read " and the path; the rest is the reason.
    const std::string prefix = "cannot read " + romp::pathForMessage(std::filesystem::path(path)) + ": ";
    if (!bytes) reason = error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    return bytes;
}

long long roundedPixel(float v) { return std::llround(static_cast<double>(v)); } // halves away from zero

// tick state heroX heroY onGround climbing health lives score weapon ammo petsRescued petsTotal
// exitUnlocked actorCount camX camY
std::string digestLine(std::size_t tick, const romp::GameEngine& e) {
    const romp::GameStats& s = e.stats();
    // Built with to_string, not printf, so that every C runtime writes the same text.
    const long long fields[] = {static_cast<long long>(tick),
                                static_cast<long long>(e.state()),
                                roundedPixel(e.world().player.x),
                                roundedPixel(e.world().player.y),
                                e.world().player.onGround ? 1 : 0,
                                e.world().player.climbing ? 1 : 0,
                                s.health,
                                s.lives,
                                s.score,
                                s.weapon,
                                s.ammo,
                                e.world().level.petsRescued,
                                e.world().level.petsTotal,
                                e.world().level.exitUnlocked ? 1 : 0,
                                static_cast<long long>(e.world().actors.actors.size()),
                                e.world().cameraX,
                                e.world().cameraY};
    std::string line;
    for (long long v : fields) {
        if (!line.empty()) line += ' ';
        line += std::to_string(v);
    }
    line += '\n';
    return line;
}

} // namespace

int cmdPlay(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n", kUsage);
        return kExitOk;
    }
    std::string message;
    const std::optional<PlayOptions> options = parseOptions(args, message);
    if (!options) return usageError(message, kUsage);
    const PlayOptions& o = *options;

    std::string reason;
    const auto file = readWholeFile(o.input, reason);
    if (!file) return dataError("romp-dat: cannot read input file " + o.input + ": " + reason);
    std::optional<romp::Recording> recording = romp::readRecording(*file, &reason);
    if (!recording) return dataError("romp-dat: input file " + o.input + ": " + reason);
    const std::vector<std::uint8_t>* input = &recording->steps;

    // The header names what was recorded; --level and --skill, when given, must agree with it.
    romp::RecordingHeader played;
    if (recording->header) {
        played = *recording->header;
        if ((o.level && *o.level != played.levelIndex) || (o.skill && *o.skill != played.skill))
            return dataError("romp-dat: " + o.input + " is a recording of level index " +
                             std::to_string(played.levelIndex) + " at skill " + std::to_string(played.skill));
    } else {
        if (!o.level || !o.skill) return usageError("a recording without a header needs --level and --skill", kUsage);
        played.levelIndex = static_cast<std::int32_t>(std::clamp<long long>(*o.level, -1, 1 << 20));
        played.skill = static_cast<std::int32_t>(*o.skill);
    }

    romp::Episode episode = romp::catalogueEpisode(played.episode);
    episode.archivePath = std::filesystem::path(o.archive);
    if (played.levelIndex < 0 || played.levelIndex >= static_cast<std::int32_t>(episode.levels.size()))
        return dataError(
            "romp-dat: episode " + std::to_string(played.episode) + " has no level index " +
            std::to_string(o.level.value_or(played.levelIndex)) +
            (episode.levels.empty() ? std::string() : " (0.." + std::to_string(episode.levels.size() - 1) + ")"));

    romp::Settings settings = romp::defaultSettings();
    romp::GameEngine engine;
    std::string error;
    // The random state the recorded level began with (a fresh engine's for a file without a header).
    const romp::mapcheck::RouteStart start{played.levelIndex, played.skill,
                                           recording->header ? std::optional<std::uint32_t>(played.randomState)
                                                             : std::nullopt};
    if (!romp::mapcheck::startRoute(engine, settings, episode, start, &error)) return dataError(error);

    // Written line by line to a new file that replaces the old one only once it is complete.
    romp::SafeFileWriter digest;
    if (!digest.open(std::filesystem::path(o.digest), &error)) return dataError("romp-dat: " + error);
    const std::filesystem::path framesDir(o.framesDir);
    if (o.framesEvery > 0 && !createFolder(o.framesDir, "frames folder", error)) return dataError(error);

    romp::FrameBuffer frame;
    std::uint8_t previous = 0;
    for (std::size_t n = 1; n <= input->size(); ++n) {
        const std::uint8_t byte = (*input)[n - 1];
        engine.worldStep(romp::decodeDemoByte(byte, previous));
        previous = byte;
        if (!digest.write(digestLine(n, engine), &error)) return dataError("romp-dat: " + error);
        if (o.framesEvery > 0 && n % static_cast<std::size_t>(o.framesEvery) == 0) {
            engine.render(frame);
            const std::filesystem::path path = framesDir / frameFileName(static_cast<long long>(n));
            if (!romp::writeBmp(frame, path, &error)) return dataError("romp-dat: " + error);
        }
    }
    if (!digest.commit(&error)) return dataError("romp-dat: " + error);
    return kExitOk;
}

} // namespace rompdat
