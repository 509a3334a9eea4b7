#include "level/LevelLoader.h"

#include "archive/ByteReader.h"

#include <algorithm>

namespace romp {

namespace {

std::optional<Level> fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return std::nullopt;
}

std::span<const std::uint8_t> bytesOf(const std::optional<std::vector<std::uint8_t>>& entry) {
    return entry ? std::span<const std::uint8_t>(*entry) : std::span<const std::uint8_t>();
}

// Map info (kind 0): six 31-byte names and one 8-byte name.
std::optional<MapInfo> parseMapInfo(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMapInfoBytes) return std::nullopt;
    ByteReader in(bytes);
    MapInfo info;
    info.backgroundTileSetName = in.fixedString(kMapNameWidth);
    info.foregroundHighTileSetName = in.fixedString(kMapNameWidth);
    info.foregroundLowTileSetName = in.fixedString(kMapNameWidth);
    info.spriteListName = in.fixedString(kMapNameWidth);
    info.paletteName = in.fixedString(kMapNameWidth);
    info.spareName = in.fixedString(kMapNameWidth);
    info.spareShortName = in.fixedString(kSpareShortNameWidth);
    return info;
}

// Background layer (kind 1): header of five values, then one word per cell.
bool parseBackgroundLayer(std::span<const std::uint8_t> bytes, Level& level) {
    if (bytes.size() < kLayerHeaderBytes) return false;
    ByteReader in(bytes);
    const std::uint8_t width = in.u8();
    const std::uint8_t height = in.u8();
    const std::size_t cells = std::size_t{width} * height;
    if (bytes.size() < kLayerHeaderBytes + 2 * cells) return false;
    level.widthTiles = width;
    level.heightTiles = height;
    level.headerWord = in.u16();
    level.widthPixels = in.u16();
    level.heightPixels = in.u16();
    level.backgroundCells.resize(cells);
    for (std::uint16_t& cell : level.backgroundCells) cell = in.u16();
    return in.ok();
}

// Foreground layer (kind 2): two skipped bytes, then one byte per cell; short or absent = all zero.
void parseForegroundLayer(std::span<const std::uint8_t> bytes, Level& level) {
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    level.foregroundCells.assign(cells, 0);
    if (bytes.size() >= cells + 2) std::copy_n(bytes.begin() + 2, cells, level.foregroundCells.begin());
}

// Sprite list (kind 6): a whole number of 31-byte name fields; empty fields are skipped.
std::optional<std::vector<std::string>> parseSpriteList(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % kMapNameWidth != 0) return std::nullopt;
    ByteReader in(bytes);
    std::vector<std::string> names;
    while (!in.atEnd()) {
        std::string name = in.fixedString(kMapNameWidth);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Text from `pos` to the first zero byte or `end`; `pos` ends on that zero byte (or `end`).
std::string zeroEndedText(std::span<const std::uint8_t> bytes, std::size_t& pos, std::size_t end) {
    const std::size_t start = pos;
    while (pos < end && bytes[pos] != 0) ++pos;
    return std::string(reinterpret_cast<const char*>(bytes.data() + start), pos - start);
}

// Placements (kind 7): two skipped bytes, then length-prefixed records. Malformed = nothing at all.
std::optional<std::vector<ActorPlacement>> parsePlacements(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2) return std::nullopt;
    std::vector<ActorPlacement> placements;
    std::size_t pos = 2;
    while (bytes.size() - pos >= 2) {
        ByteReader in(bytes.subspan(pos));
        const std::size_t length = in.u16();
        if (length < kPlacementHeaderBytes || length > bytes.size() - pos) return std::nullopt;
        ActorPlacement p;
        for (std::uint16_t& w : p.words) w = in.u16();
        p.kindWord = static_cast<std::int16_t>(p.words[3]); // byte offset 8
        p.x = static_cast<std::int16_t>(p.words[6]);        // byte offset 14
        p.y = static_cast<std::int16_t>(p.words[8]);        // byte offset 18
        const std::size_t end = pos + length;
        std::size_t text = pos + kPlacementHeaderBytes;
        p.spriteName = zeroEndedText(bytes, text, end);
        if (text < end) {
            ++text; // past the zero byte ending the name
            p.extraText = zeroEndedText(bytes, text, end);
        }
        placements.push_back(std::move(p));
        pos = end;
    }
    return placements;
}

