/*
 * Turns the art sources under a content folder into archive entries. Sprite text is parsed into
 * drafts, the drafts become frames, and buildArtEntries encodes one entry per sprite; picture text
 * is parsed into a pixel grid that pictureEntries cuts into tiles and wraps in a map set. Sprites
 * must be read before pictures, because each placement is checked against the finished sprite
 * list. Sprite and picture names are looked up without regard to case. The first fault ends the
 * whole build: the function that meets it sets a message and returns nullopt, and its callers pass
 * that on.
 */
#include "authoring/ContentArt.h"

#include "archive/DatArchive.h"
#include "archive/FileRead.h"
#include "authoring/Graphics.h"
#include "authoring/LevelWriter.h"
#include "authoring/SourceText.h"
#include "level/Level.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <sstream>

namespace romp::authoring {
namespace {

// The skill screen's picture and the two sprites the game draws over it where the picture places
// them, the crosshair and the arm that points at the current choice.
constexpr std::string_view kSkillPicture = "choose";
// These names and kSkillPicture must stay in lower case: buildArtEntries lowers only the name from
// the source before comparing, so a capital here would never match.
constexpr const char* kSkillCursorSprites[] = {"cursor_xhair", "cursor_arm"};

// The limits below are also written as plain numbers in the error messages (31, 255, 511, and 4080
// for 255 tiles of 16 pixels), so a changed limit needs its message changed too.
constexpr std::size_t kMaxNameLength = 31;
constexpr int kMaxFrameWidth = 255;
constexpr int kMaxFrameHeight = 255;
constexpr int kTileSize = 16;
constexpr int kMaxPictureTiles = 255;        // tiles per side: the layer stores its size in bytes
// One more tile would make 512 x 128 = 65536 bytes, one past what a 16-bit size can hold; 511
// tiles take 65408.
constexpr std::size_t kMaxUniqueTiles = 511; // 511 x 128 bytes is the largest entry that fits

// Puts the source position in front of the message. Functions returning bool hand its result
// straight on, while those returning an optional ignore it and return nullopt themselves.
bool fail(std::string* error, const std::string& path, int line, const std::string& message) {
    return setError(error, sourceError(path, line, message));
}

// Colour index of a pixel character: 0..15, 255 for '.', -1 for anything else.
int pixelValue(char c) {
    // The three character ranges are disjoint, so the order of the tests does not matter; 'a' and
    // 'A' both give 10, 'f' and 'F' both give 15.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c == '.') return 255;
    return -1;
}

// An empty line is refused explicitly because all_of is true for an empty range. The result 255
// for '.' passes the test, so a row made only of dots counts as pixels.
bool isPixelRow(std::string_view line) {
    return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return pixelValue(c) >= 0; });
}

// The whole text has to be one number within low..high, both included. "12x" fails because ptr
// stops before the end, an empty text or a value too big for int fails through ec, and a leading
// '+' is not accepted. On failure out keeps its old value.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

// The text's lines without their line ends and trailing blanks.
std::vector<std::string_view> trimmedLines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Leading blanks stay, so an
    // indented pixel row is not recognised as one, and a line of blanks alone becomes empty.
    std::vector<std::string_view> lines = sourceLines(text);
    for (std::string_view& line : lines) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
    }
    return lines;
}

// A frame as read, before its pixels are converted. The rows are views into the source text and
// share one width, which the first row sets.
struct FrameDraft {
    int line = 0;
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    std::vector<std::string_view> rows;
};

// A sprite as read. Either mirrorOf names the sprite to flip and frames stays empty, or mirrorOf
// is empty and the sprite has frames of its own.
struct SpriteDraft {
    int line = 0;
    std::string name;
    std::string mirrorOf;
    std::vector<FrameDraft> frames;
};

