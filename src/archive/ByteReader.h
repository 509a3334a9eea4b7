#pragma once
// Checked little-endian reader shared by every decoder. A read past the end returns 0 and sets a
// sticky failure flag, so parsers stay straight-line code and check `ok()` once at the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace romp {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : data_(bytes) {}

    std::uint8_t u8() {
        if (!need(1)) return 0;
        return data_[pos_++];
    }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        const std::uint32_t v =
            static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
            (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }

    // A fixed-width text field: `width` bytes, the text ending at the first 0 byte.
    std::string fixedString(std::size_t width) {
        if (!need(width)) return {};
        std::size_t len = 0;
        while (len < width && data_[pos_ + len] != 0) ++len;
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), len);
        pos_ += width;
        return s;
    }

    // The next `count` bytes as a view; empty (and failed) when fewer remain.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        if (!need(count)) return {};
        auto view = data_.subspan(pos_, count);
        pos_ += count;
        return view;
    }

    void skip(std::size_t count) {
        if (need(count)) pos_ += count;
    }
    void seek(std::size_t pos) {
        if (pos > data_.size()) {
            failed_ = true;
            pos_ = data_.size();
        } else {
            pos_ = pos;
        }
    }

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    std::size_t size() const { return data_.size(); }
    bool atEnd() const { return pos_ >= data_.size(); }
    bool ok() const { return !failed_; }

private:
    bool need(std::size_t count) {
        if (failed_ || count > data_.size() - pos_) {
            failed_ = true;
            return false;
        }
        return true;
    }

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

} // namespace romp
