// The map checker: the reachability search on small maps built for the purpose (a cage out of
// reach, one behind a jump, one reached only by a ladder, one over a pit crossed on a moving
// platform, one behind breakable blocks, the exit behind its doors), the repeated-window measure on
// tiny levels with known answers, and romp-dat check run as a real process with a route.

#include "RompDatRun.h"
#include "authoring/LevelWriter.h"
#include "catalogue/Episode.h"
#include "game/EngineFixture.h"
#include "game/Recording.h"
#include "mapcheck/MapMeasures.h"
#include "mapcheck/Reachability.h"
#include "support/TestSupport.h"
#include "world/CellBits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace au = romp::authoring;
namespace mc = romp::mapcheck;
namespace cell = romp::cell;
using enginetest::bg;
using enginetest::fg;

const fs::path& kTool = romptest::kRompDat;

constexpr std::uint8_t kCageAnchor = 126;
constexpr std::uint8_t kCageRight = 124;
constexpr std::uint8_t kCoin = 254;
constexpr std::uint8_t kSpikes = 153;
constexpr std::uint8_t kCrackedBlock = 40;
constexpr std::uint16_t kExitSign = 500;

constexpr int kWidth = 40;
constexpr int kHeight = 14;
constexpr int kFloorRow = 12; // its top at y = 192

// A map 40 x 14 (or narrower) with a solid floor in rows 12 and 13 and the hero standing at its left end.
romp::Level floorMap(const std::string& name = "lev1", int width = kWidth) {
    romp::Level level = enginetest::namedLevel(name, static_cast<std::uint16_t>(width), kHeight);
    for (int row = kFloorRow; row < kHeight; ++row)
        for (int c = 0; c < width; ++c) bg(level, c, row) |= cell::kAllSolid;
    enginetest::heroStart(level, 40, kFloorRow * 16 - 38);
    return level;
}

void solidColumn(romp::Level& level, int col, int topRow, int bottomRow) {
    for (int r = topRow; r <= bottomRow; ++r) bg(level, col, r) |= cell::kAllSolid;
}

// A cage whose anchor is (x, y): the anchor and the part right of it.
void cage(romp::Level& level, int x, int y) {
    fg(level, x, y) = kCageAnchor;
    fg(level, x + 1, y) = kCageRight;
}

void coin(romp::Level& level, int x, int y) {
    fg(level, x, y) = kCoin;
    bg(level, x, y) |= cell::kSpecial;
}

// A ledge of solid cells in row `row`, columns c0..c1.
void ledge(romp::Level& level, int row, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) bg(level, c, row) |= cell::kAllSolid;
}

// A ledge in row 4, eight tiles above the floor, with a cage and a coin on it.
void highLedge(romp::Level& level) {
    ledge(level, 4, 21, 30);
    cage(level, 25, 3);
    coin(level, 28, 3);
}

mc::ReachReport reach(const romp::Level& level, std::int32_t number = 1) {
    mc::ReachOptions options;
    options.maxSeconds = 0; // the state limit alone, so the answer does not hang on the machine's speed
    options.maxStates = 2000000;
    return mc::checkReachability(level, number, romp::kSkillMedium, options);
}

const mc::ReachTarget& firstOf(const mc::ReachReport& r, mc::ReachTargetKind kind) {
    for (const mc::ReachTarget& t : r.targets)
        if (t.kind == kind) return t;
    ADD_FAILURE() << "no target of that kind";
    return r.targets.front();
}

TEST(MapReach, ACageBehindAWallIsReachedOverAJumpableWallOnly) {
    // A wall two tiles high is jumped; one six tiles high is not, and a rock cannot pass it.
    for (const int wallTiles : {2, 6}) {
        romp::Level level = floorMap();
        solidColumn(level, 15, kFloorRow - wallTiles, kFloorRow - 1);
        cage(level, 25, kFloorRow - 1);
        coin(level, 30, kFloorRow - 1);
        const mc::ReachReport r = reach(level);
        EXPECT_FALSE(r.cutOff);
        EXPECT_EQ(r.count(mc::ReachTargetKind::Pet), 1u);
        const bool expected = wallTiles == 2;
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pet).reached, expected) << wallTiles << " tiles";
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pickup).reached, expected) << wallTiles << " tiles";
        EXPECT_EQ(r.allReachable(), expected);
        EXPECT_EQ(r.startX, 40);
        EXPECT_EQ(r.startY, kFloorRow * 16 - 38);
    }
}

