// Maps in the Tiled map editor: every level of our episode exported with `romp-dat export-tmx` and
// built back with `romp-dat build`, directly and after Tiled itself saved it again, into the very
// same map entries; any level, with every oddity an archive can hold, read back as it was; and the
// forms of layer data that Tiled writes.

#include "authoring/TiledMap.h"
#include "RompDatRun.h"
#include "archive/DatArchive.h"
#include "level/LevelFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Proves that maps survive the trip through Tiled's format. An episode built once from the text
// sources serves as the reference: its levels are exported, optionally saved again by the real
// editor, built into a new archive and compared with it byte for byte. Other tests call the export
// and read functions directly on made-up levels and on a handwritten map whose layer data is
// encoded by the small base64, zlib, gzip and zstd writers here. Tests skip themselves when Tiled
// support or a program they need is not there.
const fs::path& kTool = romptest::kRompDat;

// The levels of our episode: the text maps of the content folder.
std::vector<std::string> levelNames() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(ROMP_CONTENT_DIR) / "maps"))
        if (e.path().extension() == ".map") names.push_back(e.path().stem().string());
    // Directory order is unspecified. Sorting keeps the choices made by index below, embedded
    // tilesets or not and which compression, the same for a level on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// Our episode built from its text sources, once for all the tests here.
const fs::path& referenceEpisode() {
    static romptest::TempDir dir;
    // Runs on the first call only, and later calls return the same path. The check inside is
    // EXPECT because ASSERT cannot be used in a function that returns a value, so a failed build
    // shows up here and again in the tests that open the archive.
    static const fs::path path = [] {
        const auto built = romptest::runProcess(kTool, {"build", ROMP_CONTENT_DIR, "REFERENCE.DAT"}, dir.path());
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return dir / "REFERENCE.DAT";
    }();
    return path;
}

// A copy of our content folder without its text maps.
fs::path contentWithoutTextMaps(const romptest::TempDir& dir) {
    const fs::path content = dir / "content";
    fs::copy(ROMP_CONTENT_DIR, content, fs::copy_options::recursive);
    // The names come from the original folder, not from the copy, so levelNames() still lists
    // every level after this. The text maps have to go because the build refuses a map that has
    // both a text and a Tiled source.
    for (const std::string& name : levelNames()) fs::remove(content / "maps" / (name + ".map"));
    return content;
}

// Every map entry of every level (info, both layers, placements) is the same in both archives, and
// so is the whole archive.
void expectSameMaps(const fs::path& built, const fs::path& reference) {
    romp::DatArchive a;
    romp::DatArchive b;
    std::string error;
    ASSERT_TRUE(a.open(built, &error)) << error;
    ASSERT_TRUE(b.open(reference, &error)) << error;
    // Comparing entry by entry first lets a failure name the level and the kind. The comparison of
    // whole files afterwards also catches differences in entry order or in entries that are not
    // maps.
    for (const std::string& name : levelNames())
        for (std::uint16_t kind : {romp::DatKind::MapInfo, romp::DatKind::Background, romp::DatKind::Foreground,
                                   romp::DatKind::Placements}) {
            SCOPED_TRACE(name + " kind " + std::to_string(kind));
            const auto mine = a.read(kind, name);
            ASSERT_TRUE(mine);
            EXPECT_EQ(*mine, *b.read(kind, name));
        }
    EXPECT_TRUE(romptest::readFile(built) == romptest::readFile(reference)) << "the archives differ";
}