SpriteFrame frameFromRows(const FrameDraft& draft) {
    // Storage is rounded up to whole groups of 8 pixels: a frame 10 pixels wide gets widthBytes 2
    // and a stride of 16, and one of 255 gets 32 and 256. The real width is passed to makeFrame
    // separately.
    const int widthBytes = (draft.width + 7) / 8;
    const int stride = widthBytes * 8;
    // Starting from 255, the transparent value, keeps the padding columns to the right of the
    // drawn width transparent; the loop below writes only the drawn columns.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * draft.rows.size(), 255);
    for (std::size_t r = 0; r < draft.rows.size(); ++r) {
        for (int c = 0; c < draft.width; ++c) {
            pixels[r * static_cast<std::size_t>(stride) + static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(pixelValue(draft.rows[r][static_cast<std::size_t>(c)]));
        }
    }
    // The narrowing casts lose nothing because parseSpriteText has already held width and row
    // count to 255 and the offsets to the signed 16-bit range.
    return makeFrame(static_cast<std::uint8_t>(widthBytes), static_cast<std::uint8_t>(draft.rows.size()),
                     std::move(pixels), static_cast<std::uint8_t>(draft.width),
                     static_cast<std::int16_t>(draft.offsetX), static_cast<std::int16_t>(draft.offsetY));
}

// Flips each row within the drawn width, not the stride. With 10 drawn pixels in a stride of 16,
// column 0 takes column 9 and columns 10 to 15 keep the copied padding; flipping the full stride
// would move the padding to the left edge. Everything but the pixels, offsets included, is copied
// from the source frame.
SpriteFrame mirrored(const SpriteFrame& frame) {
    SpriteFrame out = frame;
    const int width = frame.drawnWidth();
    const int stride = frame.stride();
    for (int r = 0; r < frame.height; ++r) {
        for (int c = 0; c < width; ++c) {
            out.pixels[static_cast<std::size_t>(r * stride + c)] =
                frame.pixels[static_cast<std::size_t>(r * stride + (width - 1 - c))];
        }
    }
    return out;
}

// Compares names without regard to case and returns null when there is no match. The pointer
// refers into the given vector, so it must not be used after that vector grows.
const ArtSprite* findArtSprite(const std::vector<ArtSprite>& sprites, std::string_view name) {
    for (const ArtSprite& s : sprites) {
        if (lowerAscii(s.name) == lowerAscii(name)) return &s;
    }
    return nullptr;
}

bool checkName(const std::string& name, const std::string& path, int line, std::string* error) {
    if (name.size() > kMaxNameLength) return fail(error, path, line, "name longer than 31 characters: " + name);
    return true;
}

// Stored packed when the packed form fits an entry, raw otherwise.
DatWriterEntry packedIfItFits(std::uint16_t kind, const std::string& name, std::vector<std::uint8_t> payload) {
    // The entry is first encoded as packed just to learn whether that works; the encoded bytes are
    // dropped and only the flag is kept. The payload itself stays unpacked in the entry either
    // way.
    DatWriterEntry entry{kind, name, std::move(payload), true};
    if (!encodeDatEntry(entry)) entry.packed = false;
    return entry;
}

} // namespace

