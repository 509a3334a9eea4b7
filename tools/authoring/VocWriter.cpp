/*
 * Builds Creative Voice files in memory, with small functions that make blocks and encodeVocFile
 * to join them behind the file header. The ADPCM half turns 8-bit samples into the payload of a
 * sound block and can decode it again. Encoder and decoder both step their state through
 * applyCode, so they follow the same reference level from code to code. encodeVocPcm8 is the short
 * way to a whole uncompressed file.
 */
#include "authoring/VocWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace romp::authoring {

namespace {

// The ADPCM decoder's step and scale tables, derived here from their shape rather than copied:
// each codec has rows of `rowSize` codes (half positive, half negative); the step is the row's
// first index, so it moves by one row size at a time.
struct AdpcmShape {
    int rowSize;       // codes per row: 16, 8 or 4
    int rows;          // 4, 5 or 6
    int growFrom;      // a magnitude at or above this moves one row up (not from the top row)
    bool fiveTimesTop; // the 2.6-bit codec's top row scales by 5 × (2m + 1)
    int codesPerByte;
};

// Codec 1 is the 4-bit form, 2 the 2.6-bit form, and any other number is treated as the 2-bit
// form.
AdpcmShape shapeOf(std::uint8_t codec) {
    switch (codec) {
    case 1:
        return {16, 4, 5, false, 2};
    case 2:
        return {8, 5, 3, true, 3};
    default:
        return {4, 6, 1, false, 4};
    }
}

// The signed change for a table index. In the 4-bit shape index 43 is row 2, column 11: m is 3,
// the magnitude (2*3 + 1) << 1 = 14, and the upper half makes it -14.
int scaleOf(const AdpcmShape& s, int index) {
    const int row = index / s.rowSize;
    const int col = index % s.rowSize;
    const int half = s.rowSize / 2;
    const int m = col % half;
    int magnitude = row == 0 ? m : (2 * m + 1) << (row - 1);
    if (s.fiveTimesTop && row == s.rows - 1) magnitude = 5 * (2 * m + 1);
    return col >= half ? -magnitude : magnitude;
}

// A zero magnitude drops one row and a large one climbs a row, with the first and last rows as
// limits. In the 4-bit shape magnitudes 1 to 4 stay in their row.
int adjustOf(const AdpcmShape& s, int index) {
    const int row = index / s.rowSize;
    const int m = (index % s.rowSize) % (s.rowSize / 2);
    if (m == 0 && row > 0) return -s.rowSize;
    if (m >= s.growFrom && row < s.rows - 1) return s.rowSize;
    return 0;
}

// reference is the current 8-bit level, with 128 as silence. step remains a multiple of the row
// size.
struct AdpcmState {
    int reference = 128;
    int step = 0;
};

// Applies one code to the state, as the decoder does.
void applyCode(const AdpcmShape& s, AdpcmState& st, int code) {
    // Both tables must be read at the index from before the change, so it is fixed first. A code
    // must be below rowSize, or it would reach into the next row.
    const int i = code + st.step;
    st.reference = std::clamp(st.reference + scaleOf(s, i), 0, 255);
    st.step = std::clamp(st.step + adjustOf(s, i), 0, (s.rows - 1) * s.rowSize);
}

// The code (among those the slot can hold) whose result comes nearest the target.
int bestCode(const AdpcmShape& s, const AdpcmState& st, int target, int codeCount, bool evenOnly) {
    // Tries each code on a copy of the state and looks one sample ahead only. On a tie the lowest
    // code wins.
    int best = 0;
    int bestError = 1 << 30;
    for (int c = 0; c < codeCount; ++c) {
        if (evenOnly && (c & 1)) continue;
        AdpcmState trial = st;
        applyCode(s, trial, c);
        const int err = std::abs(trial.reference - target);
        if (err < bestError) {
            bestError = err;
            best = c;
        }
    }
    return best;
}

void put24(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFF));
}

} // namespace

VocBlock vocSoundBlock(std::uint8_t timeConstant, std::uint8_t codec, std::span<const std::uint8_t> sound) {
    VocBlock b{1, std::vector<std::uint8_t>(2 + sound.size())};
    b.data[0] = timeConstant;
    b.data[1] = codec;
    std::copy(sound.begin(), sound.end(), b.data.begin() + 2);
    return b;
}

VocBlock vocContinuationBlock(std::span<const std::uint8_t> sound) {
    return VocBlock{2, std::vector<std::uint8_t>(sound.begin(), sound.end())};
}

VocBlock vocSilenceBlock(std::uint32_t count, std::uint8_t timeConstant) {
    // The format stores the length minus one, so 1..65536 fit in two bytes. A count of 0 is stored
    // like 1.
    const std::uint32_t stored = count == 0 ? 0 : count - 1;
    return VocBlock{
        3, {static_cast<std::uint8_t>(stored & 0xFF), static_cast<std::uint8_t>((stored >> 8) & 0xFF), timeConstant}};
}

VocBlock vocEndBlock() { return VocBlock{0, {}}; }