// Tiled without a display.
romptest::ProcessResult runTiled(const fs::path& tiled, const std::vector<std::string>& args, const fs::path& dir) {
    // Qt's offscreen platform needs no display server, and the runtime folder is pointed at the
    // test's own folder so that nothing depends on the user's session.
    return romptest::runProcess(tiled, args, dir,
                                {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", dir.string()}});
}

} // namespace

TEST(TiledMaps, EveryLevelExportedBuildsBackIntoTheSameEntries) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    romptest::TempDir dir;
    const fs::path content = contentWithoutTextMaps(dir);
    for (const std::string& name : levelNames()) {
        // Exports straight into the copied content folder, where the text maps were removed, so
        // the build below finds the Tiled maps in their place.
        const auto r =
            romptest::runProcess(kTool, {"export-tmx", referenceEpisode().string(), name, "content/maps"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << name << ": " << r.err;
        // One map file, plus a tileset file and an image for each of the four tilesets:
        // background, flags, low and high.
        for (const char* file : {".tmx", ".background.tsx", ".background.png", ".flags.tsx", ".flags.png", ".low.tsx",
                                 ".low.png", ".high.tsx", ".high.png"})
            EXPECT_TRUE(fs::is_regular_file(content / "maps" / (name + file))) << name << file;
    }
    const auto built = romptest::runProcess(kTool, {"build", "content", "TMX.DAT"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;
    expectSameMaps(dir / "TMX.DAT", referenceEpisode());

    // A map with both sources is refused rather than one of them silently winning.
    romptest::writeText(content / "maps" / "lev1.map", "tiles lv_night\n");
    // Uses the lev1.tmx that the loop above left in the folder. The path in the expected message
    // is relative because the build was given a relative content folder.
    const auto twice = romptest::runProcess(kTool, {"build", "content", "TWICE.DAT"}, dir.path());
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_EQ(twice.err,
              "content/maps/lev1.tmx:1: the map 'lev1' also has a text source, lev1.map; keep one of them\n");
}

TEST(TiledMaps, EveryLevelSavedAgainByTiledBuildsBackIntoTheSameEntries) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    const auto tiled = romptest::findProgram("tiled");
    if (!tiled) GTEST_SKIP() << "the Tiled map editor (Debian package tiled) is not installed";
    romptest::TempDir dir;
    const fs::path content = contentWithoutTextMaps(dir);
    // Kept apart from the content folder, so that saving there makes Tiled rewrite the tileset
    // references. The check for "exported/" below depends on it.
    fs::create_directories(dir / "exported");
    const auto names = levelNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Every other level with its tilesets put inside the map, as Tiled's --embed-tilesets does.
        const bool embed = i % 2 == 1;
        SCOPED_TRACE(name + (embed ? " embedded" : ""));
        const auto r =
            romptest::runProcess(kTool, {"export-tmx", referenceEpisode().string(), name, "exported"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Tiled saves the map again into the content folder (its tilesets stay where they are,
        // referred to from there) and exports it as JSON.
        const fs::path in = dir / "exported" / (name + ".tmx");
        std::vector<std::string> args = {"--export-map", "tmx", in.string(),
                                         (content / "maps" / (name + ".tmx")).string()};
        // The option goes in front of the export command and its file names.
        if (embed) args.insert(args.begin(), "--embed-tilesets");
        const auto saved = runTiled(*tiled, args, dir.path());
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        const auto json =
            runTiled(*tiled, {"--export-map", "json", in.string(), (dir / (name + ".json")).string()}, dir.path());
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const Bytes jsonBytes = romptest::readFile(dir / (name + ".json"));
        const std::string jsonText(jsonBytes.begin(), jsonBytes.end());
        // Shows that Tiled took the placements as a named layer and did not drop them.
        EXPECT_NE(jsonText.find("\"name\":\"placements\""), std::string::npos);
        // What Tiled changed is its own: the version it saved with and the tilesets, referred to
        // from the new place or written into the map.
        const Bytes tmx = romptest::readFile(content / "maps" / (name + ".tmx"));
        const std::string tmxText(tmx.begin(), tmx.end());
        EXPECT_NE(tmxText.find("tiledversion="), std::string::npos);
        // The flags tileset starts at 513 because the background set before it takes the numbers 1
        // to 512. An embedded set has its name in the map itself, while an external one is only
        // referred to by its file.
        if (embed)
            EXPECT_NE(tmxText.find("<tileset firstgid=\"513\" name=\"flags\""), std::string::npos);
        else
            EXPECT_NE(tmxText.find("exported/" + name + ".flags.tsx"), std::string::npos);
    }
    const auto built = romptest::runProcess(kTool, {"build", "content", "TILED.DAT"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;
    expectSameMaps(dir / "TILED.DAT", referenceEpisode());
}

TEST(TiledMaps, AnyLevelReadsBackAsItWas) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    // Every oddity an archive's map may hold: flag bits in every combination, tile numbers beyond
    // the sets, every foreground value, placements with raw words, empty names and extra texts,
    // spare names, a header word and pixel sizes that differ from the cell counts.
    romp::Level level = romptest::randomLevel("odd", 40, 23, 7);
    // Neither value matches the cells, which would give 40 * 16 = 640 and 23 * 16 = 368, so both
    // must be stored in the map and not worked out again on reading.
    level.widthPixels = 100;
    level.heightPixels = 65535;
    for (std::size_t i = 0; i < 256; ++i) level.foregroundCells[i] = static_cast<std::uint8_t>(i);
    // The top seven bits of a cell are flags and the low nine the tile number. i runs through all
    // 128 flag combinations, while the tile number falls from 511 to 384. The level has 40 * 23 =
    // 920 cells, so cells 300 to 427 exist.
    for (std::size_t i = 0; i < 128; ++i)
        level.backgroundCells[300 + i] = static_cast<std::uint16_t>(i << 9 | (511 - i));
    level.placements[1].spriteName = "";
    level.placements[2].extraText = "two words";
    romptest::TempDir dir;
    std::string error;
    ASSERT_TRUE(romp::authoring::exportTiledMap(level, dir / "out", &error)) << error;
    const auto back = romp::authoring::readTiledMap(dir / "out" / "odd.tmx", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 40);
    EXPECT_EQ(back->height, 23);
    EXPECT_EQ(back->widthPixels, 100);
    EXPECT_EQ(back->heightPixels, 65535);
    // This word and the names below are literals that the fixture randomLevel fills in, so
    // changing the fixture means changing them here.
    EXPECT_EQ(back->headerWord, 0x1234);
    EXPECT_EQ(back->info.backgroundTileSetName, "bgtiles");
    EXPECT_EQ(back->info.foregroundHighTileSetName, "fghigh");
    EXPECT_EQ(back->info.foregroundLowTileSetName, "fglow");
    EXPECT_EQ(back->info.spriteListName, "sprlist");
    EXPECT_EQ(back->info.paletteName, "pal");
    EXPECT_EQ(back->info.spareName, "spare");
    EXPECT_EQ(back->info.spareShortName, "short");
    EXPECT_EQ(back->cells, level.backgroundCells);
    EXPECT_EQ(back->foreground, level.foregroundCells);
    // Stops the test on a mismatch, since the loop below indexes both lists by the same number.
    ASSERT_EQ(back->placements.size(), level.placements.size());
    for (std::size_t i = 0; i < level.placements.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = back->placements[i];
        const auto& b = level.placements[i];
        EXPECT_EQ(a.spriteName, b.spriteName);
        EXPECT_EQ(a.extraText, b.extraText);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.kindWord, b.kindWord);
        EXPECT_EQ(a.words, b.words);
    }
    // The usual sizes and an empty header word are left out of the map's properties.
    romp::Level plain = romptest::randomLevel("plain", 5, 4, 3);
    plain.headerWord = 0;
    plain.info.spareName.clear();
    ASSERT_TRUE(romp::authoring::exportTiledMap(plain, dir / "out", &error)) << error;
    const Bytes tmx = romptest::readFile(dir / "out" / "plain.tmx");
    const std::string text(tmx.begin(), tmx.end());
    for (const char* absent : {"widthPixels", "heightPixels", "headerWord", "\"spareName\""})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    const auto plainBack = romp::authoring::readTiledMap(dir / "out" / "plain.tmx", &error);
    ASSERT_TRUE(plainBack) << error;
    // With no sizes stored, the reader takes them from the cells: 5 * 16 = 80 and 4 * 16 = 64.
    EXPECT_EQ(plainBack->widthPixels, 80);
    EXPECT_EQ(plainBack->heightPixels, 64);
    EXPECT_EQ(plainBack->headerWord, 0);
}

namespace {

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. Bytes
// missing at the end count as zero, and digits made only of them become '='. The single byte 0x4D
// gives n = 0x4D0000 and the text "TQ==".
std::string base64(const Bytes& bytes) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t n = std::uint32_t{bytes[i]} << 16 |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

// Tiled's base64 layers hold each tile number as four bytes, lowest first, whatever the machine's
// own byte order: 300 becomes 2C 01 00 00.
Bytes littleEndian32(const std::vector<std::uint32_t>& gids) {
    Bytes out;
    for (std::uint32_t g : gids)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(g >> (8 * k)));
    return out;
}

// Stored (uncompressed) deflate blocks: the simplest stream every inflater reads.
Bytes storedDeflate(const Bytes& data) {
    Bytes out;
    std::size_t at = 0;
    // The body runs at least once, so empty data still yields one final block. A stream without a
    // final block would be incomplete.
    do {
        // A stored block has a 16-bit length, so longer data is split.
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        const bool last = at + n == data.size();
        // The block header is the final flag with block type 0, then the length and its
        // complement, both low byte first. The six tile numbers of the small map take 24 bytes, so
        // their header is 01 18 00 E7 FF.
        out.insert(out.end(), {static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(n),
                               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
                               static_cast<std::uint8_t>(~n >> 8)});
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    return out;
}

// Wraps the stored blocks in a zlib header and an Adler-32 checksum of the uncompressed data. The
// first sum starts at 1 and the second adds up the first after each byte: the single byte 1 gives
// a = 2 and b = 2, so the checksum is 0x00020002.
Bytes zlibStream(const Bytes& data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    Bytes out = {0x78, 0x01};
    const Bytes block = storedDeflate(data);
    out.insert(out.end(), block.begin(), block.end());
    // zlib wants its checksum high byte first, unlike the gzip trailer below.
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(adler >> (8 * k)));
    return out;
}

// Wraps the stored blocks in a gzip header and a trailer with the CRC-32 and the length of the
// uncompressed data, both low byte first and in that order. An inflater checks both, so they must
// be computed from the input and not from the blocks.
Bytes gzipStream(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t c : data) {
        crc ^= c;
        // One bit at a time without a table: the subtraction gives a mask of all ones when the
        // lowest bit is set and zero otherwise, so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Method 8 is deflate. No flags are set, so no optional fields follow the ten bytes, and the
    // last byte says that the operating system is unknown.
    Bytes out = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
    const Bytes block = storedDeflate(data);
    out.insert(out.end(), block.begin(), block.end());
    for (std::uint32_t v : {crc, static_cast<std::uint32_t>(data.size())})
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return out;
}

// A zstd frame of raw blocks, its content size in the header.
Bytes zstdFrame(const Bytes& data) {
    // Four bytes of magic number, then a descriptor. Its value 0xA0 asks for a four-byte content
    // size and a single segment, which leaves out the window byte, and it announces no checksum,
    // so nothing follows the last block.
    Bytes out = {0x28, 0xB5, 0x2F, 0xFD, 0xA0};
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(data.size() >> (8 * k)));
    std::size_t at = 0;
    do {
        // A zstd block may hold at most 128 KiB.
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1u << 17);
        // Bit 0 marks the last block, bits 1 and 2 are the type, 0 for raw, and the size starts at
        // bit 3. A last block of 24 bytes gives 1 | 24 << 3 = 193, written as C1 00 00.
        const std::uint32_t block = (at + n == data.size() ? 1u : 0u) | static_cast<std::uint32_t>(n) << 3;
        for (int k = 0; k < 3; ++k) out.push_back(static_cast<std::uint8_t>(block >> (8 * k)));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    return out;
}

// The CSV layers of a map rewritten as base64 with the given compression ("" for none).
std::string recodeLayers(std::string tmx, const std::string& compression) {
    const std::string open = "<data encoding=\"csv\">";
    for (std::size_t at = tmx.find(open); at != std::string::npos; at = tmx.find(open, at)) {
        const std::size_t end = tmx.find("</data>", at);
        std::vector<std::uint32_t> gids;
        std::string number;
        // Goes one step past the data on purpose: at i == end the first test fails, so a last
        // number that stands directly before the closing tag is still added to the list.
        for (std::size_t i = at + open.size(); i <= end; ++i) {
            if (i < end && tmx[i] >= '0' && tmx[i] <= '9') {
                number += tmx[i];
            } else if (!number.empty()) {
                gids.push_back(static_cast<std::uint32_t>(std::stoul(number)));
                number.clear();
            }
        }
        const Bytes raw = littleEndian32(gids);
        const Bytes packed = compression == "zlib"   ? zlibStream(raw)
                             : compression == "gzip" ? gzipStream(raw)
                             : compression == "zstd" ? zstdFrame(raw)
                                                     : raw;
        const std::string replacement = "<data encoding=\"base64\"" +
                                        (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">" +
                                        base64(packed) + "</data>";
        // The 7 is the length of "</data>", so the old closing tag goes together with the data and
        // the replacement brings its own.
        tmx.replace(at, end + 7 - at, replacement);
        // Continues the search behind the new element.
        at += replacement.size();
    }
    return tmx;
}

// A 3 x 2 map with its four tilesets inside it, the background layer's data element given.
std::string smallMap(const std::string& backgroundData, const std::string& objects = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
           "width=\"3\" height=\"2\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"5\" "
           "nextobjectid=\"3\">\n"
           " <properties>\n"
           "  <property name=\"palette\" value=\"pal\"/>\n"
           "  <property name=\"tiles\" value=\"bg\"/>\n"
           "  <property name=\"headerWord\" type=\"int\" value=\"7\"/>\n"
           " </properties>\n"
           " <tileset firstgid=\"1\" name=\"background\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"512\" "
           "columns=\"16\"><image source=\"b.png\" width=\"256\" height=\"512\"/></tileset>\n"
           " <tileset firstgid=\"513\" name=\"flags\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"128\" "
           "columns=\"16\"><image source=\"f.png\" width=\"256\" height=\"128\"/>\n"
           "  <tile id=\"68\"><properties><property name=\"top\" type=\"bool\" value=\"true\"/>"
           "<property name=\"climb\" type=\"bool\" value=\"true\"/><property name=\"bottom\" type=\"bool\" "
           "value=\"false\"/><property name=\"left\" type=\"bool\" value=\"false\"/><property name=\"right\" "
           "type=\"bool\" value=\"false\"/><property name=\"slope\" type=\"bool\" value=\"false\"/>"
           "<property name=\"special\" type=\"bool\" value=\"true\"/></properties></tile>\n"
           "  <tile id=\"15\"><properties><property name=\"solid\" type=\"bool\" value=\"true\"/>"
           "<property name=\"climb\" type=\"bool\" value=\"false\"/><property name=\"bottom\" type=\"bool\" "
           "value=\"false\"/><property name=\"left\" type=\"bool\" value=\"false\"/><property name=\"right\" "
           "type=\"bool\" value=\"false\"/><property name=\"slope\" type=\"bool\" value=\"false\"/>"
           "<property name=\"special\" type=\"bool\" value=\"false\"/><property name=\"top\" type=\"bool\" "
           "value=\"false\"/></properties></tile>\n"
           " </tileset>\n"
           " <tileset firstgid=\"641\" name=\"low\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"128\" "
           "columns=\"16\"><image source=\"l.png\" width=\"256\" height=\"128\"/></tileset>\n"
           " <tileset firstgid=\"769\" name=\"high\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"128\" "
           "columns=\"16\"><image source=\"h.png\" width=\"256\" height=\"128\"/></tileset>\n"
           " <layer id=\"1\" name=\"background\" width=\"3\" height=\"2\">\n" +
           backgroundData +
           "\n </layer>\n"
           " <layer id=\"3\" name=\"flags\" width=\"3\" height=\"2\" opacity=\"0.6\">\n"
           "  <data encoding=\"csv\">\n0,581,0,\n0,0,528\n</data>\n </layer>\n"
           " <layer id=\"2\" name=\"foreground\" width=\"3\" height=\"2\">\n"
           "  <data encoding=\"csv\">0,642,767,769,896,0</data>\n </layer>\n"
           " <objectgroup id=\"4\" name=\"placements\">\n" +
           objects + " </objectgroup>\n</map>\n";
}

} // namespace

TEST(TiledMaps, LayerDataInEveryFormTiledWrites) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    const std::vector<std::uint32_t> gids = {1, 2, 300, 4, 512, 6};
    const Bytes raw = littleEndian32(gids);
    std::string xmlTiles = "  <data>\n";
    for (std::uint32_t g : gids) xmlTiles += "   <tile gid=\"" + std::to_string(g) + "\"/>\n";
    xmlTiles += "  </data>";
    // Some forms have line breaks and spaces around the base64 text and others have none, and the
    // reader must accept both.
    std::vector<std::pair<std::string, std::string>> forms = {
        {"csv", "  <data encoding=\"csv\">\n1,2,300,\n4,512,6\n</data>"},
        {"xml", xmlTiles},
        {"base64", "  <data encoding=\"base64\">\n   " + base64(raw) + "\n  </data>"},
        {"zlib", "  <data encoding=\"base64\" compression=\"zlib\">\n   " + base64(zlibStream(raw)) + "\n  </data>"},
        {"gzip", "  <data encoding=\"base64\" compression=\"gzip\">" + base64(gzipStream(raw)) + "</data>"},
        {"zstd", "  <data encoding=\"base64\" compression=\"zstd\">" + base64(zstdFrame(raw)) + "</data>"},
    };
    // The first object covers fractional and negative positions, a raw word given by its number
    // and a negative kind. The second has nothing but a name, so its other values must fall back
    // to defaults.
    const std::string objects =
        "  <object id=\"1\" name=\"bat\" x=\"10.6\" y=\"-4.4\" width=\"16\" height=\"10\">\n"
        "   <properties><property name=\"word20\" type=\"int\" value=\"65535\"/><property name=\"kind\" "
        "type=\"int\" value=\"-2\"/><property name=\"extra\" value=\"x y\"/></properties>\n  </object>\n"
        "  <object id=\"2\" name=\"main_r\"/>\n";
    for (const auto& [form, data] : forms) {
        SCOPED_TRACE(form);
        romptest::TempDir dir;
        std::string text = smallMap(data, objects);
        if (form == "xml") {
            // Layers inside a group layer, and a layer of the modder's own, which is left alone.
            text.replace(text.find(" <layer id=\"1\""), 0, " <group id=\"9\" name=\"art\">\n");
            // The group closes before the flags layer, so one layer is nested and the others stay
            // at the top level. The extra layer measures 1 x 1 and would not fit the map if the
            // reader tried to use it.
            text.replace(text.find(" <layer id=\"3\""), 0,
                         " <layer id=\"8\" name=\"sketch\" width=\"1\" height=\"1\"><data "
                         "encoding=\"csv\">9</data></layer>\n </group>\n");
        }
        romptest::writeText(dir / "m.tmx", text);
        std::string error;
        const auto map = romp::authoring::readTiledMap(dir / "m.tmx", &error);
        // Without zstd support the reader must refuse the map and name both the layer and the
        // compression. There is nothing further to compare for this form.
        if (form == "zstd" && !romp::authoring::tiledZstdLayersAvailable()) {
            EXPECT_FALSE(map);
            EXPECT_NE(error.find("layer 'background': compression 'zstd' is not read by this build"), std::string::npos)
                << error;
            continue;
        }
        ASSERT_TRUE(map) << error;
        // The tile number is the layer's number minus 1, and an empty flags cell adds nothing.
        // Tile 68 shows that the flags come from the properties: 68 << 9 is 0x8800, yet the three
        // that are true also bring 0x2000. Tile 15 is only marked solid, with the seven single
        // flags false, and still gets the four bits of 0x1E00.
        EXPECT_EQ(map->cells, (std::vector<std::uint16_t>{0, 0x2000 | 0x0800 | 0x8000 | 1, 299, 3, 511, 0x1E00 | 5}));
        // Both foreground sets together form one range counted from 641: 642 gives 1, 767 gives
        // 126, 769 gives 128 and 896 gives 255. An empty cell is 0.
        EXPECT_EQ(map->foreground, (Bytes{0, 1, 126, 128, 255, 0}));
        EXPECT_EQ(map->info.backgroundTileSetName, "bg");
        EXPECT_EQ(map->info.paletteName, "pal");
        EXPECT_EQ(map->info.foregroundHighTileSetName, "");
        EXPECT_EQ(map->paletteLine, 4);
        EXPECT_EQ(map->tileSetLines[0], 5);
        // This tileset name is not given in the map, so it has no line and reports 0.
        EXPECT_EQ(map->tileSetLines[1], 0);
        EXPECT_EQ(map->headerWord, 7);
        // Not stored in the map, so it follows from the three cells: 3 * 16 = 48.
        EXPECT_EQ(map->widthPixels, 48);
        ASSERT_EQ(map->placements.size(), 2u);
        const romp::ActorPlacement& bat = map->placements[0];
        EXPECT_EQ(bat.spriteName, "bat");
        EXPECT_EQ(bat.x, 11); // a position off the pixel grid is rounded to the nearest pixel
        EXPECT_EQ(bat.y, -4);
        EXPECT_EQ(bat.kindWord, -2);
        EXPECT_EQ(bat.extraText, "x y");
        std::array<std::uint16_t, romp::kPlacementWords> words{};
        // The named values also land in the raw words, negative ones in two's complement: kind -2
        // in word 3 as 0xFFFE, x = 11 in word 6 and y = -4 in word 8 as 0xFFFC. Word 20 was given
        // directly, and all the others must be zero.
        words[3] = 0xFFFE;
        words[6] = 11;
        words[8] = 0xFFFC;
        words[20] = 65535;
        EXPECT_EQ(bat.words, words);
        EXPECT_EQ(map->placements[1].spriteName, "main_r");
        EXPECT_EQ(map->placements[1].x, 0);
    }
}

TEST(TiledMaps, CompressedLayersSavedByTiledBuildBackIntoTheSameEntries) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    const auto tiled = romptest::findProgram("tiled");
    if (!tiled) GTEST_SKIP() << "the Tiled map editor (Debian package tiled) is not installed";
    // Tiled keeps the layer format a map was read in and compresses with its own encoders: the
    // levels, each in one of the formats, come back from Tiled compressed for real.
    std::vector<std::string> formats = {"zlib", "gzip", "zstd", ""};
    // Index 2 is zstd. Without it the levels rotate through the remaining formats.
    if (!romp::authoring::tiledZstdLayersAvailable()) formats.erase(formats.begin() + 2);
    romptest::TempDir dir;
    const fs::path content = contentWithoutTextMaps(dir);
    fs::create_directories(dir / "exported");
    const auto names = levelNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string& format = formats[i % formats.size()];
        SCOPED_TRACE(name + " " + format);
        const auto r =
            romptest::runProcess(kTool, {"export-tmx", referenceEpisode().string(), name, "exported"}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const fs::path in = dir / "exported" / (name + ".tmx");
        const Bytes csv = romptest::readFile(in);
        // Rewrites the exported map in place, so Tiled itself has to read the streams made by the
        // writers above.
        romptest::writeText(in, recodeLayers(std::string(csv.begin(), csv.end()), format));
        const fs::path out = content / "maps" / (name + ".tmx");
        const auto saved = runTiled(*tiled, {"--export-map", "tmx", in.string(), out.string()}, dir.path());
        ASSERT_EQ(saved.exitCode, 0) << saved.err;
        const Bytes tmx = romptest::readFile(out);
        const std::string text(tmx.begin(), tmx.end());
        // Without compression the tag closes right after the encoding, which shows that no
        // compression attribute was added.
        EXPECT_NE(text.find(format.empty() ? "encoding=\"base64\">" : "compression=\"" + format + "\""),
                  std::string::npos);
        // Compressed by Tiled, the data takes far less room than the stored blocks it read.
        if (!format.empty()) {
            // The input is read again here because it now holds the recoded layers. The bytes read
            // earlier were still the CSV form.
            EXPECT_LT(tmx.size() * 2, romptest::readFile(in).size());
        }
    }
    const auto built = romptest::runProcess(kTool, {"build", "content", "PACKED.DAT"}, dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.err;
    expectSameMaps(dir / "PACKED.DAT", referenceEpisode());
}

TEST(TiledMaps, TilesetImagesShowTheTilesInTheMapsPalette) {
    if (!romp::authoring::tiledMapsAvailable()) GTEST_SKIP() << "this build has no Tiled map support";
    if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    const romp::Level level = romptest::randomLevel("pics", 6, 5, 11);
    romptest::TempDir dir;
    std::string error;
    ASSERT_TRUE(romp::authoring::exportTiledMap(level, dir / "out", &error)) << error;
    struct Image {
        const char* suffix;
        const romp::TileSet* set;
        std::uint32_t tiles;
        std::uint32_t firstShown; // the low set's tile 0 stands for no value and is left empty
    };
    for (const Image& image :
         {Image{"background", &level.backgroundTiles, 512, 0}, Image{"low", &level.foregroundTilesLow, 128, 1},
          Image{"high", &level.foregroundTilesHigh, 128, 0}}) {
        SCOPED_TRACE(image.suffix);
        const fs::path png = dir / "out" / (std::string("pics.") + image.suffix + ".png");
        const fs::path raw = dir / (std::string(image.suffix) + ".rgba");
        // Converts to plain 8-bit RGBA without a header, so that the bytes can be indexed
        // directly. The single quotes keep the paths whole in the shell.
        ASSERT_EQ(std::system(("convert '" + png.string() + "' -depth 8 'rgba:" + raw.string() + "'").c_str()), 0);
        const Bytes rgba = romptest::readFile(raw);
        // The images are 16 tiles wide, which is 256 pixels. 512 tiles make 32 rows and so 512
        // pixels of height, 128 tiles make 128.
        const std::uint32_t height = image.tiles / 16 * 16;
        ASSERT_EQ(rgba.size(), std::size_t{256} * height * 4);
        auto pixel = [&](std::uint32_t tile, int x, int y) {
            const std::size_t at = ((std::size_t{tile} / 16 * 16 + static_cast<std::size_t>(y)) * 256 + tile % 16 * 16 +
                                    static_cast<std::size_t>(x)) *
                                   4;
            return std::array<std::uint8_t, 4>{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
        };
        // Counted instead of checked one by one, so that a wrong image gives one failure and not
        // thousands.
        std::size_t differences = 0;
        for (std::uint32_t tile = image.firstShown; tile < image.set->count; ++tile)
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const std::uint8_t v =
                        image.set->pixels[std::size_t{tile} * 256 + static_cast<std::size_t>(y * 16 + x)];
                    const std::uint32_t c = level.palette.colours[v & 15];
                    const std::array<std::uint8_t, 4> got = pixel(tile, x, y);
                    // The value 255 means transparent, and there only the alpha is compared, as
                    // the colour under it is not seen. Other values select one of 16 palette
                    // colours, stored as 0xRRGGBB, and must be fully opaque.
                    const bool same = v == 255 ? got[3] == 0
                                               : got == std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(c >> 16),
                                                                                    static_cast<std::uint8_t>(c >> 8),
                                                                                    static_cast<std::uint8_t>(c), 255};
                    if (!same) ++differences;
                }
        EXPECT_EQ(differences, 0u);
        // The tiles beyond the set show their number.
        int opaque = 0;
        // Looks at the first tile past the end of the set. The bounds only ask that something is
        // drawn and that the tile is not filled completely, so the shape of the digits stays free.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) opaque += pixel(image.set->count, x, y)[3] == 255;
        EXPECT_GT(opaque, 20);
        EXPECT_LT(opaque, 256);
    }
}