// Works in two passes. The first reads lines into drafts and checks their syntax; the second
// builds the sprites in file order, which is when mirrors are resolved and frames converted. The
// row views in the drafts refer to text and are turned into owned pixels before the function
// returns.
std::optional<std::vector<ArtSprite>> parseSpriteText(std::string_view text, const std::string& path,
                                                      const std::vector<ArtSprite>& known, std::string* error) {
    std::vector<SpriteDraft> drafts;
    const std::vector<std::string_view> lines = trimmedLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view line = lines[i];
        if (line.empty() || line.front() == '#') continue;
        // Pixel rows are tested before keywords, which works because "sprite" and "frame" both
        // hold letters outside a-f. A stray word such as "face" is therefore read as four pixels,
        // not reported as an unknown line.
        if (isPixelRow(line)) {
            // This also catches rows placed under a mirrored sprite, since such a draft never
            // receives a frame.
            if (drafts.empty() || drafts.back().frames.empty()) {
                fail(error, path, lineNo, "pixel row outside a frame");
                return std::nullopt;
            }
            FrameDraft& frame = drafts.back().frames.back();
            if (frame.rows.empty()) {
                frame.width = static_cast<int>(line.size());
                if (frame.width > kMaxFrameWidth) {
                    fail(error, path, lineNo, "frame wider than 255 pixels");
                    return std::nullopt;
                }
            } else if (static_cast<int>(line.size()) != frame.width) {
                fail(error, path, lineNo,
                     "row of " + std::to_string(line.size()) + " pixels in a frame " + std::to_string(frame.width) +
                         " pixels wide");
                return std::nullopt;
            }
            // Checked before the push, so row 255 is still accepted and row 256 is refused.
            if (frame.rows.size() >= static_cast<std::size_t>(kMaxFrameHeight)) {
                fail(error, path, lineNo, "frame taller than 255 rows");
                return std::nullopt;
            }
            frame.rows.push_back(line);
            continue;
        }
        const std::vector<std::string> words = splitWords(line);
        // Reading words[0] relies on the empty-line test above: a trimmed line that is not empty
        // still holds something to split.
        if (words[0] == "sprite") {
            if (words.size() != 2 && !(words.size() == 4 && words[2] == "mirror")) {
                fail(error, path, lineNo, "expected: sprite NAME  or  sprite NAME mirror OTHER");
                return std::nullopt;
            }
            if (!checkName(words[1], path, lineNo, error)) return std::nullopt;
            // Duplicates are looked for in two places: the drafts of this file here, and the
            // sprites of earlier files in known just below.
            for (const SpriteDraft& d : drafts) {
                if (lowerAscii(d.name) == lowerAscii(words[1])) {
                    fail(error, path, lineNo, "sprite defined twice: " + words[1]);
                    return std::nullopt;
                }
            }
            if (findArtSprite(known, words[1])) {
                fail(error, path, lineNo, "sprite defined twice: " + words[1]);
                return std::nullopt;
            }
            SpriteDraft d;
            d.line = lineNo;
            d.name = words[1];
            if (words.size() == 4) d.mirrorOf = words[3];
            drafts.push_back(std::move(d));
        } else if (words[0] == "frame") {
            if (drafts.empty()) {
                fail(error, path, lineNo, "frame outside a sprite");
                return std::nullopt;
            }
            if (!drafts.back().mirrorOf.empty()) {
                fail(error, path, lineNo, "a mirrored sprite has no frames of its own");
                return std::nullopt;
            }
            // A new frame line closes the previous frame, so that one must have rows by now, and
            // the message points at its line instead of the current one. The last frame of each
            // sprite has no follower and is checked in the second pass.
            if (!drafts.back().frames.empty() && drafts.back().frames.back().rows.empty()) {
                fail(error, path, drafts.back().frames.back().line, "frame without pixel rows");
                return std::nullopt;
            }
            FrameDraft f;
            f.line = lineNo;
            if (words.size() == 3) {
                if (!parseInt(words[1], -32768, 32767, f.offsetX) || !parseInt(words[2], -32768, 32767, f.offsetY)) {
                    fail(error, path, lineNo, "frame offsets must be whole numbers");
                    return std::nullopt;
                }
            } else if (words.size() != 1) {
                fail(error, path, lineNo, "expected: frame  or  frame OFFSETX OFFSETY");
                return std::nullopt;
            }
            drafts.back().frames.push_back(std::move(f));
        } else {
            fail(error, path, lineNo, "unknown line: " + words[0]);
            return std::nullopt;
        }
    }

    std::vector<ArtSprite> sprites;
    for (const SpriteDraft& d : drafts) {
        ArtSprite sprite;
        sprite.name = d.name;
        sprite.path = path;
        sprite.line = d.line;
        if (!d.mirrorOf.empty()) {
            // Only sprites already built are in this list, so within a file a mirror must come
            // after the sprite it names; naming itself or a later sprite fails. The pointer stays
            // valid because sprites does not grow until the frames have been copied. A mirror of a
            // mirror works, as its source already has finished frames.
            const ArtSprite* source = findArtSprite(sprites, d.mirrorOf);
            if (!source) source = findArtSprite(known, d.mirrorOf);
            if (!source) {
                fail(error, path, d.line, "mirror of an unknown sprite: " + d.mirrorOf);
                return std::nullopt;
            }
            for (const SpriteFrame& f : source->frames) sprite.frames.push_back(mirrored(f));
        } else {
            if (d.frames.empty()) {
                fail(error, path, d.line, "sprite without frames: " + d.name);
                return std::nullopt;
            }
            for (const FrameDraft& f : d.frames) {
                if (f.rows.empty()) {
                    fail(error, path, f.line, "frame without pixel rows");
                    return std::nullopt;
                }
                sprite.frames.push_back(frameFromRows(f));
            }
        }
        sprites.push_back(std::move(sprite));
    }
    return sprites;
}

