// romp-dat check: the map checker. For each level of episode 1 (or one map) it tells which pets,
// pickups and exit the hero cannot reach from its start, by a search that steps the game's own
// hero over the map's tiles; how much of the maps repeats; which tile sets and palettes they use;
// and, given a recorded route, what that route does on its level. One block of text per level and
// one summary line that a script can read.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "archive/FileRead.h"
#include "authoring/InputNotation.h"
#include "catalogue/Episode.h"
#include "game/Recording.h"
#include "level/LevelLoader.h"
#include "mapcheck/MapMeasures.h"
#include "mapcheck/Reachability.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rompdat {

namespace {

namespace au = romp::mapcheck;

constexpr const char* kUsage = "romp-dat check ARCHIVE [MAP] [--route FILE] [--skill S] [--max-states N] "
                               "[--max-seconds S] [--ticks-per-move N] [--avoid-harm]";

constexpr double kTicksPerSecond = 60.0;
// 16u << 20 is 16,777,216 bytes. In the form of one byte per tick, at 60 ticks a second, that is
// about 77 hours of play.
constexpr std::uintmax_t kMaxRouteBytes = 16u << 20;

// An empty string means the argument was not given. The skill is kept as long long because
// takeWholeNumber fills that type, and skillGiven tells a typed "--skill 1" from the default,
// which matters when a recording carries a skill of its own.
struct CheckOptions {
    std::string archive;
    std::string map;
    std::string route;
    long long skill = romp::kSkillMedium;
    bool skillGiven = false;
    au::ReachOptions reach;
};

// Goes through the arguments once: known options first, then anything else starting with a dash as
// an error, then bare words, the first as the archive and the second as the map. On failure it
// returns nothing and leaves the reason in message, which the caller prints with the usage text.
std::optional<CheckOptions> parseOptions(const Args& args, std::string& message) {
    CheckOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long long n = 0;
        if (a == "--route") {
            if (!takeText(args, i, o.route, false, message)) return std::nullopt;
        } else if (a == "--skill") {
            if (!takeWholeNumber(args, i, o.skill, message)) return std::nullopt;
            o.skillGiven = true;
            // The range is checked while the value is still long long, so the later narrowing to
            // 32 bits cannot change it.
            if (o.skill < 0 || o.skill > 2) {
                message = "--skill must be 0 (Hard), 1 (Medium) or 2 (Easy)";
                return std::nullopt;
            }
        } else if (a == "--max-states") {
            if (!takeWholeNumber(args, i, n, message)) return std::nullopt;
            // A negative number has to be stopped before the cast below, because as an unsigned
            // size it would turn into an enormous limit.
            if (n < 1) {
                message = "--max-states must be 1 or more";
                return std::nullopt;
            }
            o.reach.maxStates = static_cast<std::size_t>(n);
        } else if (a == "--max-seconds") {
            if (!takeWholeNumber(args, i, n, message)) return std::nullopt;
            // Zero passes on purpose: the search takes it as no time limit.
            if (n < 0) {
                message = "--max-seconds must be 0 (no limit) or more";
                return std::nullopt;
            }
            o.reach.maxSeconds = static_cast<double>(n);
        } else if (a == "--ticks-per-move") {
            if (!takeWholeNumber(args, i, n, message)) return std::nullopt;
            if (n < 1 || n > 60) {
                message = "--ticks-per-move must be 1 to 60";
                return std::nullopt;
            }
            o.reach.ticksPerMove = static_cast<std::int32_t>(n);
        } else if (a == "--avoid-harm") {
            o.reach.avoidHarm = true;
        } else if (!a.empty() && a[0] == '-') {
            // This test stands after the known options and before the bare words, so a mistyped
            // option is reported instead of being taken for the archive or the map.
            message = "unknown option " + a;
            return std::nullopt;
        } else if (o.archive.empty()) {
            o.archive = a;
        } else if (o.map.empty()) {
            o.map = a;
        } else {
            message = "unexpected argument " + a;
            return std::nullopt;
        }
    }
    // What must be present is checked after the loop, because options and names may come in any
    // order.
    if (o.archive.empty()) {
        message = "ARCHIVE is required";
        return std::nullopt;
    }
    // cmdCheck relies on this rule: it looks up the chosen map without a further test whenever a
    // route is given.
    if (!o.route.empty() && o.map.empty()) {
        message = "--route needs the MAP it was recorded on";
        return std::nullopt;
    }
    return o;
}

