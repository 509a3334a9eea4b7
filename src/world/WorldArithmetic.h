#pragma once
// The world's one arithmetic convention, so that a replay gives the same game, bit for bit, on every
// build and platform:
// - Position and velocity fields are `float`. Constants are `double` (no `f` suffix); every expression
//   is evaluated in `double` and rounded to `float` only when it is stored into a float field:
//   `vy = static_cast<float>(std::min(double(vy) + 0.27, 5.6))`. Values that are not fields (the
//   hero's centre, a walker's next x, rounding targets, distances) stay `double`: a float temporary
//   would round the sum and can flip a later round() at .5.
// - Sines, cosines, square roots and arctangents are the C library's `double` functions; the float
//   ones differ in the last bit between C libraries often enough to show after rounding.
// - `w / 2` of an integer width is integer division (an actor 25 wide has its centre at x + 12).
// - round() is std::round (halves away from zero), trunc() converts toward zero, `/` of integers
//   truncates, `>>` of a negative pixel is an arithmetic shift (negative pixels give negative tiles).
// The build keeps the compiler from fusing a multiply and an add (-ffp-contract=off).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace romp::worldmath {

// Whole-pixel positions saturate at 2^30, far outside any map, so the small offsets added to them
// (a box size, a few pixels of search) never overflow.
inline constexpr double kCoordinateLimit = 1073741824.0;

// A real number as a whole pixel, saturating; NaN gives 0.
inline std::int32_t clampedInt(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// round(): halves away from zero.
inline std::int32_t roundToInt(double v) { return clampedInt(std::round(v)); }

// trunc(): toward zero.
inline std::int32_t truncToInt(double v) { return clampedInt(std::trunc(v)); }

} // namespace romp::worldmath