TEST(MapReach, ACageOnAHighLedgeIsReachedByItsLadderOnly) {
    // The ledge is eight tiles above the floor: no jump gets there or high enough to throw a rock
    // over its edge, and its underside stops rocks thrown up.
    for (const bool withLadder : {false, true}) {
        romp::Level level = floorMap();
        highLedge(level);
        coin(level, 10, kFloorRow - 1); // on the floor, reached either way
        if (withLadder) {
            // The ladder's column carries a floor at the ledge's height; its top sticks out a cell above.
            for (int r = 3; r < kFloorRow; ++r) bg(level, 20, r) |= cell::kClimbable;
            bg(level, 20, 4) |= cell::kSolidTop;
        }
        const mc::ReachReport r = reach(level);
        EXPECT_FALSE(r.cutOff);
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pet).reached, withLadder);
        ASSERT_EQ(r.count(mc::ReachTargetKind::Pickup), 2u);
        // Pickups are listed row by row: the ledge's coin first.
        EXPECT_EQ(r.targets[1].tileX, 28);
        EXPECT_EQ(r.targets[1].reached, withLadder);
        EXPECT_TRUE(r.targets[2].reached);
        EXPECT_EQ(r.reachedCount(mc::ReachTargetKind::Pickup), withLadder ? 2u : 1u);
    }
}

TEST(MapReach, AMovingPlatformCarriesTheHeroOverAPit) {
    // A pit ten tiles wide with no floor under it: too wide to jump, crossed on the platform that
    // swings to and fro across it. The cage stands behind a low wall that stops rocks thrown from
    // the near side.
    for (const bool withPlatform : {false, true}) {
        romp::Level level = floorMap();
        for (int row = kFloorRow; row < kHeight; ++row)
            for (int c = 10; c <= 19; ++c) bg(level, c, row) = 0;
        solidColumn(level, 24, kFloorRow - 2, kFloorRow - 1);
        cage(level, 30, kFloorRow - 1);
        if (withPlatform) level.placements.push_back(au::makePlacement("platform", 224, kFloorRow * 16));
        const mc::ReachReport r = reach(level);
        EXPECT_FALSE(r.cutOff);
        EXPECT_EQ(r.platforms, withPlatform ? 1 : 0);
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pet).reached, withPlatform);
    }
}

TEST(MapReach, AVerticalPlatformLiftsTheHeroToAHighLedge) {
    // The lift rises and sinks 57 pixels about its home, from just above the floor to just below
    // the top of a ledge eight tiles up, a tile left of the ledge.
    for (const bool withLift : {false, true}) {
        romp::Level level = floorMap("lev1", 20);
        ledge(level, 4, 11, 19);
        cage(level, 15, 3);
        if (withLift) level.placements.push_back(au::makePlacement("platform_v", 128, 136));
        const mc::ReachReport r = reach(level);
        EXPECT_FALSE(r.cutOff);
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pet).reached, withLift);
    }
}

TEST(MapReach, BlocksBrokenByRocksOpenTheWay) {
    romp::Level level = floorMap();
    for (int r = 0; r < kFloorRow; ++r) {
        fg(level, 15, r) = kCrackedBlock;
        bg(level, 15, r) |= cell::kAllSolid;
    }
    coin(level, 30, kFloorRow - 1);
    const mc::ReachReport r = reach(level);
    EXPECT_EQ(r.breakableBlocks, kFloorRow);
    EXPECT_GE(r.blocksBroken, 3); // the hero's height at least
    EXPECT_GE(r.runs, 2);
    EXPECT_TRUE(firstOf(r, mc::ReachTargetKind::Pickup).reached);
}

