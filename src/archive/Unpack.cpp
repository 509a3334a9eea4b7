/*
 * Decodes a packed payload in two chained stages: variable-width LZW codes of 9 to 12 bits become
 * bytes, and those bytes pass through a run-length expander into the output. The decoder rebuilds
 * the dictionary as it goes, so the code width, the next free code and the previous code must
 * advance in step with the stream. Output stops at the expected size, and a result that falls
 * short of it is a failure.
 */
#include "archive/Unpack.h"

#include <array>

namespace romp {
namespace {

constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kFirstFreeCode = 257;
constexpr int kDictionarySize = 4096;
constexpr std::size_t kMaxStringLength = 4096;
constexpr std::uint8_t kRunEscape = 0x90;

// Reads codes of the current width from the stored bytes, least significant bit first.
class CodeReader {
public:
    explicit CodeReader(std::span<const std::uint8_t> in) : in_(in), totalBits_(in.size() * 8ull) {}

    bool bitsLeft(int width) const { return bitPos_ + static_cast<std::uint64_t>(width) <= totalBits_; }

    // Returns false when fewer than `width` bits remain.
    bool read(int width, std::uint16_t& code) {
        if (!bitsLeft(width)) return false;
        // A code of up to 12 bits starting at bit 7 of a byte spans 19 bits, hence three bytes. At
        // bit position 9 with width 9, the code takes the top 7 bits of byte 1 and the low 2 of
        // byte 2. Bytes past the end count as zero, but the check above keeps them out of the
        // code.
        const std::size_t index = static_cast<std::size_t>(bitPos_ / 8);
        std::uint32_t window = in_[index];
        if (index + 1 < in_.size()) window |= static_cast<std::uint32_t>(in_[index + 1]) << 8;
        if (index + 2 < in_.size()) window |= static_cast<std::uint32_t>(in_[index + 2]) << 16;
        window >>= static_cast<unsigned>(bitPos_ % 8);
        code = static_cast<std::uint16_t>(window & ((1u << width) - 1u));
        bitPos_ += static_cast<std::uint64_t>(width);
        return true;
    }

private:
    std::span<const std::uint8_t> in_;
    std::uint64_t bitPos_ = 0;
    std::uint64_t totalBits_;
};

// The run-length stage: every byte that leaves the LZW stage passes through here.
class RunExpander {
public:
    RunExpander(std::vector<std::uint8_t>& out, std::size_t expected) : out_(out), expected_(expected) {}

    // The escape state lives between calls, so an escape byte and its count may come from
    // different LZW codes, even with a clear code between them.
    void feed(std::uint8_t b) {
        if (escape_) {
            escape_ = false;
            if (b == 0) {
                // A count of zero stands for a literal 0x90, which a following run can then
                // repeat.
                put(kRunEscape);
                last_ = kRunEscape;
            } else {
                // The count includes the copy already written, so the loop starts at 1: 41 90 04
                // in hex gives four 41 bytes, and a count of 1 adds none.
                for (int i = 1; i < b && out_.size() < expected_; ++i) out_.push_back(last_);
            }
        } else if (b == kRunEscape) {
            escape_ = true;
        } else {
            put(b);
            last_ = b;
        }
    }

    bool full() const { return out_.size() >= expected_; }

private:
    void put(std::uint8_t b) {
        if (out_.size() < expected_) out_.push_back(b);
    }

    std::vector<std::uint8_t>& out_;
    std::size_t expected_;
    bool escape_ = false;
    std::uint8_t last_ = 0;
};

// Strings are stored as linked codes: each holds its last byte and the code of the string before
// it.
struct Dictionary {
    std::array<std::int16_t, kDictionarySize> prefix;
    std::array<std::uint8_t, kDictionarySize> suffix;
    std::array<std::uint8_t, kMaxStringLength> stack;

