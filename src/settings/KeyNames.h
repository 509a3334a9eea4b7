#pragma once
// The names of keys and controller buttons, as the settings file, the controls screen and driver
// scripts write them: the keyboard scancode and button numbers of the platform layer, named by one
// table of our own so that every build names them alike ("Left", "F2", "Q", "Return"; "a",
// "dpup"). A name is read back in any letter case; where two keys share a name, the name reads
// back as the first of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace romp {

inline constexpr std::int32_t kScancodeCount = 512; // scancodes are 0..511; 0 is no key
inline constexpr std::int32_t kPadButtonCount = 21; // controller buttons are 0..20; -1 is none

// The name of a scancode ("Left", "F2", "Q"); empty for 0 and codes without a name.
std::string keyName(std::int32_t scancode);
// The scancode of a name as keyName gives it, in any letter case; 0 when there is none.
std::int32_t keyFromName(std::string_view name);
// The name of a controller button ("a", "dpup"); empty for -1 and unknown buttons.
std::string padButtonName(std::int32_t button);
// The button of a name as padButtonName gives it, in any letter case; -1 when there is none.
std::int32_t padButtonFromName(std::string_view name);
// Whether the settings file can hold the key: its name is not empty, holds no '#' (which the file
// reads as the start of a comment) and leads back to the same key.
bool keyCanBeStored(std::int32_t scancode);

} // namespace romp