// Decodes kind 64 under `name` (as written) and stores it under its lower-case key.
void loadSprite(const DatArchive& archive, const std::string& name, Level& level) {
    const auto bytes = archive.read(DatKind::Sprite, name);
    if (!bytes) return;
    auto set = decodeSprite(name, *bytes);
    if (set) level.sprites.insert_or_assign(lowerAscii(name), std::move(*set));
}

} // namespace

std::optional<Palette> decodePalette(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kPaletteBytes) return std::nullopt;
    Palette p;
    for (std::size_t i = 0; i < 16; ++i) {
        p.egaRegisters[i] = bytes[i];
        p.colours[i] = egaColourToArgb(bytes[i]);
    }
    p.egaRegisters[16] = bytes.size() > kPaletteBytes ? bytes[kPaletteBytes] : 0;
    p.borderColour = egaColourToArgb(p.egaRegisters[16]);
    return p;
}

std::optional<Level> loadLevel(const DatArchive& archive, const std::string& mapName, std::string* error) {
    // 1. Map info.
    const auto infoBytes = archive.read(DatKind::MapInfo, mapName);
    if (!infoBytes) return fail(error, "Missing .mif for map: " + mapName);
    auto info = parseMapInfo(*infoBytes);
    if (!info) return fail(error, "Invalid .mif for map: " + mapName);

    // 2, 3. The two cell layers.
    Level level;
    level.mapName = mapName;
    level.info = std::move(*info);
    const auto backgroundBytes = archive.read(DatKind::Background, mapName);
    if (!backgroundBytes) return fail(error, "Missing .mbg for map: " + mapName);
    if (!parseBackgroundLayer(*backgroundBytes, level)) return fail(error, "Invalid .mbg/.mfg for map: " + mapName);
    parseForegroundLayer(bytesOf(archive.read(DatKind::Foreground, mapName)), level);

    // 4. Palette, or the default one.
    level.palette = defaultPalette();
    if (!level.info.paletteName.empty()) {
        const auto bytes = archive.read(DatKind::Palette, level.info.paletteName);
        if (bytes)
            if (auto palette = decodePalette(*bytes)) level.palette = *palette;
    }

    // 5. Background tiles: required when named.
    const std::string& bgName = level.info.backgroundTileSetName;
    if (!bgName.empty()) {
        const auto graphics = archive.read(DatKind::BackgroundTiles, bgName);
        if (!graphics) return fail(error, "Missing .tbg: " + bgName);
        const auto attributes = archive.read(DatKind::BackgroundAttributes, bgName);
        auto tiles = decodeTiles(*graphics, bytesOf(attributes));
        if (!tiles) return fail(error, "Invalid .tbg: " + bgName);
        level.backgroundTiles = std::move(*tiles);
    }

    // 6, 7. The two foreground sets: optional, empty when absent or malformed.
    const auto loadMasked = [&](const std::string& name, std::uint16_t graphicsKind, std::uint16_t attributeKind,
                                TileSet& out) {
        if (name.empty()) return;
        const auto graphics = archive.read(graphicsKind, name);
        if (!graphics) return;
        const auto attributes = archive.read(attributeKind, name);
        if (auto tiles = decodeMaskedTiles(*graphics, bytesOf(attributes))) out = std::move(*tiles);
    };
    loadMasked(level.info.foregroundHighTileSetName, DatKind::ForegroundTilesHigh, DatKind::ForegroundHighAttributes,
               level.foregroundTilesHigh);
    loadMasked(level.info.foregroundLowTileSetName, DatKind::ForegroundTilesLow, DatKind::ForegroundLowAttributes,
               level.foregroundTilesLow);

    // 8. Preloaded sprites of the sprite list; a later duplicate replaces an earlier one.
    if (!level.info.spriteListName.empty()) {
        const auto listBytes = archive.read(DatKind::SpriteList, level.info.spriteListName);
        if (listBytes)
            if (auto names = parseSpriteList(*listBytes)) {
                level.spriteListNames = std::move(*names);
                for (const std::string& name : level.spriteListNames) loadSprite(archive, name, level);
            }
    }

    // 9. Placements, and the sprites they name that are not loaded yet.
    if (const auto placementBytes = archive.read(DatKind::Placements, mapName))
        if (auto placements = parsePlacements(*placementBytes)) {
            level.placements = std::move(*placements);
            for (const ActorPlacement& p : level.placements) {
                const std::string key = lowerAscii(p.spriteName);
                if (!key.empty() && level.sprites.find(key) == level.sprites.end())
                    loadSprite(archive, p.spriteName, level);
            }
        }

    return level;
}

} // namespace romp