// Header lines may come in any order before "pixels"; after that line everything up to the end of
// the text is picture data. The name, palette and rows are checked only once the text is read, so
// a missing one is reported at the end.
std::optional<ArtPicture> parsePictureText(std::string_view text, const std::string& path, std::string* error) {
    ArtPicture picture;
    bool inPixels = false;
    bool havePalette = false;
    int pixelsLine = 0;
    std::vector<std::string_view> rows;
    const std::vector<std::string_view> lines = trimmedLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view line = lines[i];
        // There is no way back out of the pixel block. Blank lines are skipped, but a '#' line or
        // a keyword here is reported as a bad colour character.
        if (inPixels) {
            if (line.empty()) continue;
            for (std::size_t c = 0; c < line.size(); ++c) {
                const int v = pixelValue(line[c]);
                // The upper bound is what refuses '.', whose value is 255: a picture has no
                // transparent pixels.
                if (v < 0 || v > 15) {
                    fail(error, path, lineNo, "pictures take colour characters 0-9 and a-f only");
                    return std::nullopt;
                }
            }
            if (!rows.empty() && line.size() != rows.front().size()) {
                fail(error, path, lineNo,
                     "row of " + std::to_string(line.size()) + " pixels in a picture " +
                         std::to_string(rows.front().size()) + " pixels wide");
                return std::nullopt;
            }
            rows.push_back(line);
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> words = splitWords(line);
        if (words[0] == "picture") {
            if (words.size() != 2) {
                fail(error, path, lineNo, "expected: picture NAME");
                return std::nullopt;
            }
            if (!checkName(words[1], path, lineNo, error)) return std::nullopt;
            picture.name = words[1];
            picture.line = lineNo;
        } else if (words[0] == "palette") {
            // Seventeen words are the keyword plus sixteen colours.
            if (words.size() != 17) {
                fail(error, path, lineNo, "a palette takes sixteen EGA colour numbers");
                return std::nullopt;
            }
            // Clearing first means a second palette line replaces the earlier one instead of
            // adding to it, so the list holds sixteen colours whenever parsing succeeds.
            picture.egaColours.clear();
            for (std::size_t k = 1; k < words.size(); ++k) {
                int v = 0;
                if (!parseInt(words[k], 0, 63, v)) {
                    fail(error, path, lineNo, "EGA colour numbers run from 0 to 63: " + words[k]);
                    return std::nullopt;
                }
                picture.egaColours.push_back(static_cast<std::uint8_t>(v));
            }
            havePalette = true;
        } else if (words[0] == "border") {
            int v = 0;
            if (words.size() != 2 || !parseInt(words[1], 0, 63, v)) {
                fail(error, path, lineNo, "expected: border C with C from 0 to 63");
                return std::nullopt;
            }
            picture.border = static_cast<std::uint8_t>(v);
        } else if (words[0] == "place") {
            ArtPicture::Placement p;
            if (words.size() != 4 || !parseInt(words[2], -32768, 32767, p.x) ||
                !parseInt(words[3], -32768, 32767, p.y)) {
                fail(error, path, lineNo, "expected: place SPRITE X Y");
                return std::nullopt;
            }
            if (!checkName(words[1], path, lineNo, error)) return std::nullopt;
            p.sprite = words[1];
            p.line = lineNo;
            picture.placements.push_back(std::move(p));
        } else if (words[0] == "pixels") {
            if (words.size() != 1) {
                fail(error, path, lineNo, "expected: pixels");
                return std::nullopt;
            }
            inPixels = true;
            pixelsLine = lineNo;
        } else {
            fail(error, path, lineNo, "unknown line: " + words[0]);
            return std::nullopt;
        }
    }
    if (picture.name.empty()) {
        fail(error, path, 1, "no picture line");
        return std::nullopt;
    }
    if (!havePalette) {
        fail(error, path, 1, "no palette line");
        return std::nullopt;
    }
    if (rows.empty()) {
        fail(error, path, pixelsLine == 0 ? 1 : pixelsLine, "no pixel rows");
        return std::nullopt;
    }
    picture.width = static_cast<int>(rows.front().size());
    picture.height = static_cast<int>(rows.size());
    // This bound keeps both tile counts within the byte they are cast to in pictureEntries: 4080 /
    // 16 = 255, while 4081 would need a 256th tile.
    if (picture.width > kMaxPictureTiles * kTileSize || picture.height > kMaxPictureTiles * kTileSize) {
        fail(error, path, pixelsLine, "picture larger than 4080 pixels on a side");
        return std::nullopt;
    }
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * rows.size());
    for (std::string_view row : rows) {
        for (char c : row) picture.pixels.push_back(static_cast<std::uint8_t>(pixelValue(c)));
    }
    return picture;
}

