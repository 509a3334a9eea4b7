// romp-dat export-tmx: one map of an archive as a map of the Tiled map editor, with its tile sets.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "authoring/TiledMap.h"
#include "level/LevelLoader.h"

#include <cstdio>
#include <filesystem>

namespace rompdat {

// Loads the one map through the level loader and hands the result to the exporter, stopping at the
// first failure. A wrong number of arguments is a usage error (2); whatever fails after that
// returns 1.
int cmdExportTmx(const Args& args) {
    static const char* const kUsage = "romp-dat export-tmx ARCHIVE MAP OUT_DIR";
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\n"
                    "Writes OUT_DIR/MAP.tmx, a map for the Tiled map editor, and the four tilesets it\n"
                    "uses (MAP.background.tsx, MAP.flags.tsx, MAP.low.tsx and MAP.high.tsx, each with\n"
                    "a PNG image in the map's palette). Layers: background (tile numbers), foreground\n"
                    "(values 1..127 through 'low', 128..255 through 'high'), flags (the cell flags as\n"
                    "tile properties) and the object layer placements. Put MAP.tmx in a content\n"
                    "folder's maps/ in place of MAP.map and 'romp-dat build' reads it.\n",
                    kUsage);
        return kExitOk;
    }
    if (args.size() != 3) return usageError("export-tmx takes an archive, a map name and an output folder", kUsage);
    // Asked before the archive is opened, so without Tiled support the answer is the same whatever
    // the arguments name.
    if (!romp::authoring::tiledMapsAvailable())
        return dataError(std::string("romp-dat: ") + romp::authoring::kNoTiledMapSupport);
    romp::DatArchive archive;
    std::string error;
    // A failed open that leaves `error` empty is reported as an archive without entries.
    if (!archive.open(std::filesystem::path(args[0]), &error))
        return dataError(error.empty() ? "archive holds no entries" : error);
    const auto level = romp::loadLevel(archive, args[1], &error);
    if (!level) return dataError(error);
    // The exporter's message gets the program's name in front here, unlike the archive's and the
    // loader's messages above, which are printed as they come.
    if (!romp::authoring::exportTiledMap(*level, std::filesystem::path(args[2]), &error))
        return dataError("romp-dat: " + error);
    return kExitOk;
}

} // namespace rompdat
