/*
 * Converts levels to Tiled map files and reads such maps back into cells, foreground values,
 * placements and names. Export draws four tilesets, writes each as an image and a .tsx file, and
 * then writes the .tmx map that refers to them. Reading goes from the map's attributes to its
 * properties, then the tilesets, then the layers, because tile numbers mean nothing until the
 * tilesets are known. Both directions share the tile size, the table of flags and the tileset
 * names, so a change to one of these must suit both. Without ROMP_HAVE_TMX the entry points just
 * report that support is absent.
 */
#include "authoring/TiledMap.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "display/Png.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <system_error>

#ifdef ROMP_HAVE_TMX
#include <pugixml.hpp>
#include <zlib.h>
#ifdef ROMP_HAVE_ZSTD
#include <zstd.h>
#endif
#endif

namespace romp::authoring {

// Fixed when the program is built, so a caller can ask before it offers or tries a Tiled map.
bool tiledMapsAvailable() {
#ifdef ROMP_HAVE_TMX
    return true;
#else
    return false;
#endif
}

// Both macros are needed because zstd.h is included inside the Tiled branch alone.
bool tiledZstdLayersAvailable() {
#if defined(ROMP_HAVE_TMX) && defined(ROMP_HAVE_ZSTD)
    return true;
#else
    return false;
#endif
}

#ifndef ROMP_HAVE_TMX

std::optional<TiledMapData> readTiledMap(const std::filesystem::path& file, std::string* error) {
    if (error) *error = file.generic_string() + ": " + kNoTiledMapSupport;
    return std::nullopt;
}

// The bytes are ignored here; `file` serves to name the map in the message.
std::optional<TiledMapData> readTiledMapText(std::span<const std::uint8_t>, const std::filesystem::path& file,
                                             std::string* error) {
    return readTiledMap(file, error);
}

bool exportTiledMap(const Level&, const std::filesystem::path&, std::string* error) {
    if (error) *error = kNoTiledMapSupport;
    return false;
}

#else

namespace {

namespace fs = std::filesystem;

constexpr int kTile = 16;
constexpr int kColumns = 16; // tiles per row of every tileset image
// A background cell has 16 bits: the low 9 are the tile number, giving 512 tiles, and the upper 7
// are flags, giving 128 combinations.
constexpr std::uint32_t kBackgroundTiles = 512;
constexpr std::uint32_t kFlagTiles = 128;
// The foreground byte is split in halves: values below 128 belong to the low set, the rest to the
// high set.
constexpr std::uint32_t kForegroundTiles = 128;
constexpr std::size_t kMaxName = 31;
constexpr std::size_t kMaxShortName = 8;
// Applies to each file by itself, the map as well as an external tileset.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Tiled's flip and rotation bits in the high end of a tile number.
constexpr std::uint32_t kFlipBits = 0xF0000000u;

// The flag bits of a background cell in the order of their properties.
struct FlagName {
    const char* name;
    std::uint16_t bit;
};
// These are bits 9 to 15, so a flag bit shifted right by 9 is the number of the tile that shows
// that flag alone: "left" is tile 1, "slope" is 0x4000 >> 9 = 32. Export writes the properties in
// this order, and reading requires all of them on a tile that is used.
constexpr FlagName kFlags[] = {{"left", 0x0200},    {"right", 0x0400}, {"top", 0x0800},  {"bottom", 0x1000},
                               {"special", 0x2000}, {"slope", 0x4000}, {"climb", 0x8000}};
// The four faces together: 0x0200 + 0x0400 + 0x0800 + 0x1000.
constexpr std::uint16_t kSolidBits = 0x1E00;

// Returns false so that a function with a bool result can end with `return fail(...)`; `error` may
// be null.
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Export

// Tile pictures are drawn into one tileset image of kColumns tiles per row.
struct TileImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels; // 0..15, 255 transparent

    // The number of rows is rounded up: 128 tiles make 8 rows, an image of 256 x 128. The members
    // width and height are declared before `pixels`, whose size is worked out from them, so their
    // order must stay. All pixels start out transparent.
    explicit TileImage(std::uint32_t tiles)
        : width(kColumns * kTile), height((tiles + kColumns - 1) / kColumns * kTile),
          pixels(static_cast<std::size_t>(width) * height, 255) {}

    // Tile 18 lies in column 2 of row 1, so its pixel (3, 2) is image pixel (35, 18). Callers must
    // keep x and y within 0..15 and the tile below the number given to the constructor.
    void set(std::uint32_t tile, int x, int y, std::uint8_t value) {
        const std::uint32_t px = tile % kColumns * kTile + static_cast<std::uint32_t>(x);
        const std::uint32_t py = tile / kColumns * kTile + static_cast<std::uint32_t>(y);
        pixels[static_cast<std::size_t>(py) * width + px] = value;
    }
    // `index` counts tiles in the source set and `tile` places in the image. The caller makes sure
    // that `index` is below the set's count.
    void copyTile(std::uint32_t tile, const TileSet& tiles, std::uint32_t index) {
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x)
                set(tile, x, y,
                    tiles.pixels[static_cast<std::size_t>(index) * 256 + static_cast<std::size_t>(y * kTile + x)]);
    }
};

