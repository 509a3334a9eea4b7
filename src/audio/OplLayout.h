#pragma once
// Where the OPL2 chip keeps its 18 operators and 9 channels: which operator an operator register's
// low five bits name, which channel each operator plays in, and each channel's modulator and
// carrier. Both synthesiser cores decode the chip's registers through these.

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

} // namespace romp