// One map checked: its place in the episode (index into the level list, or none) and its number.
struct CheckedMap {
    // The level is held by value, and the measuring code is handed pointers to it, so a vector of
    // these must not grow while such pointers are in use.
    romp::Level level;
    std::optional<std::size_t> listIndex;
    std::int32_t number = 0;
    std::string title;
};

// Gives one digit after the point, so 12.34 becomes "12.3". It adds no percent sign, which lets
// the seconds use it too.
std::string formatPercent(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// 90 ticks give "1.5".
std::string formatSeconds(std::size_t ticks) { return formatPercent(double(ticks) / kTicksPerSecond); }

std::string joinNames(const std::vector<std::string>& names, const char* separator = ", ") {
    std::string out;
    for (const std::string& n : names) {
        if (!out.empty()) out += separator;
        out += n;
    }
    return out;
}

// "-" for an empty name, so that every field of a summary line has a value.
std::string orDash(const std::string& name) { return name.empty() ? "-" : printable(name); }

// Written without spaces, as in "3/5", so that it stays one field of a summary line.
std::string fraction(std::size_t done, std::size_t total) { return std::to_string(done) + "/" + std::to_string(total); }

// The order of the tests decides the word: an exit reached with every pet free wins over one
// reached only with the doors opened. printLevel tests the same flags in the same order for its
// readable line, so change both together.
const char* exitWord(const au::ReachReport& r) {
    if (!r.hasExit) return "none";
    if (r.exitReached) return "yes";
    if (r.exitBehindDoors) return "locked";
    return "no";
}

// Input notation when the file is all text, else a recording as the game or compile-input writes it
// (with or without its header).
std::optional<romp::Recording> readRoute(const std::string& path, std::string& message) {
    std::string error;
    auto bytes = romp::readFileBytes(std::filesystem::path(path), kMaxRouteBytes, &error);
    if (!bytes) {
        message = "romp-dat: " + error;
        return std::nullopt;
    }
    // Tab, line feed, carriage return and 0x20 to 0x7E count as text; a single byte outside them,
    // such as 0x00 or 0x80, makes the file a recording. An empty file passes as text, since all_of
    // holds for an empty range.
    const bool text = std::all_of(bytes->begin(), bytes->end(), [](std::uint8_t b) {
        return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F);
    });
    if (!text) {
        // On failure the empty result is returned as it is, with the message already set, so the
        // caller needs one test for both kinds of file.
        auto recording = romp::readRecording(*bytes, &error);
        if (!recording) message = "romp-dat: route " + path + ": " + error;
        return recording;
    }
    // The path goes along with the text so that the compiler can name the source of an error; its
    // message is therefore used without adding a prefix.
    auto compiled = romp::authoring::compileInput(std::string(bytes->begin(), bytes->end()), path, &error);
    if (!compiled) {
        message = error;
        return std::nullopt;
    }
    // The notation has no header, so the level and skill come from the command line and no random
    // state is set.
    return romp::Recording{std::nullopt, std::move(*compiled)};
}

// A kind the map does not have prints nothing, not even "0 of 0". Otherwise one line gives the
// totals, followed by a line for each target missed, in the order of the report.
void printTargets(const au::ReachReport& r, au::ReachTargetKind kind, const char* label, const char* verb) {
    const std::size_t total = r.count(kind);
    if (total == 0) return;
    std::printf("  %s: %zu of %zu %s\n", label, r.reachedCount(kind), total, verb);
    for (const au::ReachTarget& t : r.targets)
        if (t.kind == kind && !t.reached)
            std::printf("    not reached: %s at cell (%d, %d)\n", au::targetName(t).c_str(), t.tileX, t.tileY);
}

