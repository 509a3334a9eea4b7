#pragma once
// Builds our own episode archive from the text sources of a content folder: maps as text grids with
// a legend (MapSource.h), tile sets as text pixel art (TileSetSource.h), palettes as EGA colour
// numbers (PaletteSource.h), plain texts and demos in a small input notation (InputNotation.h); the
// art and audio sources are gathered by their own builders. Every error in a source reads
// "path:line: message".

#include "authoring/DatWriter.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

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
