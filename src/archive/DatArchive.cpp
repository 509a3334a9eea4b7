/*
 * Loads a whole archive into memory and serves its payloads by kind and name. Both ways of opening
 * drop the previous archive, take ownership of the new bytes and then walk them from entry to
 * entry, filling a table of entries and an index from key to table position. A lookup goes through
 * that index, and a read cuts the payload out of the shared bytes by the entry's offset, unpacking
 * it where needed. Offsets mean something only for the bytes they were built from, so the table,
 * the index and the bytes must be replaced together.
 */
#include "archive/DatArchive.h"

#include "archive/ByteReader.h"
#include "archive/FileRead.h"
#include "archive/Unpack.h"

#include <new>
#include <system_error>

namespace romp {
namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// Only A to Z change, whatever the locale; other bytes of a name pass through as they are.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// Kind 2 with the name "MAP1" gives "2:map1", so lookups ignore case. The colon keeps kind 1 with
// "23" ("1:23") apart from kind 12 with "3" ("12:3").
std::string datKey(std::uint16_t kind, std::string_view name) {
    std::string key = std::to_string(kind);
    key.reserve(key.size() + 1 + name.size());
    key.push_back(':');
    for (char c : name) key.push_back(lowerAscii(c));
    return key;
}

// With no archive loaded this refers to a static empty vector, so the reference is valid in that
// case too.
const std::vector<std::uint8_t>& DatArchive::bytes() const {
    static const std::vector<std::uint8_t> kNone;
    return bytes_ ? *bytes_ : kNone;
}

bool DatArchive::open(const std::filesystem::path& path, std::string* error) {
    // Cleared before anything can fail, so a refused file never leaves the previous archive's
    // entries findable.
    entries_.clear();
    index_.clear();
    bytes_.reset();
    path_ = path;

    const std::string shownPath = pathForMessage(path);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Tested before reading, so a file beyond the format's reach is refused without loading it. If
    // the size cannot be had, the read below reports the fault instead.
    if (!ec && size > kMaxDatAddressableBytes) {
        setError(error, "DAT archive is too large: " + shownPath + " (the format addresses at most " +
                            std::to_string(kMaxDatAddressableBytes) + " bytes)");
        return false;
    }
    FileReadFault fault = FileReadFault::None;
    auto bytes = readFileBytes(path, kMaxDatArchiveBytes, nullptr, &fault);
    if (!bytes) {
        switch (fault) {
        case FileReadFault::TooLarge:
            setError(error, "DAT archive is too large: " + shownPath + " (at most " +
                                std::to_string(kMaxDatArchiveBytes) + " bytes are accepted)");
            break;
        case FileReadFault::OutOfMemory:
            setError(error, "Failed reading DAT archive: " + shownPath + " (not enough memory)");
            break;
        case FileReadFault::ReadFailed:
            setError(error, "Failed reading DAT archive: " + shownPath);
            break;
        default:
            setError(error, "Unable to open DAT archive: " + shownPath);
            break;
        }
        return false;
    }
    // The entry walk would also fail on no bytes, but without a message.
    if (bytes->empty()) {
        setError(error, "DAT archive is empty: " + shownPath);
        return false;
    }
    try {
        bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    } catch (const std::bad_alloc&) {
        setError(error, "Failed reading DAT archive: " + shownPath + " (not enough memory)");
        return false;
    }
    return indexAll(error);
}

bool DatArchive::openBytes(std::vector<std::uint8_t> bytes, std::string* error) {
    entries_.clear();
    index_.clear();
    // An empty path marks an archive without a file; the truncated payload message then leaves out
    // the file's name.
    path_.clear();
    bytes_.reset();
    if (bytes.empty()) {
        setError(error, "DAT archive is empty: ");
        return false;
    }
    try {
        bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    } catch (const std::bad_alloc&) {
        setError(error, "Failed reading DAT archive: not enough memory");
        return false;
    }
    return indexAll(error);
}

// The entry walk, with an index too large for the memory refused by a message rather than an
// exception (an archive of many empty entries needs far more room for its index than its bytes).
bool DatArchive::indexAll(std::string* error) {
    try {
        return indexEntries(error);
    } catch (const std::bad_alloc&) {
        // Clearing a vector keeps its capacity, so the shrink asks for that memory back before the
        // message needs some.
        entries_.clear();
        entries_.shrink_to_fit();
        index_.clear();
        setError(error, "Failed reading DAT archive: " + pathForMessage(path_) +
                            " (not enough memory for the index of its entries)");
        return false;
    }
}

bool DatArchive::indexEntries(std::string* error) {
    const std::vector<std::uint8_t>& bytes = *bytes_;
    const std::size_t fileSize = bytes.size();
    std::size_t cursor = 0;
    while (cursor < fileSize) {
        // The cursor is below the file size here, so the subtraction cannot wrap.
        if (fileSize - cursor < kDatHeaderSize) {
            setError(error, "Truncated DAT entry header at offset " + std::to_string(cursor));
            return false;
        }
        ByteReader header(std::span<const std::uint8_t>(bytes).subspan(cursor, kDatHeaderSize));
        DatEntry entry;
        entry.kind = header.u16();
        entry.size = header.u16();
        entry.name = header.fixedString(kDatNameWidth);
        entry.unpackedSize = header.u16();
        // A payload that ends exactly at the end of the file is accepted.
        if (cursor + kDatHeaderSize + entry.size > fileSize) {
            // Where it is, for a reader looking at the file: the entry's number and its offset.
            std::string message = "Truncated DAT payload for entry '" + entry.name + "'";
            if (!path_.empty()) message += " in " + pathForMessage(path_);
            message += " (entry index " + std::to_string(entries_.size()) + " at offset " + std::to_string(cursor) +
                       ": " + std::to_string(entry.size) + " payload bytes, " +
                       std::to_string(fileSize - cursor - kDatHeaderSize) + " left)";
            setError(error, std::move(message));
            return false;
        }
        // Payload offsets are 32-bit: an entry beyond their reach is refused rather than wrapped.
        if (cursor + kDatHeaderSize > kMaxDatAddressableBytes) {
            setError(error, "DAT entry '" + entry.name + "' at offset " + std::to_string(cursor) +
                                " lies beyond the 4 GiB an archive can address");
            return false;
        }
        entry.offset = static_cast<std::uint32_t>(cursor + kDatHeaderSize);
        // The table's size is the position this entry is about to take. When a kind and name occur
        // twice, the later entry takes over the key and the earlier one stays only in the table.
        // The key must be built before the entry is moved away.
        index_[datKey(entry.kind, entry.name)] = entries_.size();
        entries_.push_back(std::move(entry));
        // The header is counted even for an empty payload, so the cursor moves on every time and
        // the walk ends.
        cursor += kDatHeaderSize + entries_.back().size;
    }
    return !entries_.empty();
}

// The pointer leads into the table and is valid only until the next opening.
const DatEntry* DatArchive::find(std::uint16_t kind, std::string_view name) const {
    const auto it = index_.find(datKey(kind, name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::vector<std::uint8_t>> DatArchive::read(std::uint16_t kind, std::string_view name) const {
    const DatEntry* entry = find(kind, name);
    if (!entry) return std::nullopt;
    const std::vector<std::uint8_t>& all = bytes();
    if (static_cast<std::size_t>(entry->offset) + entry->size > all.size()) return std::nullopt;
    const std::span<const std::uint8_t> stored(all.data() + entry->offset, entry->size);
    // An unpacked size of 0 marks a payload stored as it is, which is copied out; an empty one
    // gives an empty vector, not a missing result.
    if (entry->unpackedSize == 0) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    return unpackEntry(stored, entry->unpackedSize);
}

// The text is the full payload: a 0 byte does not end it.
std::optional<std::string> DatArchive::readText(std::uint16_t kind, std::string_view name) const {
    auto bytes = read(kind, name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace romp