// Needs a picture as parsePictureText returns it: width x height pixels, sixteen colours and sides
// of at most 4080 pixels. Unlike the parsers it sets a message without a source position, which
// the caller adds.
std::optional<std::vector<DatWriterEntry>> pictureEntries(const ArtPicture& picture, std::string* error) {
    // Rounds up so that a partly covered tile still counts: 320 x 200 pixels give 20 x 13 tiles,
    // the last row having 8 picture lines and 8 filled ones.
    const int tilesX = (picture.width + kTileSize - 1) / kTileSize;
    const int tilesY = (picture.height + kTileSize - 1) / kTileSize;
    std::vector<std::uint8_t> tilePixels;
    // Keyed by fixed-size arrays: comparing whole tiles needs no length.
    std::map<std::array<std::uint8_t, kTileSize * kTileSize>, std::uint16_t> tileIndex;
    std::vector<std::uint16_t> cells;
    cells.reserve(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY));
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // The braces zero the tile, and the bounds test below skips positions outside the
            // picture, so those keep colour 0.
            std::array<std::uint8_t, kTileSize * kTileSize> tile{};
            for (int r = 0; r < kTileSize; ++r) {
                for (int c = 0; c < kTileSize; ++c) {
                    const int px = tx * kTileSize + c;
                    const int py = ty * kTileSize + r;
                    if (px < picture.width && py < picture.height) {
                        tile[static_cast<std::size_t>(r * kTileSize + c)] =
                            picture.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width) +
                                           static_cast<std::size_t>(px)];
                    }
                }
            }
            auto found = tileIndex.find(tile);
            if (found == tileIndex.end()) {
                if (tileIndex.size() >= kMaxUniqueTiles) {
                    if (error) *error = "picture " + picture.name + " needs more than 511 different tiles";
                    return std::nullopt;
                }
                // The index is the map's size before insertion, which equals the number of tiles
                // already appended to tilePixels. Both must grow together, or the cells would
                // point at the wrong tiles.
                const auto index = static_cast<std::uint16_t>(tileIndex.size());
                found = tileIndex.emplace(tile, index).first;
                tilePixels.insert(tilePixels.end(), tile.begin(), tile.end());
            }
            cells.push_back(found->second);
        }
    }

    MapInfo info;
    info.backgroundTileSetName = picture.name;
    info.spriteListName = picture.name;
    info.paletteName = picture.name;

    // Lists each sprite once, in order of first use: placements of A, B, A give the list A, B,
    // while all three remain in placements.
    std::vector<std::string> spriteNames;
    for (const ArtPicture::Placement& p : picture.placements) {
        if (std::find(spriteNames.begin(), spriteNames.end(), p.sprite) == spriteNames.end()) {
            spriteNames.push_back(p.sprite);
        }
    }
    std::vector<ActorPlacement> placements;
    for (const ArtPicture::Placement& p : picture.placements) {
        placements.push_back(makePlacement(p.sprite, static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y)));
    }
    std::array<std::uint8_t, 16> colours{};
    // Reads exactly sixteen colours whatever the size of the vector, so a picture built by hand
    // must supply them all.
    std::copy_n(picture.egaColours.begin(), 16, colours.begin());

    std::vector<DatWriterEntry> entries;
    entries.push_back({DatKind::MapInfo, picture.name, encodeMapInfo(info), false});
    entries.push_back(packedIfItFits(
        DatKind::Background, picture.name,
        encodeBackgroundLayer(static_cast<std::uint8_t>(tilesX), static_cast<std::uint8_t>(tilesY), cells,
                              static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height))));
    entries.push_back(packedIfItFits(DatKind::BackgroundTiles, picture.name, encodeTiles(tilePixels)));
    // One zero byte for each unique tile, so this entry's length follows the tile set and not the
    // picture's area.
    entries.push_back(
        {DatKind::BackgroundAttributes, picture.name, std::vector<std::uint8_t>(tileIndex.size(), 0), false});
    entries.push_back({DatKind::Palette, picture.name, encodePalette(colours, picture.border), false});
    entries.push_back({DatKind::SpriteList, picture.name, encodeSpriteList(spriteNames), false});
    entries.push_back({DatKind::Placements, picture.name, encodePlacements(placements), false});
    return entries;
}

