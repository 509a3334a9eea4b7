#pragma once
// Small episodes built in code for the engine tests: front-end pictures and levels made by our own
// encoders into an archive file in a temporary folder, an episode describing them, and input for
// one tick.

#include "authoring/DatWriter.h"
#include "authoring/LevelWriter.h"
#include "catalogue/Episode.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "support/EngineAccess.h"
#include "support/TestSupport.h"
#include "world/CellBits.h"
#include "world/MapFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace enginetest {

namespace cell = romp::cell;
using maptest::bg;
using maptest::emptyLevel;
using maptest::fg;

// A map of w x h empty cells named `name`.
inline romp::Level namedLevel(const std::string& name, std::uint16_t w, std::uint16_t h) {
    romp::Level level = emptyLevel(w, h);
    level.mapName = name;
    return level;
}

// Columns c0..c1 of row `row` get a floor.
inline void floorRow(romp::Level& level, int row, int c0, int c1) {
    for (int c = c0; c <= c1; ++c) bg(level, c, row) |= cell::kSolidTop;
}

// The hero's start placement.
inline void heroStart(romp::Level& level, std::int16_t x, std::int16_t y) {
    level.placements.push_back(romp::authoring::makePlacement("main_r", x, y));
}

// The entries of an archive under construction.
struct ArchiveBuilder {
    std::vector<romp::authoring::DatWriterEntry> entries;

    void addMap(const romp::Level& level) {
        std::string error;
        auto more = romp::authoring::levelEntries(level, &error);
        ASSERT_TRUE(more) << error;
        entries.insert(entries.end(), more->begin(), more->end());
    }
    void addEntry(std::uint16_t kind, const std::string& name, std::vector<std::uint8_t> bytes) {
        entries.push_back(romp::authoring::rawEntry(kind, name, std::move(bytes)));
    }
    void addText(const std::string& name, const std::string& text) {
        addEntry(romp::kTextEntryKind, name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Writes the archive; the path is empty when it could not be built.
    std::filesystem::path write(const std::filesystem::path& path) const {
        std::string error;
        auto bytes = romp::authoring::buildDatArchive(entries, &error);
        EXPECT_TRUE(bytes) << error;
        if (!bytes) return {};
        romptest::writeFile(path, *bytes);
        return path;
    }
};

// The front-end pictures: the logo and the title 20 tiles high (so they scroll 120 pixels), the
// intro 16 high (56 pixels), the skill and status pictures one screen.
inline void addFrontEnd(ArchiveBuilder& archive) {
    archive.addMap(namedLevel("ortaq", 20, 20));
    archive.addMap(namedLevel("intro", 20, 16));
    archive.addMap(namedLevel("title", 20, 20));
    archive.addMap(namedLevel("choose", 20, 13));
    archive.addMap(namedLevel("stat", 20, 13));
}

// Episode 1's front-end names with the given levels and demos, on the archive at `path`.
inline romp::Episode testEpisode(const std::filesystem::path& path, std::vector<romp::LevelInfo> levels,
                                 std::vector<std::string> demos = {}) {
    romp::Episode e = romp::catalogueEpisode(1);
    e.levels = std::move(levels);
    e.demoFiles = std::move(demos);
    e.archivePath = path;
    return e;
}

inline romp::LevelInfo levelInfo(std::int32_t number, const std::string& map) {
    romp::LevelInfo info;
    info.number = number;
    info.mapName = map;
    return info;
}

// The input of one tick: actions held and pressed.
struct TickInput {
    romp::TickInput input;

    TickInput& press(romp::Action a) {
        input.pressed[romp::actionIndex(a)] = true;
        return *this;
    }
    TickInput& hold(romp::Action a) {
        input.held[romp::actionIndex(a)] = true;
        return *this;
    }
};

inline void tickIdle(romp::GameEngine& engine, int ticks = 1) {
    const romp::TickInput none;
    for (int i = 0; i < ticks; ++i) engine.tick(none);
}

inline romp::GameEngine::TickRequests tickPressed(romp::GameEngine& engine, romp::Action a) {
    TickInput t;
    t.press(a);
    return engine.tick(t.input);
}

} // namespace enginetest
