// romp-dat list, extract and pack.

#include "Commands.h"

#include "archive/DatArchive.h"
#include "authoring/DatWriter.h"
#include "authoring/Manifest.h"

#include <cstdio>

namespace rompdat {
namespace {

constexpr const char* kListUsage = "romp-dat list ARCHIVE";
constexpr const char* kExtractUsage = "romp-dat extract ARCHIVE KIND NAME [-o FILE]";
constexpr const char* kPackUsage = "romp-dat pack OUT MANIFEST";

} // namespace

// Help is looked for before the arguments are counted, so asking for it succeeds whatever else was
// given.
int cmdList(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\nPrints one line per entry in file order:\n"
                    "kind<TAB>name<TAB>stored size<TAB>unpacked size (0 for an entry stored raw).\n",
                    kListUsage);
        return kExitOk;
    }
    if (args.size() != 1) return usageError("list takes exactly one archive", kListUsage);
    romp::DatArchive archive;
    std::string error;
    // A failed open that leaves no message is reported as an archive without entries, so it ends
    // with kExitData and not with an empty listing.
    if (!archive.open(args[0], &error)) return dataError(error.empty() ? "archive holds no entries" : error);
    for (const romp::DatEntry& e : archive.entries())
        std::printf("%u\t%s\t%u\t%u\n", static_cast<unsigned>(e.kind), e.name.c_str(), static_cast<unsigned>(e.size),
                    static_cast<unsigned>(e.unpackedSize));
    // The printf results above are not looked at one by one; a failed write shows up here and
    // turns the exit code into kExitData.
    return finishStdout(kExitOk);
}

// Sorts the arguments into -o and positionals first, so the option may stand before, between or
// after the other three. The entry is then looked up and unpacked before any output is opened, so
// a bad name or payload leaves FILE alone.
int cmdExtract(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\nWrites the entry's bytes, unpacked, to FILE or to standard output.\n"
                    "KIND is the decimal entry kind; NAME matches without regard to letter case.\n",
                    kExtractUsage);
        return kExitOk;
    }
    Args positional;
    std::string outPath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 >= args.size()) return usageError("-o needs a file name", kExtractUsage);
            // Stepping i here keeps the file name out of the positionals. When -o is repeated, the
            // last one wins.
            outPath = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 3) return usageError("extract takes ARCHIVE KIND NAME", kExtractUsage);
    long long kind = 0;
    // The range check keeps the 16-bit casts below exact; without it 65536 would wrap round and
    // select kind 0.
    if (!parseWholeInt(positional[1], kind) || kind < 0 || kind > 0xFFFF)
        return usageError("KIND must be a number from 0 to 65535", kExtractUsage);

    romp::DatArchive archive;
    std::string error;
    if (!archive.open(positional[0], &error)) return dataError(error.empty() ? "archive holds no entries" : error);
    const std::string& name = positional[2];
    const std::string what = "entry " + std::to_string(kind) + " '" + name + "'";
    // Asked separately from read so that a missing entry and one that fails to unpack get
    // different messages.
    if (!archive.find(static_cast<std::uint16_t>(kind), name)) return dataError(what + " is not in the archive");
    auto bytes = archive.read(static_cast<std::uint16_t>(kind), name);
    if (!bytes) return dataError(what + " cannot be unpacked");

    if (outPath.empty()) {
        // After a failed write, finishStdout supplies the message and the exit code, using the
        // reason writeStdout remembered. An empty name after -o also leads here.
        if (!writeStdout(bytes->data(), bytes->size())) return finishStdout(kExitOk);
    } else if (!romp::authoring::writeFileBytes(outPath, *bytes, &error)) {
        return dataError(error);
    }
    return kExitOk;
}

int cmdPack(const Args& args) {
    if (wantsHelp(args)) {
        std::printf("Usage: %s\n\nBuilds the archive OUT from a manifest with one entry per line:\n"
                    "  KIND NAME PATH raw|packed\n"
                    "KIND is decimal (0..65535), NAME at most 31 bytes, PATH relative to the manifest's\n"
                    "folder, and the payload at most 65535 bytes (packed or not). '#' starts a comment.\n"
                    "Nothing is written when any line is bad.\n",
                    kPackUsage);
        return kExitOk;
    }
    if (args.size() != 2) return usageError("pack takes OUT and MANIFEST", kPackUsage);
    // Collects a list, not a single text, so that one run can report several bad manifest lines,
    // each printed behind the manifest's path.
    std::vector<std::string> errors;
    auto archive = romp::authoring::buildFromManifest(args[1], errors);
    if (!archive) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "romp-dat: %s: %s\n", printable(args[1]).c_str(), printable(e).c_str());
        return kExitData;
    }
    std::string error;
    // Reached only with a complete archive in memory, so a bad manifest leaves OUT as it was.
    if (!romp::authoring::writeFileBytes(args[0], *archive, &error)) return dataError(error);
    return kExitOk;
}

} // namespace rompdat