std::optional<std::vector<std::uint8_t>> encodeVocFile(const std::vector<VocBlock>& blocks, std::string* error) {
    static constexpr char kSignature[] = "Creative Voice File\x1A";
    // Twenty bytes are the 19 letters and the 0x1A, without the string's closing zero.
    std::vector<std::uint8_t> out(kSignature, kSignature + 20);
    const unsigned version = 0x010A;
    // The checksum that readers compare with the version: for 0x010A it is 0x1129.
    const unsigned check = (~version + 0x1234) & 0xFFFF;
    // 26 is the header's size, 20 signature bytes and three 16-bit words, and so the offset of the
    // first block.
    for (unsigned v : {26u, version, check}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    for (const VocBlock& b : blocks) {
        out.push_back(b.type);
        // Nothing adds this marker by itself; the caller has to pass vocEndBlock last.
        if (b.type == 0) continue; // the end marker has no length field
        if (b.data.size() > 0xFFFFFF) {
            if (error) *error = "VOC block holds more than 16777215 bytes";
            return std::nullopt;
        }
        put24(out, b.data.size());
        out.insert(out.end(), b.data.begin(), b.data.end());
    }
    return out;
}

std::uint8_t vocTimeConstant(int rate) {
    if (rate < 1) rate = 1;
    // 11025 Hz gives 256 - 90.7, rounded to 165. Very low rates are clamped to 0.
    const long tc = std::lround(256.0 - 1000000.0 / rate);
    return static_cast<std::uint8_t>(std::clamp(tc, 0L, 255L));
}

// The first sample is stored raw and seeds the reference; the others become codes packed into
// bytes.
std::vector<std::uint8_t> encodeAdpcm(std::uint8_t codec, std::span<const std::uint8_t> samples) {
    std::vector<std::uint8_t> out;
    if (samples.empty()) return out;
    const AdpcmShape s = shapeOf(codec);
    AdpcmState st;
    st.reference = samples[0];
    out.push_back(samples[0]);

    // Code widths and shifts of each slot in a byte, most significant first.
    struct Slot {
        int shift;
        int codes;
        bool evenOnly;
        int storeShift; // the 2.6-bit codec stores its last code without its low bit
    };
    std::vector<Slot> slots;
    switch (codec) {
    case 1:
        slots = {{4, 16, false, 0}, {0, 16, false, 0}};
        break;
    case 2:
        // The last slot has two bits for a three-bit code, so only even codes are tried and the
        // low bit is dropped: 6 is stored as 3.
        slots = {{5, 8, false, 0}, {2, 8, false, 0}, {0, 8, true, 1}};
        break;
    default:
        slots = {{6, 4, false, 0}, {4, 4, false, 0}, {2, 4, false, 0}, {0, 4, false, 0}};
        break;
    }

    std::size_t next = 1;
    while (next < samples.size()) {
        std::uint8_t byte = 0;
        for (const Slot& slot : slots) {
            // Once the samples run out, the spare slots of the last byte aim at the current level,
            // to keep it as steady as the codes allow.
            const int target = next < samples.size() ? samples[next] : st.reference;
            const int code = bestCode(s, st, target, slot.codes, slot.evenOnly);
            applyCode(s, st, code);
            byte = static_cast<std::uint8_t>(byte | ((code >> slot.storeShift) << slot.shift));
            ++next;
        }
        out.push_back(byte);
    }
    return out;
}

// Counts the raw first byte as one sample and includes the filler codes: four samples in the 4-bit
// form take 3 bytes, which count as 5.
std::size_t adpcmSampleCount(std::uint8_t codec, std::size_t soundBytes) {
    if (soundBytes == 0) return 0;
    return 1 + (soundBytes - 1) * static_cast<std::size_t>(shapeOf(codec).codesPerByte);
}

std::vector<std::int16_t> referenceAdpcmDecode(std::uint8_t codec, std::span<const std::uint8_t> sound) {
    std::vector<std::int16_t> out;
    if (sound.empty()) return out;
    const AdpcmShape s = shapeOf(codec);
    AdpcmState st;
    st.reference = sound[0];
    // Widens the level to 16 bits around zero: 0 becomes -32768 and 255 becomes 32512.
    auto emit = [&] { out.push_back(static_cast<std::int16_t>((st.reference - 128) * 256)); };
    emit();
    for (std::uint8_t b : sound.subspan(1)) {
        std::vector<int> codes;
        if (codec == 1)
            codes = {b >> 4, b & 15};
        else if (codec == 2)
            codes = {b >> 5, (b >> 2) & 7, (b & 3) * 2};
        else
            codes = {b >> 6, (b >> 4) & 3, (b >> 2) & 3, b & 3};
        for (int c : codes) {
            applyCode(s, st, c);
            emit();
        }
    }
    return out;
}

// Returns an empty vector if the samples and their two header bytes exceed the block limit.
std::vector<std::uint8_t> encodeVocPcm8(int rate, std::span<const std::uint8_t> samples) {
    auto file = encodeVocFile({vocSoundBlock(vocTimeConstant(rate), 0, samples), vocEndBlock()});
    return file ? std::move(*file) : std::vector<std::uint8_t>{};
}

} // namespace romp::authoring
