#pragma once
// Numbers read from text (the command line, the settings file, the high-score file), all read the
// same way.

#include <cstdint>
#include <optional>
#include <string>

namespace romp {

// Reads a decimal number the way the standard string-to-integer conversion does: leading white
// space and a sign are accepted and trailing characters ignored. Nothing when there are no digits
// or the value does not fit in 32 bits.
std::optional<std::int32_t> parseInt32(const std::string& text);

} // namespace romp