// An exit sign at column 35 with its door column 36 locked while a pet is caged.
void exitWithDoor(romp::Level& level) {
    bg(level, 35, kFloorRow - 1) = kExitSign | cell::kSpecial;
    for (int r = 0; r < kFloorRow; ++r) bg(level, 36, r) |= cell::kSolidLeft;
}

TEST(MapReach, TheExitCountsOnceEveryPetCanBeFreed) {
    for (const bool petOnLedge : {false, true}) {
        romp::Level level = floorMap();
        exitWithDoor(level);
        if (petOnLedge)
            highLedge(level);
        else
            cage(level, 12, kFloorRow - 1);
        const mc::ReachReport r = reach(level);
        EXPECT_TRUE(r.hasExit);
        EXPECT_EQ(r.exitReached, !petOnLedge);
        // With the pet out of reach the doors stay shut; opened, the exit would be reached.
        EXPECT_EQ(r.exitBehindDoors, petOnLedge);
        EXPECT_EQ(r.allReachable(), !petOnLedge);
    }
}

TEST(MapReach, HarmfulCellsAreWalkedThroughUnlessToBeAvoided) {
    // A bed of spikes ten cells wide, too wide to jump, before a coin.
    romp::Level level = floorMap();
    for (int c = 10; c < 20; ++c) {
        fg(level, c, kFloorRow - 1) = kSpikes;
        bg(level, c, kFloorRow - 1) |= cell::kSpecial;
    }
    coin(level, 25, kFloorRow - 1);
    for (const bool avoid : {false, true}) {
        mc::ReachOptions options;
        options.maxSeconds = 0;
        options.avoidHarm = avoid;
        const mc::ReachReport r = mc::checkReachability(level, 1, romp::kSkillMedium, options);
        EXPECT_EQ(firstOf(r, mc::ReachTargetKind::Pickup).reached, !avoid);
    }
}

TEST(MapReach, TheStateLimitCutsTheSearchAndSaysSo) {
    romp::Level level = floorMap();
    coin(level, 38, kFloorRow - 1);
    mc::ReachOptions options;
    options.maxSeconds = 0;
    options.maxStates = 50;
    const mc::ReachReport r = mc::checkReachability(level, 1, romp::kSkillMedium, options);
    EXPECT_TRUE(r.cutOff);
    EXPECT_FALSE(r.allReachable());
}

// ---- repeated windows ---------------------------------------------------------------------------

// A level w x h whose cell (x, y) shows the background tile `tile(x, y)`.
template <typename F>
romp::Level tiledLevel(int w, int h, F tile) {
    romp::Level level = enginetest::namedLevel("t", static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bg(level, x, y) = static_cast<std::uint16_t>(tile(x, y));
    return level;
}

// Every cell of the pattern differs: no shifted window equals it.
int pattern(int x, int y) { return 1 + (x % 16) * 8 + y; }

TEST(MapWindows, TwoLevelsWithAKnownAnswer) {
    // The first level holds the pattern twice, 16 columns apart, with 15 different windows between;
    // the second holds it once. Four of the 18 counted windows are repeats.
    const romp::Level twice = tiledLevel(32, 8, pattern);
    const romp::Level once = tiledLevel(16, 8, pattern);
    const romp::Level* levels[] = {&twice, &once};
    const auto counts = mc::measureRepeatedWindows(levels);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].counted, 17u);
    EXPECT_EQ(counts[0].repeated, 2u);
    EXPECT_EQ(counts[1].counted, 1u);
    EXPECT_EQ(counts[1].repeated, 1u);
    EXPECT_NEAR(counts[0].percent(), 100.0 * 2 / 17, 1e-9);

    // Alone, the second level repeats nothing; the first still repeats itself.
    const romp::Level* single[] = {&once};
    EXPECT_EQ(mc::measureRepeatedWindows(single)[0].repeated, 0u);
}

