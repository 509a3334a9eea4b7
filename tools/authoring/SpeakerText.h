#pragma once
// The text form of a speaker effect bank ("romp.snd"). Each effect is one directive:
//
//   effect JUMP priority=5
//       1800 1600*2          # timer divisors, one per tick of 1/144 s; "*N" repeats a value
//       440hz*3              # a pitch in Hz instead of a divisor
//       2000..800/10         # ten divisors sliding evenly from 2000 to 800
//       300hz..900hz/12      # twelve pitches sliding (evenly in pitch) from 300 to 900 Hz
//       0*4                  # four silent ticks
//
// Effects are written to the bank in the order of the file.

#include "authoring/SpeakerBankWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace romp::authoring {

// Fails with "label:line: message" on the first fault.
std::optional<std::vector<SpeakerBankEffect>> compileSpeakerText(std::string_view text, std::string_view label,
                                                                 std::string* error = nullptr);

} // namespace romp::authoring
