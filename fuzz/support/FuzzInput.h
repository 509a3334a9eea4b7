#pragma once
// Shared pieces of the world harnesses: reading the fuzz input as a byte stream, a check that stops
// the run, and a small map built from the input.

#include "level/Level.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzinput {

// The input as a stream; bytes past the end read as 0.
struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    std::uint8_t next() { return pos < size ? data[pos++] : 0; }
    std::uint16_t word() {
        const std::uint8_t lo = next();
        return static_cast<std::uint16_t>(lo | next() << 8);
    }
};

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Two bytes: width and height in tiles (1..40, 1..16).
inline void readMapSize(Bytes& in, romp::Level& level) {
    level.widthTiles = static_cast<std::uint16_t>(1 + in.next() % 40);
    level.heightTiles = static_cast<std::uint16_t>(1 + in.next() % 16);
    level.widthPixels = static_cast<std::uint16_t>(level.widthTiles * 16);
    level.heightPixels = static_cast<std::uint16_t>(level.heightTiles * 16);
}

// Two bytes per cell: the background word; the foreground value is the complement of its high byte
// when its low bit is set, else 0.
inline void readMapCells(Bytes& in, romp::Level& level) {
    const std::size_t cells = std::size_t{level.widthTiles} * level.heightTiles;
    for (std::size_t i = 0; i < cells; ++i) {
        const std::uint16_t word = in.word();
        level.backgroundCells.push_back(word);
        level.foregroundCells.push_back((word & 1) != 0 ? static_cast<std::uint8_t>(~(word >> 8)) : 0);
    }
}

} // namespace fuzzinput
