/*
 * Checks loadLevel and decodePalette against small archives put together entry by entry. Most
 * cases take the entries of minimalMap, change them with put and drop, and hand them to load,
 * which builds an archive from the list and runs the loader on it. Together they fix which entries
 * a map cannot do without and the message for each failure, which ones fall back to empty or
 * default values, and how record lengths and names are read.
 */
#include "level/LevelLoader.h"
#include "level/LevelFixtures.h"

#include <gtest/gtest.h>

using namespace romp;
using namespace romp::authoring;
using Bytes = std::vector<std::uint8_t>;
using Entries = std::vector<DatWriterEntry>;

namespace {

// A minimal map: info naming only a background tile set, a 2 x 1 background layer and its tiles.
Entries minimalMap(const std::string& name = "lev1") {
    // The other names stay empty, so this map asks for no palette, sprite list or foreground tiles
    // and a test can add just the one it is about.
    MapInfo info;
    info.backgroundTileSetName = "tiles";
    const std::uint16_t cells[] = {0, 1};
    return {rawEntry(DatKind::MapInfo, name, encodeMapInfo(info)),
            rawEntry(DatKind::Background, name, encodeBackgroundLayer(2, 1, cells, 32, 16)),
            rawEntry(DatKind::BackgroundTiles, "tiles", encodeTiles(solidTiles(Bytes{3, 4})))};
}

// Replaces (or adds) the entry of this kind and name.
void put(Entries& entries, DatWriterEntry entry) {
    // The comparison is exact while the loader matches names without case, so a name that differs
    // only in case is added as a second entry instead of replacing the first.
    for (auto& e : entries)
        if (e.kind == entry.kind && e.name == entry.name) {
            e = std::move(entry);
            // Must leave here: entry has been moved from, and the push_back below would add what
            // is left of it.
            return;
        }
    entries.push_back(std::move(entry));
}

void drop(Entries& entries, std::uint16_t kind) {
    std::erase_if(entries, [kind](const DatWriterEntry& e) { return e.kind == kind; });
}

// The archive ends with this call, so the level handed back has to own all its data. A null error
// is passed on as it is, for the cases where the caller wants no message.
std::optional<Level> load(const Entries& entries, const std::string& name, std::string* error) {
    const DatArchive archive = romptest::archiveOf(entries);
    return loadLevel(archive, name, error);
}

MapInfo infoWith(std::string bg) {
    MapInfo info;
    info.backgroundTileSetName = std::move(bg);
    return info;
}

} // namespace

