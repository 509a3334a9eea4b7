#pragma once
// A palette source of our content: 16 EGA colour numbers and optionally the border colour.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

// 16 EGA colour numbers 0..63 and optionally `border N`, compiled to the palette entry. `path` only
// names the source in messages.
std::optional<std::vector<std::uint8_t>> compilePalette(const std::string& text, const std::string& path,
                                                        std::string* error = nullptr);

} // namespace romp::authoring
