/*
 * Converts the settings to and from a text of "key = value" lines, and loads and saves that text.
 * Reading cuts the text into lines, strips comments and blanks, and changes one field per
 * recognised key; unknown keys are passed over. Because fields without a line keep their value,
 * the outcome of a load depends on the Settings object the caller starts from. Writing produces
 * the same key names in a fixed order, so a key added on one side needs its counterpart on the
 * other.
 */
#include "settings/Settings.h"

#include "archive/FileRead.h"
#include "archive/FileWrite.h"
#include "settings/KeyNames.h"
#include "settings/TextNumber.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace romp {

namespace {

// clang-format off
constexpr std::array<const char*, kActionCount> kActionNames{
    "left", "right", "up", "down", "jump", "fire", "special", "pause", "status", "confirm", "back"};
// clang-format on

constexpr const char* kHeaderComment = "# Ghoul Romp! Windows 11 Native Port Configuration";
constexpr const char* kBindingsComment = "# Keyboard and Gamepad Bindings";

// Field ranges accepted from the file.
constexpr std::int32_t kMinWindowScale = 1, kMaxWindowScale = 8;
constexpr std::int32_t kMinVolume = 0, kMaxVolume = 100;
// The lower limit is above zero, so a file value of 0 becomes 1000 rather than turning the dead
// zone off.
constexpr std::int32_t kMinDeadzone = 1000, kMaxDeadzone = 30000;

// The cast is needed because std::isspace is undefined for negative values, which a plain char
// above 127 can have.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Returns a view into the caller's text, valid just as long as that text. A carriage return counts
// as space, so one left before the line feed is dropped too.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The match is exact and case-sensitive: "True" or "on" reads as false, not as "leave unchanged".
bool parseBool(const std::string& value) { return value == "1" || value == "true" || value == "yes"; }

// A number outside the range is pulled to the nearer limit, while text that gives no number leaves
// the field alone: window_scale = 12 gives 8, window_scale = big changes nothing.
void setClamped(std::int32_t& field, const std::string& value, std::int32_t lo, std::int32_t hi) {
    if (auto n = parseInt32(value)) field = std::clamp(*n, lo, hi);
}

// An unknown name keeps the present binding, and so does any text meant as "no key", since 0 is
// the failure value.
void setKey(std::int32_t& field, const std::string& value) {
    if (const std::int32_t code = keyFromName(value); code != 0) field = code;
}

void setButton(std::int32_t& field, const std::string& value) {
    if (const std::int32_t button = padButtonFromName(value); button >= 0) field = button;
}

// Binding keys are a prefix followed by an action name: "key_jump", "pad_left".
bool applyBinding(ActionBindings& table, std::string_view prefix, std::string_view key, const std::string& value,
                  bool button) {
    // substr shortens itself when the key is shorter than the prefix, so no length check is
    // needed. "key2_jump" does not pass as "key_", because its first four characters are "key2".
    if (key.substr(0, prefix.size()) != prefix) return false;
    const std::string_view rest = key.substr(prefix.size());
    for (std::size_t a = 0; a < kActionCount; ++a) {
        if (rest == kActionNames[a]) {
            if (button)
                setButton(table[a], value);
            else
                setKey(table[a], value);
            // The key counts as handled even if the value named no known key or button; the result
            // speaks of the key, not of a change.
            return true;
        }
    }
    return false;
}

// "standard" or "accurate"; any other value leaves the core as it is.
void applyOplCore(OplCore& core, std::string_view value) {
    if (value == "standard")
        core = OplCore::Standard;
    else if (value == "accurate")
        core = OplCore::Accurate;
}

void applyLine(Settings& s, std::string_view line) {
    // The cut is made at the first '#' anywhere, even inside a value, before the line is split.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Splitting at the first '=' lets the value hold one itself: "key_jump = =" binds the "=" key.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string value(trim(line.substr(eq + 1)));
    // An empty value leaves the field as it is; without this test, "vsync =" would read as false.
    if (key.empty() || value.empty()) return;

    // clang-format off
    if (key == "fullscreen") s.fullscreen = parseBool(value);
    else if (key == "aspect_4_3") s.aspect43 = parseBool(value);
    else if (key == "scale_mode") s.scaleMode = (value == "fit" || value == "1") ? ScaleMode::Fit : ScaleMode::Integer;
    else if (key == "window_scale") setClamped(s.windowScale, value, kMinWindowScale, kMaxWindowScale);
    else if (key == "vsync") s.vsync = parseBool(value);
    else if (key == "music_enabled") s.musicEnabled = parseBool(value);
    else if (key == "sfx_enabled") s.sfxEnabled = parseBool(value);
    else if (key == "sound_blaster") s.soundBlaster = parseBool(value);
    else if (key == "music_volume") setClamped(s.musicVolume, value, kMinVolume, kMaxVolume);
    else if (key == "sfx_volume") setClamped(s.sfxVolume, value, kMinVolume, kMaxVolume);
    else if (key == "stick_deadzone") setClamped(s.stickDeadzone, value, kMinDeadzone, kMaxDeadzone);
    else if (key == "opl_core") applyOplCore(s.oplCore, value);
    else if (applyBinding(s.keys, "key_", key, value, false)) {}
    else if (applyBinding(s.keys2, "key2_", key, value, false)) {}
    else applyBinding(s.padButtons, "pad_", key, value, true);
    // clang-format on
}

const char* boolText(bool b) { return b ? "true" : "false"; }

void appendLine(std::string& out, std::string_view key, std::string_view value) {
    out.append(key).append(" = ").append(value).push_back('\n');
}

} // namespace