// Digits of 3 x 5 pixels, one row per byte, bit 2 the leftmost pixel: numbers for the tiles that a
// set does not draw (markers, tile numbers beyond the set), so they can be seen and told apart.
constexpr std::uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7},
                                         {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
                                         {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Each digit takes 3 columns and a gap, less the gap after the last one: "300" is 11 pixels wide
// and starts at column 2. A filled box of colour 0, one pixel larger on each side, is drawn first
// so that the digits in colour 15 stand out on a transparent tile. Three digits fit within the
// tile, enough for the numbers up to 511 used here.
void drawNumber(TileImage& image, std::uint32_t tile, unsigned number) {
    const std::string text = std::to_string(number);
    const int width = static_cast<int>(text.size()) * 4 - 1;
    const int left = (kTile - width) / 2;
    for (int y = 4; y < 11; ++y)
        for (int x = left - 1; x <= left + width; ++x) image.set(tile, x, y, 0);
    for (std::size_t d = 0; d < text.size(); ++d)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[text[d] - '0'][row] & (4 >> col))
                    image.set(tile, left + static_cast<int>(d) * 4 + col, 5 + row, 15);
}

// The picture of one combination of flags: solid faces as edges, special as a dot in the middle,
// slope as a diagonal, climb as two rails.
void drawFlags(TileImage& image, std::uint32_t tile, std::uint16_t flags) {
    // The slope runs from the bottom left, (0, 15), to the top right, (15, 0). The climb rails at
    // columns 4 and 11 are joined by rungs on rows 2, 6, 10 and 14. Combination 0 draws nothing
    // and stays transparent.
    for (int i = 0; i < kTile; ++i) {
        if (flags & 0x0200) image.set(tile, 0, i, 12);
        if (flags & 0x0400) image.set(tile, 15, i, 12);
        if (flags & 0x0800) image.set(tile, i, 0, 12);
        if (flags & 0x1000) image.set(tile, i, 15, 12);
        if (flags & 0x4000) image.set(tile, i, 15 - i, 10);
        if (flags & 0x8000) {
            image.set(tile, 4, i, 11);
            image.set(tile, 11, i, 11);
            if (i % 4 == 2)
                for (int x = 5; x < 11; ++x) image.set(tile, x, i, 11);
        }
    }
    // Drawn after the loop so that the dot stays visible where it covers a rung or the slope.
    if (flags & 0x2000)
        for (int y = 6; y < 10; ++y)
            for (int x = 6; x < 10; ++x) image.set(tile, x, y, 14);
}

// No type attribute is written, which Tiled takes to mean a string.
void addProperty(pugi::xml_node properties, const char* name, const std::string& value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("value") = value.c_str();
}
// Takes the byte and 16-bit fields of a level too, since they widen to long long without loss.
void addProperty(pugi::xml_node properties, const char* name, long long value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("type") = "int";
    p.append_attribute("value") = value;
}
void addBoolProperty(pugi::xml_node properties, const char* name, bool value) {
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("type") = "bool";
    p.append_attribute("value") = value ? "true" : "false";
}

std::string documentText(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, " ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Must be called on a new document before the root element is added, because an XML declaration
// has to come first.
pugi::xml_node declare(pugi::xml_document& doc) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    return decl;
}

// One tileset file and its image. `tileProperties` adds the properties of tile `id` (none when it
// adds nothing).
template <typename Properties>
bool writeTileset(const fs::path& outDir, const std::string& stem, const char* name, const TileImage& image,
                  std::uint32_t tiles, const Palette& palette, Properties tileProperties, std::string* error) {
    // The palette's colours, and no colour at all (alpha 0) where a pixel is transparent.
    std::vector<std::uint32_t> argb(image.pixels.size());
    // 255 has to be tested before the mask, since 255 & 0x0F is 15 and would turn transparent
    // pixels into the last colour. The mask keeps the index within the 16 colours, and 0xFF000000
    // makes the pixel fully opaque.
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = image.pixels[i] == 255 ? 0u : palette.colours[image.pixels[i] & 0x0Fu] | 0xFF000000u;
    // The image is encoded and written before the .tsx, so a fault here ends the function before a
    // tileset file is written that refers to it.
    const auto png = encodeRgbaPng(static_cast<int>(image.width), static_cast<int>(image.height), argb, error);
    if (!png) return false;
    if (!writeFileSafely(outDir / (stem + ".png"), *png, error)) return false;

    pugi::xml_document doc;
    declare(doc);
    pugi::xml_node ts = doc.append_child("tileset");
    ts.append_attribute("version") = "1.8";
    ts.append_attribute("name") = name;
    ts.append_attribute("tilewidth") = kTile;
    ts.append_attribute("tileheight") = kTile;
    ts.append_attribute("tilecount") = tiles;
    ts.append_attribute("columns") = kColumns;
    pugi::xml_node img = ts.append_child("image");
    img.append_attribute("source") = (stem + ".png").c_str();
    img.append_attribute("width") = image.width;
    img.append_attribute("height") = image.height;
    // The callback fills a scratch element, which is copied into the tileset only when it received
    // something. Tiles without properties thus get no <tile> element, and readers find nothing
    // listed for them.
    for (std::uint32_t id = 0; id < tiles; ++id) {
        pugi::xml_document scratch;
        pugi::xml_node props = scratch.append_child("properties");
        tileProperties(id, props);
        if (!props.first_child()) continue;
        pugi::xml_node tile = ts.append_child("tile");
        tile.append_attribute("id") = id;
        tile.append_copy(props);
    }
    return writeFileSafely(outDir / (stem + ".tsx"), documentText(doc), error);
}

// The CSV rows of a layer, one map row per line.
std::string csvData(int width, int height, const std::vector<std::uint32_t>& gids) {
    // Cells 1, 2, 3, 4 in a map of 2 x 2 give "\n1,2,\n3,4\n": each number but the last is
    // followed by a comma, also at the end of a row.
    std::string out = "\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out += std::to_string(gids[static_cast<std::size_t>(y * width + x)]);
            if (x + 1 < width || y + 1 < height) out += ',';
        }
        out += '\n';
    }
    return out;
}

// `gids` must hold width * height numbers, row by row. The new node is returned so that the caller
// can add further attributes, as export does with the opacity of the flags.
pugi::xml_node addTileLayer(pugi::xml_node map, int id, const char* name, int width, int height,
                            const std::vector<std::uint32_t>& gids) {
    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = id;
    layer.append_attribute("name") = name;
    layer.append_attribute("width") = width;
    layer.append_attribute("height") = height;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.append_child(pugi::node_pcdata).set_value(csvData(width, height, gids).c_str());
    return layer;
}

// A map name becomes a file name: refuse what would leave the folder or is not a name there.
bool safeFileStem(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The bytes are taken as unsigned so that those above 127, which occur in UTF-8 names, do not
    // look negative and fail the test for control characters.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || c == 127)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

// Messages name the file and the line of the element they are about.
struct Source {
    std::string path;
    std::vector<std::size_t> lineStarts;

    void index(std::span<const std::uint8_t> bytes) {
        lineStarts.assign(1, 0);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') lineStarts.push_back(i + 1);
    }
    int lineOf(std::ptrdiff_t offset) const {
        if (offset < 0) return 1;
        const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<std::size_t>(offset));
        return static_cast<int>(it - lineStarts.begin());
    }
    int lineOf(pugi::xml_node node) const { return lineOf(node.offset_debug()); }
    std::string at(pugi::xml_node node) const { return path + ":" + std::to_string(lineOf(node)) + ": "; }
};