TEST(MapWindows, WhatCountsAndWhatRepeats) {
    struct Case {
        const char* what;
        romp::Level level;
        std::size_t counted;
        std::size_t repeated;
    };
    const auto stripes = [](int x, int) { return 1 + x; };     // 16 different columns
    const auto threeValues = [](int x, int) { return x % 3; }; // only 3 different cells
    const auto share = [](int n) {                             // n cells of tile 9, the rest 3 others
        return [n](int x, int y) { return y * 16 + x < n ? 9 : 1 + (x + y) % 3; };
    };
    const Case cases[] = {
        // The same cells one row lower: too close to count as a repeat.
        {"shifted by a row", tiledLevel(16, 9, stripes), 2, 0},
        // Eight rows lower: a window's height away.
        // Nine windows of the same cells, one a row: only the top and the bottom one are a window's
        // height apart.
        {"a window's height below", tiledLevel(16, 16, stripes), 9, 2},
        {"three different cells", tiledLevel(16, 8, threeValues), 0, 0},
        // 108 of 128 cells are 84.4 %; 109 are 85.2 %.
        {"one cell in 108 places", tiledLevel(16, 8, share(108)), 1, 0},
        {"one cell in 109 places", tiledLevel(16, 8, share(109)), 0, 0},
        {"smaller than a window", tiledLevel(15, 8, stripes), 0, 0},
    };
    for (const Case& c : cases) {
        const romp::Level* levels[] = {&c.level};
        const auto counts = mc::measureRepeatedWindows(levels);
        EXPECT_EQ(counts[0].counted, c.counted) << c.what;
        EXPECT_EQ(counts[0].repeated, c.repeated) << c.what;
    }
}

TEST(MapWindows, ForegroundValuesTellCellsApart) {
    // The same background both times, but one copy carries a coin: no repeat.
    romp::Level level = tiledLevel(32, 8, pattern);
    fg(level, 20, 3) = kCoin;
    const romp::Level* levels[] = {&level};
    EXPECT_EQ(mc::measureRepeatedWindows(levels)[0].repeated, 0u);
}

// ---- romp-dat check as a process -----------------------------------------------------------------

// An archive holding every map of episode 1's level list: `first` as lev1, plain floors for the rest.
fs::path episodeArchive(const romptest::TempDir& dir, const romp::Level& first) {
    enginetest::ArchiveBuilder archive;
    archive.addMap(first);
    for (const char* name : {"lev2", "grave3", "lev4", "lev11", "lev10", "lev6", "lev7", "lev8", "lev5"}) {
        romp::Level level = enginetest::namedLevel(name, 24, 13);
        enginetest::floorRow(level, 11, 0, 23);
        enginetest::heroStart(level, 40, 11 * 16 - 38);
        archive.addMap(level);
    }
    return archive.write(dir / "ROMP1.DAT");
}

romptest::ProcessResult check(const romptest::TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    return romptest::runProcess(kTool, args, dir.path());
}

// The line of standard output that begins with `prefix`.
std::string lineStarting(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line;
    return "";
}

TEST(MapRoute, TimeOnAMovingPlatformIsCounted) {
    // The platform swings to and fro over the floor, its top level with it: walking right, the hero
    // steps onto it and rides it for a while. Without it, no step counts.
    for (const bool withPlatform : {false, true}) {
        romptest::TempDir dir;
        romp::Level level = floorMap();
        if (withPlatform) level.placements.push_back(au::makePlacement("platform", 224, kFloorRow * 16));
        romp::Episode episode = romp::catalogueEpisode(1);
        episode.archivePath = episodeArchive(dir, level);
        const std::vector<std::uint8_t> right(600, 0x02);
        std::string error;
        const auto route = mc::replayRoute(episode, {0, romp::kSkillMedium, std::nullopt}, right, &error);
        ASSERT_TRUE(route) << error;
        EXPECT_EQ(route->ticks, right.size());
        if (withPlatform) {
            EXPECT_GT(route->platformSteps, 0u);
            EXPECT_LT(route->platformSteps, right.size());
        } else {
            EXPECT_EQ(route->platformSteps, 0u);
        }
    }
}