std::optional<std::vector<DatWriterEntry>> buildArtEntries(const std::filesystem::path& contentDir,
                                                           std::string* error) {
    const std::filesystem::path artDir = contentDir / "art";
    std::vector<ArtSprite> sprites;
    const auto spriteFiles = sourceFilesWithExtension(artDir / "sprites", ".spr", error);
    if (!spriteFiles) return std::nullopt;
    for (const auto& file : *spriteFiles) {
        const std::string path = file.generic_string();
        const auto text = readSourceFile(file, error);
        if (!text) return std::nullopt;
        // The sprites collected so far are passed as known, so a mirror may name a sprite from a
        // file read earlier, but not from a later one.
        auto parsed = parseSpriteText(*text, path, sprites, error);
        if (!parsed) return std::nullopt;
        for (ArtSprite& s : *parsed) sprites.push_back(std::move(s));
    }

    std::vector<DatWriterEntry> entries;
    for (const ArtSprite& s : sprites) {
        // The encoder reports into its own string so that the sprite's file, line and name can be
        // put in front of its message.
        std::string encodeError;
        auto payload = encodeSprite(s.frames, &encodeError);
        if (!payload) {
            fail(error, s.path, s.line, "sprite " + s.name + ": " + encodeError);
            return std::nullopt;
        }
        entries.push_back({DatKind::Sprite, s.name, std::move(*payload), false});
    }

    std::vector<std::string> pictureNames;
    const auto pictureFiles = sourceFilesWithExtension(artDir / "pictures", ".pic", error);
    if (!pictureFiles) return std::nullopt;
    for (const auto& file : *pictureFiles) {
        const std::string path = file.generic_string();
        const auto text = readSourceFile(file, error);
        if (!text) return std::nullopt;
        auto picture = parsePictureText(*text, path, error);
        if (!picture) return std::nullopt;
        // Names that differ only in case count as the same picture, because each picture's whole
        // set is stored under its name.
        for (const std::string& seen : pictureNames) {
            if (lowerAscii(seen) == lowerAscii(picture->name)) {
                fail(error, path, 1, "picture defined twice: " + picture->name);
                return std::nullopt;
            }
        }
        pictureNames.push_back(picture->name);
        // Every placement draws a sprite of the art, and the skill screen draws its two cursors
        // where its picture places them: without them the screen would show no choice.
        for (const ArtPicture::Placement& p : picture->placements) {
            const bool found = std::any_of(sprites.begin(), sprites.end(), [&](const ArtSprite& sprite) {
                return lowerAscii(sprite.name) == lowerAscii(p.sprite);
            });
            if (!found) {
                fail(error, path, p.line, "no sprite '" + p.sprite + "' to place (art/sprites/*.spr)");
                return std::nullopt;
            }
        }
        if (lowerAscii(picture->name) == kSkillPicture)
            for (const char* needed : kSkillCursorSprites) {
                const bool placed =
                    std::any_of(picture->placements.begin(), picture->placements.end(),
                                [&](const ArtPicture::Placement& p) { return lowerAscii(p.sprite) == needed; });
                if (!placed) {
                    // The parser always sets a line of 1 or more, so the floor only matters for
                    // the field's default of 0.
                    fail(error, path, std::max(picture->line, 1),
                         "the skill screen '" + picture->name + "' needs the placement '" + needed + "'");
                    return std::nullopt;
                }
            }
        std::string pictureError;
        auto set = pictureEntries(*picture, &pictureError);
        if (!set) {
            fail(error, path, 1, pictureError);
            return std::nullopt;
        }
        for (DatWriterEntry& e : *set) entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace romp::authoring
