#pragma once
// An episode archive held in memory: a plain sequence of 37-byte entry headers, each followed by
// its payload. Entries are found by kind and case-insensitive name; packed ones come out unpacked.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace romp {

// Entry kinds the program reads.
namespace DatKind {
inline constexpr std::uint16_t MapInfo = 0;
inline constexpr std::uint16_t Background = 1;
inline constexpr std::uint16_t Foreground = 2;
inline constexpr std::uint16_t BackgroundTiles = 3;
inline constexpr std::uint16_t ForegroundTilesHigh = 4; // foreground bytes with bit 7 set
inline constexpr std::uint16_t ForegroundTilesLow = 5;  // foreground bytes with bit 7 clear
inline constexpr std::uint16_t SpriteList = 6;
inline constexpr std::uint16_t Placements = 7;
inline constexpr std::uint16_t SpeakerBank = 8;
inline constexpr std::uint16_t BackgroundAttributes = 12;
inline constexpr std::uint16_t ForegroundHighAttributes = 13;
inline constexpr std::uint16_t Palette = 14;
inline constexpr std::uint16_t ForegroundLowAttributes = 16;
inline constexpr std::uint16_t Resource = 32; // music, samples, texts, demos
inline constexpr std::uint16_t Sprite = 64;
} // namespace DatKind

inline constexpr std::size_t kDatHeaderSize = 37;
inline constexpr std::size_t kDatNameWidth = 31;
// Payload offsets are 32-bit, so no archive file can be larger than this.
inline constexpr std::uint64_t kMaxDatAddressableBytes = 0xFFFFFFFFu;
// The largest archive opened: 256 MiB, a hundred times more than an episode needs, so that opening
// one never asks for more memory than a player's machine has. A larger file is refused.
inline constexpr std::uint64_t kMaxDatArchiveBytes = std::uint64_t{256} << 20;

struct DatEntry {
    std::uint16_t kind = 0;
    std::string name;
    std::uint32_t offset = 0; // position of the payload in the file
    std::uint16_t size = 0;   // stored size
    std::uint16_t unpackedSize = 0;
};

// The lookup key of an entry: the kind in decimal, a colon and the name in lower case.
std::string datKey(std::uint16_t kind, std::string_view name);

// Copies of an archive share its bytes, which are never changed once read: the audio system and
// the engine work on one copy of the file.
class DatArchive {
public:
    // Reads and indexes the whole file. On failure `error` (when given) receives the reason.
    bool open(const std::filesystem::path& path, std::string* error = nullptr);

    // Indexes bytes already in memory as if they were the file's content (`path` becomes empty).
    bool openBytes(std::vector<std::uint8_t> bytes, std::string* error = nullptr);

    std::optional<std::vector<std::uint8_t>> read(std::uint16_t kind, std::string_view name) const;
    std::optional<std::string> readText(std::uint16_t kind, std::string_view name) const;

    const std::filesystem::path& path() const { return path_; }
    const std::vector<DatEntry>& entries() const { return entries_; }
    const std::vector<std::uint8_t>& bytes() const;

    // The entry that a lookup of this kind and name finds, or null.
    const DatEntry* find(std::uint16_t kind, std::string_view name) const;

private:
    bool indexEntries(std::string* error);
    bool indexAll(std::string* error);

    std::filesystem::path path_;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::vector<DatEntry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

} // namespace romp
