/*
 * Loads an archive into one byte buffer and walks its headers once, building a list of entries and
 * a hash index that maps a key to a position in that list. Payloads stay as stored in the buffer
 * until they are asked for. Both ways of opening discard the previous archive and end in the same
 * indexing pass. Reading looks up the entry, then copies or unpacks its slice, so the caller owns
 * the result.
 */
#include "archive/DatArchive.h"

#include "archive/ByteReader.h"
#include "archive/FileRead.h"
#include "archive/Unpack.h"

namespace romp {
namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Folding covers A to Z and ignores the locale, so other bytes must match exactly. Kind 32 with
// the name "Song" gives "32:song".
std::string datKey(std::uint16_t kind, std::string_view name) {
    std::string key = std::to_string(kind);
    key.reserve(key.size() + 1 + name.size());
    key.push_back(':');
    for (char c : name) key.push_back(lowerAscii(c));
    return key;
}

bool DatArchive::open(const std::filesystem::path& path, std::string* error) {
    // The old contents go first, so a file that cannot be read leaves no entries from the previous
    // archive behind.
    entries_.clear();
    index_.clear();
    bytes_.clear();
    path_ = path;

    const std::string shownPath = pathForMessage(path);
    FileReadFault fault = FileReadFault::None;
    // The reader's own message is not requested: the fault alone selects the wording below, and a
    // folder or device gets the default one.
    auto bytes = readFileBytes(path, kMaxDatArchiveBytes, nullptr, &fault);
    if (!bytes) {
        switch (fault) {
        case FileReadFault::TooLarge:
            setError(error, "DAT archive is too large: " + shownPath + " (the format addresses at most " +
                                std::to_string(kMaxDatArchiveBytes) + " bytes)");
            break;
        case FileReadFault::ReadFailed:
        case FileReadFault::OutOfMemory:
            setError(error, "Failed reading DAT archive: " + shownPath);
            break;
        default:
            setError(error, "Unable to open DAT archive: " + shownPath);
            break;
        }
        return false;
    }
    if (bytes->empty()) {
        setError(error, "DAT archive is empty: " + shownPath);
        return false;
    }
    bytes_ = std::move(*bytes);
    return indexEntries(error);
}

bool DatArchive::openBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    entries_.clear();
    index_.clear();
    path_.clear();
    bytes_ = std::move(bytes);
    if (bytes_.empty()) {
        setError(error, "DAT archive is empty: ");
        return false;
    }
    return indexEntries(error);
}

bool DatArchive::indexEntries(std::string* error) {
    const std::size_t fileSize = bytes_.size();
    std::size_t cursor = 0;
    while (cursor < fileSize) {
        if (fileSize - cursor < kDatHeaderSize) {
            setError(error, "Truncated DAT entry header at offset " + std::to_string(cursor));
            return false;
        }
        // The reads below follow the header's layout, 2 + 2 + 31 + 2 = 37 bytes, so their order
        // matters.
        ByteReader header(std::span<const std::uint8_t>(bytes_).subspan(cursor, kDatHeaderSize));
        DatEntry entry;
        entry.kind = header.u16();
        entry.size = header.u16();
        entry.name = header.fixedString(kDatNameWidth);
        entry.unpackedSize = header.u16();
        // A payload may end exactly at the end of the file: a first entry of size 10 needs 37 + 10
        // = 47 bytes.
        if (cursor + kDatHeaderSize + entry.size > fileSize) {
            setError(error, "Truncated DAT payload for entry '" + entry.name + "'");
            return false;
        }
        // Payload offsets are 32-bit: an entry beyond their reach is refused rather than wrapped.
        if (cursor + kDatHeaderSize > kMaxDatArchiveBytes) {
            setError(error, "DAT entry '" + entry.name + "' at offset " + std::to_string(cursor) +
                                " lies beyond the 4 GiB an archive can address");
            return false;
        }
        entry.offset = static_cast<std::uint32_t>(cursor + kDatHeaderSize);
        // The position is taken before the push, and the key is built before the name is moved
        // away. With duplicate keys the later entry wins lookups, while both stay in the list.
        index_[datKey(entry.kind, entry.name)] = entries_.size();
        entries_.push_back(std::move(entry));
        cursor += kDatHeaderSize + entries_.back().size;
    }
    return !entries_.empty();
}

// The pointer refers into the entry list, so opening another archive invalidates it.
const DatEntry* DatArchive::find(std::uint16_t kind, std::string_view name) const {
    const auto it = index_.find(datKey(kind, name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::vector<std::uint8_t>> DatArchive::read(std::uint16_t kind, std::string_view name) const {
    const DatEntry* entry = find(kind, name);
    if (!entry) return std::nullopt;
    if (static_cast<std::size_t>(entry->offset) + entry->size > bytes_.size()) return std::nullopt;
    const std::span<const std::uint8_t> stored(bytes_.data() + entry->offset, entry->size);
    // An unpacked size of 0 marks a payload stored as it is; a packed one that does not decode
    // gives an empty optional.
    if (entry->unpackedSize == 0) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    return unpackEntry(stored, entry->unpackedSize);
}

std::optional<std::string> DatArchive::readText(std::uint16_t kind, std::string_view name) const {
    auto bytes = read(kind, name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace romp