// Prints the block for a reader first and then the "check" line for scripts, with a "route" line
// after it when a route was replayed. Scripts depend on the key=value fields, so their names and
// form should change with more care than the sentences above them.
void printLevel(const CheckedMap& m, const au::ReachReport& r, const au::WindowCount& windows,
                const std::optional<au::RouteReport>& route, bool avoidHarm) {
    const romp::Level& level = m.level;
    const std::string name = printable(level.mapName);
    std::printf("%s: %s (level number %d)\n", name.c_str(),
                m.title.empty() ? "not in the episode's level list" : printable(m.title).c_str(), m.number);
    std::printf("  map: %u x %u tiles; the hero starts at (%d, %d)\n", unsigned(level.widthTiles),
                unsigned(level.heightTiles), r.startX, r.startY);
    // When the search was cut off, a target listed as not reached may still be reachable, so the
    // warning comes before the lists.
    std::printf("  search: %zu hero states in %d run%s, %zu rocks thrown, %s s%s\n", r.states, r.runs,
                r.runs == 1 ? "" : "s", r.shotTests, formatPercent(r.seconds).c_str(),
                r.cutOff ? "; CUT OFF at the state or time limit: what follows may miss places" : "");
    std::printf("  modelled: %d enemies and other actors removed, %d moving platforms kept, %d of %d breakable "
                "blocks broken by rocks; harmful cells %s\n",
                r.enemiesRemoved, r.platforms, r.blocksBroken, r.breakableBlocks,
                avoidHarm ? "avoided" : "walked through");
    printTargets(r, au::ReachTargetKind::Pet, "pets", "can be freed");
    printTargets(r, au::ReachTargetKind::Pickup, "pickups", "reachable");
    printTargets(r, au::ReachTargetKind::ExtraLife, "extra lives", "reachable");
    if (!r.hasExit)
        std::printf("  exit: the map has no exit sign\n");
    else if (r.exitReached)
        std::printf("  exit: reachable\n");
    else if (r.exitBehindDoors)
        std::printf("  exit: locked (pets cannot all be freed), reachable once the doors open\n");
    else
        std::printf("  exit: NOT reachable\n");
    std::printf("  windows: %zu of %zu repeated (%s %%)\n", windows.repeated, windows.counted,
                formatPercent(windows.percent()).c_str());
    std::printf("  tiles: %s; foreground %s, %s; palette %s\n", orDash(level.info.backgroundTileSetName).c_str(),
                orDash(level.info.foregroundHighTileSetName).c_str(),
                orDash(level.info.foregroundLowTileSetName).c_str(), orDash(level.info.paletteName).c_str());
    if (route) {
        // The number of heights varies, so they are joined here first. Each has a space in front,
        // which gives "rows: 96 128" after the colon and leaves nothing behind it when there are
        // none.
        std::string heights;
        for (std::int32_t h : route->standingHeights) {
            heights += ' ';
            heights += std::to_string(h);
        }
        // Three endings are told apart: the level was finished, the game was over, or the recorded
        // steps ran out with the level still going on.
        std::printf("  route: %s s (%zu steps) %s\n", formatSeconds(route->ticks).c_str(), route->ticks,
                    route->levelEnded ? "until the level ends"
                                      : (route->endState == romp::GameState::GameOver ? "until the game is over"
                                                                                      : "and the level goes on"));
        std::printf("    %zu standing heights, in %zu tile rows:%s\n", route->standingHeights.size(),
                    route->standingRows.size(), heights.c_str());
        std::printf("    %d hits taken, %d lives lost; health %d of %d at the end, lives %d (from %d)\n", route->hits,
                    route->deaths, route->healthAtEnd, route->maxHealth, route->livesAtEnd, route->livesAtStart);
        std::printf("    %s s on moving platforms\n", formatSeconds(route->platformSteps).c_str());
        std::printf("    collected: pickups %zu of %zu, extra lives %zu of %zu, pets %d of %d; score %d\n",
                    route->pickupsCollected, route->pickupsTotal, route->extraLivesCollected, route->extraLivesTotal,
                    route->petsFreed, route->petsTotal, route->score);
    }
    // Makes the "reached/total" value for one kind; a kind the map lacks still gives "0/0", so the
    // field is present on every line.
    const auto count = [&r](au::ReachTargetKind k) { return fraction(r.reachedCount(k), r.count(k)); };
    // The temporary strings behind the c_str() calls live until the whole printf call ends.
    // Storing such a pointer in a variable beforehand would leave it dangling.
    std::printf("check map=%s level=%d reachable=%s pets=%s pickups=%s lives=%s exit=%s states=%zu cut=%s "
                "windows=%zu repeated=%zu repeated_pct=%s tiles=%s palette=%s\n",
                name.c_str(), m.number, r.allReachable() ? "yes" : "no", count(au::ReachTargetKind::Pet).c_str(),
                count(au::ReachTargetKind::Pickup).c_str(), count(au::ReachTargetKind::ExtraLife).c_str(), exitWord(r),
                r.states, r.cutOff ? "yes" : "no", windows.counted, windows.repeated,
                formatPercent(windows.percent()).c_str(), orDash(level.info.backgroundTileSetName).c_str(),
                orDash(level.info.paletteName).c_str());
    // The duration appears twice: seconds rounded to one decimal, and steps as the exact tick
    // count.
    if (route)
        std::printf("route map=%s seconds=%s steps=%zu ended=%s heights=%zu rows=%zu hits=%d deaths=%d pickups=%s "
                    "lives=%s pets=%d/%d health=%d platform_steps=%zu\n",
                    name.c_str(), formatSeconds(route->ticks).c_str(), route->ticks, route->levelEnded ? "yes" : "no",
                    route->standingHeights.size(), route->standingRows.size(), route->hits, route->deaths,
                    fraction(route->pickupsCollected, route->pickupsTotal).c_str(),
                    fraction(route->extraLivesCollected, route->extraLivesTotal).c_str(), route->petsFreed,
                    route->petsTotal, route->healthAtEnd, route->platformSteps);
    std::printf("\n");
}

