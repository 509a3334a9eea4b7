/*
 * Turns a Creative Voice File held in memory into one run of signed 16-bit mono samples. decodeVoc
 * checks the header, walks the blocks and hands each body to a VocDecoder. The decoder's codec,
 * reference and step outlive a block, so a continuation block resumes where the sound before it
 * stopped. Output from sound and silence alike is capped at kMaxVocSamples, and the walk ends once
 * that cap is reached.
 */
#include "audio/Voc.h"

#include <algorithm>
#include <cstring>

namespace romp {

namespace {

constexpr char kSignature[] = "Creative Voice File\x1A"; // 20 bytes without the terminator
constexpr std::size_t kSignatureSize = 20;
constexpr std::size_t kMinFileSize = 26;
constexpr std::size_t kBlockHeaderSize = 4;

namespace BlockType {
constexpr std::uint8_t End = 0;
constexpr std::uint8_t Sound = 1;
constexpr std::uint8_t Continuation = 2;
constexpr std::uint8_t Silence = 3;
} // namespace BlockType

// Creative ADPCM tables, signed bytes indexed by code + step. Each row of a table belongs to one
// step value; the step moves between rows by the adjustment table.

// clang-format off
constexpr std::int8_t kScale4[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  0, -1, -2, -3, -4, -5, -6, -7,
    1,  3,  5,  7,  9, 11, 13, 15, -1, -3, -5, -7, -9,-11,-13,-15,
    2,  6, 10, 14, 18, 22, 26, 30, -2, -6,-10,-14,-18,-22,-26,-30,
    4, 12, 20, 28, 36, 44, 52, 60, -4,-12,-20,-28,-36,-44,-52,-60,
};
// Adjustments are 0 or plus or minus 16, the length of a row, so the step is always the start of a
// row and adding a 4-bit code stays inside it. The other two codecs work the same way with rows of
// 8 and 4.
constexpr std::int8_t kAdjust4[64] = {
      0,  0,  0,  0,  0, 16, 16, 16,   0,  0,  0,  0,  0, 16, 16, 16,
    -16,  0,  0,  0,  0, 16, 16, 16, -16,  0,  0,  0,  0, 16, 16, 16,
    -16,  0,  0,  0,  0, 16, 16, 16, -16,  0,  0,  0,  0, 16, 16, 16,
    -16,  0,  0,  0,  0,  0,  0,  0, -16,  0,  0,  0,  0,  0,  0,  0,
};
constexpr std::int8_t kScale26[40] = {
    0,  1,  2,  3,  0, -1, -2, -3,
    1,  3,  5,  7, -1, -3, -5, -7,
    2,  6, 10, 14, -2, -6,-10,-14,
    4, 12, 20, 28, -4,-12,-20,-28,
    5, 15, 25, 35, -5,-15,-25,-35,
};
constexpr std::int8_t kAdjust26[40] = {
     0, 0, 0, 8,  0, 0, 0, 8,
    -8, 0, 0, 8, -8, 0, 0, 8,
    -8, 0, 0, 8, -8, 0, 0, 8,
    -8, 0, 0, 8, -8, 0, 0, 8,
    -8, 0, 0, 0, -8, 0, 0, 0,
};
constexpr std::int8_t kScale2[24] = {
     0,  1,   0,  -1,
     1,  3,  -1,  -3,
     2,  6,  -2,  -6,
     4, 12,  -4, -12,
     8, 24,  -8, -24,
    16, 48, -16, -48,
};
constexpr std::int8_t kAdjust2[24] = {
     0, 4,  0, 4,
    -4, 4, -4, 4,
    -4, 4, -4, 4,
    -4, 4, -4, 4,
    -4, 4, -4, 4,
    -4, 0, -4, 0,
};
// clang-format on

constexpr int kMaxStep4 = 48;
constexpr int kMaxStep26 = 32;
// Each maximum is the start of the last row: 20 plus the largest 2-bit code, 3, is 23, the last
// index of the 24-entry tables.
constexpr int kMaxStep2 = 20;

// Centres the byte on zero and widens it: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
std::int16_t fromUnsigned8(int byte) { return static_cast<std::int16_t>((byte - 128) * 256); }

// Needs three readable bytes from the given position; the block loop checks this before calling.
std::uint32_t u24(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16);
}

// Everything the block loop carries from one block to the next.
class VocDecoder {
public:
    SampleSlot out;

    bool full() const { return out.data.size() >= kMaxVocSamples; }

    void soundBlock(std::span<const std::uint8_t> data) {
        if (data.size() < 2) return;
        // The divisor runs from 1 to 256, so it is never zero. A time constant of 131 gives
        // 1000000 / 125 = 8000 Hz.
        out.rate = 1000000 / (256 - data[0]);
        codec_ = data[1];
        if (codec_ == VocCodec::Pcm8) {
            pcm(data.subspan(2));
        } else if (data.size() >= 3) {
            // The first byte after the codec is a plain 8-bit sample. It is output as it stands
            // and becomes the reference for the codes that follow, with the step back on the first
            // row.
            reference_ = data[2];
            step_ = 0;
            append(fromUnsigned8(reference_));
            adpcm(data.subspan(3));
        }
    }

