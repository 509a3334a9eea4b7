#include "authoring/ContentBuild.h"

#include "archive/DatArchive.h"
#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "audio/SoundCatalogue.h"
#include "authoring/ContentArt.h"
#include "authoring/ContentAudio.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "authoring/SourceText.h"
#include "authoring/TiledMap.h"
#include "catalogue/Episode.h"
#include "level/Graphics.h"
#include "level/Level.h"
#include "world/ActorCatalogue.h"
#include "world/Player.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

namespace romp::authoring {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntryName = 31;
constexpr std::size_t kMaxPayloadBytes = 0xFFFF;   // the stored size of an entry is 16 bits
constexpr std::size_t kMaxInputTicks = 10'000'000; // 46 hours of input

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// The lines of a text, without their line ends (LF or CR LF).
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = nl + 1;
    }
    return lines;
}

// Whitespace-separated words up to a word that begins with '#'.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        out.push_back(w);
    }
    return out;
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A whole decimal or 0x-prefixed hexadecimal number.
bool parseNumberText(const std::string& text, long long& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    const auto result = std::from_chars(begin, end, value, base);
    return result.ec == std::errc() && result.ptr == end;
}

bool parseInRange(const std::string& text, long long low, long long high, long long& value) {
    return parseNumberText(text, value) && value >= low && value <= high;
}

// The largest content source file read: far more than any hand-written source needs.
constexpr std::uintmax_t kMaxSourceFileBytes = 16u << 20;

std::optional<std::string> readTextFile(const fs::path& path, std::string* error) {
    FileReadFault fault = FileReadFault::None;
    const auto bytes = readFileBytes(path, kMaxSourceFileBytes, error, &fault);
    if (!bytes) {
        if (fault == FileReadFault::Missing || fault == FileReadFault::CannotOpen)
            fail(error, path.generic_string() + ": cannot open");
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// The files of a folder with the given extension, sorted by name; none when it is absent. A name
// with the extension that is a folder, a pipe or another special file is refused, not skipped: the
// build would otherwise lack that source without a word.
std::optional<std::vector<fs::path>> filesWithExtension(const fs::path& folder, const std::string& extension,
                                                        std::string* error) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != extension) continue;
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) {
            fail(error, it->path().generic_string() + ": not a regular file");
            return std::nullopt;
        }
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    if (!refuseNamesDifferingInCase(out, error)) return std::nullopt;
    return out;
}

