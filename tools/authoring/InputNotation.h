#pragma once
// The input notation of our demos and recorded routes: one step a line, compiled to one demo byte
// (world/DemoByte.h) a tick.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace romp::authoring {

// One step per line: `BUTTONS [TICKS]`, BUTTONS being `-` (nothing held) or names joined by '+'
// (LEFT RIGHT UP DOWN JUMP FIRE SPECIAL, any case), TICKS 1..100000 (default 1); `repeat N` ... `end`
// repeats the lines between (nested up to 8 deep); '#' starts a comment. One byte per tick comes
// out. `path` only names the source in messages.
std::optional<std::vector<std::uint8_t>> compileInput(const std::string& text, const std::string& path,
                                                      std::string* error = nullptr);
std::optional<std::vector<std::uint8_t>> compileInputFile(const std::filesystem::path& path,
                                                          std::string* error = nullptr);

} // namespace romp::authoring