// The map names of the levels at `indices`: "lev1, grave3".
std::string levelNames(const std::vector<std::size_t>& indices, const std::vector<CheckedMap>& maps) {
    // The indices must be positions in maps. That holds for the tile set results as well, because
    // the levels are handed to the measurement in the order of maps.
    std::vector<std::string> out;
    for (std::size_t i : indices) out.push_back(printable(maps[i].level.mapName));
    return joinNames(out);
}

// Runs only when no single map was chosen, so maps holds exactly the levels of the episode's list,
// and windows has one entry for each.
void printEpisode(const std::vector<CheckedMap>& maps, const std::vector<au::WindowCount>& windows,
                  const std::vector<std::string>& unreachable) {
    au::WindowCount total;
    for (const au::WindowCount& w : windows) {
        // Counts are added up and the percentage is taken from the sums, so large maps weigh more:
        // 10 of 100 and 90 of 300 make 100 of 400, or 25 %, not the 20 % that averaging the two
        // would give.
        total.counted += w.counted;
        total.repeated += w.repeated;
    }
    std::vector<const romp::Level*> levels;
    for (const CheckedMap& m : maps) levels.push_back(&m.level);
    const au::TileUse use = au::measureTileUse(levels);

    // Palettes by name, and the different colour sets among them.
    std::vector<std::string> paletteNames;
    // Runs parallel to paletteNames: entry k lists the levels that use palette k, so both must
    // grow together.
    std::vector<std::vector<std::size_t>> paletteLevels;
    // Compared by register values and not by name: two palettes with different names but equal
    // registers count as two palettes and one colour set.
    std::vector<std::array<std::uint8_t, 17>> colourSets;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const romp::Level& level = maps[i].level;
        // Names are compared in lower case, so spellings that differ only in case are one palette;
        // the spelling met first is the one printed.
        const std::string key = romp::lowerAscii(level.info.paletteName);
        auto found = std::find_if(paletteNames.begin(), paletteNames.end(),
                                  [&key](const std::string& n) { return romp::lowerAscii(n) == key; });
        if (found == paletteNames.end()) {
            paletteNames.push_back(level.info.paletteName);
            paletteLevels.emplace_back();
            // push_back may move the vector's storage and invalidate the old iterator, so it is
            // taken again before the index is worked out from it.
            found = paletteNames.end() - 1;
        }
        paletteLevels[static_cast<std::size_t>(found - paletteNames.begin())].push_back(i);
        if (std::find(colourSets.begin(), colourSets.end(), level.palette.egaRegisters) == colourSets.end())
            colourSets.push_back(level.palette.egaRegisters);
    }

    std::printf("episode: %zu levels\n", maps.size());
    std::printf("  windows: %zu of %zu repeated (%s %%)\n", total.repeated, total.counted,
                formatPercent(total.percent()).c_str());
    // Shared by the background and foreground lists, which differ only in their label.
    const auto printSets = [&](const char* label, const std::vector<au::TileSetUse>& sets) {
        std::printf("  %s: %zu\n", label, sets.size());
        for (const au::TileSetUse& s : sets) {
            const std::vector<std::size_t> unplaced = s.drawnUnplaced();
            std::printf("    %s (%zu tiles drawn, %zu of them never placed) in %s\n", printable(s.name).c_str(),
                        s.drawnCount(), unplaced.size(), levelNames(s.levels, maps).c_str());
            std::string never;
            for (std::size_t t : unplaced) {
                never += ' ';
                never += std::to_string(t);
            }
            // The line is left out when every drawn tile is placed somewhere.
            if (!never.empty()) std::printf("      drawn, never placed:%s\n", never.c_str());
        }
    };
    printSets("background tile sets", use.background);
    printSets("foreground tile sets", use.foreground);
    std::printf("  palettes: %zu, %zu different colour sets\n", paletteNames.size(), colourSets.size());
    for (std::size_t i = 0; i < paletteNames.size(); ++i)
        std::printf("    %s in %s\n", orDash(paletteNames[i]).c_str(), levelNames(paletteLevels[i], maps).c_str());
    if (unreachable.empty())
        std::printf("  reachability: everything can be reached on every level\n");
    else
        std::printf("  reachability: something cannot be reached on %s\n", joinNames(unreachable).c_str());
    std::printf("check episode levels=%zu unreachable=%zu windows=%zu repeated=%zu repeated_pct=%s tile_sets=%zu "
                "foreground_sets=%zu palettes=%zu colour_sets=%zu\n",
                maps.size(), unreachable.size(), total.counted, total.repeated, formatPercent(total.percent()).c_str(),
                use.background.size(), use.foreground.size(), paletteNames.size(), colourSets.size());
}

} // namespace

