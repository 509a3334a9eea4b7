/*
 * Compiles text pixel art into tile graphics and attribute bytes. One pass over the lines expects
 * the set's form first and then tile headers, each followed by its sixteen rows or naming an
 * earlier tile to copy; the tiles gather in a map by number. The line index `i` is shared by the
 * header loop and the row loop, so rows are used up before the next header is looked for. When the
 * text ends, the tiles are laid out in one array of 256 pixels a tile and given to the encoder for
 * the chosen form.
 */
#include "authoring/TileSetSource.h"

#include "authoring/Graphics.h"
#include "authoring/SourceText.h"

#include <algorithm>
#include <map>

namespace romp::authoring {

std::optional<CompiledTileSet> compileTileSet(const std::string& text, const std::string& path, std::string* error) {
    constexpr int kMaxTiles = 511; // the largest set whose graphics fit one entry
    struct Tile {
        std::vector<std::uint8_t> pixels;
        std::uint8_t attribute = 0;
    };
    std::map<int, Tile> tiles;
    // Empty until the form has been given, so it serves both to refuse a second form line and to
    // refuse tiles that come before the form.
    std::optional<bool> masked;
    const auto lines = sourceLines(text);
    std::size_t i = 0;
    auto err = [&](int lineNumber, const std::string& message) {
        setError(error, sourcePlace(path, lineNumber) + message);
        return std::optional<CompiledTileSet>();
    };
    while (i < lines.size()) {
        const int lineNumber = static_cast<int>(i) + 1;
        const auto w = sourceWords(lines[i]);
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
        if (w.size() < 2 || !parseWholeNumber(w[1], 0, kMaxTiles - 1, index))
            return err(lineNumber, "expected a tile number from 0 to " + std::to_string(kMaxTiles - 1));
        // Without this test the emplace at the end of the loop would keep the first tile and drop
        // the second silently.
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
                if (!parseWholeNumber(w[k + 1], 0, high, v))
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
            // The new tile is not stored yet, so it cannot copy itself, and whatever is found here
            // already has all its 256 pixels. The attribute is not copied: it is the one given on
            // this line, or 0.
            const auto it = tiles.find(*copyOf);
            if (it == tiles.end()) return err(lineNumber, "tile " + std::to_string(*copyOf) + " is not defined above");
            tile.pixels.resize(256);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // The source position is mirrored: with flipx, column 3 of the copy reads
                    // column 12.
                    const int sx = flipX ? 15 - x : x;
                    const int sy = flipY ? 15 - y : y;
                    tile.pixels[static_cast<std::size_t>(y * 16 + x)] =
                        it->second.pixels[static_cast<std::size_t>(sy * 16 + sx)];
                }
        } else {
            // Rows are taken straight from the lines, not through sourceWords, so blank lines and
            // comments are refused inside a tile. If the text ends early, the error names the
            // tile's header, as there is no row line to name.
            for (int row = 0; row < 16; ++row, ++i) {
                const int rowLine = static_cast<int>(i) + 1;
                if (i >= lines.size()) return err(lineNumber, "tile " + w[1] + " needs 16 rows of 16 pixels");
                std::string r(lines[i]);
                while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
                std::size_t lead = r.find_first_not_of(" \t");
                r = lead == std::string::npos ? std::string() : r.substr(lead);
                if (r.size() != 16) return err(rowLine, "a tile row holds exactly 16 pixels");
                for (char c : r) {
                    std::uint8_t v = 0;
                    // Both letter cases give 10..15. The value 255 stands for transparent and is
                    // accepted in a masked set alone.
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
        setError(error, sourcePlace(path, std::max<int>(1, static_cast<int>(lines.size()))) + "the set holds no tile");
        return std::nullopt;
    }
    // The map is ordered, so its last key is the highest number. Tiles 0 and 5 make a set of six,
    // in which 1 to 4 are transparent when masked, colour 0 otherwise, and have attribute 0.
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

} // namespace romp::authoring
