#pragma once
// The byte that records one world step's controls in a demo: one byte per step, no header.

#include "world/Controls.h"

#include <cstdint>

namespace romp {

// Bits 0..3: left, right, up, down held; bit 4: jump held; bits 5 and 6: fire and special pressed.
// Bit 7 is not used.
inline constexpr std::uint8_t kDemoLeft = 0x01;
inline constexpr std::uint8_t kDemoRight = 0x02;
inline constexpr std::uint8_t kDemoUp = 0x04;
inline constexpr std::uint8_t kDemoDown = 0x08;
inline constexpr std::uint8_t kDemoJump = 0x10;
inline constexpr std::uint8_t kDemoFire = 0x20;
inline constexpr std::uint8_t kDemoSpecial = 0x40;

// The controls of one demo byte. Jump, fire and special count as pressed when their bit is set in
// `byte` and clear in `previous` (0 before the first byte).
Controls decodeDemoByte(std::uint8_t byte, std::uint8_t previous);

// The demo byte that replays `controls` after the byte `previous` (0 before the first). Jump counts
// as pressed when its bit is set here and clear in `previous`, so a jump held without a press in
// this step, after a step without it, is written as not held: that happens only for a button still
// held from before the level began (or across a pause), and holding matters only while a jump that
// began with a press is rising.
std::uint8_t encodeDemoByte(const Controls& controls, std::uint8_t previous);

} // namespace romp
