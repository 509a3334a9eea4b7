/*
 * Serialises a level into the payloads of its archive entries. levelEntries drives the work: it
 * takes the map info, cell layers, tile sets, palette, sprites and placements in turn, has an
 * encoder turn each into bytes, and wraps the result with rawEntry under its kind and name. The
 * encoders defined here build on push16 and pushField, so 16-bit values go out low byte first and
 * names in fixed-width fields. They fill a local vector and keep no state between calls.
 */
#include "authoring/LevelWriter.h"

#include "authoring/Graphics.h"
#include "level/LevelLoader.h"

namespace romp::authoring {

namespace {

void push16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // The cast keeps the low eight bits, so 0x1234 goes out as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A fixed-width text field, zero-padded; text longer than the field is cut.
void pushField(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
    // The loop runs over the field, not the text, so exactly width bytes are added. Text that
    // fills the field has no closing zero: with width 8, "abc" gets five zeros and an eight-letter
    // name none.
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{0});
}

} // namespace

std::vector<std::uint8_t> encodeMapInfo(const MapInfo& info) {
    std::vector<std::uint8_t> out;
    // The fields carry no tags, so this order is the format: with 31-byte fields the palette name,
    // fifth in the list, starts at 4 * 31 = 124.
    for (const std::string* name :
         {&info.backgroundTileSetName, &info.foregroundHighTileSetName, &info.foregroundLowTileSetName,
          &info.spriteListName, &info.paletteName, &info.spareName})
        pushField(out, *name, kMapNameWidth);
    pushField(out, info.spareShortName, kSpareShortNameWidth);
    return out;
}

std::vector<std::uint8_t> encodeBackgroundLayer(std::uint8_t widthTiles, std::uint8_t heightTiles,
                                                std::span<const std::uint16_t> cells, std::uint16_t widthPixels,
                                                std::uint16_t heightPixels, std::uint16_t headerWord) {
    // The braces make a vector of these two values; parentheses would ask for widthTiles copies of
    // heightTiles. With the three words that follow, the header is 8 bytes, so a 20 x 10 map takes
    // 8 + 200 * 2 = 408 bytes.
    std::vector<std::uint8_t> out{widthTiles, heightTiles};
    push16(out, headerWord);
    push16(out, widthPixels);
    push16(out, heightPixels);
    const std::size_t count = std::size_t{widthTiles} * heightTiles;
    // The dimensions decide the size, not the span: missing cells are written as 0 and surplus
    // ones ignored, so the payload agrees with its width and height bytes.
    for (std::size_t i = 0; i < count; ++i) push16(out, i < cells.size() ? cells[i] : std::uint16_t{0});
    return out;
}

std::vector<std::uint8_t> encodeForegroundLayer(std::uint8_t widthTiles, std::uint8_t heightTiles,
                                                std::span<const std::uint8_t> cells) {
    std::vector<std::uint8_t> out{widthTiles, heightTiles};
    const std::size_t count = std::size_t{widthTiles} * heightTiles;
    // Pads and cuts as the background layer does, but with one byte a cell after the two size
    // bytes: 20 x 10 tiles give 202 bytes.
    for (std::size_t i = 0; i < count; ++i) out.push_back(i < cells.size() ? cells[i] : std::uint8_t{0});
    return out;
}

std::vector<std::uint8_t> encodeSpriteList(std::span<const std::string> names) {
    std::vector<std::uint8_t> out;
    for (const std::string& name : names) pushField(out, name, kMapNameWidth);
    return out;
}

std::vector<std::uint8_t> encodePlacementRecord(const ActorPlacement& p) {
    // Works on a copy because the placement is const and its named fields must win over whatever
    // words 3, 6 and 8 hold.
    auto words = p.words;
    words[3] = static_cast<std::uint16_t>(p.kindWord);
    // Negative coordinates go out in two's complement, -2 as 0xFFFE.
    words[6] = static_cast<std::uint16_t>(p.x);
    words[8] = static_cast<std::uint16_t>(p.y);
    std::vector<std::uint8_t> out;
    // Both strings count with their closing zeros: a four-letter sprite name with no extra text
    // adds 4 + 1 + 0 + 1 = 6 to kPlacementHeaderBytes. A change to the strings pushed below has to
    // be made in this sum too.
    push16(out, static_cast<std::uint16_t>(kPlacementHeaderBytes + p.spriteName.size() + 1 + p.extraText.size() + 1));
    for (std::uint16_t w : words) push16(out, w);
    out.insert(out.end(), p.spriteName.begin(), p.spriteName.end());
    out.push_back(0);
    out.insert(out.end(), p.extraText.begin(), p.extraText.end());
    out.push_back(0);
    return out;
}

