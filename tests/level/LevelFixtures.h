/*
 * Produces test data from seeds: tile sets and sprite frames are generated first, and a whole
 * level is then assembled from them plus its own palette, cells and placements. Each generator
 * function starts its own engine from the seed it is given, so changing one tile set or sprite
 * leaves the rest of the level as it was. Within one engine the sequence of draws matters, since
 * an added or removed draw shifts every later value. The archive helper is separate and turns
 * writer entries into an opened archive through an in-memory byte buffer.
 */
#pragma once
// Small maps built in code with our own encoders, shared by the level, drawing and tool tests.

#include "archive/DatArchive.h"
#include "authoring/DatWriter.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "level/Level.h"
#include "level/LevelLoader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace romptest {

inline romp::DatArchive archiveOf(const std::vector<romp::authoring::DatWriterEntry>& entries) {
    std::string error;
    auto bytes = romp::authoring::buildDatArchive(entries, &error);
    // Expectations are used because the ASSERT macros can't appear in a function that returns a
    // value. A failure marks the test failed but doesn't stop it, and the caller then gets an
    // archive on which no open succeeded.
    EXPECT_TRUE(bytes) << error;
    romp::DatArchive archive;
    if (bytes) {
        EXPECT_TRUE(archive.openBytes(*bytes, &error)) << error;
    }
    return archive;
}

// A tile set of `count` tiles with pseudo-random pixels; masked sets get transparent pixels too.
inline romp::TileSet randomTileSet(std::size_t count, bool masked, std::uint32_t seed) {
    std::mt19937 rng(seed);
    romp::TileSet set;
    set.count = static_cast<std::uint16_t>(count);
    set.masked = masked;
    set.pixels.resize(count * romp::kTilePixels);
    for (auto& p : set.pixels) {
        // In a masked set 16 to 19 become transparent, about one pixel in five. In an unmasked set
        // they wrap round, so 18 gives colour 2 and no pixel is transparent.
        const unsigned v = rng() % 20;
        p = (masked && v >= 16) ? romp::kTransparent : static_cast<std::uint8_t>(v % 16);
    }
    set.attributes.resize(count);
    for (auto& a : set.attributes) a = static_cast<std::uint8_t>(rng());
    return set;
}

// A frame of random pixels (about one in four transparent).
inline romp::SpriteFrame randomFrame(std::uint8_t widthBytes, std::uint8_t height, std::uint8_t visibleWidth,
                                     std::int16_t offsetX, std::int16_t offsetY, std::uint32_t seed) {
    std::mt19937 rng(seed);
    // Eight pixels per stride byte, so a width or height of 0 gives an empty vector.
    std::vector<std::uint8_t> pixels(std::size_t{widthBytes} * 8 * height);
    for (auto& p : pixels) {
        const unsigned v = rng() % 21;
        p = v >= 16 ? romp::kTransparent : static_cast<std::uint8_t>(v);
    }
    romp::SpriteFrame f =
        romp::authoring::makeFrame(widthBytes, height, std::move(pixels), visibleWidth, offsetX, offsetY);
    // These follow the pixel draws on the same engine, so their values depend on the frame's size
    // as well as the seed.
    f.tag = static_cast<std::uint8_t>(rng());
    f.extra1 = static_cast<std::uint16_t>(rng());
    f.extra2 = static_cast<std::uint16_t>(rng());
    return f;
}

inline romp::SpriteSet spriteSet(std::string name, std::vector<romp::SpriteFrame> frames) {
    romp::SpriteSet set;
    set.name = std::move(name);
    set.frames = std::move(frames);
    return set;
}

