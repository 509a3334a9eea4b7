#pragma once
// Builds our own episode archive from the text sources of a content folder: maps as text grids with
// a legend, tile sets as text pixel art, palettes as EGA colour numbers, plain texts and demos in a
// small input notation; the art and audio sources are gathered by their own builders. Every error
// in a source reads "path:line: message".

#include "authoring/DatWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

// Input notation (each tick one demo byte, world/DemoByte.h), one step per line: `BUTTONS [TICKS]`, BUTTONS being `-` (nothing held) or names
// joined by '+' (LEFT RIGHT UP DOWN JUMP FIRE SPECIAL, any case), TICKS 1..100000 (default 1);
// `repeat N` ... `end` repeats the lines between (nested up to 8 deep); '#' starts a comment. One
// byte per tick comes out. `path` only names the source in messages.
std::optional<std::vector<std::uint8_t>> compileInput(const std::string& text, const std::string& path,
                                                      std::string* error = nullptr);
std::optional<std::vector<std::uint8_t>> compileInputFile(const std::filesystem::path& path,
                                                          std::string* error = nullptr);

// A palette source: 16 EGA colour numbers 0..63 and optionally `border N`.
std::optional<std::vector<std::uint8_t>> compilePalette(const std::string& text, const std::string& path,
                                                        std::string* error = nullptr);

// A tile set source compiled to its two entries: the graphics and the attribute bytes.
struct CompiledTileSet {
    bool masked = false;
    std::vector<std::uint8_t> graphics;
    std::vector<std::uint8_t> attributes;
};
std::optional<CompiledTileSet> compileTileSet(const std::string& text, const std::string& path,
                                              std::string* error = nullptr);

// The entries of our own content except art and audio: tile sets (content/tiles), palettes
// (content/palettes), maps (content/maps) with one sprite list per named list holding every sprite
// of `artEntries`, texts (content/text) and demos (content/demos). Art entries also size the actors
// that a map's legend places.
std::optional<std::vector<DatWriterEntry>> buildLevelEntries(const std::filesystem::path& contentDir,
                                                             std::span<const DatWriterEntry> artEntries,
                                                             std::string* error = nullptr);

// Every entry of the episode: art, audio and the above, refusing two entries of the same kind and
// name (letter case ignored) and, for a whole episode, a build that lacks an entry the game reads
// by name (a level's map or music, a front-end picture or music, the story and instructions, a
// demo, a sound). `wholeEpisode` false builds a part of one, for tests.
std::optional<std::vector<DatWriterEntry>> buildContentEntries(const std::filesystem::path& contentDir,
                                                               std::string* error = nullptr, bool wholeEpisode = true);

// Builds the archive and writes it to `outPath` through a temporary file beside it, so that a
// failed build never leaves a half-written archive under that name.
bool buildContentArchive(const std::filesystem::path& contentDir, const std::filesystem::path& outPath,
                         std::string* error = nullptr, bool wholeEpisode = true);

} // namespace romp::authoring
