/*
 * Serialises entries into archive bytes and hands finished bytes to the file writer. Each entry
 * becomes a fixed-size header followed by its stored payload, and an archive is these blocks back
 * to back in the given order, with no index or end marker added. Errors travel as nullopt plus an
 * optional message, and the first entry that does not fit ends the whole build.
 */
#include "authoring/DatWriter.h"

#include "archive/DatArchive.h"
#include "archive/FileWrite.h"
#include "authoring/Pack.h"

#include <filesystem>

namespace romp::authoring {

std::vector<std::uint8_t> datHeader(std::uint16_t kind, std::uint16_t storedSize, std::string_view name,
                                    std::uint16_t unpackedSize) {
    // The zero fill pads a short name. Numbers go low byte first: a stored size of 0x1234 puts
    // 0x34 in h[2] and 0x12 in h[3]. A name that is too long is cut here without an error, so
    // encodeDatEntry has to check the length beforehand.
    std::vector<std::uint8_t> h(kDatHeaderSize, 0);
    h[0] = static_cast<std::uint8_t>(kind & 0xFF);
    h[1] = static_cast<std::uint8_t>(kind >> 8);
    h[2] = static_cast<std::uint8_t>(storedSize & 0xFF);
    h[3] = static_cast<std::uint8_t>(storedSize >> 8);
    for (std::size_t i = 0; i < name.size() && i < kDatNameWidth; ++i) h[4 + i] = static_cast<std::uint8_t>(name[i]);
    h[35] = static_cast<std::uint8_t>(unpackedSize & 0xFF);
    h[36] = static_cast<std::uint8_t>(unpackedSize >> 8);
    return h;
}

std::optional<std::vector<std::uint8_t>> encodeDatEntry(const DatWriterEntry& entry, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (entry.name.size() > kDatNameWidth)
        return fail("name '" + entry.name + "' is " + std::to_string(entry.name.size()) +
                    " bytes long; at most 31 fit");
    if (entry.payload.size() > 0xFFFF)
        return fail("payload of '" + entry.name + "' is " + std::to_string(entry.payload.size()) +
                    " bytes; at most 65535 fit");

    // An empty payload cannot be marked packed (an unpacked size of 0 means raw).
    const bool pack = entry.packed && !entry.payload.empty();
    std::vector<std::uint8_t> stored = pack ? packEntry(entry.payload) : entry.payload;
    // The packed form has a length of its own, so the check on the raw payload does not cover it.
    // Without this one the cast to 16 bits below could wrap and the header would give a wrong
    // size.
    if (stored.size() > 0xFFFF)
        return fail("packed payload of '" + entry.name + "' is " + std::to_string(stored.size()) +
                    " bytes; at most 65535 fit");

    std::vector<std::uint8_t> out = datHeader(entry.kind, static_cast<std::uint16_t>(stored.size()), entry.name,
                                              pack ? static_cast<std::uint16_t>(entry.payload.size()) : 0);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

std::optional<std::vector<std::uint8_t>> buildDatArchive(std::span<const DatWriterEntry> entries, std::string* error) {
    std::vector<std::uint8_t> out;
    for (const DatWriterEntry& entry : entries) {
        auto bytes = encodeDatEntry(entry, error);
        if (!bytes) return std::nullopt;
        out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

DatWriterEntry rawEntry(std::uint16_t kind, std::string name, std::vector<std::uint8_t> payload) {
    return {kind, std::move(name), std::move(payload), false};
}

DatWriterEntry packedEntry(std::uint16_t kind, std::string name, std::vector<std::uint8_t> payload) {
    return {kind, std::move(name), std::move(payload), true};
}

bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    return writeFileSafely(std::filesystem::path(path), bytes, error);
}

} // namespace romp::authoring
