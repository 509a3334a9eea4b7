#pragma once
// Builds IMF music streams (OPL2 register writes, each followed by a wait in ticks) for our own
// content, tests, fuzz seeds and benchmarks.

#include "audio/ImfPlayer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace romp::authoring {

// The entry bytes of a command list: 4 bytes per command (register, value, uint16 delay).
std::vector<std::uint8_t> encodeImf(std::span<const ImfCommand> commands);

// The register values of one two-operator voice.
struct OplInstrument {
    std::uint8_t modulatorChar = 0x01; // 0x20: am, vib, sustain, ksr, mult
    std::uint8_t carrierChar = 0x01;
    std::uint8_t modulatorLevel = 0x3F; // 0x40: ksl, tl (0x3F: the modulator barely modulates)
    std::uint8_t carrierLevel = 0x00;
    std::uint8_t modulatorAttack = 0xF0; // 0x60: ar, dr
    std::uint8_t carrierAttack = 0xF0;
    std::uint8_t modulatorSustain = 0x00; // 0x80: sl, rr
    std::uint8_t carrierSustain = 0x00;
    std::uint8_t modulatorWave = 0x00; // 0xE0: ws
    std::uint8_t carrierWave = 0x00;
    std::uint8_t feedbackConnection = 0x00; // 0xC0: feedback (bits 1..3), additive (bit 0)
};

// Operator-register offsets (the low five bits) of each channel's modulator; the carrier is 3 above.
inline constexpr std::uint8_t kChannelModulatorSlot[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// The fnum that sounds `hz` with multiplier 1 in `block` (rounded; may exceed 1023 when the block is
// too low for the note).
int fnumForFrequency(double hz, int block);

class ImfBuilder {
public:
    // A register write with no wait after it.
    ImfBuilder& write(std::uint8_t reg, std::uint8_t value);
    // Adds `ticks` of waiting after the last command; long waits are split with writes to register
    // 0 (which the chip ignores).
    ImfBuilder& wait(std::uint32_t ticks);

    ImfBuilder& instrument(int channel, const OplInstrument& instrument);
    // Sets fnum and block and keys the channel on (0xA0 then 0xB0 with bit 5).
    ImfBuilder& noteOn(int channel, int fnum, int block);
    // 0xB0 without bit 5, keeping fnum and block.
    ImfBuilder& noteOff(int channel);

    const std::vector<ImfCommand>& commands() const { return commands_; }
    std::vector<std::uint8_t> bytes() const { return encodeImf(commands_); }

private:
    std::vector<ImfCommand> commands_;
    std::uint8_t lastB0_[9] = {};
};

// A busy tune for benchmarks and fuzz seeds: all nine melodic channels playing notes (with
// vibrato, tremolo, feedback and every waveform), or six melodic channels and the five rhythm
// voices when `rhythm` is set. About `seconds` long.
std::vector<ImfCommand> busyTune(int seconds, bool rhythm);

} // namespace romp::authoring
