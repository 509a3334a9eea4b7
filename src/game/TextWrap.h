#pragma once
// Word wrapping of the text pages (story, instructions, hints) and of the episode end text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace romp {

inline constexpr std::size_t kTextPageColumns = 34; // the width the text pages wrap to

// Splits `text` into lines at LF (one CR before it dropped; a final line only when it has
// characters) and cuts every line longer than `width` bytes at its last space within reach, else
// hard at `width`; spaces at the start of a continued piece are dropped.
std::vector<std::string> wrapText(std::string_view text, std::size_t width);

} // namespace romp