TEST(LevelLoader, WholeLevelRoundTrips) {
    const Level source = romptest::randomLevel("Lev3", 23, 17, 7);
    std::string error;
    auto entries = levelEntries(source, &error);
    ASSERT_TRUE(entries) << error;
    // Pack some entries to go through unpacking as the game's archives do.
    for (auto& e : *entries)
        if (e.kind == DatKind::Background || e.kind == DatKind::Sprite) e.packed = true;
    auto level = load(*entries, "Lev3", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->mapName, "Lev3");
    // Values written out here, such as the spare names, the header word and the sprite keys,
    // belong to romptest::randomLevel and must be changed together with it.
    EXPECT_EQ(level->info.spareName, "spare");
    EXPECT_EQ(level->info.spareShortName, "short");
    EXPECT_EQ(level->palette.egaRegisters, source.palette.egaRegisters);
    EXPECT_EQ(level->palette.colours, source.palette.colours);
    EXPECT_EQ(level->palette.borderColour, source.palette.borderColour);
    EXPECT_EQ(level->widthTiles, 23);
    EXPECT_EQ(level->heightTiles, 17);
    EXPECT_EQ(level->headerWord, 0x1234);
    EXPECT_EQ(level->widthPixels, 23 * 16);
    EXPECT_EQ(level->backgroundCells, source.backgroundCells);
    EXPECT_EQ(level->foregroundCells, source.foregroundCells);
    EXPECT_EQ(level->backgroundTiles.pixels, source.backgroundTiles.pixels);
    EXPECT_EQ(level->foregroundTilesHigh.pixels, source.foregroundTilesHigh.pixels);
    EXPECT_EQ(level->foregroundTilesLow.pixels, source.foregroundTilesLow.pixels);
    EXPECT_EQ(level->foregroundTilesLow.attributes, source.foregroundTilesLow.attributes);
    EXPECT_TRUE(level->foregroundTilesHigh.masked);
    EXPECT_EQ(level->spriteListNames, source.spriteListNames);
    ASSERT_EQ(level->placements.size(), source.placements.size());
    for (std::size_t i = 0; i < source.placements.size(); ++i) {
        const ActorPlacement& a = source.placements[i];
        const ActorPlacement& b = level->placements[i];
        EXPECT_EQ(std::tie(b.spriteName, b.extraText, b.x, b.y, b.kindWord, b.words),
                  std::tie(a.spriteName, a.extraText, a.x, a.y, a.kindWord, a.words));
    }
    // Every sprite some name reaches is loaded under its lower-case key: the list's two and the
    // placements' others; "nosuch" has no entry and is simply absent.
    for (const auto& [key, set] : level->sprites) EXPECT_EQ(lowerAscii(set.name), key);
    for (const char* key : {"ghoul", "bat", "wide", "odd", "blank"}) {
        const SpriteSet* set = level->findSprite(key);
        ASSERT_NE(set, nullptr) << key;
        EXPECT_EQ(set->frames[0].pixels, source.sprites.at(key).frames[0].pixels);
    }
    EXPECT_EQ(level->findSprite("nosuch"), nullptr);
    EXPECT_EQ(level->sprites.at("ghoul").frames.size(), 2u);
}

