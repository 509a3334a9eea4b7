#include "archive/DatArchive.h"

#include "archive/ByteReader.h"
#include "archive/Unpack.h"

#include <fstream>

namespace romp {
namespace {

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// The path in the narrow character set, as messages show it. A name that the narrow set cannot
// hold comes out as UTF-8 instead of failing.
std::string narrowPath(const std::filesystem::path& path) {
    try {
        return path.string();
    } catch (...) {
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    }
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::string datKey(std::uint16_t kind, std::string_view name) {
    std::string key = std::to_string(kind);
    key.reserve(key.size() + 1 + name.size());
    key.push_back(':');
    for (char c : name) key.push_back(lowerAscii(c));
    return key;
}

bool DatArchive::open(const std::filesystem::path& path, std::string* error) {
    entries_.clear();
    index_.clear();
    bytes_.clear();
    path_ = path;

    const std::string shownPath = narrowPath(path);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        setError(error, "Unable to open DAT archive: " + shownPath);
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size <= 0) {
        setError(error, "DAT archive is empty: " + shownPath);
        return false;
    }
    bytes_.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes_.data()), size)) {
        bytes_.clear();
        setError(error, "Failed reading DAT archive: " + shownPath);
        return false;
    }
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
        ByteReader header(std::span<const std::uint8_t>(bytes_).subspan(cursor, kDatHeaderSize));
        DatEntry entry;
        entry.kind = header.u16();
        entry.size = header.u16();
        entry.name = header.fixedString(kDatNameWidth);
        entry.unpackedSize = header.u16();
        if (cursor + kDatHeaderSize + entry.size > fileSize) {
            setError(error, "Truncated DAT payload for entry '" + entry.name + "'");
            return false;
        }
        entry.offset = static_cast<std::uint32_t>(cursor + kDatHeaderSize);
        index_[datKey(entry.kind, entry.name)] = entries_.size();
        entries_.push_back(std::move(entry));
        cursor += kDatHeaderSize + entries_.back().size;
    }
    return !entries_.empty();
}

const DatEntry* DatArchive::find(std::uint16_t kind, std::string_view name) const {
    const auto it = index_.find(datKey(kind, name));
    return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::vector<std::uint8_t>> DatArchive::read(std::uint16_t kind, std::string_view name) const {
    const DatEntry* entry = find(kind, name);
    if (!entry) return std::nullopt;
    if (static_cast<std::size_t>(entry->offset) + entry->size > bytes_.size()) return std::nullopt;
    const std::span<const std::uint8_t> stored(bytes_.data() + entry->offset, entry->size);
    if (entry->unpackedSize == 0) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    return unpackEntry(stored, entry->unpackedSize);
}

std::optional<std::string> DatArchive::readText(std::uint16_t kind, std::string_view name) const {
    auto bytes = read(kind, name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

} // namespace romp