    void resetRoots() {
        for (int c = 0; c < 256; ++c) {
            // The -1 ends the walk in collect. Entries above the roots keep old values after a
            // reset, but the decoder compares codes with nextCode before following them.
            prefix[static_cast<std::size_t>(c)] = -1;
            suffix[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
        }
    }

    // Collects the string of `code` backwards into the stack, leaving room for `reserve` more
    // bytes. Returns the string length, or 0 when the string is too long.
    std::size_t collect(std::uint16_t code, std::size_t reserve) {
        // The walk goes from last byte to first, so callers feed the stack from the top down and
        // find the string's first byte at len - 1.
        std::size_t len = 0;
        int c = code;
        while (c >= 0) {
            if (len + reserve >= kMaxStringLength) return 0;
            stack[len++] = suffix[static_cast<std::size_t>(c)];
            c = prefix[static_cast<std::size_t>(c)];
        }
        return len;
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> unpackEntry(std::span<const std::uint8_t> stored, std::uint16_t unpackedSize) {
    if (unpackedSize == 0) return std::vector<std::uint8_t>(stored.begin(), stored.end());

    Dictionary dict;
    dict.resetRoots();

    std::vector<std::uint8_t> out;
    out.reserve(unpackedSize);
    RunExpander runs(out, unpackedSize);
    CodeReader reader(stored);

    int width = 9;
    std::uint16_t nextCode = kFirstFreeCode;
    std::uint16_t previous = 0;
    std::uint8_t firstByte = 0;

    std::uint16_t code = 0;
    // The first code has no predecessor, so it must be a plain byte and defines no entry. Empty
    // input or a leading clear code skips decoding and fails the size check at the end.
    if (reader.read(width, code) && code != kClearCode) {
        if (code > kClearCode) return std::nullopt;
        runs.feed(static_cast<std::uint8_t>(code));
        previous = code;
        firstByte = static_cast<std::uint8_t>(code);

        while (!runs.full()) {
            if (!reader.read(width, code)) break;

            if (code == kClearCode) {
                // After a clear the next code is again 9 bits wide and a plain byte; continuing
                // here skips the definition step, since there is no previous string to extend.
                dict.resetRoots();
                width = 9;
                nextCode = kFirstFreeCode;
                std::uint16_t restart = 0;
                if (!reader.read(9, restart)) break;
                if (restart == kClearCode) break;
                if (restart > kClearCode) return std::nullopt;
                runs.feed(static_cast<std::uint8_t>(restart));
                firstByte = static_cast<std::uint8_t>(restart);
                previous = restart;
                continue;
            }

            if (code < nextCode) {
                const std::size_t len = dict.collect(code, 0);
                if (len == 0) return std::nullopt;
                firstByte = dict.stack[len - 1];
                for (std::size_t i = len; i-- > 0;) runs.feed(dict.stack[i]);
            } else if (code == nextCode) {
                // The code being defined right now: the previous string plus its own first byte.
                const std::size_t len = dict.collect(previous, 1);
                if (len == 0) return std::nullopt;
                for (std::size_t i = len; i-- > 0;) runs.feed(dict.stack[i]);
                // firstByte still belongs to the previous string here. Codes 65 then 257 give "A"
                // and then "AA", with 257 defined as 65 plus "A".
                runs.feed(firstByte);
            } else {
                return std::nullopt;
            }

            // Once all 4096 codes are taken the dictionary stays frozen until a clear code, and
            // decoding goes on with the existing entries.
            if (nextCode < kDictionarySize) {
                dict.prefix[nextCode] = static_cast<std::int16_t>(previous);
                dict.suffix[nextCode] = firstByte;
                ++nextCode;
                // The width grows as soon as the next free code needs another bit: when nextCode
                // reaches 512, the following read takes 10 bits. It stops at 12.
                if (nextCode == (1u << width) && width < 12) ++width;
            }
            previous = code;
        }
    }

    // Surplus output was already dropped by the expander, so a mismatch here means the input ended
    // too early.
    if (out.size() != unpackedSize) return std::nullopt;
    return out;
}

} // namespace romp
