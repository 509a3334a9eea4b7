#pragma once
// Builds episode archives for our own content and for test fixtures.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp::authoring {

struct DatWriterEntry {
    std::uint16_t kind = 0;
    std::string name;
    std::vector<std::uint8_t> payload; // unpacked bytes
    bool packed = false;
};

// One archive entry's bytes: the 37-byte header and the payload as stored. Fails when the name is
// longer than 31 bytes or the stored payload would exceed 65535 bytes.
std::optional<std::vector<std::uint8_t>> encodeDatEntry(const DatWriterEntry& entry, std::string* error = nullptr);

// A raw entry header with the given fields, for building archives by hand (including broken ones).
std::vector<std::uint8_t> datHeader(std::uint16_t kind, std::uint16_t storedSize, std::string_view name,
                                    std::uint16_t unpackedSize);

// The whole archive: every entry in order.
std::optional<std::vector<std::uint8_t>> buildDatArchive(std::span<const DatWriterEntry> entries,
                                                         std::string* error = nullptr);

// Convenience for fixtures: one entry stored raw or packed.
DatWriterEntry rawEntry(std::uint16_t kind, std::string name, std::vector<std::uint8_t> payload);
DatWriterEntry packedEntry(std::uint16_t kind, std::string name, std::vector<std::uint8_t> payload);

// The bytes as the whole new content of the file, replacing it only once they are all written.
bool writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

} // namespace romp::authoring