std::string entryKey(std::uint16_t kind, const std::string& name) {
    return std::to_string(kind) + ":" + lowerAscii(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Input notation

std::optional<std::vector<std::uint8_t>> compileInput(const std::string& text, const std::string& path,
                                                      std::string* error) {
    struct Frame {
        std::vector<std::uint8_t> bytes;
        long long count = 1;
        int line = 0;
    };
    std::vector<Frame> stack(1);
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = words(lines[i]);
        if (w.empty()) continue;
        const std::string head = upperAscii(w[0]);
        if (head == "REPEAT") {
            long long n = 0;
            if (w.size() != 2 || !parseInRange(w[1], 1, 100000, n)) {
                fail(error, where(path, lineNumber) + "expected 'repeat N' with N from 1 to 100000");
                return std::nullopt;
            }
            if (stack.size() > 8) {
                fail(error, where(path, lineNumber) + "repeats nested more than 8 deep");
                return std::nullopt;
            }
            stack.push_back(Frame{{}, n, lineNumber});
            continue;
        }
        if (head == "END") {
            if (w.size() != 1 || stack.size() < 2) {
                fail(error, where(path, lineNumber) + "'end' without 'repeat'");
                return std::nullopt;
            }
            Frame inner = std::move(stack.back());
            stack.pop_back();
            if (stack.back().bytes.size() + inner.bytes.size() * static_cast<std::size_t>(inner.count) >
                kMaxInputTicks) {
                fail(error, where(path, lineNumber) + "input longer than 10000000 ticks");
                return std::nullopt;
            }
            for (long long k = 0; k < inner.count; ++k)
                stack.back().bytes.insert(stack.back().bytes.end(), inner.bytes.begin(), inner.bytes.end());
            continue;
        }
        std::uint8_t bits = 0;
        if (head != "-") {
            std::size_t start = 0;
            while (start <= head.size()) {
                std::size_t plus = head.find('+', start);
                if (plus == std::string::npos) plus = head.size();
                const std::string name = head.substr(start, plus - start);
                if (name == "LEFT")
                    bits |= kInputLeft;
                else if (name == "RIGHT")
                    bits |= kInputRight;
                else if (name == "UP")
                    bits |= kInputUp;
                else if (name == "DOWN")
                    bits |= kInputDown;
                else if (name == "JUMP")
                    bits |= kInputJump;
                else if (name == "FIRE")
                    bits |= kInputFire;
                else if (name == "SPECIAL")
                    bits |= kInputSpecial;
                else {
                    fail(error, where(path, lineNumber) + "unknown button '" + name +
                                    "' (LEFT RIGHT UP DOWN JUMP FIRE SPECIAL, or - for none)");
                    return std::nullopt;
                }
                start = plus + 1;
            }
        }
        long long ticks = 1;
        if (w.size() > 2 || (w.size() == 2 && !parseInRange(w[1], 1, 100000, ticks))) {
            fail(error, where(path, lineNumber) + "expected 'BUTTONS [TICKS]' with TICKS from 1 to 100000");
            return std::nullopt;
        }
        if (stack.back().bytes.size() + static_cast<std::size_t>(ticks) > kMaxInputTicks) {
            fail(error, where(path, lineNumber) + "input longer than 10000000 ticks");
            return std::nullopt;
        }
        stack.back().bytes.insert(stack.back().bytes.end(), static_cast<std::size_t>(ticks), bits);
    }
    if (stack.size() > 1) {
        fail(error, where(path, stack.back().line) + "'repeat' without 'end'");
        return std::nullopt;
    }
    return std::move(stack.front().bytes);
}

std::optional<std::vector<std::uint8_t>> compileInputFile(const fs::path& path, std::string* error) {
    const auto text = readTextFile(path, error);
    if (!text) return std::nullopt;
    return compileInput(*text, path.generic_string(), error);
}

// ---------------------------------------------------------------------------------------------
// Palettes

std::optional<std::vector<std::uint8_t>> compilePalette(const std::string& text, const std::string& path,
                                                        std::string* error) {
    std::vector<std::uint8_t> colours;
    std::optional<std::uint8_t> border;
    int lastLine = 0;
    const auto lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = words(lines[i]);
        for (std::size_t k = 0; k < w.size(); ++k) {
            long long v = 0;
            if (w[k] == "border") {
                if (k + 1 >= w.size() || !parseInRange(w[k + 1], 0, 63, v)) {
                    fail(error, where(path, lineNumber) + "expected 'border N' with N from 0 to 63");
                    return std::nullopt;
                }
                border = static_cast<std::uint8_t>(v);
                ++k;
                continue;
            }
            if (!parseInRange(w[k], 0, 63, v)) {
                fail(error, where(path, lineNumber) + "'" + w[k] + "' is not an EGA colour number 0..63");
                return std::nullopt;
            }
            if (colours.size() == 16) {
                fail(error, where(path, lineNumber) + "more than 16 colours");
                return std::nullopt;
            }
            colours.push_back(static_cast<std::uint8_t>(v));
        }
        lastLine = lineNumber;
    }
    if (colours.size() != 16) {
        fail(error, where(path, std::max(lastLine, 1)) + "a palette needs 16 colours, found " +
                        std::to_string(colours.size()));
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> numbers{};
    std::copy(colours.begin(), colours.end(), numbers.begin());
    return encodePalette(numbers, border);
}

// ---------------------------------------------------------------------------------------------
// Tile sets

std::optional<CompiledTileSet> compileTileSet(const std::string& text, const std::string& path, std::string* error) {
    constexpr int kMaxTiles = 511; // the largest set whose graphics fit one entry
    struct Tile {
        std::vector<std::uint8_t> pixels;
        std::uint8_t attribute = 0;
    };
    std::map<int, Tile> tiles;
    std::optional<bool> masked;
    const auto lines = splitLines(text);
    std::size_t i = 0;
    auto err = [&](int lineNumber, const std::string& message) {
        fail(error, where(path, lineNumber) + message);
        return std::optional<CompiledTileSet>();
    };
    while (i < lines.size()) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = words(lines[i]);
        ++i;
        if (w.empty()) continue;
        if (w[0] == "background" || w[0] == "masked") {
            if (masked || w.size() != 1) return err(lineNumber, "the set's form is given once, alone on its line");
            masked = w[0] == "masked";
            continue;
        }
        if (w[0] != "tile") return err(lineNumber, "expected 'background', 'masked' or 'tile N ...'");
        if (!masked) return err(lineNumber, "start the set with 'background' or 'masked'");
        long long index = 0;
        if (w.size() < 2 || !parseInRange(w[1], 0, kMaxTiles - 1, index))
            return err(lineNumber, "expected a tile number from 0 to " + std::to_string(kMaxTiles - 1));
        if (tiles.count(static_cast<int>(index))) return err(lineNumber, "tile " + w[1] + " given twice");
        Tile tile;
        std::optional<int> copyOf;
        bool flipX = false;
        bool flipY = false;
        for (std::size_t k = 2; k < w.size(); ++k) {
            long long v = 0;
            if (w[k] == "attr" || w[k] == "copy") {
                const long long high = w[k] == "attr" ? 255 : kMaxTiles - 1;
                if (k + 1 >= w.size())
                    return err(lineNumber, w[k] + " takes a number from 0 to " + std::to_string(high));
                if (!parseInRange(w[k + 1], 0, high, v))
                    return err(lineNumber,
                               w[k] + " takes a number from 0 to " + std::to_string(high) + ", not '" + w[k + 1] + "'");
                if (w[k] == "attr")
                    tile.attribute = static_cast<std::uint8_t>(v);
                else
                    copyOf = static_cast<int>(v);
                ++k;
            } else if (w[k] == "flipx") {
                flipX = true;
            } else if (w[k] == "flipy") {
                flipY = true;
            } else {
                return err(lineNumber, "unknown tile option '" + w[k] + "' (attr N, copy N, flipx, flipy)");
            }
        }
        if ((flipX || flipY) && !copyOf) return err(lineNumber, "flipx and flipy go with 'copy N'");
        if (copyOf) {
            const auto it = tiles.find(*copyOf);
            if (it == tiles.end()) return err(lineNumber, "tile " + std::to_string(*copyOf) + " is not defined above");
            tile.pixels.resize(256);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int sx = flipX ? 15 - x : x;
                    const int sy = flipY ? 15 - y : y;
                    tile.pixels[static_cast<std::size_t>(y * 16 + x)] =
                        it->second.pixels[static_cast<std::size_t>(sy * 16 + sx)];
                }
        } else {
            for (int row = 0; row < 16; ++row, ++i) {
                const int rowLine = static_cast<int>(i) + 1;
                if (i >= lines.size()) return err(lineNumber, "tile " + w[1] + " needs 16 rows of 16 pixels");
                std::string r = lines[i];
                while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
                std::size_t lead = r.find_first_not_of(" \t");
                r = lead == std::string::npos ? std::string() : r.substr(lead);
                if (r.size() != 16) return err(rowLine, "a tile row holds exactly 16 pixels");
                for (char c : r) {
                    std::uint8_t v = 0;
                    if (c >= '0' && c <= '9')
                        v = static_cast<std::uint8_t>(c - '0');
                    else if (c >= 'A' && c <= 'F')
                        v = static_cast<std::uint8_t>(c - 'A' + 10);
                    else if (c >= 'a' && c <= 'f')
                        v = static_cast<std::uint8_t>(c - 'a' + 10);
                    else if (c == '.' && *masked)
                        v = 255;
                    else
                        return err(rowLine, std::string("'") + c + "' is not a pixel (0-9 and A-F colours" +
                                                (*masked ? ", '.' transparent)" : ")"));
                    tile.pixels.push_back(v);
                }
            }
        }
        tiles.emplace(static_cast<int>(index), std::move(tile));
    }
    if (tiles.empty()) {
        fail(error, where(path, std::max<int>(1, static_cast<int>(lines.size()))) + "the set holds no tile");
        return std::nullopt;
    }
    const int count = tiles.rbegin()->first + 1;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(count) * 256, *masked ? 255 : 0);
    CompiledTileSet out;
    out.masked = *masked;
    out.attributes.assign(static_cast<std::size_t>(count), 0);
    for (const auto& [index, tile] : tiles) {
        std::copy(tile.pixels.begin(), tile.pixels.end(), pixels.begin() + static_cast<std::ptrdiff_t>(index) * 256);
        out.attributes[static_cast<std::size_t>(index)] = tile.attribute;
    }
    out.graphics = *masked ? encodeMaskedTiles(pixels) : encodeTiles(pixels);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Maps

