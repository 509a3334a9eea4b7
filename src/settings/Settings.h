#pragma once
// The player's preferences: display mode, audio switches and volumes, the controller dead zone and
// three binding tables for the eleven logical actions. Kept in the text file "ghoul_romp.cfg" as
// lines of `key = value`, which a player may also edit by hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace romp {

// The logical input actions; the value is the index into every per-action array.
enum class Action : std::uint8_t {
    Left = 0,
    Right = 1,
    Up = 2,
    Down = 3,
    Jump = 4,
    Fire = 5,
    Special = 6,
    Pause = 7,
    Status = 8,
    Confirm = 9,
    Back = 10,
};

inline constexpr std::size_t kActionCount = 11;

constexpr std::size_t actionIndex(Action a) { return static_cast<std::size_t>(a); }

// The name of an action in the settings file ("left", "jump" ...); "unknown" for any other value.
const char* actionName(Action action);

enum class ScaleMode : std::uint8_t {
    Integer = 0, // whole-number scaling with bars around the picture
    Fit = 1,     // the largest picture of the right aspect that fits the window
};

// Which OPL2 core plays the music: the game's own synthesiser or the integer model of the chip.
enum class OplCore : std::uint8_t {
    Standard = 0,
    Accurate = 1,
};

// Per-action scancodes (0 = none) and controller buttons (-1 = none).
using ActionBindings = std::array<std::int32_t, kActionCount>;

// clang-format off
// Defaults by action: Left, Right, Up, Down, Jump, Fire, Special, Pause, Status, Confirm, Back.
// Primary keys: arrows, left Ctrl, left Alt, Space, P, Tab, Return, Escape (SDL scancodes).
inline constexpr ActionBindings kDefaultKeys        {80, 79, 82, 81, 224, 226, 44, 19, 43, 40, 41};
// Secondary keys: A, D, W, S, Z, X, C, Escape, F1, Space, Backspace.
inline constexpr ActionBindings kDefaultKeys2       { 4,  7, 26, 22,  29,  27,  6, 41, 58, 44, 42};
// Controller buttons: d-pad left/right/up/down, A, X, B, Start, Back, A, B (SDL button numbers).
inline constexpr ActionBindings kDefaultPadButtons  {13, 14, 11, 12,   0,   2,  1,  6,  4,  0,  1};
// clang-format on

struct Settings {
    bool fullscreen = false;
    bool aspect43 = true; // 4:3 picture (tall pixels) rather than 16:10 (square pixels)
    ScaleMode scaleMode = ScaleMode::Integer;
    std::int32_t windowScale = 4; // 1..8
    bool vsync = true;
    bool musicEnabled = true;
    bool sfxEnabled = true;
    bool soundBlaster = true;          // digitised samples rather than speaker effects
    std::int32_t musicVolume = 85;     // 0..100
    std::int32_t sfxVolume = 100;      // 0..100
    std::int32_t stickDeadzone = 8000; // 1000..30000
    // "opl_core": the core that plays the music; written to the file only when not the default.
    OplCore oplCore = OplCore::Standard;
    ActionBindings keys = kDefaultKeys;
    ActionBindings keys2 = kDefaultKeys2;
    ActionBindings padButtons = kDefaultPadButtons;

    bool operator==(const Settings&) const = default;
};

// The name of the settings file in the working folder.
inline constexpr const char* kSettingsFileName = "ghoul_romp.cfg";
// The largest settings file read: a file written by the program is about 1 KiB, and a file edited
// by hand with long comments still fits many times over. A larger one is refused (and kept).
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 16u << 20;

Settings defaultSettings();

// Applies the lines of a settings file to `settings`: only keys present and valid change fields.
void applySettingsText(Settings& settings, std::string_view text);

// The whole settings file for `settings`, one '\n' after each line.
std::string formatSettings(const Settings& settings);

// Reads the file over `settings`. Returns false (record untouched) when it cannot be read: missing,
// unreadable, not a regular file, or larger than kMaxSettingsFileBytes; `error` (when given) then
// says why, and `missing` (when given) whether there simply was no file. A file that exists but
// could not be read must not be written over, or the player's settings would be lost.
bool loadSettings(Settings& settings, const std::filesystem::path& path, std::string* error = nullptr,
                  bool* missing = nullptr);

// Writes the whole file. The new content goes to a file beside the old one, which is replaced only
// once the new one is complete, so an interrupted save leaves the old file whole. Returns true when
// every write succeeded; otherwise `error` (when given) says why.
bool saveSettings(const Settings& settings, const std::filesystem::path& path, std::string* error = nullptr);

} // namespace romp
