// romp-dat build: our own episode archive from the text sources of a content folder.

#include "Commands.h"
#include "archive/FileWrite.h"
#include "authoring/ContentBuild.h"
#include "authoring/InputNotation.h"

#include <cstdio>

namespace rompdat {

// Help is answered before anything is counted, so asking for it succeeds even with no folder
// named. The flag may stand before, between or after the two paths, since the loop lifts it out
// and keeps the rest in order.
int cmdBuild(const Args& args) {
    static const char* const kUsage = "romp-dat build CONTENT_DIR OUT.DAT [--incomplete]";
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\nBuilds an episode archive from the sources in CONTENT_DIR (maps, tiles,\n"
                    "palettes, texts, demos, art and audio). A map is maps/NAME.map, a text grid, or\n"
                    "maps/NAME.tmx, a map of the Tiled map editor (see 'romp-dat export-tmx'). An error\n"
                    "names its source file and line; OUT.DAT is only replaced when the whole archive\n"
                    "was built. A build that lacks something the game reads by name (a level's map, a\n"
                    "picture, the story, a sound) is refused; --incomplete builds such a part of an\n"
                    "episode all the same, for tests.\n",
                    kUsage);
        return kExitOk;
    }
    Args positional;
    bool incomplete = false;
    for (const std::string& a : args) {
        if (a == "--incomplete")
            incomplete = true;
        else
            positional.push_back(a);
    }
    if (positional.size() != 2) return usageError("build takes a content folder and an output file", kUsage);
    std::string error;
    // The flag is passed negated: the builder's last argument asks for completeness, so a plain
    // build demands every part and --incomplete turns that demand off. Its error text is printed
    // as it comes.
    if (!romp::authoring::buildContentArchive(positional[0], positional[1], &error, !incomplete))
        return dataError(error);
    return kExitOk;
}

} // namespace rompdat

namespace rompdat {

// Compiles first and writes second, so input that fails to compile never touches OUT.bin. Both
// arguments are positional and there are no options.
int cmdCompileInput(const Args& args) {
    static const char* const kUsage = "romp-dat compile-input INPUT.txt OUT.bin";
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\nCompiles recorded input in the text notation of demos (lines such as\n"
                    "'RIGHT+JUMP 12') into one byte per tick, the form demo entries and 'romp-dat play' read.\n",
                    kUsage);
        return kExitOk;
    }
    if (args.size() != 2) return usageError("compile-input takes an input file and an output file", kUsage);
    std::string error;
    const auto bytes = romp::authoring::compileInputFile(args[0], &error);
    if (!bytes) return dataError(error);
    // The write error gets the program's name put in front here, while the compiler's error above
    // is passed on unchanged.
    if (!romp::writeFileSafely(args[1], *bytes, &error)) return dataError("romp-dat: " + error);
    return kExitOk;
}

} // namespace rompdat
