/*
 * Reads text maps and Tiled maps into the same ParsedMap and lists the map sources of a folder. A
 * text map is first flattened, its includes replaced by their lines, each still carrying its own
 * file and line for messages. One pass then gathers names, legend keys, grid rows and placed
 * actors, and only after it are the grid characters looked up in the legend, so a key may follow
 * the grid that uses it. A Tiled map arrives already decoded and is moved across field by field.
 * Errors stop the work at the first one found.
 */
#include "authoring/MapSource.h"

#include "authoring/LevelWriter.h"
#include "authoring/SourceText.h"
#include "authoring/TiledMap.h"
#include "world/ActorCatalogue.h"
#include "world/CellBits.h"
#include "world/Player.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <system_error>

namespace romp::authoring {
namespace {

// Holds for the tile set, palette and sprite list names; actor names have their own limit of 30.
constexpr std::size_t kMaxEntryName = 31;

// The flags a legend key gives its cells, by name.
struct CellFlag {
    const char* name;
    std::uint16_t bits;
};
constexpr CellFlag kCellFlags[] = {
    {"solid", cell::kAllSolid}, {"left", cell::kSolidLeft},     {"right", cell::kSolidRight},
    {"top", cell::kSolidTop},   {"bottom", cell::kSolidBottom}, {"special", cell::kSpecial},
    {"slope", cell::kSlope},    {"climb", cell::kClimbable},
};

// What one grid character stands for. A key without values is valid and gives cell 0, foreground 0
// and no actor.
struct LegendEntry {
    std::uint16_t cell = 0;
    std::uint8_t foreground = 0;
    std::string actor;
};

// The lines of a map source with its `include FILE` lines replaced by the lines of that file.
bool expandIncludes(const std::filesystem::path& file, std::vector<SourceLine>& out, int depth, std::string* error) {
    const auto text = readLevelSource(file, error);
    if (!text) return false;
    const std::string path = file.generic_string();
    const auto lines = sourceLines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = sourceWords(lines[i]);
        // Acts on every line whose first word is 'include', since nothing is known of grids yet:
        // one between 'grid' and 'end' is expanded too.
        if (w.size() >= 1 && w[0] == "include") {
            if (w.size() != 2) return setError(error, sourcePlace(path, lineNumber) + "expected 'include FILE'");
            // The map itself is depth 0, so files can be included down to depth 4. The limit also
            // ends the recursion when a file includes itself.
            if (depth >= 4) return setError(error, sourcePlace(path, lineNumber) + "includes nested more than 4 deep");
            // Relative to the file holding the include line, which need not be in the map's
            // folder.
            const std::filesystem::path included = file.parent_path() / w[1];
            std::error_code ec;
            // Tested here so that a missing file is reported at the line that asks for it.
            if (!std::filesystem::is_regular_file(included, ec))
                return setError(error, sourcePlace(path, lineNumber) + "cannot open included file '" + w[1] + "'");
            if (!expandIncludes(included, out, depth + 1, error)) return false;
            continue;
        }
        // The line is kept whole, blanks and '#' included, because in a grid those are cells.
        out.push_back({std::string(lines[i]), path, lineNumber});
    }
    return true;
}

// Reads one key line into `legend`. It works on the raw text because splitting into words would
// take a '#' key for a comment. The caller must have seen that the first word is 'key'.
bool parseLegend(const SourceLine& src, std::map<char, LegendEntry>& legend, std::string* error) {
    // "key C value..." where C is one character (a '#' here is the key, not a comment).
    const std::string& t = src.text;
    // Finds the head word itself, since only blanks can stand before it.
    std::size_t p = t.find("key");
    p += 3;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    // The key must be followed by a blank or the end of the line, so 'key ab' is refused, as is
    // 'key' alone.
    if (p >= t.size() || (p + 1 < t.size() && t[p + 1] != ' ' && t[p + 1] != '\t'))
        return setError(error, sourcePlace(src.path, src.line) + "expected 'key C ...' with C one character");
    const char key = t[p];
    // Included files share this legend, so a key they define can't be redefined by the map.
    if (legend.count(key))
        return setError(error, sourcePlace(src.path, src.line) + "key '" + std::string(1, key) + "' given twice");
    LegendEntry e;
    for (const std::string& w : sourceWords(t.substr(p + 1))) {
        long long v = 0;
        // rfind with position 0 is a prefix test: it looks nowhere but at the start of the word.
        if (w.rfind("bg=", 0) == 0) {
            if (!parseWholeNumber(w.substr(3), 0, 511, v))
                return setError(error, sourcePlace(src.path, src.line) + "bg= takes a tile number 0..511");
            // The tile number fills the low nine bits (0..511) and the mask keeps the upper seven,
            // so flags there survive whichever order the values come in. A second bg= replaces the
            // first: 0x2005 with bg=7 becomes 0x2007.
            e.cell = static_cast<std::uint16_t>((e.cell & 0xFE00) | v);
        } else if (w.rfind("fg=", 0) == 0) {
            if (!parseWholeNumber(w.substr(3), 0, 255, v))
                return setError(error, sourcePlace(src.path, src.line) + "fg= takes a foreground value 0..255");
            e.foreground = static_cast<std::uint8_t>(v);
        } else if (w.rfind("actor=", 0) == 0) {
            e.actor = w.substr(6);
            if (e.actor.empty() || e.actor.size() > 30)
                return setError(error,
                                sourcePlace(src.path, src.line) + "actor= takes a sprite name of 1..30 characters");
        } else if (const auto flag = std::find_if(std::begin(kCellFlags), std::end(kCellFlags),
                                                  [&](const CellFlag& f) { return w == f.name; });
                   flag != std::end(kCellFlags)) {
            // Flags add up, so 'left top' sets the bits of both.
            e.cell |= flag->bits;
        } else {
            return setError(error, sourcePlace(src.path, src.line) + "unknown key value '" + w +
                                       "' (bg=N fg=N actor=NAME solid left right top bottom special slope climb)");
        }
    }
    legend.emplace(key, std::move(e));
    return true;
}

// The box height a placed actor gets, so a legend can stand it on the floor of its cell.
std::int32_t actorHeight(const std::string& name, const Level& spriteLevel, std::int32_t& width) {
    const std::string lower = lowerAscii(name);
    // The hero's size comes from the player's constants, not from a sprite.
    if (lower == "main_r" || lower == "main_l") {
        width = kPlayerWidth;
        return kPlayerHeight;
    }
    std::int32_t w = 0;
    std::int32_t h = 0;
    sizeFromSprite(spriteLevel, lower, w, h);
    // The sprite's size is the fallback: the kind's table entry overrides width and height
    // separately, each only where it is above 0.
    const ActorKindInfo& info = actorKindInfo(placementKind(lower));
    if (info.w > 0) w = info.w;
    if (info.h > 0) h = info.h;
    width = w;
    return h;
}

// Whether the game knows an actor of this name: the hero, an actor of its own kind, or one that has
// a sprite of its name to walk with. Any other name would place an invisible walker.
bool knownActor(const std::string& name, const Level& spriteLevel) {
    const std::string lower = lowerAscii(name);
    if (lower == "main_r" || lower == "main_l") return true;
    // GenericWalker is the kind that needs a sprite of the actor's name; the other kinds are
    // accepted without one.
    return placementKind(lower) != ActorKind::GenericWalker || spriteLevel.findSprite(lower) != nullptr;
}

} // namespace

