// romp-dat play: replays a recorded input on one level of episode 1 without a window or sound, one
// world step per input byte, and writes one digest line per step (and, when asked, the rendered
// frames), so that a run can be attached to a bug report and compared across builds and platforms.

#include "Commands.h"

#include "app/Episode.h"
#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "display/Bmp.h"
#include "display/FrameBuffer.h"
#include "game/GameEngine.h"
#include "level/LevelLoader.h"
#include "settings/Settings.h"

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

constexpr const char* kUsage = "romp-dat play ARCHIVE --level INDEX --skill S --input FILE --digest OUT.txt "
                               "[--frames-every K --frames DIR]";

struct PlayOptions {
    std::string archive;
    long long level = -1;
    long long skill = -1;
    std::string input;
    std::string digest;
    long long framesEvery = 0; // 0: no frames
    std::string framesDir;
};

// Reads the arguments; on a usage error returns nothing and stores the message.
std::optional<PlayOptions> parseOptions(const Args& args, std::string& message) {
    PlayOptions o;
    bool haveLevel = false, haveSkill = false, haveEvery = false;
    const OptionSpec table[] = {
        numberOption("--level", o.level, haveLevel),
        numberOption("--skill", o.skill, haveSkill),
        numberOption("--frames-every", o.framesEvery, haveEvery),
        textOption("--input", o.input),
        textOption("--digest", o.digest),
        textOption("--frames", o.framesDir),
    };
    if (!parseOptionTable(args, table, true, o.archive, message)) return std::nullopt;
    if (o.archive.empty() || !haveLevel || !haveSkill || o.input.empty() || o.digest.empty()) {
        message = "ARCHIVE, --level, --skill, --input and --digest are required";
        return std::nullopt;
    }
    if (o.skill < 0 || o.skill > 2) {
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
    const romp::GameStats& s = e.stats;
    // Built with to_string, not printf, so that every C runtime writes the same text.
    const long long fields[] = {static_cast<long long>(tick),
                                static_cast<long long>(e.state),
                                roundedPixel(e.world.player.x),
                                roundedPixel(e.world.player.y),
                                e.world.player.onGround ? 1 : 0,
                                e.world.player.climbing ? 1 : 0,
                                s.health,
                                s.lives,
                                s.score,
                                s.weapon,
                                s.ammo,
                                e.world.level.petsRescued,
                                e.world.level.petsTotal,
                                e.world.level.exitUnlocked ? 1 : 0,
                                static_cast<long long>(e.world.actors.actors.size()),
                                e.world.cameraX,
                                e.world.cameraY};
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

    romp::Episode episode = romp::catalogueEpisode(1);
    episode.archivePath = std::filesystem::path(o.archive);
    if (o.level < 0 || o.level >= static_cast<long long>(episode.levels.size()))
        return dataError("romp-dat: episode 1 has no level index " + std::to_string(o.level) + " (0.." +
                         std::to_string(episode.levels.size() - 1) + ")");

    std::string reason;
    const auto input = readWholeFile(o.input, reason);
    if (!input) return dataError("romp-dat: cannot read input file " + o.input + ": " + reason);

    romp::Settings settings = romp::defaultSettings();
    romp::GameEngine engine;
    std::string error;
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!engine.initialise(episode, &settings, nullptr, here, &error)) return dataError(error);

    const auto index = static_cast<std::int32_t>(o.level);
    if (!engine.startNewGame(static_cast<std::int32_t>(o.skill), index)) {
        const std::string& map = episode.levels[static_cast<std::size_t>(index)].mapName;
        loadLevel(engine.archive, map, &error);
        return dataError(error.empty() ? "romp-dat: cannot start level " + map : error);
    }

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