TEST(RompDatCheck, UsageErrors) {
    romptest::TempDir dir;
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "ARCHIVE is required"},
        {{"a.dat", "--route", "r.input"}, "--route needs the MAP"},
        {{"a.dat", "lev1", "--skill", "3"}, "--skill must be"},
        {{"a.dat", "--max-states", "0"}, "--max-states must be 1 or more"},
        {{"a.dat", "--ticks-per-move", "x"}, "--ticks-per-move needs a whole number"},
        {{"a.dat", "lev1", "lev2"}, "unexpected argument lev2"},
        {{"a.dat", "--fast"}, "unknown option --fast"},
    };
    for (const auto& c : cases) {
        const auto r = check(dir, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Usage: romp-dat check"), std::string::npos);
    }
    EXPECT_EQ(check(dir, {(dir / "missing.DAT").string()}).exitCode, 1);
}

TEST(RompDatCheck, ReportsWhatCannotBeReachedAndExitsWithOne) {
    romptest::TempDir dir;
    romp::Level level = floorMap();
    highLedge(level);
    coin(level, 10, kFloorRow - 1);
    const fs::path archive = episodeArchive(dir, level);
    const auto r = check(dir, {archive.string(), "LEV1", "--max-seconds", "0"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string out = r.outText();
    EXPECT_NE(out.find("not reached: cat at cell (25, 3)"), std::string::npos) << out;
    EXPECT_NE(out.find("not reached: 100 points at cell (28, 3)"), std::string::npos) << out;
    const std::string summary = lineStarting(out, "check map=lev1 ");
    EXPECT_NE(summary.find(" reachable=no pets=0/1 pickups=1/2 lives=0/0 exit=none "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" cut=no "), std::string::npos) << summary;
    EXPECT_EQ(lineStarting(out, "check episode"), ""); // one map asked for: no episode block

    // A map outside the level list is checked as level number 0; a route cannot play it.
    enginetest::ArchiveBuilder extra;
    extra.addMap(floorMap("lev1"));
    for (const char* name : {"lev2", "grave3", "lev4", "lev11", "lev10", "lev6", "lev7", "lev8", "lev5"})
        extra.addMap(floorMap(name));
    romp::Level spare = floorMap("spare");
    coin(spare, 30, kFloorRow - 1);
    extra.addMap(spare);
    const fs::path extraArchive = extra.write(dir / "EXTRA.DAT");
    const auto spareCheck = check(dir, {extraArchive.string(), "spare", "--max-seconds", "0", "--avoid-harm"});
    EXPECT_EQ(spareCheck.exitCode, 0) << spareCheck.err;
    EXPECT_NE(spareCheck.outText().find("spare: not in the episode's level list (level number 0)"), std::string::npos)
        << spareCheck.outText();
    EXPECT_NE(lineStarting(spareCheck.outText(), "check map=spare level=0 reachable=yes pets=0/0 pickups=1/1 "), "");
    EXPECT_NE(spareCheck.outText().find("; harmful cells avoided\n"), std::string::npos);
    romptest::writeText(dir / "r.input", "RIGHT 10\n");
    const auto spareRoute = check(dir, {extraArchive.string(), "spare", "--route", (dir / "r.input").string()});
    EXPECT_EQ(spareRoute.exitCode, 1);
    EXPECT_NE(spareRoute.err.find("spare is not one"), std::string::npos) << spareRoute.err;
    EXPECT_EQ(check(dir, {extraArchive.string(), "nosuchmap"}).exitCode, 1);
}

TEST(RompDatCheck, WholeEpisodeWithARoute) {
    romptest::TempDir dir;
    // No pets: the exit is open. A coin and spikes lie on the way to it.
    romp::Level level = floorMap();
    bg(level, 30, kFloorRow - 1) = kExitSign | cell::kSpecial;
    coin(level, 8, kFloorRow - 1);
    fg(level, 14, kFloorRow - 1) = kSpikes;
    bg(level, 14, kFloorRow - 1) |= cell::kSpecial;
    const fs::path archive = episodeArchive(dir, level);

    const auto whole = check(dir, {archive.string(), "--max-seconds", "0"});
    EXPECT_EQ(whole.exitCode, 0) << whole.outText() << whole.err;
    const std::string episode = lineStarting(whole.outText(), "check episode ");
    EXPECT_NE(episode.find("levels=10 unreachable=0 "), std::string::npos) << episode;
    EXPECT_NE(lineStarting(whole.outText(), "check map=lev1 ").find(" reachable=yes "), std::string::npos);
    EXPECT_NE(lineStarting(whole.outText(), "check map=lev5 ").find(" reachable=yes "), std::string::npos);

    // The route in input notation and compiled to bytes give the same figures.
    romptest::writeText(dir / "lev1.input", "# to the exit\nRIGHT 400\n");
    const auto compiled = romptest::runProcess(
        kTool, {"compile-input", (dir / "lev1.input").string(), (dir / "lev1.bin").string()}, dir.path());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    std::string routeLine;
    for (const char* file : {"lev1.input", "lev1.bin"}) {
        const auto r = check(dir, {archive.string(), "lev1", "--route", (dir / file).string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string line = lineStarting(r.outText(), "route map=lev1 ");
        EXPECT_NE(line.find(" ended=yes heights=1 rows=1 hits=1 deaths=0 pickups=1/1 lives=0/0 pets=0/0"),
                  std::string::npos)
            << line;
        if (routeLine.empty()) routeLine = line;
        EXPECT_EQ(line, routeLine);
    }

    // A recording the game made plays as its header says, and must be a recording of the map asked for.
    const std::vector<std::uint8_t> steps = romptest::readFile(dir / "lev1.bin");
    const auto recorded = [&](const char* name, romp::RecordingHeader header) {
        romptest::writeFile(dir / name, romp::recordingFileBytes(header, steps));
        return (dir / name).string();
    };
    const auto own = check(dir, {archive.string(), "lev1", "--route", recorded("own.rec", {1, 0, 1, 12345})});
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_EQ(lineStarting(own.outText(), "route map=lev1 "), routeLine);
    const auto otherLevel = check(dir, {archive.string(), "lev1", "--route", recorded("other.rec", {1, 3, 1, 7})});
    EXPECT_EQ(otherLevel.exitCode, 1);
    EXPECT_NE(otherLevel.err.find("is a recording of level index 3 of episode 1 at skill 1"), std::string::npos)
        << otherLevel.err;
    const auto otherSkill =
        check(dir, {archive.string(), "lev1", "--skill", "2", "--route", recorded("hard.rec", {1, 0, 0, 7})});
    EXPECT_EQ(otherSkill.exitCode, 1);
    EXPECT_NE(otherSkill.err.find("at skill 0"), std::string::npos) << otherSkill.err;

    // The route's steps end where romp-dat play first leaves the playing state (5).
    const auto play = romptest::runProcess(kTool,
                                           {"play", archive.string(), "--level", "0", "--skill", "1", "--input",
                                            (dir / "lev1.bin").string(), "--digest", (dir / "digest.txt").string()},
                                           dir.path());
    ASSERT_EQ(play.exitCode, 0) << play.err;
    const std::vector<std::uint8_t> digestBytes = romptest::readFile(dir / "digest.txt");
    std::istringstream digest(std::string(digestBytes.begin(), digestBytes.end()));
    std::string line;
    long long leftAt = 0;
    while (std::getline(digest, line)) {
        long long tick = 0, state = 0;
        std::istringstream(line) >> tick >> state;
        if (state != 5) {
            leftAt = tick;
            break;
        }
    }
    ASSERT_GT(leftAt, 0);
    EXPECT_NE(routeLine.find(" steps=" + std::to_string(leftAt) + " "), std::string::npos) << routeLine;
}

} // namespace
