#pragma once
// A small episode 1 archive built in code with our own encoders: every front-end picture, the maps
// of levels 1, 2 and 10, a hero, a zombie and a decoration, and music for the logo, the title and
// the first level. Deterministic, so images rendered from it can be kept as golden files.

#include "archive/DatArchive.h"
#include "authoring/DatWriter.h"
#include "authoring/Graphics.h"
#include "authoring/Imf.h"
#include "authoring/LevelWriter.h"
#include "level/Level.h"
#include "world/CellBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace apptest {

using Bytes = std::vector<std::uint8_t>;

// A sprite frame of `widthBytes` x 8 by `height` pixels: a body of `colour` with a darker band
// that moves with `phase`, and transparent corners.
inline romp::SpriteFrame patternFrame(std::uint8_t widthBytes, std::uint8_t height, std::uint8_t colour, int phase) {
    const int w = widthBytes * 8;
    Bytes pixels(static_cast<std::size_t>(w) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            const bool corner = (x < 2 || x >= w - 2) && (y < 2 || y >= height - 2);
            const bool band = ((y + phase * 3) % 9) < 2;
            pixels[static_cast<std::size_t>(y * w + x)] =
                corner ? romp::kTransparent : static_cast<std::uint8_t>(band ? 0 : colour);
        }
    return romp::authoring::makeFrame(widthBytes, height, std::move(pixels));
}

inline romp::SpriteSet patternSprite(const std::string& name, std::uint8_t widthBytes, std::uint8_t height,
                                     std::uint8_t colour, int frames) {
    romp::SpriteSet set;
    set.name = name;
    for (int f = 0; f < frames; ++f)
        set.frames.push_back(patternFrame(widthBytes, height, static_cast<std::uint8_t>((colour + f) % 15 + 1), f));
    return set;
}

// Four background tiles: plain sky, a brick ground, a checker and a diagonal stripe, in `tint`.
inline romp::TileSet backgroundTiles(std::uint8_t sky, std::uint8_t tint) {
    romp::TileSet set;
    set.count = 4;
    set.pixels.resize(4 * romp::kTilePixels);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 16 + x);
            set.pixels[i] = sky;
            const bool mortar = y % 8 == 7 || (x + (y / 8) * 8) % 16 == 0;
            set.pixels[romp::kTilePixels + i] = mortar ? 8 : tint;
            set.pixels[2 * romp::kTilePixels + i] = ((x / 4 + y / 4) % 2) ? tint : 15;
            set.pixels[3 * romp::kTilePixels + i] = ((x + y) % 6 < 2) ? tint : sky;
        }
    set.attributes.assign(4, 0);
    return set;
}

// A map `w` x `h` tiles: sky, with a patterned band every few columns, and a solid floor of
// `floorRows` rows at the bottom. Every sprite of the episode is in its sprite list.
inline romp::Level testMap(const std::string& name, std::uint16_t w, std::uint16_t h, std::uint8_t sky,
                           std::uint8_t tint, int floorRows, std::vector<romp::ActorPlacement> placements) {
    romp::Level level;
    level.mapName = name;
    level.info.backgroundTileSetName = name + "_bg";
    level.info.spriteListName = name + "_spr";
    level.palette = romp::defaultPalette();
    level.widthTiles = w;
    level.heightTiles = h;
    level.widthPixels = static_cast<std::uint16_t>(w * 16);
    level.heightPixels = static_cast<std::uint16_t>(h * 16);
    level.backgroundTiles = backgroundTiles(sky, tint);
    level.backgroundCells.assign(std::size_t{w} * h, 0);
    level.foregroundCells.assign(std::size_t{w} * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint16_t& cell = level.backgroundCells[static_cast<std::size_t>(y * w + x)];
            if (y >= h - floorRows)
                cell = static_cast<std::uint16_t>(1 | romp::cell::kAllSolid);
            else if (x % 7 == 3)
                cell = static_cast<std::uint16_t>(2 + (y % 2));
        }
    const std::pair<const char*, romp::SpriteSet> sprites[] = {
        {"main_r", patternSprite("main_r", 2, 38, 1, 19)}, {"main_l", patternSprite("main_l", 2, 38, 4, 19)},
        {"zb_l", patternSprite("zb_l", 3, 34, 9, 3)},      {"zb_r", patternSprite("zb_r", 3, 34, 11, 3)},
        {"bone1", patternSprite("bone1", 2, 16, 13, 2)},   {"cursor_arm", patternSprite("cursor_arm", 1, 8, 14, 1)},
    };
    for (const auto& [key, set] : sprites) {
        level.spriteListNames.push_back(set.name);
        level.sprites[key] = set;
    }
    level.placements = std::move(placements);
    return level;
}

