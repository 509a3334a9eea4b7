// Indexes an archive made of the input bytes and reads every entry it holds.

#include "archive/DatArchive.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    romp::DatArchive archive;
    std::string error;
    archive.openBytes(std::vector<std::uint8_t>(data, data + size), &error);
    for (const romp::DatEntry& e : archive.entries()) {
        auto bytes = archive.read(e.kind, e.name);
        if (bytes && e.unpackedSize != 0 && bytes->size() != e.unpackedSize) std::abort();
    }
    return 0;
}