std::optional<ParsedMap> parseMap(const std::filesystem::path& file, const Level& spriteLevel, std::string* error) {
    std::vector<SourceLine> lines;
    if (!expandIncludes(file, lines, 0, error)) return std::nullopt;
    ParsedMap map;
    map.name = file.stem().string();
    std::map<char, LegendEntry> legend;
    std::vector<SourceLine> grid;
    // Returns an empty result so that a failing check can report and leave in one statement.
    auto err = [&](const SourceLine& s, const std::string& message) {
        setError(error, sourcePlace(s.path, s.line) + message);
        return std::optional<ParsedMap>();
    };
    std::size_t i = 0;
    // Kept apart from `grid` so that a second grid is refused even when the first had no rows.
    bool gridSeen = false;
    for (; i < lines.size(); ++i) {
        const SourceLine& s = lines[i];
        const auto w = sourceWords(s.text);
        if (w.empty()) continue;
        const std::string& head = w[0];
        if (head == "key") {
            if (!parseLegend(s, legend, error)) return std::nullopt;
            continue;
        }
        if (head == "grid") {
            if (gridSeen) return err(s, "a map has one grid");
            gridSeen = true;
            // Advances the outer index: rows are taken raw, without skipping blank lines or
            // comments, and the loop stops on the 'end' line, which the outer ++i then passes.
            for (++i; i < lines.size(); ++i) {
                std::string row = lines[i].text;
                // Compared as words, so an indented 'end' closes the grid too.
                if (sourceWords(row) == std::vector<std::string>{"end"}) break;
                grid.push_back(lines[i]);
            }
            if (i >= lines.size()) return err(s, "the grid has no 'end' line");
            continue;
        }
        if (head == "place") {
            long long x = 0;
            long long y = 0;
            // The word count is tested first, so w[1] to w[3] exist when they are read. The ranges
            // are those of a 16-bit word, which makes the casts below lossless.
            if ((w.size() != 4 && w.size() != 5) || w[1].size() > 30 || !parseWholeNumber(w[2], -32768, 32767, x) ||
                !parseWholeNumber(w[3], -32768, 32767, y))
                return err(s, "expected 'place NAME X Y [EXTRA]' with X and Y in pixels");
            if (!knownActor(w[1], spriteLevel))
                return err(s, "unknown actor '" + w[1] + "' (no actor of that kind and no sprite of that name)");
            ActorPlacement p = makePlacement(w[1], static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
            if (w.size() == 5) p.extraText = w[4];
            map.placements.push_back(std::move(p));
            continue;
        }
        // The remaining lines all take exactly one name. This comes before the word itself is
        // checked, so an unknown word with the wrong count gets this message.
        if (w.size() != 2) return err(s, "expected '" + head + " NAME'");
        if (w[1].size() > kMaxEntryName) return err(s, "a name holds at most 31 characters");
        if (head == "tiles") {
            map.info.backgroundTileSetName = w[1];
            // When the line is repeated the last name wins in `info`, but each use is recorded.
            // The index is 0 for background, 1 for high and 2 for low, as in parseTiledMap.
            map.tileSetUses[0].push_back({w[1], s});
        } else if (head == "high") {
            map.info.foregroundHighTileSetName = w[1];
            map.tileSetUses[1].push_back({w[1], s});
        } else if (head == "low") {
            map.info.foregroundLowTileSetName = w[1];
            map.tileSetUses[2].push_back({w[1], s});
        } else if (head == "palette") {
            map.info.paletteName = w[1];
            map.paletteUse = s;
        } else if (head == "sprites") {
            map.info.spriteListName = w[1];
            map.spriteListUse = s;
        } else {
            return err(s, "unknown line '" + head + "' (tiles high low palette sprites key grid place include)");
        }
    }
    // Refusing a grid without rows here is what makes grid.front() below valid.
    if (!gridSeen || grid.empty()) {
        setError(error, file.generic_string() + ":1: the map has no grid (a 'grid' line, rows, then 'end')");
        return std::nullopt;
    }
    if (map.info.backgroundTileSetName.empty()) {
        setError(error, file.generic_string() + ":1: the map names no background tile set ('tiles NAME')");
        return std::nullopt;
    }
    // The first row sets the width that the other rows must match; trailing blanks count as cells.
    map.width = static_cast<int>(grid.front().text.size());
    map.height = static_cast<int>(grid.size());
    // The layer encoders take width and height as one byte each, hence 255.
    if (map.width < 1 || map.width > 255 || map.height > 255)
        return err(grid.front(), "a map is 1..255 cells wide and at most 255 high");
    std::vector<ActorPlacement> legendPlacements;
    for (int row = 0; row < map.height; ++row) {
        const SourceLine& s = grid[static_cast<std::size_t>(row)];
        if (static_cast<int>(s.text.size()) != map.width)
            return err(s, "row is " + std::to_string(s.text.size()) + " cells wide, the first row " +
                              std::to_string(map.width));
        for (int col = 0; col < map.width; ++col) {
            const char c = s.text[static_cast<std::size_t>(col)];
            const auto it = legend.find(c);
            if (it == legend.end())
                return err(s, "column " + std::to_string(col + 1) + ": no key for '" + std::string(1, c) + "'");
            // Cells are appended row by row, so (col, row) is at row * width + col in both layers.
            map.cells.push_back(it->second.cell);
            map.foreground.push_back(it->second.foreground);
            if (!it->second.actor.empty()) {
                if (!knownActor(it->second.actor, spriteLevel))
                    return err(s, "column " + std::to_string(col + 1) + ": unknown actor '" + it->second.actor +
                                      "' (no actor of that kind and no sprite of that name)");
                std::int32_t w = 0;
                const std::int32_t h = actorHeight(it->second.actor, spriteLevel, w);
                // Centres the actor in its 16-pixel cell: width 10 in column 3 gives 48 + 3 = 51.
                // A wider actor spreads to both sides, width 24 giving 48 - 4 = 44, but in column
                // 0 its -4 is raised to 0.
                const int x = std::max(0, col * 16 + (16 - w) / 2);
                // Puts the actor's bottom edge on the cell's lower edge: height 20 in row 2 gives
                // 48 - 20 = 28. An actor taller than the space above gets a negative y.
                const int y = (row + 1) * 16 - h;
                legendPlacements.push_back(
                    makePlacement(it->second.actor, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
            }
        }
    }
    // The hero's start comes first so that it is found whatever else the map places.
    map.placements.insert(map.placements.begin(), legendPlacements.begin(), legendPlacements.end());
    // Stable, so the rest keep their order: legend actors row by row, then the 'place' lines. If
    // both give a hero, the legend's comes first.
    std::stable_partition(map.placements.begin(), map.placements.end(), [](const ActorPlacement& p) {
        const std::string lower = lowerAscii(p.spriteName);
        return lower == "main_r" || lower == "main_l";
    });
    // At most 255 * 16 = 4080, well within 16 bits.
    map.widthPixels = static_cast<std::uint16_t>(map.width * 16);
    map.heightPixels = static_cast<std::uint16_t>(map.height * 16);
    return map;
}

// Takes the decoded map as it stands: unlike parseMap, it does not look up actor names or reorder
// placements.
std::optional<ParsedMap> parseTiledMap(const std::filesystem::path& file, std::string* error) {
    auto tiled = readTiledMap(file, error);
    if (!tiled) return std::nullopt;
    ParsedMap map;
    map.name = file.stem().string();
    map.info = std::move(tiled->info);
    map.cells = std::move(tiled->cells);
    map.foreground = std::move(tiled->foreground);
    map.width = tiled->width;
    map.height = tiled->height;
    map.widthPixels = tiled->widthPixels;
    map.heightPixels = tiled->heightPixels;
    map.headerWord = tiled->headerWord;
    map.placements = std::move(tiled->placements);
    const std::string path = file.generic_string();
    // Points into map.info, so it must follow the move above. The order has to match the indices
    // of tileSetUses.
    const std::string* names[3] = {&map.info.backgroundTileSetName, &map.info.foregroundHighTileSetName,
                                   &map.info.foregroundLowTileSetName};
    // A line number of 0 means there is no place to report, so no use is recorded. The text stays
    // empty because only path and line are filled in for messages.
    for (int use = 0; use < 3; ++use)
        if (tiled->tileSetLines[use] > 0)
            map.tileSetUses[use].push_back({*names[use], {"", path, tiled->tileSetLines[use]}});
    if (tiled->paletteLine > 0) map.paletteUse = SourceLine{"", path, tiled->paletteLine};
    if (tiled->spriteListLine > 0) map.spriteListUse = SourceLine{"", path, tiled->spriteListLine};
    return map;
}

// Lists the folder's sources and fails if two of them would give the same map name.
std::optional<std::vector<std::filesystem::path>> mapSources(const std::filesystem::path& folder, std::string* error) {
    auto maps = sourceFilesWithExtension(folder, ".map", error);
    if (!maps) return std::nullopt;
    const auto tiled = sourceFilesWithExtension(folder, ".tmx", error);
    if (!tiled) return std::nullopt;
    for (const std::filesystem::path& t : *tiled) {
        std::filesystem::path asText = t;
        asText.replace_extension(".map");
        // 'cave.tmx' is looked up as 'cave.map' in the same folder; finding it means the map has
        // two sources.
        if (std::find(maps->begin(), maps->end(), asText) != maps->end()) {
            setError(error, t.generic_string() + ":1: the map '" + t.stem().string() + "' also has a text source, " +
                                asText.filename().string() + "; keep one of them");
            return std::nullopt;
        }
        maps->push_back(t);
    }
    // Takes the path by value, so the list keeps the real extensions. It matters for names with
    // dots: 'a.tmx' sorts as 'a.map', before 'a.n.map', where a plain sort would put it after.
    auto key = [](std::filesystem::path p) { return p.replace_extension(".map"); };
    std::sort(maps->begin(), maps->end(),
              [&](const std::filesystem::path& a, const std::filesystem::path& b) { return key(a) < key(b); });
    return maps;
}

} // namespace romp::authoring