// The line index is built before parsing because a parse error already needs it for its message.
// load_buffer makes its own copy, so `bytes` need not outlive the call.
bool parseXml(std::span<const std::uint8_t> bytes, pugi::xml_document& doc, Source& source, std::string* error) {
    source.index(bytes);
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        return fail(error, source.path + ":" + std::to_string(source.lineOf(parsed.offset)) + ": not an XML file (" +
                               parsed.description() + ")");
    return true;
}

bool loadXml(const fs::path& file, pugi::xml_document& doc, Source& source, std::string* error) {
    // Set before the read so that a failed open can already name the file.
    source.path = file.generic_string();
    FileReadFault fault = FileReadFault::None;
    const auto bytes = readFileBytes(file, kMaxFileBytes, error, &fault);
    if (!bytes) {
        // Replaces the reader's message for this one fault; with other faults the message set by
        // readFileBytes stays.
        if (fault == FileReadFault::CannotOpen) fail(error, source.path + ": cannot open");
        return false;
    }
    return parseXml(*bytes, doc, source, error);
}

// Line breaks are trimmed as well because a CSV item at the start of a row carries the break
// before it: "\n17" reads as 17. The rest of the text must be used in full, so "12a" fails, though
// `value` may by then have been changed.
bool parseWhole(std::string_view text, long long& value) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty()) return false;
    const char* begin = text.data();
    if (*begin == '+') ++begin;
    const auto r = std::from_chars(begin, text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A property's value: the attribute, or the element's text for Tiled's multi-line strings.
std::string propertyValue(pugi::xml_node p) {
    if (pugi::xml_attribute a = p.attribute("value")) return a.value();
    return p.child_value();
}

struct Property {
    std::string value;
    std::string type;
    pugi::xml_node node;
};

// An owner without <properties> gives an empty map, since pugixml lets a null node be walked as if
// it had no children. When a name occurs twice the last one stands. The stored nodes belong to the
// owner's document and are valid as long as it lives.
std::map<std::string, Property> propertiesOf(pugi::xml_node owner) {
    std::map<std::string, Property> out;
    for (pugi::xml_node p : owner.child("properties").children("property"))
        out[p.attribute("name").value()] = Property{propertyValue(p), p.attribute("type").value(), p};
    return out;
}

// Returns false for any other spelling and then leaves `value` as it was; the caller decides
// whether that is an error.
bool readBool(const Property& p, bool& value) {
    if (p.value == "true" || p.value == "1") {
        value = true;
        return true;
    }
    if (p.value == "false" || p.value == "0") {
        value = false;
        return true;
    }
    return false;
}

// One tileset of the map: its first tile number, name, size and the properties of its tiles.
struct Tileset {
    std::uint32_t firstGid = 0;
    std::string name;
    std::uint32_t count = 0;
    // The map's path and line table for an embedded tileset, the .tsx file's own for an external
    // one, so that messages point into the file where the element stands.
    Source source;
    pugi::xml_node element; // the <tileset> element that describes the tiles
    // Keyed by the number within the tileset, not by the map-wide one, and holding just the tiles
    // that have a <tile> element.
    std::map<std::uint32_t, pugi::xml_node> tiles;
    std::shared_ptr<pugi::xml_document> doc; // keeps an external tileset's nodes alive
};

bool readTilesets(const fs::path& mapFile, pugi::xml_node map, const Source& mapSource, std::vector<Tileset>& out,
                  std::string* error) {
    for (pugi::xml_node ts : map.children("tileset")) {
        Tileset t;
        long long first = 0;
        // The upper limit is the lowest of the flip bits, so a first number can never be mistaken
        // for a flipped tile.
        if (!parseWhole(ts.attribute("firstgid").value(), first) || first < 1 || first >= 0x10000000)
            return fail(error, mapSource.at(ts) + "a tileset without a valid firstgid");
        t.firstGid = static_cast<std::uint32_t>(first);
        pugi::xml_node body = ts;
        t.source = mapSource;
        if (pugi::xml_attribute src = ts.attribute("source")) {
            t.doc = std::make_shared<pugi::xml_document>();
            // The source path is taken relative to the folder of the map file, not to the working
            // folder.
            const fs::path file = mapFile.parent_path() / fs::path(std::string(src.value()));
            std::string why;
            // The reason is gathered in `why` first, so the final message can name the line in the
            // map that refers to the tileset and then what went wrong with the tileset itself.
            if (!loadXml(file, *t.doc, t.source, &why))
                return fail(error, mapSource.at(ts) + "cannot read the tileset '" + src.value() + "': " + why);
            body = t.doc->child("tileset");
            if (!body) return fail(error, t.source.path + ":1: not a Tiled tileset");
        }
        t.element = body;
        t.name = body.attribute("name").value();
        long long count = 0;
        if (!parseWhole(body.attribute("tilecount").value(), count) || count < 0 || count > 0x10000000)
            return fail(error, t.source.at(body) + "the tileset '" + t.name + "' gives no tilecount");
        t.count = static_cast<std::uint32_t>(count);
        long long w = 0;
        long long h = 0;
        if (!parseWhole(body.attribute("tilewidth").value(), w) ||
            !parseWhole(body.attribute("tileheight").value(), h) || w != kTile || h != kTile)
            return fail(error, t.source.at(body) + "the tileset '" + t.name + "' must have tiles of 16 x 16 pixels");
        for (pugi::xml_node tile : body.children("tile")) {
            long long id = 0;
            // An entry whose id is missing, not a number or outside the tile count is passed over
            // without an error.
            if (parseWhole(tile.attribute("id").value(), id) && id >= 0 && id < count)
                t.tiles[static_cast<std::uint32_t>(id)] = tile;
        }
        out.push_back(std::move(t));
    }
    // tilesetOf relies on this order: it takes the last set that starts at or before the tile
    // number.
    std::sort(out.begin(), out.end(), [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
    return true;
}

// The tileset holding `gid` and the tile's number in it; null when no tileset holds it.
const Tileset* tilesetOf(const std::vector<Tileset>& sets, std::uint32_t gid, std::uint32_t& id) {
    // With sets starting at 1, 513, 641 and 769, tile number 645 falls in the third and becomes
    // its tile 4. A number past the end of the set found, such as 900 when the last set holds 128
    // tiles, belongs to no tileset. `id` is set on success alone.
    const Tileset* found = nullptr;
    for (const Tileset& t : sets)
        if (t.firstGid <= gid) found = &t;
    if (!found || gid - found->firstGid >= found->count) return nullptr;
    id = gid - found->firstGid;
    return found;
}

// Each character adds 6 bits to `acc`, and a byte is taken from the top as soon as 8 are waiting.
// "AQAAAA==" brings 36 bits, giving the bytes 1, 0, 0, 0 and 4 bits that are dropped. White space
// is skipped because the data may be broken and indented in the file. A data character after '='
// is refused.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out) {
    std::uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            padding = true;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            return false;
        if (padding) return false;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return true;
}

// zlib and gzip streams (the header tells them apart).
bool inflateAll(const std::vector<std::uint8_t>& in, std::size_t expected, std::vector<std::uint8_t>& out) {
    z_stream z{};
    // 15 is the largest window, and adding 32 makes zlib detect a zlib or a gzip header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    // One byte more than expected, so that data that is too long shows itself: either the stream
    // does not end within the buffer and is refused here, or it fills the extra byte and the
    // caller refuses a size that is not a multiple of 4. The output can never grow beyond this
    // buffer, whatever the stream claims.
    out.assign(expected + 1, 0);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Input and output space are complete, so a single call must reach the end of the stream; any
    // other result means damaged, cut off or overlong data. inflateEnd runs before that test so
    // that zlib's memory is released on failure too.
    const int r = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END) return false;
    out.resize(produced);
    return true;
}

// The cell values of a tile layer, row by row, in whatever form Tiled wrote them.
bool readLayerData(pugi::xml_node layer, const Source& source, const std::string& layerName, std::size_t cells,
                   std::vector<std::uint32_t>& gids, std::string* error) {
    pugi::xml_node data = layer.child("data");
    // Built before the test for missing data, so it falls back to the line of the layer when there
    // is no <data> element.
    const std::string where = source.at(data ? data : layer) + "layer '" + layerName + "': ";
    if (!data) return fail(error, where + "no data");
    if (data.child("chunk")) return fail(error, where + "chunks of an infinite map are not read");
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    gids.clear();
    if (encoding.empty()) {
        if (!compression.empty()) return fail(error, where + "compression '" + compression + "' without an encoding");
        // The form with one <tile> element per cell; an element without a gid is an empty cell and
        // counts as 0.
        for (pugi::xml_node tile : data.children("tile")) {
            long long v = 0;
            const char* text = tile.attribute("gid").value();
            if (*text == '\0')
                v = 0;
            else if (!parseWhole(text, v) || v < 0 || v > 0xFFFFFFFFll)
                return fail(error, where + "'" + text + "' is not a tile number");
            gids.push_back(static_cast<std::uint32_t>(v));
        }
    } else if (encoding == "csv") {
        if (!compression.empty()) return fail(error, where + "compression '" + compression + "' with csv");
        // Numbers between commas; Tiled ends every row but the last with a comma and a line break.
        const std::string text = data.child_value();
        std::size_t start = 0;
        // "<=" admits the position just after a final comma, where the rest is blank and the loop
        // ends at the break. So "1,2,\n" holds two numbers, while the gap in "1,,2" is not at the
        // end of the text and is refused as no tile number.
        while (start <= text.size()) {
            std::size_t comma = text.find(',', start);
            if (comma == std::string::npos) comma = text.size();
            const std::string_view item(text.data() + start, comma - start);
            const bool blank = item.find_first_not_of(" \t\r\n") == std::string_view::npos;
            long long v = 0;
            if (blank && comma == text.size()) break; // the end of the text, after a last comma or none
            if (!parseWhole(item, v) || v < 0 || v > 0xFFFFFFFFll)
                return fail(error, where + "'" + std::string(item) + "' is not a tile number");
            gids.push_back(static_cast<std::uint32_t>(v));
            start = comma + 1;
        }
    } else if (encoding == "base64") {
        std::vector<std::uint8_t> raw;
        if (!base64Decode(data.child_value(), raw)) return fail(error, where + "the base64 data is damaged");
        std::vector<std::uint8_t> bytes;
        // Each cell is stored as one 32-bit number.
        const std::size_t expected = cells * 4;
        if (compression.empty()) {
            bytes = std::move(raw);
        } else if (compression == "zlib" || compression == "gzip") {
            if (!inflateAll(raw, expected, bytes))
                return fail(error, where + "the " + compression + " data is damaged");
        } else if (compression == "zstd") {
#ifdef ROMP_HAVE_ZSTD
            // The spare byte serves the same end as in inflateAll: ZSTD_decompress reports an
            // error if the data does not fit, and a length one byte over is refused by the test
            // for whole numbers.
            bytes.assign(expected + 1, 0);
            const std::size_t n = ZSTD_decompress(bytes.data(), bytes.size(), raw.data(), raw.size());
            if (ZSTD_isError(n)) return fail(error, where + "the zstd data is damaged");
            bytes.resize(n);
#else
            return fail(error, where + "compression 'zstd' is not read by this build (save the layer as CSV)");
#endif
        } else {
            return fail(error, where + "unknown compression '" + compression + "' (zlib, gzip and zstd are read)");
        }
        // Needed before the loop below, which reads four bytes at each step.
        if (bytes.size() % 4 != 0) return fail(error, where + "the data is not whole 32-bit tile numbers");
        // The numbers are little-endian and put together byte by byte, so the result does not
        // depend on the machine: 01 02 00 00 gives 0x0201 = 513. The casts come before the shifts
        // because a byte shifted by 24 could overflow an int.
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            gids.push_back(static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8 |
                           static_cast<std::uint32_t>(bytes[i + 2]) << 16 |
                           static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    } else {
        return fail(error, where + "unknown encoding '" + encoding + "' (csv and base64 are read)");
    }
    // Holds for each of the encodings above. The caller indexes `gids` by cell with no further
    // check and depends on this.
    if (gids.size() != cells)
        return fail(error, where + "holds " + std::to_string(gids.size()) + " cells, the map " + std::to_string(cells));
    return true;
}

std::string cellText(int x, int y) { return "cell (" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

} // namespace

std::optional<TiledMapData> readTiledMap(const fs::path& file, std::string* error) {
    FileReadFault fault = FileReadFault::None;
    const auto bytes = readFileBytes(file, kMaxFileBytes, error, &fault);
    if (!bytes) {
        if (fault == FileReadFault::CannotOpen) fail(error, file.generic_string() + ": cannot open");
        return std::nullopt;
    }
    return readTiledMapText(*bytes, file, error);
}

// `file` matters even though the bytes are given: messages name it, and the paths of external
// tilesets start from its folder.
std::optional<TiledMapData> readTiledMapText(std::span<const std::uint8_t> bytes, const fs::path& file,
                                             std::string* error) {
    pugi::xml_document doc;
    Source source;
    source.path = file.generic_string();
    if (!parseXml(bytes, doc, source, error)) return std::nullopt;
    // Both helpers return an empty result so that a fault can end the function in one statement:
    // `refuse` takes a finished message, while `err` puts the file and line of a node in front.
    auto refuse = [&](const std::string& message) {
        fail(error, message);
        return std::optional<TiledMapData>();
    };
    auto err = [&](pugi::xml_node node, const std::string& message) { return refuse(source.at(node) + message); };
    const pugi::xml_node map = doc.child("map");
    if (!map) return err(doc.first_child(), "not a Tiled map (no <map> element)");
    if (std::string(map.attribute("orientation").value()) != "orthogonal")
        return err(map, "the map must be orthogonal");
    if (std::string(map.attribute("infinite").value()) == "1")
        return err(map, "an infinite map is not read (untick Infinite in the map's properties)");
    long long tw = 0;
    long long th = 0;
    if (!parseWhole(map.attribute("tilewidth").value(), tw) || !parseWhole(map.attribute("tileheight").value(), th) ||
        tw != kTile || th != kTile)
        return err(map, "the map's tiles must be 16 x 16 pixels");
    long long width = 0;
    long long height = 0;
    // The limit of 255 also keeps the pixel sizes below within 16 bits: 255 * 16 = 4080.
    if (!parseWhole(map.attribute("width").value(), width) || !parseWhole(map.attribute("height").value(), height) ||
        width < 1 || width > 255 || height < 1 || height > 255)
        return err(map, "a map is 1..255 cells wide and 1..255 high");

    TiledMapData out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // The natural size, such as 640 for 40 cells. The map properties widthPixels and heightPixels
    // replace it further down, so these lines must come first.
    out.widthPixels = static_cast<std::uint16_t>(width * kTile);
    out.heightPixels = static_cast<std::uint16_t>(height * kTile);

    // Map properties.
    const auto props = propertiesOf(map);
    struct NameProperty {
        const char* name;
        std::string* field;
        int* line;
        std::size_t maxLength;
    };
    // Each row ties a property to the field it fills, the place that remembers its line, and its
    // longest length. The two spare names have no line to remember.
    const NameProperty names[] = {{"tiles", &out.info.backgroundTileSetName, &out.tileSetLines[0], kMaxName},
                                  {"high", &out.info.foregroundHighTileSetName, &out.tileSetLines[1], kMaxName},
                                  {"low", &out.info.foregroundLowTileSetName, &out.tileSetLines[2], kMaxName},
                                  {"sprites", &out.info.spriteListName, &out.spriteListLine, kMaxName},
                                  {"palette", &out.info.paletteName, &out.paletteLine, kMaxName},
                                  {"spareName", &out.info.spareName, nullptr, kMaxName},
                                  {"spareShortName", &out.info.spareShortName, nullptr, kMaxShortName}};
    for (const NameProperty& n : names) {
        const auto it = props.find(n.name);
        if (it == props.end()) continue;
        // The length is counted in bytes, so a letter outside ASCII uses up more than one.
        if (it->second.value.size() > n.maxLength)
            return err(it->second.node, "the map property '" + std::string(n.name) + "' holds at most " +
                                            std::to_string(n.maxLength) + " characters");
        *n.field = it->second.value;
        // An empty value leaves the line as it was, just as if the property were absent.
        if (n.line && !n.field->empty()) *n.line = source.lineOf(it->second.node);
    }
    // "tiles" is the one name that a map must give; the others may be left out.
    if (out.info.backgroundTileSetName.empty())
        return err(map, "the map has no property 'tiles' naming its background tile set");
    struct NumberProperty {
        const char* name;
        std::uint16_t* field;
    };
    for (const NumberProperty& n :
         {NumberProperty{"headerWord", &out.headerWord}, NumberProperty{"widthPixels", &out.widthPixels},
          NumberProperty{"heightPixels", &out.heightPixels}}) {
        const auto it = props.find(n.name);
        if (it == props.end()) continue;
        long long v = 0;
        if (!parseWhole(it->second.value, v) || v < 0 || v > 0xFFFF)
            return err(it->second.node, "the map property '" + std::string(n.name) + "' takes a number 0..65535");
        *n.field = static_cast<std::uint16_t>(v);
    }

    std::vector<Tileset> tilesets;
    if (!readTilesets(file, map, source, tilesets, error)) return std::nullopt;

    // The flags that each tile of the flags tileset stands for, read when first used.
    std::map<std::uint32_t, std::uint16_t> flagTiles;
    // Turns a tile of the flags tileset into the upper bits of a cell and remembers the answer,
    // because a map tends to repeat the same few tiles. A tile with "left" and "climb" true and
    // the rest false gives 0x0200 | 0x8000 = 0x8200. A missing property is refused, not taken as
    // false. On failure the message is already set and the caller just returns.
    auto flagsOf = [&](const Tileset& set, std::uint32_t id, std::uint16_t& flags) {
        const auto known = flagTiles.find(id);
        if (known != flagTiles.end()) {
            flags = known->second;
            return true;
        }
        const auto tile = set.tiles.find(id);
        const auto tileProps = tile == set.tiles.end() ? std::map<std::string, Property>() : propertiesOf(tile->second);
        // Points at the tile's own element, or at the whole tileset when the tile has none.
        const std::string where = set.source.at(tile == set.tiles.end() ? set.element : tile->second);
        flags = 0;
        for (const FlagName& f : kFlags) {
            const auto it = tileProps.find(f.name);
            bool on = false;
            if (it == tileProps.end())
                return fail(error, where + "tile " + std::to_string(id) + " of the tileset 'flags' has no property '" +
                                       f.name + "'");
            if (!readBool(it->second, on))
                return fail(error, where + "the property '" + f.name + "' of tile " + std::to_string(id) +
                                       " is not true or false");
            if (on) flags |= f.bit;
        }
        const auto solid = tileProps.find("solid");
        bool on = false;
        // "solid" is optional and can only add: true sets all four faces, while false leaves those
        // set by their own properties. A value that is neither true nor false is passed over.
        if (solid != tileProps.end() && readBool(solid->second, on) && on) flags |= kSolidBits;
        flagTiles[id] = flags;
        return true;
    };

    const std::size_t cells = static_cast<std::size_t>(width * height);
    out.cells.assign(cells, 0);
    out.foreground.assign(cells, 0);
    bool haveBackground = false;
    std::map<std::string, int> seen;
    // Layers are found by name, also inside group layers.
    std::vector<pugi::xml_node> layers;
    // A lambda has no name for itself within its body, so it receives itself as `self` to go down
    // into nested groups. The layers come out in the order of the document.
    const auto collect = [&layers](pugi::xml_node parent, const auto& self) -> void {
        for (pugi::xml_node child : parent.children()) {
            if (std::string_view(child.name()) == "group")
                self(child, self);
            else
                layers.push_back(child);
        }
    };
    collect(map, collect);
    for (pugi::xml_node layer : layers) {
        const std::string kind = layer.name();
        const std::string name = layer.attribute("name").value();
        if (kind != "layer" && kind != "objectgroup") continue;
        // Layers with other names are passed over, so a map may carry additional ones without
        // harm.
        if (name != "background" && name != "flags" && name != "foreground" && name != "placements") continue;
        // The count is 0 at the first sight of a name, so the second layer of that name is
        // refused, also when the two lie in different groups.
        if (seen[name]++) return err(layer, "two layers are named '" + name + "'");
        // Both sides are truth values: "placements" must be an object group and the three other
        // names must not be.
        if ((name == "placements") != (kind == "objectgroup"))
            return err(layer, "the layer '" + name + "' must be " +
                                  (name == "placements" ? "an object layer" : "a tile layer"));
        if (kind == "objectgroup") {
            for (pugi::xml_node object : layer.children("object")) {
                const std::string objectName = object.attribute("name").value();
                const std::string at = source.at(object) + "layer 'placements', object '" + objectName + "': ";
                if (object.attribute("gid")) return refuse(at + "a tile object is not read; use a rectangle");
                ActorPlacement p;
                p.spriteName = objectName;
                const char* axes[2] = {"x", "y"};
                std::int16_t* fields[2] = {&p.x, &p.y};
                for (int a = 0; a < 2; ++a) {
                    const char* text = object.attribute(axes[a]).value();
                    double v = 0;
                    // A missing coordinate counts as 0. Otherwise the number must use the whole
                    // text; std::from_chars expects '.' for the fraction whatever the locale.
                    if (*text != '\0') {
                        const auto r = std::from_chars(text, text + std::strlen(text), v);
                        if (r.ec != std::errc() || *r.ptr != '\0')
                            return refuse(at + axes[a] + " '" + text + "' is not a number");
                    }
                    // Halves round away from zero: 100.5 becomes 101 and -100.5 becomes -101.
                    const double rounded = std::round(v);
                    // Written as a negated range so that NaN, for which each comparison is false,
                    // is refused too. The test must come before the cast, which is undefined for
                    // values that do not fit.
                    if (!(rounded >= -32768 && rounded <= 32767))
                        return refuse(at + axes[a] + " " + text + " is outside -32768..32767");
                    *fields[a] = static_cast<std::int16_t>(rounded);
                }
                for (const auto& [propName, prop] : propertiesOf(object)) {
                    const std::string pat = source.at(prop.node) + "layer 'placements', object '" + objectName +
                                            "', property '" + propName + "': ";
                    if (propName == "extra") {
                        p.extraText = prop.value;
                        continue;
                    }
                    long long v = 0;
                    if (propName == "kind") {
                        if (!parseWhole(prop.value, v) || v < -32768 || v > 32767)
                            return refuse(pat + "takes a number -32768..32767");
                        p.kindWord = static_cast<std::int16_t>(v);
                        continue;
                    }
                    long long index = -1;
                    // A property "word" plus an index sets that word directly. "word7" and
                    // "word12" pass, while "word07" is refused because a longer index may not
                    // begin with 0. Indexes 3, 6 and 8 are refused because they are filled from
                    // kind, x and y below.
                    if (propName.rfind("word", 0) == 0 && parseWhole(propName.substr(4), index) && index >= 0 &&
                        index < static_cast<long long>(kPlacementWords) && index != 3 && index != 6 && index != 8 &&
                        propName.size() <= 6 && (propName.size() == 5 || propName[4] != '0')) {
                        if (!parseWhole(prop.value, v) || v < 0 || v > 0xFFFF)
                            return refuse(pat + "takes a number 0..65535");
                        p.words[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(v);
                        continue;
                    }
                    return refuse(pat + "unknown property (kind, extra and word0..word20 but for word3, word6 "
                                        "and word8 are read)");
                }
                // The total must fit in 16 bits: the name and the extra text may take 65489 bytes
                // between them, as 44 + 65489 + 2 = 65535.
                if (44 + p.spriteName.size() + p.extraText.size() + 2 > 0xFFFF)
                    return refuse(at + "the name and extra text are too long for a placement");
                // These three words repeat the kind and the position, and setting them here keeps
                // both forms in agreement. The cast keeps the bit pattern of negative values: x =
                // -1 becomes 65535.
                p.words[3] = static_cast<std::uint16_t>(p.kindWord);
                p.words[6] = static_cast<std::uint16_t>(p.x);
                p.words[8] = static_cast<std::uint16_t>(p.y);
                out.placements.push_back(std::move(p));
            }
            continue;
        }
        long long lw = 0;
        long long lh = 0;
        // The sizes must match exactly, because cells are found by their index and another width
        // would shift each row after the first.
        if (!parseWhole(layer.attribute("width").value(), lw) || !parseWhole(layer.attribute("height").value(), lh) ||
            lw != width || lh != height)
            return err(layer, "layer '" + name + "' is " + layer.attribute("width").value() + " x " +
                                  layer.attribute("height").value() + " cells, the map " + std::to_string(width) +
                                  " x " + std::to_string(height));
        std::vector<std::uint32_t> gids;
        if (!readLayerData(layer, source, name, cells, gids, error)) return std::nullopt;
        const pugi::xml_node data = layer.child("data");
        for (std::size_t i = 0; i < cells; ++i) {
            // Cells run row by row: in a map 40 wide, index 85 is column 5 of row 2.
            const int x = static_cast<int>(i % static_cast<std::size_t>(width));
            const int y = static_cast<int>(i / static_cast<std::size_t>(width));
            const std::string at = source.at(data) + "layer '" + name + "', " + cellText(x, y) + ": ";
            const std::uint32_t gid = gids[i];
            // Tested before the tileset is looked up, as a number with these high bits would
            // otherwise be reported as lying in no tileset.
            if (gid & kFlipBits)
                return err(data, "layer '" + name + "', " + cellText(x, y) +
                                     ": the tile is flipped or rotated, which the game cannot show");
            // 0 is Tiled's empty cell. In the other two layers it leaves the 0 that was assigned
            // at the start, meaning no flags or no foreground.
            if (gid == 0) {
                if (name == "background") return refuse(at + "the cell is empty; every cell needs a background tile");
                continue;
            }
            std::uint32_t id = 0;
            const Tileset* set = tilesetOf(tilesets, gid, id);
            if (!set) return refuse(at + "tile " + std::to_string(gid) + " is in no tileset");
            // The foreground draws from two tilesets; each other layer takes tiles from the
            // tileset that bears the layer's own name.
            const bool fits =
                name == "foreground" ? (set->name == kTilesetLow || set->name == kTilesetHigh) : set->name == name;
            if (!fits) {
                const std::string wanted = name == "foreground" ? "'low' or 'high'" : "'" + name + "'";
                return refuse(at + "a tile of the tileset '" + set->name + "'; this layer takes tiles of " + wanted +
                              " only");
            }
            if (name == "background") {
                if (id > 0x1FF) return refuse(at + "tile " + std::to_string(id) + " is beyond 511");
                // Replaces the low 9 bits and keeps the flags, while the flags branch does the
                // reverse, so the two layers may come in either order. Tile 5 with the flag "left"
                // ends as 0x0205 both ways.
                out.cells[i] = static_cast<std::uint16_t>((out.cells[i] & 0xFE00) | id);
            } else if (name == "flags") {
                std::uint16_t flags = 0;
                if (!flagsOf(*set, id, flags)) return std::nullopt;
                out.cells[i] = static_cast<std::uint16_t>((out.cells[i] & 0x01FF) | flags);
            } else {
                const bool high = set->name == kTilesetHigh;
                // Tile 0 of "low" would give the value 0, which already means an empty cell, so it
                // is refused. In "high" it is the value 128, and tile 3 gives 131.
                if (id > 127 || (!high && id == 0))
                    return refuse(at + "tile " + std::to_string(id) + " of '" + set->name +
                                  "' is no foreground value (low takes 1..127, high 0..127)");
                out.foreground[i] = static_cast<std::uint8_t>(high ? 128 + id : id);
            }
        }
        if (name == "background") haveBackground = true;
    }
    if (!haveBackground) return err(map, "the map has no tile layer 'background'");
    return out;
}

// Writes the four tilesets first and the map last, so a finished map finds the files it refers to.
// A failure part way returns false and leaves the files written before it in place. The level must
// hold widthTiles * heightTiles entries in both of its cell lists, which are read without a check.
bool exportTiledMap(const Level& level, const fs::path& outDir, std::string* error) {
    const std::string& stem = level.mapName;
    // Checked before the folder is touched, since the name becomes part of each file path.
    if (!safeFileStem(stem)) return fail(error, "the map name '" + stem + "' cannot be a file name");
    if (level.widthTiles == 0 || level.heightTiles == 0)
        return fail(error, "map " + stem + " has no cells (Tiled maps hold at least one)");
    std::error_code ec;
    if (fs::exists(outDir, ec) && !fs::is_directory(outDir, ec))
        return fail(error, outDir.generic_string() + " is there and is not a folder");
    fs::create_directories(outDir, ec);
    // A folder that is already there makes create_directories return false without an error, so
    // its result is not used; the error code and a fresh look at the path decide instead.
    if (ec || !fs::is_directory(outDir, ec))
        return fail(error, "cannot create the folder " + outDir.generic_string() + ": " + ec.message());

    // Background: every tile number 0..511, the set's tiles drawn, the rest numbered.
    {
        TileImage image(kBackgroundTiles);
        for (std::uint32_t i = 0; i < kBackgroundTiles; ++i) {
            if (i < level.backgroundTiles.count)
                image.copyTile(i, level.backgroundTiles, i);
            else
                drawNumber(image, i, i);
        }
        const auto& attributes = level.backgroundTiles.attributes;
        if (!writeTileset(
                outDir, stem + ".background", kTilesetBackground, image, kBackgroundTiles, level.palette,
                [&](std::uint32_t id, pugi::xml_node props) {
                    // The list of attributes may be shorter than the set, so both bounds are
                    // tested; numbered placeholder tiles get no attribute.
                    if (id < level.backgroundTiles.count && id < attributes.size())
                        addProperty(props, "attribute", attributes[id]);
                },
                error))
            return false;
    }
    // Flags: tile f stands for the flag bits f << 9.
    {
        TileImage image(kFlagTiles);
        // Tile 1 stands for 0x0200 and tile 127 for 0xFE00. The default palette is used below
        // instead of the level's, so the marks have the same colours in each exported map.
        for (std::uint32_t f = 0; f < kFlagTiles; ++f) drawFlags(image, f, static_cast<std::uint16_t>(f << 9));
        if (!writeTileset(
                outDir, stem + ".flags", kTilesetFlags, image, kFlagTiles, defaultPalette(),
                [&](std::uint32_t id, pugi::xml_node props) {
                    const auto flags = static_cast<std::uint16_t>(id << 9);
                    // True only when all four faces are set. When a map is read back, "solid" can
                    // add faces but not remove them, so clearing it alone changes nothing; the
                    // faces themselves must be cleared.
                    addBoolProperty(props, "solid", (flags & kSolidBits) == kSolidBits);
                    for (const FlagName& fl : kFlags) addBoolProperty(props, fl.name, (flags & fl.bit) != 0);
                },
                error))
            return false;
    }
    // The two masked sets: tile i of "low" is the foreground value i, of "high" the value 128 + i.
    for (int high = 0; high < 2; ++high) {
        const TileSet& set = high ? level.foregroundTilesHigh : level.foregroundTilesLow;
        TileImage image(kForegroundTiles);
        for (std::uint32_t i = 0; i < kForegroundTiles; ++i) {
            // Left transparent and without a number, as reading refuses this tile.
            if (!high && i == 0) continue; // the value 0 is an empty cell
            if (i < set.count)
                image.copyTile(i, set, i);
            else
                drawNumber(image, i, high ? 128 + i : i);
        }
        if (!writeTileset(
                outDir, stem + (high ? ".high" : ".low"), high ? kTilesetHigh : kTilesetLow, image, kForegroundTiles,
                level.palette,
                [&](std::uint32_t id, pugi::xml_node props) {
                    if (id < set.count && id < set.attributes.size())
                        addProperty(props, "attribute", set.attributes[id]);
                },
                error))
            return false;
    }

    const int width = level.widthTiles;
    const int height = level.heightTiles;
    // The ranges follow each other without gaps from 1, because 0 is Tiled's empty cell:
    // background from 1, flags from 513, low from 641 and high from 769.
    constexpr std::uint32_t kFirstBackground = 1;
    constexpr std::uint32_t kFirstFlags = kFirstBackground + kBackgroundTiles;
    constexpr std::uint32_t kFirstLow = kFirstFlags + kFlagTiles;
    constexpr std::uint32_t kFirstHigh = kFirstLow + kForegroundTiles;

    pugi::xml_document doc;
    declare(doc);
    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = width;
    map.append_attribute("height") = height;
    map.append_attribute("tilewidth") = kTile;
    map.append_attribute("tileheight") = kTile;
    map.append_attribute("infinite") = 0;
    // The four layers below use the ids 1 to 4, and the objects are numbered from 1. Tiled takes
    // its next free ids from these two attributes, so a further layer here means raising the 5.
    map.append_attribute("nextlayerid") = 5;
    map.append_attribute("nextobjectid") = static_cast<unsigned>(level.placements.size() + 1);

    pugi::xml_node props = map.append_child("properties");
    const MapInfo& info = level.info;
    // The names of these properties must match the table in readTiledMapText, which refuses a map
    // with an empty "tiles".
    addProperty(props, "tiles", info.backgroundTileSetName);
    addProperty(props, "high", info.foregroundHighTileSetName);
    addProperty(props, "low", info.foregroundLowTileSetName);
    addProperty(props, "sprites", info.spriteListName);
    addProperty(props, "palette", info.paletteName);
    // The fields that text maps never set, only where they hold something.
    if (!info.spareName.empty()) addProperty(props, "spareName", info.spareName);
    if (!info.spareShortName.empty()) addProperty(props, "spareShortName", info.spareShortName);
    if (level.headerWord != 0) addProperty(props, "headerWord", level.headerWord);
    // Written only when it differs from the size in cells times 16, which is the value that
    // reading assumes when the property is absent.
    if (level.widthPixels != width * kTile) addProperty(props, "widthPixels", level.widthPixels);
    if (level.heightPixels != height * kTile) addProperty(props, "heightPixels", level.heightPixels);

    // The suffixes repeat the file names that writeTileset made from its stems above; the two
    // places must change together.
    const std::pair<std::uint32_t, const char*> sets[] = {{kFirstBackground, ".background.tsx"},
                                                          {kFirstFlags, ".flags.tsx"},
                                                          {kFirstLow, ".low.tsx"},
                                                          {kFirstHigh, ".high.tsx"}};
    for (const auto& [first, suffix] : sets) {
        pugi::xml_node ts = map.append_child("tileset");
        ts.append_attribute("firstgid") = first;
        ts.append_attribute("source") = (stem + suffix).c_str();
    }

    const std::size_t cells = static_cast<std::size_t>(width * height);
    std::vector<std::uint32_t> background(cells);
    std::vector<std::uint32_t> flags(cells);
    std::vector<std::uint32_t> foreground(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint16_t cell = level.backgroundCells[i];
        // Tile 0 becomes number 1, so a background cell is never empty, as reading requires.
        background[i] = kFirstBackground + (cell & 0x01FFu);
        // A cell without flags stays empty instead of pointing at flag tile 0, which keeps the
        // layer clear where there is nothing to show.
        flags[i] = (cell >> 9) == 0 ? 0 : kFirstFlags + (cell >> 9);
        const std::uint8_t v = level.foregroundCells[i];
        // The value 5 becomes 641 + 5 = 646, and 130 becomes 769 + 2 = 771.
        foreground[i] = v == 0 ? 0 : v < 128 ? kFirstLow + v : kFirstHigh + (v - 128u);
    }
    // Tiled draws layers in the order of the document, so the flags lie over both pictures; their
    // opacity lets the tiles show through.
    addTileLayer(map, 1, "background", width, height, background);
    addTileLayer(map, 2, "foreground", width, height, foreground);
    pugi::xml_node flagLayer = addTileLayer(map, 3, "flags", width, height, flags);
    flagLayer.append_attribute("opacity") = "0.6";

    pugi::xml_node objects = map.append_child("objectgroup");
    objects.append_attribute("id") = 4;
    objects.append_attribute("name") = "placements";
    unsigned id = 1;
    for (const ActorPlacement& p : level.placements) {
        pugi::xml_node o = objects.append_child("object");
        o.append_attribute("id") = id++;
        o.append_attribute("name") = p.spriteName.c_str();
        o.append_attribute("x") = p.x;
        o.append_attribute("y") = p.y;
        // The box of the sprite's first frame, so the object shows what it places.
        int w = kTile;
        int h = kTile;
        // The size is only for show, as reading takes the name, position and properties and
        // ignores width and height. A frame of 3 width bytes is 24 pixels across: a visible width
        // of 20 gives 20, while 0 or 30 gives 24. A missing sprite, or a frame without width or
        // height, falls back to 16 x 16.
        if (const SpriteSet* set = level.findSprite(p.spriteName); set && !set->frames.empty()) {
            const SpriteFrame& f = set->frames.front();
            const int stride = 8 * f.widthBytes;
            w = f.visibleWidth == 0 ? stride : std::min<int>(f.visibleWidth, stride);
            h = f.height;
            if (w == 0 || h == 0) w = h = kTile;
        }
        o.append_attribute("width") = w;
        o.append_attribute("height") = h;
        pugi::xml_node op = o.append_child("properties");
        if (p.kindWord != 0) addProperty(op, "kind", p.kindWord);
        if (!p.extraText.empty()) addProperty(op, "extra", p.extraText);
        // Words 3, 6 and 8 are already written as kind, x and y, and reading refuses them under
        // their word names. Words that are 0 are left out.
        for (std::size_t k = 0; k < kPlacementWords; ++k)
            if (k != 3 && k != 6 && k != 8 && p.words[k] != 0)
                addProperty(op, ("word" + std::to_string(k)).c_str(), p.words[k]);
        // The element was added before it was known whether a property would follow, so an empty
        // one is taken away again.
        if (!op.first_child()) o.remove_child(op);
    }
    return writeFileSafely(outDir / (stem + ".tmx"), documentText(doc), error);
}

#endif

} // namespace romp::authoring
