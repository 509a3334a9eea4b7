#pragma once
// The world's random draw: a 32-bit linear congruential step on the engine's state.

#include <cstdint>

namespace romp {

// Advances `state` (state x 1664525 + 1013904223, modulo 2^32) and yields its top 24 bits.
constexpr std::uint32_t randomDraw(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace romp
