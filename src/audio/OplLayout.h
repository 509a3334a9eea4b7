#pragma once
// Where the OPL2 chip keeps its 18 operators and 9 channels: which operator an operator register's
// low five bits name, which channel each operator plays in, and each channel's modulator and
// carrier, and what an operator register sets. Both synthesiser cores decode the chip's registers
// through these.

#include <cstdint>

namespace romp {

inline constexpr int kOplOperatorCount = 18;
inline constexpr int kOplChannelCount = 9;

// clang-format off
// Operator number of the low five bits of an operator register; -1 names no operator.
inline constexpr int kOplSlotOperator[32] = {
     0,  1,  2,  3,  4,  5, -1, -1,
     6,  7,  8,  9, 10, 11, -1, -1,
    12, 13, 14, 15, 16, 17, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1};
// Channel of each operator, and the (modulator, carrier) pair of each channel.
inline constexpr int kOplOperatorChannel[kOplOperatorCount] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
inline constexpr int kOplModulator[kOplChannelCount] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
inline constexpr int kOplCarrier[kOplChannelCount] = {3, 4, 5, 9, 10, 11, 15, 16, 17};
// clang-format on

// An operator's register fields, as both cores keep them at the start of their operator records.
struct OplOperatorRegisters {
    bool am = false;        // 0x20 bit 7: tremolo
    bool vib = false;       // 0x20 bit 6: vibrato
    bool sustainOn = false; // 0x20 bit 5: hold at the sustain level while keyed
    bool ksr = false;       // 0x20 bit 4: envelope speeds scale with the note
    std::uint8_t mult = 0;  // 0x20 bits 0..3: frequency multiplier index
    std::uint8_t ksl = 0;   // 0x40 bits 6..7: key-scale level
    std::uint8_t tl = 0;    // 0x40 bits 0..5: total level, 0.75 dB steps
    std::uint8_t ar = 0;    // 0x60 bits 4..7: attack rate
    std::uint8_t dr = 0;    // 0x60 bits 0..3: decay rate
    std::uint8_t sl = 0;    // 0x80 bits 4..7: sustain level
    std::uint8_t rr = 0;    // 0x80 bits 0..3: release rate
    std::uint8_t ws = 0;    // 0xE0 bits 0..1: waveform
};

// Stores a value written to an operator register (0x20..0x9F or 0xE0..0xFF) in the fields it sets.
inline void setOperatorRegister(OplOperatorRegisters& o, std::uint8_t reg, std::uint8_t value) {
    switch (reg & 0xE0) {
    case 0x20:
        o.am = (value & 0x80) != 0;
        o.vib = (value & 0x40) != 0;
        o.sustainOn = (value & 0x20) != 0;
        o.ksr = (value & 0x10) != 0;
        o.mult = value & 0x0F;
        break;
    case 0x40:
        o.ksl = static_cast<std::uint8_t>(value >> 6);
        o.tl = value & 0x3F;
        break;
    case 0x60:
        o.ar = static_cast<std::uint8_t>(value >> 4);
        o.dr = value & 0x0F;
        break;
    case 0x80:
        o.sl = static_cast<std::uint8_t>(value >> 4);
        o.rr = value & 0x0F;
        break;
    default: // 0xE0
        o.ws = value & 0x03;
        break;
    }
}

} // namespace romp