// A few notes on one FM channel, long enough to sound through a few seconds.
inline Bytes testMusic(int baseFnum) {
    using romp::ImfCommand;
    std::vector<ImfCommand> c = {
        {0x20, 0x01, 0}, {0x23, 0x01, 0}, {0x40, 0x3F, 0}, {0x43, 0x00, 0}, {0x60, 0xF0, 0},
        {0x63, 0xF0, 0}, {0x80, 0x00, 0}, {0x83, 0x07, 0}, {0xC0, 0x00, 0},
    };
    for (int note = 0; note < 24; ++note) {
        const int fnum = baseFnum + (note % 6) * 40;
        c.push_back({0xA0, static_cast<std::uint8_t>(fnum & 0xFF), 0});
        c.push_back({0xB0, static_cast<std::uint8_t>(0x20 | (4 << 2) | ((fnum >> 8) & 3)), 40});
        c.push_back({0xB0, static_cast<std::uint8_t>((4 << 2) | ((fnum >> 8) & 3)), 5});
    }
    return romp::authoring::encodeImf(c);
}

// The whole archive.
inline Bytes buildTestEpisode() {
    using romp::authoring::makePlacement;
    const std::vector<romp::Level> maps = {
        testMap("ortaq", 20, 13, 1, 14, 1, {makePlacement("bone1", 144, 80)}),
        testMap("intro", 20, 16, 0, 12, 2, {makePlacement("bone1", 60, 120)}),
        testMap("title", 20, 25, 1, 13, 3, {makePlacement("bone1", 100, 300), makePlacement("zb_r", 200, 330)}),
        testMap("choose", 20, 13, 0, 10, 1, {makePlacement("cursor_arm", 40, 40), makePlacement("bone1", 240, 150)}),
        testMap("stat", 20, 13, 5, 11, 1, {}),
        testMap("lev1", 60, 20, 3, 6, 3,
                {makePlacement("main_r", 40, 234), makePlacement("zb_l", 420, 238), makePlacement("bone1", 200, 256)}),
        testMap("lev2", 40, 14, 2, 7, 2, {makePlacement("main_l", 300, 154)}),
        testMap("lev5", 30, 13, 4, 9, 2,
                {makePlacement("main_r", 80, 138), makePlacement("zb_r", 250, 142), makePlacement("zb_l", 380, 142)}),
    };
    std::vector<romp::authoring::DatWriterEntry> entries;
    std::set<std::pair<std::uint16_t, std::string>> stored;
    for (const romp::Level& map : maps) {
        std::string error;
        auto mapEntries = romp::authoring::levelEntries(map, &error);
        EXPECT_TRUE(mapEntries) << error;
        if (!mapEntries) continue;
        // The sprites are the same in every map: each is stored once.
        for (auto& e : *mapEntries)
            if (stored.insert({e.kind, e.name}).second) entries.push_back(std::move(e));
    }
    entries.push_back(romp::authoring::rawEntry(32, "vortfnfr.imf", testMusic(300)));
    entries.push_back(romp::authoring::rawEntry(32, "main.imf", testMusic(400)));
    std::string error;
    auto bytes = romp::authoring::buildDatArchive(entries, &error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(Bytes{});
}

} // namespace apptest