std::vector<std::uint8_t> encodePlacements(std::span<const ActorPlacement> placements) {
    std::vector<std::uint8_t> out;
    push16(out, static_cast<std::uint16_t>(placements.size()));
    for (const ActorPlacement& p : placements) {
        // Records differ in length and lie end to end without padding, so the size word that opens
        // each one is what leads to the next.
        const auto record = encodePlacementRecord(p);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

ActorPlacement makePlacement(std::string name, std::int16_t x, std::int16_t y) {
    ActorPlacement p;
    p.spriteName = std::move(name);
    // The coordinates stay in their own fields; encodePlacementRecord copies them into the words
    // when it writes.
    p.x = x;
    p.y = y;
    return p;
}

// The first failure, an oversized map or a sprite that does not encode, drops the whole set, so a
// caller gets a full level or nothing.
std::optional<std::vector<DatWriterEntry>> levelEntries(const Level& level, std::string* error) {
    const MapInfo& info = level.info;
    // A width of 256 would become 0 here, but w and h are not used until the check below has
    // passed.
    const auto w = static_cast<std::uint8_t>(level.widthTiles);
    const auto h = static_cast<std::uint8_t>(level.heightTiles);
    if (level.widthTiles > 255 || level.heightTiles > 255) {
        if (error) *error = "a map is at most 255 x 255 tiles";
        return std::nullopt;
    }
    std::vector<DatWriterEntry> entries;
    entries.push_back(rawEntry(DatKind::MapInfo, level.mapName, encodeMapInfo(info)));
    entries.push_back(rawEntry(
        DatKind::Background, level.mapName,
        encodeBackgroundLayer(w, h, level.backgroundCells, level.widthPixels, level.heightPixels, level.headerWord)));
    entries.push_back(rawEntry(DatKind::Foreground, level.mapName, encodeForegroundLayer(w, h, level.foregroundCells)));

    // Adds a tile set as a pair of entries, pixels and attributes, under one name. A set without a
    // name or without tiles adds neither, so the pair stays together.
    const auto addTiles = [&](const std::string& name, const TileSet& set, std::uint16_t kind,
                              std::uint16_t attributeKind) {
        if (name.empty() || set.count == 0) return;
        entries.push_back(rawEntry(kind, name, set.masked ? encodeMaskedTiles(set.pixels) : encodeTiles(set.pixels)));
        entries.push_back(rawEntry(attributeKind, name, set.attributes));
    };
    addTiles(info.backgroundTileSetName, level.backgroundTiles, DatKind::BackgroundTiles,
             DatKind::BackgroundAttributes);
    addTiles(info.foregroundHighTileSetName, level.foregroundTilesHigh, DatKind::ForegroundTilesHigh,
             DatKind::ForegroundHighAttributes);
    addTiles(info.foregroundLowTileSetName, level.foregroundTilesLow, DatKind::ForegroundTilesLow,
             DatKind::ForegroundLowAttributes);

    if (!info.paletteName.empty())
        entries.push_back(rawEntry(DatKind::Palette, info.paletteName, encodePalette(level.palette)));
    if (!info.spriteListName.empty())
        entries.push_back(rawEntry(DatKind::SpriteList, info.spriteListName, encodeSpriteList(level.spriteListNames)));
    for (const auto& [key, set] : level.sprites) {
        auto bytes = encodeSprite(set.frames, error);
        if (!bytes) {
            // The right-hand side is built in full before the assignment, so the text already in
            // error survives behind the sprite's name.
            if (error) *error = "sprite " + set.name + ": " + *error;
            return std::nullopt;
        }
        // The set's own name goes into the archive; the map key is used when that name is empty.
        entries.push_back(rawEntry(DatKind::Sprite, set.name.empty() ? key : set.name, std::move(*bytes)));
    }
    entries.push_back(rawEntry(DatKind::Placements, level.mapName, encodePlacements(level.placements)));
    return entries;
}

} // namespace romp::authoring
