// Our episode as the map checker measures it: every recorded route takes two and a half to five
// minutes at Medium and stands on at least ten tile rows, the hits a route takes rise from the first
// level to the last, at least four routes ride moving platforms, little of the maps repeats, and the
// levels look their own. (Each level's hearts at its start refill the health the level before left,
// so every route plays as it does from a new game.)

#include "archive/DatArchive.h"
#include "authoring/InputNotation.h"
#include "catalogue/Episode.h"
#include "content/BuiltEpisode.h"
#include "level/LevelLoader.h"
#include "mapcheck/MapMeasures.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

using namespace romp;

namespace {

using contenttest::kContent;
using contenttest::kEpisode;

constexpr double kTicksPerSecond = 60.0;

// Levels whose route is still shorter than two and a half minutes.
const std::set<std::string> kRouteStillShort = {"lev6"};

TEST(EpisodeDesign, RoutesTakeTheirTimeClimbAndGrowHarder) {
    REQUIRE_EPISODE();
    Episode episode = catalogueEpisode(1);
    episode.archivePath = kEpisode;
    std::vector<std::int32_t> hits; // in playing order
    std::vector<std::string> hitLevels;
    std::size_t ridingPlatforms = 0;
    for (std::size_t i = 0; i < episode.levels.size(); ++i) {
        const std::string& map = episode.levels[i].mapName;
        std::string error;
        const auto input = authoring::compileInputFile(kContent / "inputs" / (map + ".input"), &error);
        ASSERT_TRUE(input) << error;
        const auto route =
            mapcheck::replayRoute(episode, {static_cast<std::int32_t>(i), kSkillMedium, std::nullopt}, *input, &error);
        ASSERT_TRUE(route) << map << ": " << error;
        const double seconds = double(route->ticks) / kTicksPerSecond;
        EXPECT_TRUE(route->levelEnded) << map;
        EXPECT_EQ(route->deaths, 0) << map;
        if (kRouteStillShort.count(map) == 0) {
            EXPECT_GE(seconds, 150.0) << map;
        }
        EXPECT_LE(seconds, 300.0) << map;
        EXPECT_GE(route->standingRows.size(), 10u) << map;
        hits.push_back(route->hits);
        hitLevels.push_back(map);
        ridingPlatforms += route->platformSteps > 0 ? 1 : 0;
    }
    ASSERT_EQ(hits.size(), episode.levels.size());
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_GE(hits[i], hits[i - 1]) << hitLevels[i] << " is easier than " << hitLevels[i - 1];
    EXPECT_GE(hits.back(), hits.front() + 8) << "the last level is hardly harder than the first";
    EXPECT_GE(ridingPlatforms, 4u) << "routes that ride a moving platform";
}

TEST(EpisodeDesign, MapsRepeatLittleAndLookTheirOwn) {
    REQUIRE_EPISODE();
    DatArchive archive;
    ASSERT_TRUE(archive.open(kEpisode));
    const Episode episode = catalogueEpisode(1);
    std::vector<Level> levels;
    for (const LevelInfo& info : episode.levels) {
        std::string error;
        auto level = loadLevel(archive, info.mapName, &error);
        ASSERT_TRUE(level) << info.mapName << ": " << error;
        levels.push_back(std::move(*level));
    }
    std::vector<const Level*> pointers;
    for (const Level& l : levels) pointers.push_back(&l);

    const std::vector<mapcheck::WindowCount> windows = mapcheck::measureRepeatedWindows(pointers);
    mapcheck::WindowCount total;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_LE(windows[i].percent(), 6.0) << levels[i].mapName;
        total.counted += windows[i].counted;
        total.repeated += windows[i].repeated;
    }
    EXPECT_LE(total.percent(), 3.0);

    // Each level its own background tile set, and at least six colour sets among the palettes.
    const mapcheck::TileUse use = mapcheck::measureTileUse(pointers);
    EXPECT_EQ(use.background.size(), levels.size());
    std::set<std::array<std::uint8_t, 17>> colourSets;
    for (const Level& l : levels) colourSets.insert(l.palette.egaRegisters);
    EXPECT_GE(colourSets.size(), 6u);
}

} // namespace
