// romp-dat: inspect, extract and build episode archives, and render their contents for checking.

#include "Commands.h"

#include "app/StandardOutput.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace {

// Picks the command named by the first argument, runs it and returns its exit code. One table ties
// each name to its function and summary and serves both the lookup in main and the help listing,
// so a new row shows up in both. Each function receives the arguments that follow its name, and
// its result passes through finishStdout before the process ends. Names are compared exactly,
// including case.
struct Command {
    const char* name;
    int (*run)(const rompdat::Args&);
    const char* summary;
};

constexpr Command kCommands[] = {
    {"list", rompdat::cmdList, "list the entries of an archive"},
    {"extract", rompdat::cmdExtract, "write one entry's unpacked bytes"},
    {"pack", rompdat::cmdPack, "build an archive from a manifest"},
    {"build", rompdat::cmdBuild, "build an episode archive from a content folder"},
    {"compile-input", rompdat::cmdCompileInput, "compile input notation into demo bytes"},
    {"render-map", rompdat::cmdRenderMap, "draw a map into a BMP (one view) or PNG (whole map)"},
    {"export-tmx", rompdat::cmdExportTmx, "write a map as a Tiled map with its tilesets"},
    {"render-music", rompdat::cmdRenderMusic, "render an IMF music entry to WAV"},
    {"render-speaker", rompdat::cmdRenderSpeaker, "render a PC-speaker effect to WAV"},
    {"decode-voc", rompdat::cmdDecodeVoc, "decode a digitised sample to WAV"},
    {"play", rompdat::cmdPlay, "replay recorded input on a level; write a digest and frames"},
    {"drive", rompdat::cmdDrive, "run the whole game headless from an input script; write frames"},
    {"check", rompdat::cmdCheck, "check the levels: what cannot be reached, repeats, tile sets, a route"},
};

void printHelp(std::FILE* out) {
    std::fputs("Usage: romp-dat COMMAND [ARGS...]\n\nCommands:\n", out);
    // Names are padded to 15 columns; a longer one would push its summary out of line.
    for (const Command& c : kCommands) std::fprintf(out, "  %-15s %s\n", c.name, c.summary);
    std::fputs("\nRun 'romp-dat COMMAND --help' for the arguments of a command.\n", out);
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output and a write beyond the file-size limit are reported as
    // failed writes (with the unfinished output file removed) instead of ending the process.
    romp::treatClosedPipeAsWriteError();
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (argc < 2) {
        printHelp(stderr);
        return rompdat::kExitUsage;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printHelp(stdout);
        return rompdat::finishStdout(rompdat::kExitOk);
    }
    rompdat::Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        // Memory that runs out (a huge archive's index, a huge script) is a failure like any other.
        try {
            return rompdat::finishStdout(c.run(args));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "romp-dat: %s: not enough memory\n", c.name);
            return rompdat::kExitData;
        }
    }
    std::fprintf(stderr, "romp-dat: unknown command '%s'\n", argv[1]);
    printHelp(stderr);
    return rompdat::kExitUsage;
}
