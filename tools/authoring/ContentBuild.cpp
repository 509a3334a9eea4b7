/*
 * Turns a content folder into a list of archive entries and writes that list out as one archive.
 * Control runs down from buildContentArchive: buildContentEntries gathers art, then levels, then
 * audio, and checks the joined list for clashes and gaps before the archive is built. Art has to
 * come first because the level step reads the finished sprite entries, both for the actors that
 * maps place and for the sprite lists. A step that finds a fault stores a message through `error`
 * and returns false or an empty optional, and its caller passes that straight up, so the first
 * fault ends the build.
 */
#include "authoring/ContentBuild.h"

#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "audio/SoundCatalogue.h"
#include "authoring/ContentArt.h"
#include "authoring/ContentAudio.h"
#include "authoring/InputNotation.h"
#include "authoring/LevelWriter.h"
#include "authoring/MapSource.h"
#include "authoring/PaletteSource.h"
#include "authoring/SourceText.h"
#include "authoring/TileSetSource.h"
#include "catalogue/Episode.h"
#include "level/Graphics.h"
#include "level/Level.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

namespace romp::authoring {
namespace {

namespace fs = std::filesystem;

// encodeDatEntry refuses longer names too; checking against this limit earlier lets the message
// name the source file.
constexpr std::size_t kMaxEntryName = 31;
constexpr std::size_t kMaxPayloadBytes = 0xFFFF; // the stored size of an entry is 16 bits

// Identity of an entry for the duplicate and presence checks, with letter case folded. Kind 5
// named "Cave" and kind 5 named "CAVE" both give "5:cave", while the same name under kind 6 stays
// distinct. The digits end at the first colon, so a colon inside a name cannot make two different
// pairs collide.
std::string entryKey(std::uint16_t kind, const std::string& name) {
    return std::to_string(kind) + ":" + lowerAscii(name);
}

// A sprite list entry: one 31-byte field per name.
std::vector<std::uint8_t> spriteListOf(std::span<const DatWriterEntry> art) {
    // Names keep the order of `art`, so the order of the list follows the art builder's output.
    std::vector<std::string> names;
    for (const DatWriterEntry& e : art)
        if (e.kind == DatKind::Sprite) names.push_back(e.name);
    return encodeSpriteList(names);
}

// Adds one Resource entry per matching file, named by the file's stem plus `suffix`: "run.demo"
// with suffix ".bin" is stored as "run.bin". `compile` chooses between compiling input notation
// and storing the text's own bytes. Entries added before a failing file stay in `out`, so the
// caller has to drop the list on failure, as buildLevelEntries does.
bool addTextEntries(const fs::path& folder, const std::string& extension, const std::string& suffix, bool compile,
                    std::vector<DatWriterEntry>& out, std::string* error) {
    const auto files = sourceFilesWithExtension(folder, extension, error);
    if (!files) return false;
    for (const fs::path& file : *files) {
        const std::string name = file.stem().string() + suffix;
        // The suffix counts towards the limit: with ".txt" or ".bin" the stem may have at most 27
        // characters.
        if (name.size() > kMaxEntryName)
            return setError(error,
                            file.generic_string() + ":1: the entry name '" + name + "' is longer than 31 characters");
        std::vector<std::uint8_t> bytes;
        if (compile) {
            auto compiled = compileInputFile(file, error);
            if (!compiled) return false;
            // Compiling can succeed and still yield no bytes, so an empty demo needs its own
            // refusal.
            if (compiled->empty()) return setError(error, file.generic_string() + ":1: the demo holds no tick");
            bytes = std::move(*compiled);
        } else {
            const auto text = readLevelSource(file, error);
            if (!text) return false;
            bytes.assign(text->begin(), text->end());
        }
        // These entries are stored raw, so the size here is the stored size: 65535 bytes pass and
        // 65536 are refused.
        if (bytes.size() > kMaxPayloadBytes)
            return setError(error, file.generic_string() + ":1: payload of '" + name + "' is " +
                                       std::to_string(bytes.size()) + " bytes; at most " +
                                       std::to_string(kMaxPayloadBytes) + " fit");
        out.push_back(rawEntry(DatKind::Resource, name, std::move(bytes)));
    }
    return true;
}

// False, naming the source, when an entry made from it does not fit the archive.
bool entryFits(const DatWriterEntry& entry, const fs::path& source, std::string* error) {
    std::string why;
    if (encodeDatEntry(entry, &why)) return true;
    return setError(error, source.generic_string() + ":1: " + why);
}

} // namespace

// Compiles all tile sets and palettes into lookup tables first, then walks the maps and adds a
// shared entry when a map first uses it. A broken tile set therefore fails the build even when no
// map uses it, while a sound but unused one yields no entry. Texts and demos are added last.
std::optional<std::vector<DatWriterEntry>>
buildLevelEntries(const fs::path& contentDir, std::span<const DatWriterEntry> artEntries, std::string* error) {
    std::vector<DatWriterEntry> out;

    // Every art sprite, decoded once, so that legend actors can stand on their floors.
    Level spriteLevel;
    // A sprite whose payload does not decode is left out of this table and does not stop the build
    // here.
    for (const DatWriterEntry& e : artEntries)
        if (e.kind == DatKind::Sprite)
            if (auto set = decodeSprite(e.name, e.payload)) spriteLevel.sprites[lowerAscii(e.name)] = std::move(*set);

    // Tile sets and palettes by name.
    std::unordered_map<std::string, CompiledTileSet> tileSets;
    const auto tileFiles = sourceFilesWithExtension(contentDir / "tiles", ".tiles", error);
    if (!tileFiles) return std::nullopt;
    for (const fs::path& file : *tileFiles) {
        const auto text = readLevelSource(file, error);
        if (!text) return std::nullopt;
        auto set = compileTileSet(*text, file.generic_string(), error);
        if (!set) return std::nullopt;
        // The trial entry is discarded and only the compiled set is kept. It is tried as
        // BackgroundTiles even when masked, because the kinds a set is stored under are settled
        // only once a map uses it.
        if (!entryFits(packedEntry(DatKind::BackgroundTiles, file.stem().string(), set->graphics), file, error))
            return std::nullopt;
        // The lower-case key lets a map write "Cave" and still find cave.tiles.
        tileSets.emplace(lowerAscii(file.stem().string()), std::move(*set));
    }
    std::unordered_map<std::string, std::vector<std::uint8_t>> palettes;
    const auto paletteFiles = sourceFilesWithExtension(contentDir / "palettes", ".pal", error);
    if (!paletteFiles) return std::nullopt;
    for (const fs::path& file : *paletteFiles) {
        const auto text = readLevelSource(file, error);
        if (!text) return std::nullopt;
        auto palette = compilePalette(*text, file.generic_string(), error);
        if (!palette) return std::nullopt;
        palettes.emplace(lowerAscii(file.stem().string()), std::move(*palette));
    }

    std::set<std::string> written; // kind:name of the shared entries already added
    // The first request for a kind and name adds the entry and later ones do nothing, so maps can
    // share sets. The first spelling wins: after "Cave", a request for "cave" leaves the entry
    // named "Cave". A masked set used both high and low has two keys and is stored under both
    // kinds.
    auto addOnce = [&](std::uint16_t kind, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        if (written.insert(entryKey(kind, name)).second) out.push_back(packedEntry(kind, name, bytes));
    };

    const auto mapFiles = mapSources(contentDir / "maps", error);
    if (!mapFiles) return std::nullopt;
    for (const fs::path& file : *mapFiles) {
        // Only the text grid parser gets the decoded sprites, which it needs to size the actors
        // its legend places.
        auto map = file.extension() == ".tmx" ? parseTiledMap(file, error) : parseMap(file, spriteLevel, error);
        if (!map) return std::nullopt;
        if (map->name.size() > kMaxEntryName) {
            setError(error, file.generic_string() + ":1: the map name is longer than 31 characters");
            return std::nullopt;
        }
        // Tile sets: background, high and low, each as its graphics and its attribute bytes.
        constexpr std::uint16_t kGraphicsKind[3] = {DatKind::BackgroundTiles, DatKind::ForegroundTilesHigh,
                                                    DatKind::ForegroundTilesLow};
        constexpr std::uint16_t kAttributeKind[3] = {DatKind::BackgroundAttributes, DatKind::ForegroundHighAttributes,
                                                     DatKind::ForegroundLowAttributes};
        // `use` indexes tileSetUses and both kind tables, so all three must keep the order
        // background, high, low. A set named under use 2 becomes a ForegroundTilesLow entry and a
        // ForegroundLowAttributes entry.
        for (int use = 0; use < 3; ++use)
            for (const auto& [name, src] : map->tileSetUses[use]) {
                const auto it = tileSets.find(lowerAscii(name));
                if (it == tileSets.end()) {
                    setError(error, sourcePlace(src.path, src.line) + "no tile set '" + name + "' (content/tiles/" +
                                        name + ".tiles)");
                    return std::nullopt;
                }
                // Use 0 needs an unmasked set and the other two need a masked one. A masked set as
                // background compares true with false and is refused; the same set under use 1
                // compares true with true and passes.
                if (it->second.masked != (use != 0)) {
                    setError(error, sourcePlace(src.path, src.line) + "tile set '" + name + "' must be " +
                                        (use == 0 ? "a background set" : "a masked set"));
                    return std::nullopt;
                }
                addOnce(kGraphicsKind[use], name, it->second.graphics);
                addOnce(kAttributeKind[use], name, it->second.attributes);
            }
        // A map that names no palette skips the lookup. When set, paletteUse holds the place that
        // the error message points to.
        if (map->paletteUse) {
            const auto it = palettes.find(lowerAscii(map->info.paletteName));
            if (it == palettes.end()) {
                setError(error, sourcePlace(map->paletteUse->path, map->paletteUse->line) + "no palette '" +
                                    map->info.paletteName + "' (content/palettes/" + map->info.paletteName + ".pal)");
                return std::nullopt;
            }
            addOnce(DatKind::Palette, map->info.paletteName, it->second);
        }
        // The list is made from all art sprites and not from those this map places, so its content
        // is the same for each map and keeping only the first loses nothing.
        if (map->spriteListUse) addOnce(DatKind::SpriteList, map->info.spriteListName, spriteListOf(artEntries));

        // Both sizes must be at most 255 by now, as the casts keep only the low eight bits.
        const auto w = static_cast<std::uint8_t>(map->width);
        const auto h = static_cast<std::uint8_t>(map->height);
        out.push_back(rawEntry(DatKind::MapInfo, map->name, encodeMapInfo(map->info)));
        out.push_back(
            packedEntry(DatKind::Background, map->name,
                        encodeBackgroundLayer(w, h, map->cells, map->widthPixels, map->heightPixels, map->headerWord)));
        out.push_back(packedEntry(DatKind::Foreground, map->name, encodeForegroundLayer(w, h, map->foreground)));
        out.push_back(packedEntry(DatKind::Placements, map->name, encodePlacements(map->placements)));
        // Checks the four entries pushed just above, so the 4 must change along with the number of
        // pushes. With 10 entries in `out`, k runs from 6 to 9.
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
    // Built with entryKey, as the lookups are, so the catalogue's letter case need not match the
    // entry's.
    std::set<std::string> present;
    for (const DatWriterEntry& e : all) present.insert(entryKey(e.kind, e.name));
    const auto has = [&](std::uint16_t kind, const std::string& name) {
        return present.count(entryKey(kind, name)) != 0;
    };
    // Returns false through setError, so a check can report and stop in one statement. There is no
    // line to point to, so the message gives only a path.
    const auto missing = [&](const fs::path& source, const std::string& what) {
        return setError(error, source.generic_string() + ": missing: " + what);
    };
    // Strips the stored extension so that the source's can be added: "theme.imf" becomes "theme",
    // then "theme.tune".
    const auto stem = [](const std::string& name) { return fs::path(name).stem().string(); };
    const fs::path pictures = contentDir / "art" / "pictures";
    const Episode episode = catalogueEpisode(1);
    // MapInfo alone stands for a map, since buildLevelEntries adds it together with the map's
    // other three entries. A level may have no music, and an empty name is skipped.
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
    // Unlike a level's music, these names are not skipped when empty.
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
        // The entry is looked up by its full name, but the source file is named without the part
        // up to the backslash: "fx\jump.voc" leads to "jump.sfx". Without a backslash, find gives
        // npos, and adding 1 wraps to 0, so the whole name is kept.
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
    // With the error_code overload a missing or unreadable path gives false and does not throw.
    if (!fs::is_directory(contentDir, ec)) {
        setError(error, contentDir.generic_string() + ": not a folder");
        return std::nullopt;
    }
    std::vector<DatWriterEntry> all;
    auto art = buildArtEntries(contentDir, error);
    if (!art) return std::nullopt;
    all = std::move(*art);
    const std::size_t levelsStart = all.size();
    // `all` holds only art at this point, which is what buildLevelEntries expects. Its span into
    // `all` must not be kept past the call, because the insert below may move the elements.
    auto levels = buildLevelEntries(contentDir, all, error);
    if (!levels) return std::nullopt;
    all.insert(all.end(), std::make_move_iterator(levels->begin()), std::make_move_iterator(levels->end()));
    const std::size_t audioStart = all.size();
    auto audio = buildAudioEntries(contentDir, error);
    if (!audio) return std::nullopt;
    all.insert(all.end(), std::make_move_iterator(audio->begin()), std::make_move_iterator(audio->end()));
    // Which sources an entry came from, for the message about two of the same name.
    const auto sources = [&](std::size_t i) {
        // With 20 art and 50 level entries the bounds are 20 and 70: index 19 is art, 20 the first
        // level entry and 70 the first audio one.
        return i < levelsStart  ? std::string("art/")
               : i < audioStart ? std::string("maps/, tiles/, palettes/, text/ or demos/")
                                : std::string("music/, sounds/ or speaker/");
    };
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DatWriterEntry& e = all[i];
        // When the key is taken, emplace leaves the stored index alone and `it` points to it, so
        // it->second is the earlier entry and i the later.
        const auto [it, added] = seen.emplace(entryKey(e.kind, e.name), i);
        if (added) continue;
        setError(error, contentDir.generic_string() + ": two entries of kind " + std::to_string(e.kind) +
                            " are named '" + e.name + "' (one made from " + sources(it->second) + ", one from " +
                            sources(i) + ")");
        return std::nullopt;
    }
    // Needs the joined list, since the names it looks for come from all three builders.
    if (wholeEpisode && !checkWhatTheGameReads(contentDir, all, error)) return std::nullopt;
    return all;
}

// The archive is complete in memory before outPath is touched, so a fault in the sources leaves an
// existing file as it was.
bool buildContentArchive(const fs::path& contentDir, const fs::path& outPath, std::string* error, bool wholeEpisode) {
    const auto entries = buildContentEntries(contentDir, error, wholeEpisode);
    if (!entries) return false;
    const auto archive = buildDatArchive(*entries, error);
    if (!archive) return false;
    return writeFileSafely(outPath, *archive, error);
}

} // namespace romp::authoring
