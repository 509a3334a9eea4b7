// Indexes an archive made of the input bytes and reads every entry it holds.

#include "archive/DatArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    romp::DatArchive archive;
    std::string error;
    archive.openBytes(std::vector<std::uint8_t>(data, data + size), &error);
    for (const romp::DatEntry& e : archive.entries()) {
        // A lookup finds the last entry of that kind and name, which need not be this one.
        const romp::DatEntry* found = archive.find(e.kind, e.name);
        if (!found) std::abort();
        auto bytes = archive.read(e.kind, e.name);
        if (bytes && bytes->size() != (found->unpackedSize ? found->unpackedSize : found->size)) std::abort();
    }
    return 0;
}
