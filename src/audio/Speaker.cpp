/*
 * Decodes the bank of speaker effects into lists of timer divisors and plays one list at a time as
 * a square wave added to a stereo buffer. The decoder walks the effect headers in sequence while a
 * second reader collects the divisors each header points to. The synthesiser copies a list when it
 * starts; render then steps through it and keeps its tick position and wave phase between calls,
 * so consecutive buffers continue the same wave. It does no locking of its own.
 */
#include "audio/Speaker.h"

#include "archive/ByteReader.h"

#include <algorithm>
#include <cmath>

namespace romp {

namespace {

constexpr std::size_t kBankHeaderSize = 16;
constexpr std::size_t kEffectHeaderSize = 16;
constexpr std::size_t kEffectNameWidth = 12;
constexpr std::uint16_t kDivisorListEnd = 0xFFFF;

// Reads four bytes unchecked; the caller tests the size first.
bool hasSignature(std::span<const std::uint8_t> bytes) {
    return bytes[0] == 'S' && bytes[1] == 'N' && bytes[2] == 'D' && bytes[3] == 0;
}

// Stage 2: the divisors of one effect, from its data offset to the end marker or the file's end.
std::vector<std::uint16_t> readDivisors(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::vector<std::uint16_t> divisors;
    // The offset test comes first because the unsigned subtraction would wrap for an offset past
    // the end.
    if (offset >= bytes.size() || bytes.size() - offset < 2) return divisors;
    ByteReader reader(bytes.subspan(offset));
    while (reader.remaining() >= 2) {
        const std::uint16_t d = reader.u16();
        if (d == kDivisorListEnd) break;
        divisors.push_back(d);
    }
    return divisors;
}

} // namespace

std::optional<std::vector<SpeakerEffect>> decodeSpeakerEffects(std::span<const std::uint8_t> bytes) {
    // Stage 1: the bank header and the validity test.
    if (bytes.size() < kBankHeaderSize || !hasSignature(bytes)) return std::nullopt;
    ByteReader reader(bytes);
    reader.seek(6);
    const std::size_t count = reader.u16();
    // The bank header is as long as one effect header, hence count + 1: three effects need at
    // least 64 bytes. This also bounds the reserve below by the file size.
    if (bytes.size() < (count + 1) * kEffectHeaderSize) return std::nullopt;

    std::vector<SpeakerEffect> effects;
    effects.reserve(count);
    reader.seek(kBankHeaderSize);
    for (std::size_t i = 0; i < count; ++i) {
        SpeakerEffect e;
        // The four reads take 2 + 1 + 1 + 12 bytes, which leaves the reader on the next header.
        e.dataOffset = reader.u16();
        e.priority = reader.u8();
        e.spareByte = reader.u8();
        e.name = reader.fixedString(kEffectNameWidth);
        e.divisors = readDivisors(bytes, e.dataOffset);
        effects.push_back(std::move(e));
    }
    if (!reader.ok()) return std::nullopt; // cannot happen after the size test; kept as a guard
    return effects;
}

SpeakerSynth::SpeakerSynth(std::int32_t rate)
    : rate_(rate < 1 ? 44100 : rate), samplesPerTick_(static_cast<double>(rate_) / kSpeakerTickHz) {}

void SpeakerSynth::start(const SpeakerEffect& effect) {
    if (effect.divisors.empty()) return;
    // An equal priority replaces the playing effect; only a lower one is refused.
    if (playing_ && effect.priority < currentPriority_) return;
    divisors_.assign(effect.divisors.begin(), effect.divisors.end());
    index_ = 0;
    tickPosition_ = 0.0;
    wavePhase_ = 0.0;
    currentPriority_ = effect.priority;
    playing_ = true;
}

void SpeakerSynth::stop() {
    playing_ = false;
    currentPriority_ = 0;
    index_ = 0;
}

std::size_t SpeakerSynth::render(std::int32_t* accumulator, std::size_t frames, float volume) {
    if (!playing_) return 0;
    const float v = std::clamp(volume, 0.0f, 2.0f);
    // Computed in float, as the volume is: a whole percentage p gives exactly 55 × p.
    const std::int32_t amplitude = static_cast<std::int32_t>(v * static_cast<float>(kSpeakerAmplitude));
    const double rate = static_cast<double>(rate_);

    for (std::size_t frame = 0; frame < frames; ++frame) {
        // The end is noticed on the frame after the last tick. An effect that finishes exactly
        // with the buffer still counts as playing until the next call, which returns 0.
        if (index_ >= divisors_.size()) {
            playing_ = false;
            currentPriority_ = 0;
            return frame;
        }
        const std::uint16_t d = divisors_[index_];
        if (d != 0) {
            // The phase is counted in cycles, from 0 up to 1. Divisor 1193 gives about 1000 Hz, or
            // 0.0227 cycles per frame at 44100. A divisor of 0 skips this, which avoids the
            // division and holds the phase through the silent tick.
            const double x = kPitClockHz / d / rate + wavePhase_;
            wavePhase_ = x - std::floor(x);
            const std::int32_t value = wavePhase_ < 0.5 ? amplitude : -amplitude;
            accumulator[2 * frame] += value;
            accumulator[2 * frame + 1] += value;
        }
        tickPosition_ += 1.0;
        if (tickPosition_ >= samplesPerTick_) {
            ++index_;
            // Carrying the remainder keeps the tempo exact. At 44100 a tick is about 306.03
            // frames, so the first lasts 307 frames and the next 306.
            tickPosition_ -= samplesPerTick_;
        }
    }
    return frames;
}

} // namespace romp