const char* actionName(Action action) {
    // The range test keeps a value outside the named actions from indexing past the table.
    const auto i = actionIndex(action);
    return i < kActionCount ? kActionNames[i] : "unknown";
}

Settings defaultSettings() { return Settings{}; }

// Lines are applied from top to bottom, so when a key occurs twice the later valid value stands.
void applySettingsText(Settings& settings, std::string_view text) {
    while (!text.empty()) {
        const auto nl = text.find('\n');
        // Without a line feed nl is npos, and substr then takes all the remaining text, so a last
        // line without an ending is still applied.
        applyLine(settings, text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

// The names written here must match those compared in applyLine letter for letter.
std::string formatSettings(const Settings& s) {
    std::string out;
    out.append(kHeaderComment).push_back('\n');
    appendLine(out, "fullscreen", boolText(s.fullscreen));
    appendLine(out, "aspect_4_3", boolText(s.aspect43));
    appendLine(out, "scale_mode", s.scaleMode == ScaleMode::Fit ? "fit" : "integer");
    appendLine(out, "window_scale", std::to_string(s.windowScale));
    appendLine(out, "vsync", boolText(s.vsync));
    appendLine(out, "music_enabled", boolText(s.musicEnabled));
    appendLine(out, "sfx_enabled", boolText(s.sfxEnabled));
    appendLine(out, "sound_blaster", boolText(s.soundBlaster));
    appendLine(out, "music_volume", std::to_string(s.musicVolume));
    appendLine(out, "sfx_volume", std::to_string(s.sfxVolume));
    appendLine(out, "stick_deadzone", std::to_string(s.stickDeadzone));
    // Only when not the default, so that a default file stays as it always was.
    if (s.oplCore == OplCore::Accurate) appendLine(out, "opl_core", "accurate");
    out.push_back('\n');
    out.append(kBindingsComment).push_back('\n');
    for (std::size_t a = 0; a < kActionCount; ++a) {
        const std::string name = kActionNames[a];
        // A binding without a name gets no line, so a later load leaves that field as it finds it.
        if (const std::string k = keyName(s.keys[a]); !k.empty()) appendLine(out, "key_" + name, k);
        if (const std::string k = keyName(s.keys2[a]); !k.empty()) appendLine(out, "key2_" + name, k);
        if (const std::string b = padButtonName(s.padButtons[a]); !b.empty()) appendLine(out, "pad_" + name, b);
    }
    return out;
}

// The settings are touched only after the whole text has been read; a failed read leaves them
// unchanged.
bool loadSettings(Settings& settings, const std::filesystem::path& path, std::string* error, bool* missing) {
    // Read as text, like the file is written: the platform's own line ends and end-of-file rules.
    FileReadFault fault = FileReadFault::None;
    const auto text = readTextFile(path, kMaxSettingsFileBytes, error, &fault);
    // Set before the early return, so the caller can tell an absent file from other read faults,
    // and on success gets false.
    if (missing) *missing = fault == FileReadFault::Missing;
    if (!text) return false;
    applySettingsText(settings, *text);
    return true;
}

bool saveSettings(const Settings& settings, const std::filesystem::path& path, std::string* error) {
    return writeTextFileSafely(path, formatSettings(settings), error);
}

} // namespace romp
