#pragma once
// PC-speaker effects: the effect bank "romp.snd" (lists of timer divisors, one per tick) and the
// square-wave synthesiser that plays one effect at a time into the mixer's accumulator.
//
// Bank layout (little-endian):
//   0  4   "SND\0"
//   4  2   not read
//   6  2   effect count N
//   8  8   not read
//   16 16×N effect headers: u16 data offset (from the file start), u8 priority, u8 spare, 12-byte name
// Effect data at its offset: u16 divisors up to 0xFFFF or the end of the file; 0 is a silent tick.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace romp {

struct SpeakerEffect {
    std::string name;
    std::uint16_t dataOffset = 0;
    std::uint8_t priority = 0;
    std::uint8_t spareByte = 0; // kept from the header, not used
    std::vector<std::uint16_t> divisors;
};

// Decodes the whole bank; empty when the file is too short, lacks the signature or cannot hold
// the headers its count announces. Effects with broken data offsets get empty divisor lists.
std::optional<std::vector<SpeakerEffect>> decodeSpeakerEffects(std::span<const std::uint8_t> bytes);

// Timer clock of the PC's interval timer, Hz.
inline constexpr double kPitClockHz = 1193181.6666667;
// Speaker tick rate: the timer clock divided by 8280, Hz.
inline constexpr double kSpeakerTickHz = 144.10406602254832;
// Peak of the square wave at volume 1.0.
inline constexpr int kSpeakerAmplitude = 5500;

class SpeakerSynth {
public:
    explicit SpeakerSynth(std::int32_t rate = 44100);

    // Starts the effect unless it has no divisors or a playing effect has a higher priority.
    void start(const SpeakerEffect& effect);
    void stop();

    // Adds the square wave for `frames` stereo frames to `accumulator` (2 × frames values) at the
    // volume (clamped to 0..2). Returns the number of frames during which the effect was playing;
    // fewer than `frames` when it ended inside this buffer.
    std::size_t render(std::int32_t* accumulator, std::size_t frames, float volume);

    bool playing() const { return playing_; }
    std::uint8_t currentPriority() const { return currentPriority_; }
    std::size_t index() const { return index_; }
    std::int32_t rate() const { return rate_; }
    double samplesPerTick() const { return samplesPerTick_; }
    double wavePhase() const { return wavePhase_; }

private:
    std::int32_t rate_;
    double samplesPerTick_;
    double tickPosition_ = 0.0;
    double wavePhase_ = 0.0;
    std::vector<std::uint16_t> divisors_;
    std::size_t index_ = 0;
    std::uint8_t currentPriority_ = 0;
    bool playing_ = false;
};

} // namespace romp