namespace {

struct LegendEntry {
    std::uint16_t cell = 0;
    std::uint8_t foreground = 0;
    std::string actor;
};

struct SourceLine {
    std::string text;
    std::string path;
    int line = 0;
};

// The lines of a map source with its `include FILE` lines replaced by the lines of that file.
bool expandIncludes(const fs::path& file, std::vector<SourceLine>& out, int depth, std::string* error) {
    const auto text = readTextFile(file, error);
    if (!text) return false;
    const std::string path = file.generic_string();
    const auto lines = splitLines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = words(lines[i]);
        if (w.size() >= 1 && w[0] == "include") {
            if (w.size() != 2) return fail(error, where(path, lineNumber) + "expected 'include FILE'");
            if (depth >= 4) return fail(error, where(path, lineNumber) + "includes nested more than 4 deep");
            const fs::path included = file.parent_path() / w[1];
            std::error_code ec;
            if (!fs::is_regular_file(included, ec))
                return fail(error, where(path, lineNumber) + "cannot open included file '" + w[1] + "'");
            if (!expandIncludes(included, out, depth + 1, error)) return false;
            continue;
        }
        out.push_back({lines[i], path, lineNumber});
    }
    return true;
}

bool parseLegend(const SourceLine& src, std::map<char, LegendEntry>& legend, std::string* error) {
    // "key C value..." where C is one character (a '#' here is the key, not a comment).
    const std::string& t = src.text;
    std::size_t p = t.find("key");
    p += 3;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    if (p >= t.size() || (p + 1 < t.size() && t[p + 1] != ' ' && t[p + 1] != '\t'))
        return fail(error, where(src.path, src.line) + "expected 'key C ...' with C one character");
    const char key = t[p];
    if (legend.count(key))
        return fail(error, where(src.path, src.line) + "key '" + std::string(1, key) + "' given twice");
    LegendEntry e;
    for (const std::string& w : words(t.substr(p + 1))) {
        long long v = 0;
        if (w.rfind("bg=", 0) == 0) {
            if (!parseInRange(w.substr(3), 0, 511, v))
                return fail(error, where(src.path, src.line) + "bg= takes a tile number 0..511");
            e.cell = static_cast<std::uint16_t>((e.cell & 0xFE00) | v);
        } else if (w.rfind("fg=", 0) == 0) {
            if (!parseInRange(w.substr(3), 0, 255, v))
                return fail(error, where(src.path, src.line) + "fg= takes a foreground value 0..255");
            e.foreground = static_cast<std::uint8_t>(v);
        } else if (w.rfind("actor=", 0) == 0) {
            e.actor = w.substr(6);
            if (e.actor.empty() || e.actor.size() > 30)
                return fail(error, where(src.path, src.line) + "actor= takes a sprite name of 1..30 characters");
        } else if (w == "solid")
            e.cell |= 0x1E00;
        else if (w == "left")
            e.cell |= 0x0200;
        else if (w == "right")
            e.cell |= 0x0400;
        else if (w == "top")
            e.cell |= 0x0800;
        else if (w == "bottom")
            e.cell |= 0x1000;
        else if (w == "special")
            e.cell |= 0x2000;
        else if (w == "slope")
            e.cell |= 0x4000;
        else if (w == "climb")
            e.cell |= 0x8000;
        else
            return fail(error, where(src.path, src.line) + "unknown key value '" + w +
                                   "' (bg=N fg=N actor=NAME solid left right top bottom special slope climb)");
    }
    legend.emplace(key, std::move(e));
    return true;
}