// A map of the given size with every kind of content: tile indices beyond each set, both
// foreground sets, an odd palette, sprites and placements.
inline romp::Level randomLevel(std::string mapName, std::uint8_t w, std::uint8_t h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    romp::Level level;
    level.mapName = std::move(mapName);
    level.info.backgroundTileSetName = "bgtiles";
    level.info.foregroundHighTileSetName = "fghigh";
    level.info.foregroundLowTileSetName = "fglow";
    level.info.spriteListName = "sprlist";
    level.info.paletteName = "pal";
    level.info.spareName = "spare";
    level.info.spareShortName = "short";
    for (std::size_t i = 0; i < 16; ++i) {
        level.palette.egaRegisters[i] = static_cast<std::uint8_t>(rng() % 64);
        level.palette.colours[i] = romp::egaColourToArgb(level.palette.egaRegisters[i]);
    }
    // The seventeenth register feeds the border, which has its own colour field outside the
    // 16-entry table.
    level.palette.egaRegisters[16] = static_cast<std::uint8_t>(rng() % 64);
    level.palette.borderColour = romp::egaColourToArgb(level.palette.egaRegisters[16]);
    level.widthTiles = w;
    level.heightTiles = h;
    level.headerWord = 0x1234;
    // At most 255 * 16 = 4080, so the cast loses nothing.
    level.widthPixels = static_cast<std::uint16_t>(w * 16);
    level.heightPixels = static_cast<std::uint16_t>(h * 16);
    level.backgroundTiles = randomTileSet(12, false, seed + 1);
    level.foregroundTilesHigh = randomTileSet(5, true, seed + 2);
    level.foregroundTilesLow = randomTileSet(7, true, seed + 3);
    const std::size_t cells = std::size_t{w} * h;
    level.backgroundCells.resize(cells);
    level.foregroundCells.resize(cells);
    // The background mask 0xFE00 keeps bits 9 to 15: index 13 with a draw of 0xABCD gives 0xAA0D,
    // and bits 4 to 8 stay clear.
    for (std::size_t i = 0; i < cells; ++i) {
        // Indices up to 15 (beyond the 12 tiles) and random flag bits above the index.
        level.backgroundCells[i] = static_cast<std::uint16_t>((rng() % 16) | (rng() & 0xFE00));
        const unsigned f = rng() % 4;
        level.foregroundCells[i] = f == 0 ? 0 : static_cast<std::uint8_t>(rng() % 256); // beyond both sets too
    }
    // Sprites of every kind of width: stride only, narrower than the stride, wider than it, odd.
    level.spriteListNames = {"Ghoul", "bat"};
    // Map keys are lower case while set names and placement names vary, so "GHOUL" finds this
    // entry only if the lookup folds case.
    level.sprites["ghoul"] =
        spriteSet("Ghoul", {randomFrame(2, 20, 0, -3, -5, seed + 4), randomFrame(1, 3, 0, 0, 0, 9)});
    level.sprites["bat"] = spriteSet("bat", {randomFrame(3, 9, 17, 4, 2, seed + 5)});
    level.sprites["wide"] = spriteSet("WIDE", {randomFrame(1, 30, 200, 0, 7, seed + 6)});
    level.sprites["odd"] = spriteSet("odd", {randomFrame(5, 11, 33, -40, 0, seed + 7)});
    level.sprites["blank"] = spriteSet("blank", {randomFrame(0, 5, 0, 0, 0, seed + 8)});
    // "nosuch" has no entry in the sprite map, so placements may refer to a missing sprite.
    const char* names[] = {"GHOUL", "bat", "wide", "Odd", "blank", "nosuch", ""};
    const int mapW = w * 16;
    const int mapH = h * 16;
    for (int i = 0; i < 40; ++i) {
        // Positions reach 60 pixels outside the map: with a width of 320, x runs from -60 to 379.
        // The cast to int comes before the subtraction, which would otherwise wrap in unsigned
        // arithmetic.
        auto p =
            romp::authoring::makePlacement(names[rng() % 7], static_cast<std::int16_t>(int(rng() % (mapW + 120)) - 60),
                                           static_cast<std::int16_t>(int(rng() % (mapH + 120)) - 60));
        p.kindWord = static_cast<std::int16_t>(rng());
        for (auto& word : p.words) word = static_cast<std::uint16_t>(rng());
        // Words 3, 6 and 8 mirror the kind and position fields, so they are set after the random
        // fill; an x of -3 is stored as 0xFFFD.
        p.words[3] = static_cast<std::uint16_t>(p.kindWord);
        p.words[6] = static_cast<std::uint16_t>(p.x);
        p.words[8] = static_cast<std::uint16_t>(p.y);
        p.extraText = (i % 3 == 0) ? "extra" : "";
        level.placements.push_back(p);
    }
    return level;
}

} // namespace romptest