// Eight broken maps give six messages, since a layer can be too short in its cells or in its
// header, and a tile entry can be uneven or empty.
TEST(LevelLoader, TheSixMessages) {
    struct Case {
        const char* what;
        Entries entries;
        std::string message;
    };
    Entries noInfo = minimalMap("lev9");
    drop(noInfo, DatKind::MapInfo);
    Entries shortInfo = minimalMap("lev9");
    // One byte under the 194 that six names of 31 bytes and one of 8 take up (6 x 31 + 8).
    put(shortInfo, rawEntry(DatKind::MapInfo, "lev9", Bytes(193, 0)));
    Entries noLayer = minimalMap("lev9");
    drop(noLayer, DatKind::Background);
    Entries shortLayer = minimalMap("lev9");
    Bytes layer = encodeBackgroundLayer(2, 1, std::vector<std::uint16_t>{0, 1}, 32, 16);
    layer.pop_back();
    put(shortLayer, rawEntry(DatKind::Background, "lev9", layer));
    Entries headerOnly = minimalMap("lev9");
    // Zeros would describe a layer of 0 x 0 cells, which is allowed, so it is the cut header alone
    // that makes this fail.
    put(headerOnly, rawEntry(DatKind::Background, "lev9", Bytes{0, 0, 0, 0, 0, 0, 0}));
    Entries noTiles = minimalMap("lev9");
    drop(noTiles, DatKind::BackgroundTiles);
    Entries badTiles = minimalMap("lev9");
    // 129 bytes are no whole number of tiles. The entry is refused outright and not read up to its
    // last whole tile.
    put(badTiles, rawEntry(DatKind::BackgroundTiles, "tiles", Bytes(129, 0)));
    Entries emptyTiles = minimalMap("lev9");
    put(emptyTiles, rawEntry(DatKind::BackgroundTiles, "tiles", Bytes{}));
    const Case cases[] = {
        {"no map info", noInfo, "Missing .mif for map: lev9"},
        {"map info of 193 bytes", shortInfo, "Invalid .mif for map: lev9"},
        {"no background layer", noLayer, "Missing .mbg for map: lev9"},
        {"background layer one byte short", shortLayer, "Invalid .mbg/.mfg for map: lev9"},
        {"background layer header cut", headerOnly, "Invalid .mbg/.mfg for map: lev9"},
        {"no background tiles", noTiles, "Missing .tbg: tiles"},
        {"background tiles not whole", badTiles, "Invalid .tbg: tiles"},
        {"background tiles empty", emptyTiles, "Invalid .tbg: tiles"},
    };
    for (const Case& c : cases) {
        // The old text must be gone afterwards: the loader replaces the string and does not append
        // to it.
        std::string error = "stale";
        EXPECT_FALSE(load(c.entries, "lev9", &error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_FALSE(load(c.entries, "lev9", nullptr)) << c.what;
    }
    std::string untouched = "kept";
    EXPECT_TRUE(load(minimalMap("lev9"), "lev9", &untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(LevelLoader, MapInfoFields) {
    // 194 bytes: the seventh name stops at 8 characters; a 31-byte field without a zero is whole.
    Bytes info(194, 0);
    // Names start at bytes 0, 31, 62, 93, 124 and 155, the short one at 186. This fills the first
    // completely, with no room for a zero.
    for (std::size_t i = 0; i < 31; ++i) info[i] = 't';
    const std::string spare = "spareSHO"; // fills the last field: no zero byte before the entry ends
    std::copy(spare.begin(), spare.end(), info.begin() + 186);
    std::fill(info.begin() + 155, info.begin() + 186, 'n');
    // Byte 31 is the start of the second name, right behind the last 't' of the first, so a first
    // name read too far would pick up this 'h'.
    info[31] = 'h';
    info[32] = 0;
    info[33] = 'X'; // after the zero: ignored
    Entries entries = minimalMap();
    put(entries, rawEntry(DatKind::MapInfo, "lev1", info));
    // The map now names this set, and without it the load would end with the missing tile set
    // message. It holds a single tile, yet the load has to succeed with a cell of value 1.
    put(entries, rawEntry(DatKind::BackgroundTiles, std::string(31, 't'), encodeTiles(solidTiles(Bytes{1}))));
    std::string error;
    auto level = load(entries, "lev1", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->info.backgroundTileSetName, std::string(31, 't'));
    EXPECT_EQ(level->info.foregroundHighTileSetName, "h");
    EXPECT_EQ(level->info.spareShortName, "spareSHO");
    EXPECT_EQ(level->info.spareName, std::string(31, 'n'));

    // Further bytes are ignored.
    info.resize(300, 'z');
    put(entries, rawEntry(DatKind::MapInfo, "lev1", info));
    level = load(entries, "lev1", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->info.spareShortName, "spareSHO");
}

TEST(LevelLoader, LayersAndTheirFallbacks) {
    Entries entries = minimalMap();
    // Foreground too short (needs 2 + 2 bytes): all zero, never an error.
    put(entries, rawEntry(DatKind::Foreground, "lev1", Bytes{9, 9, 0x81}));
    auto level = load(entries, "lev1", nullptr);
    ASSERT_TRUE(level);
    // The 0x81 that did arrive is dropped too: a short layer is not filled in part.
    EXPECT_EQ(level->foregroundCells, (Bytes{0, 0}));
    EXPECT_EQ(level->backgroundCells, (std::vector<std::uint16_t>{0, 1}));
    EXPECT_EQ(level->backgroundTiles.attributes, (Bytes{0, 0}));

    // Exactly width x height + 2 bytes: bytes 0 and 1 are skipped whatever they hold.
    put(entries, rawEntry(DatKind::Foreground, "lev1", Bytes{0xEE, 0xEE, 0x81, 0x05, 0x77}));
    level = load(entries, "lev1", nullptr);
    ASSERT_TRUE(level);
    // Cells start at byte 2. The entry has five bytes where 2 + 2 x 1 are needed, and the 0x77
    // left over is ignored.
    EXPECT_EQ(level->foregroundCells, (Bytes{0x81, 0x05}));

    // Width 0 or height 0 with only the header loads with no cells.
    for (std::uint8_t w : {0, 3}) {
        // Gives 0 x 3 cells on the first pass and 3 x 0 on the second.
        put(entries, rawEntry(DatKind::Background, "lev1",
                              encodeBackgroundLayer(w, static_cast<std::uint8_t>(3 - w), {}, 48, 0, 7)));
        level = load(entries, "lev1", nullptr);
        ASSERT_TRUE(level);
        EXPECT_TRUE(level->backgroundCells.empty());
        EXPECT_TRUE(level->foregroundCells.empty());
        // The pixel width is the header's own value and not worked out from the tiles: it is 48
        // even where the width is 0 tiles.
        EXPECT_EQ(level->widthPixels, 48);
        EXPECT_EQ(level->headerWord, 7);
    }
}

TEST(LevelLoader, OptionalEntriesFallBackSilently) {
    // No background tile set named: empty tiles, no message; broken extras are all replaced.
    Entries entries = minimalMap();
    MapInfo info;
    info.foregroundHighTileSetName = "hi";
    info.foregroundLowTileSetName = "lo";
    info.spriteListName = "list";
    info.paletteName = "pal";
    put(entries, rawEntry(DatKind::MapInfo, "lev1", encodeMapInfo(info)));
    put(entries, rawEntry(DatKind::ForegroundTilesHigh, "hi", Bytes(161, 0)));
    put(entries, rawEntry(DatKind::ForegroundTilesLow, "lo", encodeMaskedTiles(solidTiles(Bytes{1, 2}))));
    // Three attributes for two tiles: the list is kept as stored and not cut to the tile count.
    put(entries, rawEntry(DatKind::ForegroundLowAttributes, "lo", Bytes{5, 6, 7}));
    put(entries, rawEntry(DatKind::Palette, "pal", Bytes(15, 1)));
    put(entries, rawEntry(DatKind::SpriteList, "list", Bytes(32, 'a')));
    put(entries, rawEntry(DatKind::Placements, "lev1", Bytes{1}));
    std::string error;
    auto level = load(entries, "lev1", &error);
    ASSERT_TRUE(level) << error;
    // An empty name is not an error, whereas a name without its entry is one, as the noTiles case
    // of TheSixMessages shows.
    EXPECT_EQ(level->backgroundTiles.count, 0);
    EXPECT_EQ(level->foregroundTilesHigh.count, 0);
    EXPECT_EQ(level->foregroundTilesLow.count, 2);
    EXPECT_EQ(level->foregroundTilesLow.attributes, (Bytes{5, 6, 7}));
    EXPECT_EQ(level->palette.colours, defaultPalette().colours);
    EXPECT_EQ(level->palette.egaRegisters, defaultPalette().egaRegisters);
    EXPECT_TRUE(level->spriteListNames.empty());
    EXPECT_TRUE(level->placements.empty());
}

TEST(DecodePalette, LengthsAndBorder) {
    EXPECT_FALSE(decodePalette(Bytes(15, 0)));
    Bytes numbers{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    auto p16 = decodePalette(numbers);
    ASSERT_TRUE(p16);
    EXPECT_EQ(p16->colours, defaultPalette().colours);
    EXPECT_EQ(p16->egaRegisters[16], 0);
    EXPECT_EQ(p16->borderColour, 0xFF000000u);
    numbers.push_back(20);
    numbers.push_back(99); // beyond byte 16: ignored
    auto p17 = decodePalette(numbers);
    ASSERT_TRUE(p17);
    EXPECT_EQ(p17->egaRegisters[16], 20);
    // 20 is binary 010100: bit 2 adds 170 red and bit 4 adds 85 green, so the result is AA 55 00
    // behind an alpha of FF.
    EXPECT_EQ(p17->borderColour, 0xFFAA5500u);
    EXPECT_EQ(p17->colours[6], 0xFFAA5500u);
    EXPECT_EQ(p17->colours[15], 0xFFFFFFFFu);
    // Each secondary bit alone: r' (bit 5) = 85 red, g' = 85 green, b' = 85 blue.
    Bytes secondary(16, 0);
    secondary[1] = 0x20;
    secondary[2] = 0x10;
    secondary[3] = 0x08;
    auto p = decodePalette(secondary);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colours[1], 0xFF550000u);
    EXPECT_EQ(p->colours[2], 0xFF005500u);
    EXPECT_EQ(p->colours[3], 0xFF000055u);

    // Bytes above 63 are kept as registers; only their bits 5..0 give the colour.
    Bytes high(17, 0);
    // 0x7F and 63 have the same low six bits, hence white; 0xC4 is reduced to 4, plain red of 170,
    // and 0x94 to 20, the brown from above.
    high[0] = 0x7F;
    high[1] = 0xC4;
    high[16] = 0x94;
    auto h = decodePalette(high);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->egaRegisters[0], 0x7F);
    EXPECT_EQ(h->egaRegisters[16], 0x94);
    EXPECT_EQ(h->colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(h->colours[1], 0xFFAA0000u);
    EXPECT_EQ(h->borderColour, 0xFFAA5500u);
}

TEST(LevelLoader, PaletteUsedWhenValid) {
    Entries entries = minimalMap();
    MapInfo info = infoWith("tiles");
    info.paletteName = "Pal";
    put(entries, rawEntry(DatKind::MapInfo, "lev1", encodeMapInfo(info)));
    put(entries, rawEntry(DatKind::Palette, "pal", Bytes(16, 63)));
    auto level = load(entries, "lev1", nullptr);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->palette.colours[0], 0xFFFFFFFFu);
    // Only 16 bytes were given, so the border stays black and does not take the white of the
    // colours.
    EXPECT_EQ(level->palette.borderColour, 0xFF000000u);
}

TEST(LevelLoader, SpriteListAndPlacementSprites) {
    // "a" is listed twice (as "a" and "A"): the second read wins, as its stored name shows. "B" is
    // listed and placed: the placement does not replace the listed set.
    Entries entries = minimalMap();
    MapInfo info = infoWith("tiles");
    info.spriteListName = "list";
    put(entries, rawEntry(DatKind::MapInfo, "lev1", encodeMapInfo(info)));
    // The empty name is skipped: it neither ends the list nor appears in spriteListNames.
    const std::vector<std::string> names{"a", "", "B", "A"};
    put(entries, rawEntry(DatKind::SpriteList, "list", encodeSpriteList(names)));
    const auto sprite = [](std::uint8_t colour) {
        return *encodeSprite(std::vector{makeFrame(1, 1, Bytes(8, colour))});
    };
    put(entries, rawEntry(DatKind::Sprite, "a", sprite(1)));
    put(entries, rawEntry(DatKind::Sprite, "b", sprite(2)));
    put(entries, rawEntry(DatKind::Sprite, "c", sprite(3)));
    put(entries, rawEntry(DatKind::Sprite, "broken", Bytes{0, 1}));
    std::vector<ActorPlacement> placements{makePlacement("b", 1, 2), makePlacement("C", -4, 5),
                                           makePlacement("broken", 0, 0), makePlacement("", 9, 9),
                                           makePlacement("c", 3, 3)};
    put(entries, rawEntry(DatKind::Placements, "lev1", encodePlacements(placements)));
    std::string error;
    auto level = load(entries, "lev1", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(level->spriteListNames, (std::vector<std::string>{"a", "B", "A"}));
    // Keys a, b and c: both spellings of one name share a key, and the broken and the empty name
    // add none.
    ASSERT_EQ(level->sprites.size(), 3u);
    EXPECT_EQ(level->sprites.at("a").name, "A"); // the later duplicate replaced the first
    EXPECT_EQ(level->sprites.at("b").name, "B"); // from the list; the placement "b" did not replace it
    EXPECT_EQ(level->sprites.at("c").name, "C"); // first placement to name it
    EXPECT_EQ(level->sprites.at("c").frames[0].pixels[0], 3);
    ASSERT_EQ(level->placements.size(), 5u); // all kept, also the broken and the nameless one
    EXPECT_EQ(level->placements[1].x, -4);
    EXPECT_EQ(level->findSprite("broken"), nullptr);
}

TEST(LevelLoader, PlacementParsing) {
    // Loads a minimal map with these bytes as its placements. EXPECT_TRUE is used because the
    // ASSERT macros contain a plain return, which a lambda with a result cannot have.
    const auto parsed = [](const Bytes& entry) {
        Entries entries = minimalMap();
        put(entries, rawEntry(DatKind::Placements, "lev1", entry));
        auto level = load(entries, "lev1", nullptr);
        EXPECT_TRUE(level);
        return level ? level->placements : std::vector<ActorPlacement>{};
    };
    ActorPlacement p = makePlacement("Ghoul", -7, 300);
    p.extraText = "say hi";
    p.words[20] = 0xABCD;
    const Bytes one = encodePlacements(std::vector{p});
    auto list = parsed(one);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].spriteName, "Ghoul");
    EXPECT_EQ(list[0].extraText, "say hi");
    EXPECT_EQ(list[0].x, -7);
    // The x position is also word 6 of the record: -7 as 16 bits is 65536 - 7 = 0xFFF9.
    EXPECT_EQ(list[0].words[6], 0xFFF9);
    EXPECT_EQ(list[0].words[20], 0xABCD);

    EXPECT_TRUE(parsed(Bytes{0, 0, 0}).empty());
    // One byte after the last record ends parsing successfully.
    Bytes trailing = one;
    trailing.push_back(0x55);
    EXPECT_EQ(parsed(trailing).size(), 1u);

    // Name running to the end of the record: no extra text.
    Bytes record = encodePlacementRecord(makePlacement("xy", 0, 0));
    // Cuts the record right after "xy", so the zero that would end the name is gone.
    record.resize(kPlacementHeaderBytes + 2);
    // The length has to follow the cut, or the record would run past the end and the whole entry
    // would be dropped.
    record[0] = static_cast<std::uint8_t>(record.size());
    Bytes entry{0, 0};
    entry.insert(entry.end(), record.begin(), record.end());
    list = parsed(entry);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].spriteName, "xy");
    EXPECT_EQ(list[0].extraText, "");

    // A record length of 43, or a record past the end, discards the whole entry.
    Bytes bad = encodePlacements(std::vector{p, p});
    const std::size_t second = 2 + encodePlacementRecord(p).size();
    Bytes len43 = bad;
    // The first record is intact, yet the result is empty: records read before a bad one are not
    // kept.
    len43[second] = 43;
    len43[second + 1] = 0;
    EXPECT_TRUE(parsed(len43).empty());
    Bytes cut = bad;
    cut.pop_back();
    EXPECT_TRUE(parsed(cut).empty());
}

TEST(LevelLoader, NamesMatchWithoutCaseAndKeepTheCallersCase) {
    const Entries entries = minimalMap("lev1");
    auto lower = load(entries, "lev1", nullptr);
    auto upper = load(entries, "LEV1", nullptr);
    ASSERT_TRUE(lower && upper);
    // The name is stored as the caller wrote it and not as the archive entry spells it, which is
    // "lev1" in both loads.
    EXPECT_EQ(upper->mapName, "LEV1");
    EXPECT_EQ(lower->mapName, "lev1");
    EXPECT_EQ(upper->backgroundCells, lower->backgroundCells);
    EXPECT_EQ(upper->backgroundTiles.pixels, lower->backgroundTiles.pixels);
}