struct ParsedMap {
    std::string name;
    MapInfo info;
    std::vector<std::uint16_t> cells;
    std::vector<std::uint8_t> foreground;
    int width = 0;
    int height = 0;
    // The background layer's header: pixel sizes (the cell counts times 16 unless a Tiled map says
    // otherwise) and its third word.
    std::uint16_t widthPixels = 0;
    std::uint16_t heightPixels = 0;
    std::uint16_t headerWord = 0;
    std::vector<ActorPlacement> placements;
    // Where each tile set and palette name was asked for, for messages.
    std::vector<std::pair<std::string, SourceLine>> tileSetUses[3];
    std::optional<SourceLine> paletteUse;
    std::optional<SourceLine> spriteListUse;
};

// The box height a placed actor gets, so a legend can stand it on the floor of its cell.
std::int32_t actorHeight(const std::string& name, const Level& spriteLevel, std::int32_t& width) {
    const std::string lower = lowerAscii(name);
    if (lower == "main_r" || lower == "main_l") {
        width = kPlayerWidth;
        return kPlayerHeight;
    }
    std::int32_t w = 0;
    std::int32_t h = 0;
    sizeFromSprite(spriteLevel, lower, w, h);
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
    return placementKind(lower) != ActorKind::GenericWalker || spriteLevel.findSprite(lower) != nullptr;
}