    // Resets nothing, so the reference and step carry on. With no sound block before it, the
    // initial codec applies and the data is read as PCM.
    void continuationBlock(std::span<const std::uint8_t> data) {
        if (codec_ == VocCodec::Pcm8)
            pcm(data);
        else
            adpcm(data);
    }

    void silenceBlock(std::span<const std::uint8_t> data) {
        if (data.size() < 3) return;
        // The stored value is one less than the length: 0 means one sample and 0xFFFF means 65536.
        const std::size_t count = static_cast<std::size_t>(data[0] | (data[1] << 8)) + 1;
        // The min keeps the unsigned subtraction from wrapping, and the insert is cut to the room
        // left.
        const std::size_t room = kMaxVocSamples - std::min(kMaxVocSamples, out.data.size());
        out.data.insert(out.data.end(), std::min(count, room), std::int16_t{0});
    }

private:
    void append(std::int16_t sample) {
        // Samples past the cap are dropped one by one, so a block may run to its end without
        // growing the output.
        if (!full()) out.data.push_back(sample);
    }

    void pcm(std::span<const std::uint8_t> data) {
        for (std::uint8_t b : data) append(fromUnsigned8(b));
    }

    // One ADPCM code: move the reference by the scaled code and the step by its adjustment.
    void code(int c, const std::int8_t* scale, const std::int8_t* adjust, int maxStep) {
        // The old step selects the row for both tables, so the index is taken before the step
        // changes. With 4-bit codes, reference 128 and step 0, code 7 adds 7 to give 135 and moves
        // the step to 16; a second 7 then adds 15 to give 150.
        const int i = c + step_;
        reference_ = std::clamp(reference_ + scale[i], 0, 255);
        step_ = std::clamp(step_ + adjust[i], 0, maxStep);
        append(fromUnsigned8(reference_));
    }

    // Codes are taken from the high bits of each byte down, and the order matters because each one
    // builds on the reference and step left by the one before.
    void adpcm(std::span<const std::uint8_t> data) {
        switch (codec_) {
        case VocCodec::Adpcm4:
            for (std::uint8_t b : data) {
                code(b >> 4, kScale4, kAdjust4, kMaxStep4);
                code(b & 0x0F, kScale4, kAdjust4, kMaxStep4);
            }
            break;
        case VocCodec::Adpcm26:
            for (std::uint8_t b : data) {
                code(b >> 5, kScale26, kAdjust26, kMaxStep26);
                code((b >> 2) & 0x07, kScale26, kAdjust26, kMaxStep26);
                // Only two bits remain, so they become the upper bits of a 3-bit code whose lowest
                // bit is 0. Byte 0xB7 yields the codes 5, 5 and 6.
                code((b & 0x03) << 1, kScale26, kAdjust26, kMaxStep26);
            }
            break;
        case VocCodec::Adpcm2:
            for (std::uint8_t b : data) {
                code(b >> 6, kScale2, kAdjust2, kMaxStep2);
                code((b >> 4) & 0x03, kScale2, kAdjust2, kMaxStep2);
                code((b >> 2) & 0x03, kScale2, kAdjust2, kMaxStep2);
                code(b & 0x03, kScale2, kAdjust2, kMaxStep2);
            }
            break;
        default: // unknown codecs decode nothing beyond the reference sample
            break;
        }
    }

    std::uint8_t codec_ = VocCodec::Pcm8;
    int reference_ = 128;
    int step_ = 0;
};

// On success firstBlock lies inside the file. It is written before that range test, so its value
// counts only when the result is true.
bool acceptHeader(std::span<const std::uint8_t> bytes, std::size_t& firstBlock) {
    if (bytes.size() < kMinFileSize) return false;
    if (std::memcmp(bytes.data(), kSignature, kSignatureSize) != 0) return false;
    firstBlock = static_cast<std::size_t>(bytes[20] | (bytes[21] << 8));
    return firstBlock < bytes.size();
}

} // namespace

std::optional<SampleSlot> decodeVoc(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 0;
    if (!acceptHeader(bytes, pos)) return std::nullopt;

    VocDecoder decoder;
    // Each pass moves on by at least the four header bytes, so blocks of length zero cannot stall
    // the loop.
    while (pos < bytes.size() && !decoder.full()) {
        if (bytes[pos] == BlockType::End) break;
        if (bytes.size() - pos < kBlockHeaderSize) break;
        const std::uint8_t type = bytes[pos];
        const std::size_t length = u24(bytes, pos + 1);
        pos += kBlockHeaderSize;
        // Comparing with the bytes left keeps the subspan below within the file.
        if (length > bytes.size() - pos) break; // truncated block: keep what came before it
        const auto data = bytes.subspan(pos, length);
        pos += length;
        switch (type) {
        case BlockType::Sound:
            decoder.soundBlock(data);
            break;
        case BlockType::Continuation:
            decoder.continuationBlock(data);
            break;
        case BlockType::Silence:
            decoder.silenceBlock(data);
            break;
        default:
            break; // markers, text, repeats and extended blocks carry no sound here
        }
    }
    // A file can have valid blocks and still end here, for example when its only sound block holds
    // just the time constant and codec.
    if (decoder.out.data.empty()) return std::nullopt;
    // A member of a local object is not moved implicitly on return; the explicit move avoids
    // copying the whole sample buffer.
    return std::move(decoder.out);
}

} // namespace romp
