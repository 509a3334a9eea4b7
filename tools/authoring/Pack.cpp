/*
 * Compresses an entry's payload in two stages: packEntry shortens runs with runLengthEncode and
 * passes the result to lzwEncode. The LZW stage grows a dictionary of byte strings as it reads and
 * sends a code for the longest string it knows. BitWriter packs these codes into bytes, while
 * DecoderMirror follows the decoder's dictionary size, which lags behind the encoder's, to give
 * the width of the next code.
 */
#include "authoring/Pack.h"

#include <algorithm>

namespace romp::authoring {
namespace {

constexpr std::uint8_t kRunEscape = 0x90;
constexpr std::uint16_t kClearCode = 256;
constexpr std::uint16_t kFirstFreeCode = 257;
constexpr int kDictionarySize = 4096;

class BitWriter {
public:
    void write(std::uint32_t code, int width) {
        // Fewer than 8 bits wait here between calls, so a 12-bit code brings the total to at most
        // 19. New bits go above the waiting ones, which makes the stream least significant bit
        // first.
        acc_ |= static_cast<std::uint64_t>(code) << bits_;
        bits_ += width;
        while (bits_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            bits_ -= 8;
        }
    }
    std::vector<std::uint8_t> finish() {
        // The last byte is filled up with zero bits. That is at most 7 bits, too few to be read as
        // another code.
        if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        bits_ = 0;
        return std::move(out_);
    }

private:
    std::vector<std::uint8_t> out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

// Mirrors the decoder's code width: the decoder adds a dictionary entry for every code except the
// first one after the start or a clear, and widens when its next code reaches a power of two.
class DecoderMirror {
public:
    int width() const { return width_; }
    // Call once after each code except a clear. The first code adds nothing, so next_ goes from
    // 257 to 512 after 256 codes, and the 257th is the first written with 10 bits.
    void afterCode() {
        if (first_) {
            first_ = false;
            return;
        }
        if (next_ < kDictionarySize) {
            ++next_;
            if (next_ == (1 << width_) && width_ < 12) ++width_;
        }
    }
    void clear() {
        width_ = 9;
        next_ = kFirstFreeCode;
        first_ = true;
    }

private:
    int width_ = 9;
    int next_ = kFirstFreeCode;
    bool first_ = true;
};

} // namespace

std::vector<std::uint8_t> runLengthEncode(std::span<const std::uint8_t> input) {
    std::vector<std::uint8_t> out;
    out.reserve(input.size() + input.size() / 8 + 4);
    std::size_t i = 0;
    while (i < input.size()) {
        const std::uint8_t b = input[i];
        std::size_t run = 1;
        while (i + run < input.size() && input[i + run] == b) ++run;
        i += run;

        // A plain 0x90 would read as the escape, so the byte itself is written as 0x90, 0. Three
        // of them become 0x90, 0, 0x90, 3.
        if (b == kRunEscape) {
            out.push_back(kRunEscape);
            out.push_back(0);
        } else {
            out.push_back(b);
        }
        std::size_t remaining = run - 1;
        // One or two further copies cost no more than the two-byte escape. Five bytes of 0x41
        // leave four, so they become 0x41, 0x90, 5.
        if (b != kRunEscape && remaining <= 2) {
            out.insert(out.end(), remaining, b);
            continue;
        }
        while (remaining > 0) {
            // "0x90 N" repeats the last byte N - 1 more times.
            const std::size_t chunk = std::min<std::size_t>(remaining, 254);
            // The count byte holds chunk + 1, so 254 is the most it can carry. A run of 300 leaves
            // 299 and is written as counts 255 and 46.
            out.push_back(kRunEscape);
            out.push_back(static_cast<std::uint8_t>(chunk + 1));
            remaining -= chunk;
        }
    }
    return out;
}

std::vector<std::uint8_t> lzwEncode(std::span<const std::uint8_t> input) {
    BitWriter bits;
    if (input.empty()) return bits.finish();

    // child[code * 256 + byte]: the code of that string extended by the byte, or -1.
    std::vector<std::int16_t> child(static_cast<std::size_t>(kDictionarySize) * 256, -1);
    int nextCode = kFirstFreeCode;
    DecoderMirror decoder;

    auto emit = [&](int code) {
        bits.write(static_cast<std::uint32_t>(code), decoder.width());
        decoder.afterCode();
    };

    // current is the code of the longest match so far and has not been written yet. For "aaa" the
    // first miss writes 97 and makes "aa" code 257; the next byte then matches, and 257 is written
    // after the loop.
    int current = input[0];
    for (std::size_t i = 1; i < input.size(); ++i) {
        const std::uint8_t k = input[i];
        const std::size_t slot = static_cast<std::size_t>(current) * 256 + k;
        if (child[slot] >= 0) {
            current = child[slot];
            continue;
        }
        emit(current);
        if (nextCode < kDictionarySize) {
            child[slot] = static_cast<std::int16_t>(nextCode++);
        }
        if (nextCode == kDictionarySize) {
            // Dictionary full: start afresh so long streams keep compressing.
            bits.write(kClearCode, decoder.width());
            // The mirror is reset after the clear code is written, because the decoder still reads
            // that code at the old width. The clear bypasses emit since it adds no dictionary
            // entry.
            decoder.clear();
            std::fill(child.begin(), child.end(), static_cast<std::int16_t>(-1));
            nextCode = kFirstFreeCode;
        }
        current = k;
    }
    emit(current);
    return bits.finish();
}

std::vector<std::uint8_t> packEntry(std::span<const std::uint8_t> input) {
    const std::vector<std::uint8_t> runs = runLengthEncode(input);
    return lzwEncode(runs);
}

} // namespace romp::authoring