// Works in a fixed order: parse, open the archive, load the levels, replay the route if there is
// one, measure the repeats, then search and print map by map. Bad arguments, load errors and route
// errors thus end the command before the slow search starts.
int cmdCheck(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n", kUsage);
        return kExitOk;
    }
    std::string message;
    const std::optional<CheckOptions> options = parseOptions(args, message);
    if (!options) return usageError(message, kUsage);
    const CheckOptions& o = *options;

    romp::DatArchive archive;
    std::string error;
    // The open can fail without giving a reason, so an empty error gets a text of its own.
    if (!archive.open(std::filesystem::path(o.archive), &error))
        return dataError(error.empty() ? "archive holds no entries" : error);

    romp::Episode episode = romp::catalogueEpisode(1);
    // The route replay is handed the episode and not the open archive, so the episode has to name
    // the archive being checked.
    episode.archivePath = std::filesystem::path(o.archive);

    // Every level of the list: the repeats are measured across all of them.
    std::vector<CheckedMap> maps;
    // Index into maps of the one map asked for; left empty, it means the whole episode.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const romp::LevelInfo& info = episode.levels[i];
        auto level = romp::loadLevel(archive, info.mapName, &error);
        // A listed level that fails to load ends the command even when another map was asked for,
        // since the repeats need them all.
        if (!level) return dataError(error);
        maps.push_back({std::move(*level), i, info.number, info.title});
        if (!o.map.empty() && romp::lowerAscii(o.map) == romp::lowerAscii(info.mapName)) chosen = i;
    }
    if (!o.map.empty() && !chosen) {
        auto level = romp::loadLevel(archive, o.map, &error);
        if (!level) return dataError(error);
        // Taken before the push, so it is the index the new entry gets: with ten listed levels at
        // 0 to 9, the extra map becomes 10. It has no place in the list, hence number 0 and no
        // title.
        chosen = maps.size();
        maps.push_back({std::move(*level), std::nullopt, 0, ""});
    }

    std::optional<au::RouteReport> route;
    if (!o.route.empty()) {
        // chosen is set by now: a route requires a map name, and that name was either matched in
        // the list or loaded just above.
        if (!maps[*chosen].listIndex)
            return dataError("romp-dat: a route plays a level of the episode's list, and " + o.map + " is not one");
        const auto recording = readRoute(o.route, message);
        if (!recording) return dataError(message);
        // The start uses the position in the episode's list, counted from 0, and not the level
        // number shown in the output.
        au::RouteStart start{static_cast<std::int32_t>(*maps[*chosen].listIndex), static_cast<std::int32_t>(o.skill),
                             std::nullopt};
        // A recording with a header is replayed as it was recorded: its level, skill and random state.
        if (const auto& header = recording->header) {
            // Episode and level must match the map asked for. The skill is compared only when
            // --skill was typed; otherwise a recording made at skill 0 is simply replayed at 0 in
            // place of the default.
            if (header->episode != 1 || header->levelIndex != start.levelIndex ||
                (o.skillGiven && header->skill != start.skill))
                return dataError("romp-dat: " + o.route + " is a recording of level index " +
                                 std::to_string(header->levelIndex) + " of episode " + std::to_string(header->episode) +
                                 " at skill " + std::to_string(header->skill));
            start.skill = header->skill;
            start.randomState = header->randomState;
        }
        route = au::replayRoute(episode, start, recording->steps, &error);
        if (!route) return dataError(error);
    }

    // The pointers are gathered after the last push_back, because a growing vector would move the
    // levels and leave them pointing at freed memory.
    std::vector<const romp::Level*> levels;
    for (const CheckedMap& m : maps) levels.push_back(&m.level);
    const std::vector<au::WindowCount> windows = au::measureRepeatedWindows(levels);

    std::vector<std::string> unreachable;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // The other maps were needed for the repeat counts only, so they are neither searched nor
        // printed.
        if (chosen && i != *chosen) continue;
        const CheckedMap& m = maps[i];
        const au::ReachReport r = au::checkReachability(m.level, m.number, static_cast<std::int32_t>(o.skill), o.reach);
        if (!r.allReachable()) unreachable.push_back(printable(m.level.mapName));
        // Comparing with the optional is false when it is empty, so a route is printed with the
        // chosen map and no other.
        printLevel(m, r, windows[i], i == chosen ? route : std::nullopt, o.reach.avoidHarm);
        // A single map's search may run for two minutes by default, so each finished block is
        // pushed out at once, even into a pipe or file.
        std::fflush(stdout);
    }
    if (!chosen) printEpisode(maps, windows, unreachable);
    // Lets a script tell the result from the exit code alone: one map with something not reached
    // is enough to return kExitData, the code also used for maps that cannot be loaded only if
    // dataError returns the same.
    return unreachable.empty() ? kExitOk : kExitData;
}

} // namespace rompdat