std::optional<ParsedMap> parseMap(const fs::path& file, const Level& spriteLevel, std::string* error) {
    std::vector<SourceLine> lines;
    if (!expandIncludes(file, lines, 0, error)) return std::nullopt;
    ParsedMap map;
    map.name = file.stem().string();
    std::map<char, LegendEntry> legend;
    std::vector<SourceLine> grid;
    auto err = [&](const SourceLine& s, const std::string& message) {
        fail(error, where(s.path, s.line) + message);
        return std::optional<ParsedMap>();
    };
    std::size_t i = 0;
    bool gridSeen = false;
    for (; i < lines.size(); ++i) {
        const SourceLine& s = lines[i];
        const auto w = words(s.text);
        if (w.empty()) continue;
        const std::string& head = w[0];
        if (head == "key") {
            if (!parseLegend(s, legend, error)) return std::nullopt;
            continue;
        }
        if (head == "grid") {
            if (gridSeen) return err(s, "a map has one grid");
            gridSeen = true;
            for (++i; i < lines.size(); ++i) {
                std::string row = lines[i].text;
                if (words(row) == std::vector<std::string>{"end"}) break;
                grid.push_back(lines[i]);
            }
            if (i >= lines.size()) return err(s, "the grid has no 'end' line");
            continue;
        }
        if (head == "place") {
            long long x = 0;
            long long y = 0;
            if ((w.size() != 4 && w.size() != 5) || w[1].size() > 30 || !parseInRange(w[2], -32768, 32767, x) ||
                !parseInRange(w[3], -32768, 32767, y))
                return err(s, "expected 'place NAME X Y [EXTRA]' with X and Y in pixels");
            if (!knownActor(w[1], spriteLevel))
                return err(s, "unknown actor '" + w[1] + "' (no actor of that kind and no sprite of that name)");
            ActorPlacement p = makePlacement(w[1], static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
            if (w.size() == 5) p.extraText = w[4];
            map.placements.push_back(std::move(p));
            continue;
        }
        if (w.size() != 2) return err(s, "expected '" + head + " NAME'");
        if (w[1].size() > kMaxEntryName) return err(s, "a name holds at most 31 characters");
        if (head == "tiles") {
            map.info.backgroundTileSetName = w[1];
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
    if (!gridSeen || grid.empty()) {
        fail(error, file.generic_string() + ":1: the map has no grid (a 'grid' line, rows, then 'end')");
        return std::nullopt;
    }
    if (map.info.backgroundTileSetName.empty()) {
        fail(error, file.generic_string() + ":1: the map names no background tile set ('tiles NAME')");
        return std::nullopt;
    }
    map.width = static_cast<int>(grid.front().text.size());
    map.height = static_cast<int>(grid.size());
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
            map.cells.push_back(it->second.cell);
            map.foreground.push_back(it->second.foreground);
            if (!it->second.actor.empty()) {
                if (!knownActor(it->second.actor, spriteLevel))
                    return err(s, "column " + std::to_string(col + 1) + ": unknown actor '" + it->second.actor +
                                      "' (no actor of that kind and no sprite of that name)");
                std::int32_t w = 0;
                const std::int32_t h = actorHeight(it->second.actor, spriteLevel, w);
                const int x = std::max(0, col * 16 + (16 - w) / 2);
                const int y = (row + 1) * 16 - h;
                legendPlacements.push_back(
                    makePlacement(it->second.actor, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
            }
        }
    }
    // The hero's start comes first so that it is found whatever else the map places.
    map.placements.insert(map.placements.begin(), legendPlacements.begin(), legendPlacements.end());
    std::stable_partition(map.placements.begin(), map.placements.end(), [](const ActorPlacement& p) {
        const std::string lower = lowerAscii(p.spriteName);
        return lower == "main_r" || lower == "main_l";
    });
    map.widthPixels = static_cast<std::uint16_t>(map.width * 16);
    map.heightPixels = static_cast<std::uint16_t>(map.height * 16);
    return map;
}

// A map saved by the Tiled map editor: its cells, names and placements exactly as it holds them.
std::optional<ParsedMap> parseTiledMap(const fs::path& file, std::string* error) {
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
    const std::string* names[3] = {&map.info.backgroundTileSetName, &map.info.foregroundHighTileSetName,
                                   &map.info.foregroundLowTileSetName};
    for (int use = 0; use < 3; ++use)
        if (tiled->tileSetLines[use] > 0)
            map.tileSetUses[use].push_back({*names[use], {"", path, tiled->tileSetLines[use]}});
    if (tiled->paletteLine > 0) map.paletteUse = SourceLine{"", path, tiled->paletteLine};
    if (tiled->spriteListLine > 0) map.spriteListUse = SourceLine{"", path, tiled->spriteListLine};
    return map;
}

// The map sources of a folder: text maps and Tiled maps, in the order the text maps alone would
// have (by name, as if every source ended in .map), one source per map name.
std::optional<std::vector<fs::path>> mapSources(const fs::path& folder, std::string* error) {
    auto maps = filesWithExtension(folder, ".map", error);
    if (!maps) return std::nullopt;
    const auto tiled = filesWithExtension(folder, ".tmx", error);
    if (!tiled) return std::nullopt;
    for (const fs::path& t : *tiled) {
        fs::path asText = t;
        asText.replace_extension(".map");
        if (std::find(maps->begin(), maps->end(), asText) != maps->end()) {
            fail(error, t.generic_string() + ":1: the map '" + t.stem().string() + "' also has a text source, " +
                            asText.filename().string() + "; keep one of them");
            return std::nullopt;
        }
        maps->push_back(t);
    }
    auto key = [](fs::path p) { return p.replace_extension(".map"); };
    std::sort(maps->begin(), maps->end(), [&](const fs::path& a, const fs::path& b) { return key(a) < key(b); });
    return maps;
}

// A sprite list entry: one 31-byte field per name.
std::vector<std::uint8_t> spriteListOf(std::span<const DatWriterEntry> art) {
    std::vector<std::string> names;
    for (const DatWriterEntry& e : art)
        if (e.kind == 64) names.push_back(e.name);
    return encodeSpriteList(names);
}

bool addTextEntries(const fs::path& folder, const std::string& extension, const std::string& suffix, bool compile,
                    std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = filesWithExtension(folder, extension, error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const std::string name = file.stem().string() + suffix;
        if (name.size() > kMaxEntryName)
            return fail(error,
                        file.generic_string() + ":1: the entry name '" + name + "' is longer than 31 characters");
        std::vector<std::uint8_t> bytes;
        if (compile) {
            auto compiled = compileInputFile(file, error);
            if (!compiled) return false;
            if (compiled->empty()) return fail(error, file.generic_string() + ":1: the demo holds no tick");
            bytes = std::move(*compiled);
        } else {
            const auto text = readTextFile(file, error);
            if (!text) return false;
            bytes.assign(text->begin(), text->end());
        }
        if (bytes.size() > kMaxPayloadBytes)
            return fail(error, file.generic_string() + ":1: payload of '" + name + "' is " +
                                   std::to_string(bytes.size()) + " bytes; at most " +
                                   std::to_string(kMaxPayloadBytes) + " fit");
        out.push_back(rawEntry(32, name, std::move(bytes)));
    }
    return true;
}

// False, naming the source, when an entry made from it does not fit the archive.
bool entryFits(const DatWriterEntry& entry, const fs::path& source, std::string* error) {
    std::string why;
    if (encodeDatEntry(entry, &why)) return true;
    return fail(error, source.generic_string() + ":1: " + why);
}

} // namespace

std::optional<std::vector<DatWriterEntry>>
buildLevelEntries(const fs::path& contentDir, std::span<const DatWriterEntry> artEntries, std::string* error) {
    std::vector<DatWriterEntry> out;

    // Every art sprite, decoded once, so that legend actors can stand on their floors.
    Level spriteLevel;
    for (const DatWriterEntry& e : artEntries)
        if (e.kind == 64)
            if (auto set = decodeSprite(e.name, e.payload)) spriteLevel.sprites[lowerAscii(e.name)] = std::move(*set);

    // Tile sets and palettes by name.
    std::unordered_map<std::string, CompiledTileSet> tileSets;
    const auto tileFiles = filesWithExtension(contentDir / "tiles", ".tiles", error);
    if (!tileFiles) return std::nullopt;
    for (const fs::path& file : *tileFiles) {
        const auto text = readTextFile(file, error);
        if (!text) return std::nullopt;
        auto set = compileTileSet(*text, file.generic_string(), error);
        if (!set) return std::nullopt;
        if (!entryFits(packedEntry(3, file.stem().string(), set->graphics), file, error)) return std::nullopt;
        tileSets.emplace(lowerAscii(file.stem().string()), std::move(*set));
    }
    std::unordered_map<std::string, std::vector<std::uint8_t>> palettes;
    const auto paletteFiles = filesWithExtension(contentDir / "palettes", ".pal", error);
    if (!paletteFiles) return std::nullopt;
    for (const fs::path& file : *paletteFiles) {
        const auto text = readTextFile(file, error);
        if (!text) return std::nullopt;
        auto palette = compilePalette(*text, file.generic_string(), error);
        if (!palette) return std::nullopt;
        palettes.emplace(lowerAscii(file.stem().string()), std::move(*palette));
    }

    std::set<std::string> written; // kind:name of the shared entries already added
    auto addOnce = [&](std::uint16_t kind, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        if (written.insert(entryKey(kind, name)).second) out.push_back(packedEntry(kind, name, bytes));
    };

    const auto mapFiles = mapSources(contentDir / "maps", error);
    if (!mapFiles) return std::nullopt;
    for (const fs::path& file : *mapFiles) {
        auto map = file.extension() == ".tmx" ? parseTiledMap(file, error) : parseMap(file, spriteLevel, error);
        if (!map) return std::nullopt;
        if (map->name.size() > kMaxEntryName) {
            fail(error, file.generic_string() + ":1: the map name is longer than 31 characters");
            return std::nullopt;
        }
        // Tile sets: background (kinds 3 and 12), high (4, 13), low (5, 16).
        constexpr std::uint16_t kGraphicsKind[3] = {3, 4, 5};
        constexpr std::uint16_t kAttributeKind[3] = {12, 13, 16};
        for (int use = 0; use < 3; ++use)
            for (const auto& [name, src] : map->tileSetUses[use]) {
                const auto it = tileSets.find(lowerAscii(name));
                if (it == tileSets.end()) {
                    fail(error,
                         where(src.path, src.line) + "no tile set '" + name + "' (content/tiles/" + name + ".tiles)");
                    return std::nullopt;
                }
                if (it->second.masked != (use != 0)) {
                    fail(error, where(src.path, src.line) + "tile set '" + name + "' must be " +
                                    (use == 0 ? "a background set" : "a masked set"));
                    return std::nullopt;
                }
                addOnce(kGraphicsKind[use], name, it->second.graphics);
                addOnce(kAttributeKind[use], name, it->second.attributes);
            }
        if (map->paletteUse) {
            const auto it = palettes.find(lowerAscii(map->info.paletteName));
            if (it == palettes.end()) {
                fail(error, where(map->paletteUse->path, map->paletteUse->line) + "no palette '" +
                                map->info.paletteName + "' (content/palettes/" + map->info.paletteName + ".pal)");
                return std::nullopt;
            }
            addOnce(14, map->info.paletteName, it->second);
        }
        if (map->spriteListUse) addOnce(6, map->info.spriteListName, spriteListOf(artEntries));

        const auto w = static_cast<std::uint8_t>(map->width);
        const auto h = static_cast<std::uint8_t>(map->height);
        out.push_back(rawEntry(0, map->name, encodeMapInfo(map->info)));
        out.push_back(
            packedEntry(1, map->name,
                        encodeBackgroundLayer(w, h, map->cells, map->widthPixels, map->heightPixels, map->headerWord)));
        out.push_back(packedEntry(2, map->name, encodeForegroundLayer(w, h, map->foreground)));
        out.push_back(packedEntry(7, map->name, encodePlacements(map->placements)));
        for (std::size_t k = out.size() - 4; k < out.size(); ++k)
            if (!entryFits(out[k], file, error)) return std::nullopt;
    }

    if (!addTextEntries(contentDir / "text", ".txt", ".txt", false, out, error)) return std::nullopt;
    if (!addTextEntries(contentDir / "demos", ".demo", ".bin", true, out, error)) return std::nullopt;
    return out;
}

namespace {

// The entries the game reads by name from our episode (the first): a build without one of them would
// start and then fail to load a level, show an empty page or play nothing. Each missing one is
// named with the source file that would make it.
bool checkWhatTheGameReads(const fs::path& contentDir, const std::vector<DatWriterEntry>& all, std::string* error) {
    std::set<std::string> present;
    for (const DatWriterEntry& e : all) present.insert(entryKey(e.kind, e.name));
    const auto has = [&](std::uint16_t kind, const std::string& name) {
        return present.count(entryKey(kind, name)) != 0;
    };
    const auto missing = [&](const fs::path& source, const std::string& what) {
        return fail(error, source.generic_string() + ": missing: " + what);
    };
    const auto stem = [](const std::string& name) { return fs::path(name).stem().string(); };
    const fs::path pictures = contentDir / "art" / "pictures";
    const Episode episode = catalogueEpisode(1);
    for (const LevelInfo& level : episode.levels) {
        const std::string number = std::to_string(level.number);
        if (!has(DatKind::MapInfo, level.mapName))
            return missing(contentDir / "maps" / (level.mapName + ".map"),
                           "level " + number + " plays the map '" + level.mapName + "'");
        if (!level.music.empty() && !has(DatKind::Resource, level.music))
            return missing(contentDir / "music" / (stem(level.music) + ".tune"),
                           "level " + number + " plays the music '" + level.music + "'");
    }
    for (const std::string& picture :
         {episode.logoPicture, episode.introPicture, episode.titlePicture, episode.skillPicture, episode.statusPicture})
        if (!has(DatKind::MapInfo, picture))
            return missing(pictures / (picture + ".pic"), "the front end shows the picture '" + picture + "'");
    for (const std::string& music : {episode.logoMusic, episode.titleMusic, episode.goodbyeMusic})
        if (!has(DatKind::Resource, music))
            return missing(contentDir / "music" / (stem(music) + ".tune"),
                           "the front end plays the music '" + music + "'");
    for (const char* text : {"story.txt", "instr.txt"})
        if (!has(DatKind::Resource, text))
            return missing(contentDir / "text" / text, std::string("the title menu shows the text '") + text + "'");
    for (const std::string& demo : episode.demoFiles)
        if (!has(DatKind::Resource, demo))
            return missing(contentDir / "demos" / (stem(demo) + ".demo"), "the title plays the demo '" + demo + "'");
    for (int id = 0; id < kSoundCount; ++id) {
        const std::string sample(soundSampleName(static_cast<SoundId>(id)));
        if (!has(DatKind::Resource, sample))
            return missing(contentDir / "sounds" / (stem(sample.substr(sample.find('\\') + 1)) + ".sfx"),
                           "the game plays the sound '" + sample + "'");
    }
    if (!has(DatKind::SpeakerBank, "romp.snd"))
        return missing(contentDir / "speaker" / "romp.spk", "the game's speaker effects come from 'romp.snd'");
    return true;
}

} // namespace

std::optional<std::vector<DatWriterEntry>> buildContentEntries(const fs::path& contentDir, std::string* error,
                                                               bool wholeEpisode) {
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) {
        fail(error, contentDir.generic_string() + ": not a folder");
        return std::nullopt;
    }
    std::vector<DatWriterEntry> all;
    auto art = buildArtEntries(contentDir, error);
    if (!art) return std::nullopt;
    all = std::move(*art);
    const std::size_t levelsStart = all.size();
    auto levels = buildLevelEntries(contentDir, all, error);
    if (!levels) return std::nullopt;
    all.insert(all.end(), std::make_move_iterator(levels->begin()), std::make_move_iterator(levels->end()));
    const std::size_t audioStart = all.size();
    auto audio = buildAudioEntries(contentDir, error);
    if (!audio) return std::nullopt;
    all.insert(all.end(), std::make_move_iterator(audio->begin()), std::make_move_iterator(audio->end()));
    // Which sources an entry came from, for the message about two of the same name.
    const auto sources = [&](std::size_t i) {
        return i < levelsStart  ? std::string("art/")
               : i < audioStart ? std::string("maps/, tiles/, palettes/, text/ or demos/")
                                : std::string("music/, sounds/ or speaker/");
    };
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DatWriterEntry& e = all[i];
        const auto [it, added] = seen.emplace(entryKey(e.kind, e.name), i);
        if (added) continue;
        fail(error, contentDir.generic_string() + ": two entries of kind " + std::to_string(e.kind) + " are named '" +
                        e.name + "' (one made from " + sources(it->second) + ", one from " + sources(i) + ")");
        return std::nullopt;
    }
    if (wholeEpisode && !checkWhatTheGameReads(contentDir, all, error)) return std::nullopt;
    return all;
}

bool buildContentArchive(const fs::path& contentDir, const fs::path& outPath, std::string* error, bool wholeEpisode) {
    const auto entries = buildContentEntries(contentDir, error, wholeEpisode);
    if (!entries) return false;
    const auto archive = buildDatArchive(*entries, error);
    if (!archive) return false;
    return writeFileSafely(outPath, *archive, error);
}

} // namespace romp::authoring
