/*
 * Turns key and controller button numbers into texts and back, using two constant tables in which
 * the position is the number. Number to name is a range check and an index; name to number walks
 * the table from the front and compares without regard to ASCII case, so the lowest matching
 * position wins. A number without a name gives an empty string, and an unknown name gives the
 * "none" value: 0 for keys, -1 for buttons. The storage test runs both directions to see whether a
 * key survives the round trip. Nothing here changes state, so the calls have no required order.
 */
#include "settings/KeyNames.h"

#include <array>
#include <cstddef>

namespace romp {

namespace {

// By scancode, from 0; no name past the last entry.
// clang-format off
constexpr const char* kKeyNames[] = {
    nullptr, nullptr, nullptr, nullptr, "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
    "Return", "Escape", "Backspace", "Tab", "Space", "-", "=", "[", "]", "\\", "#", ";", "'", "`", ",", ".", "/",
    "CapsLock", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "PrintScreen",
    "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End", "PageDown", "Right", "Left", "Down", "Up",
    "Numlock", "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Enter", "Keypad 1", "Keypad 2", "Keypad 3",
    "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9", "Keypad 0", "Keypad .", nullptr,
    "Application", "Power", "Keypad =", "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23",
    "F24", "Execute", "Help", "Menu", "Select", "Stop", "Again", "Undo", "Cut", "Copy", "Paste", "Find", "Mute",
    "VolumeUp", "VolumeDown", nullptr, nullptr, nullptr, "Keypad ,", "Keypad = (AS400)", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "AltErase", "SysReq", "Cancel", "Clear", "Prior", "Return", "Separator", "Out",
    "Oper", "Clear / Again", "CrSel", "ExSel", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, "Keypad 00", "Keypad 000", "ThousandsSeparator", "DecimalSeparator",
    "CurrencyUnit", "CurrencySubUnit", "Keypad (", "Keypad )", "Keypad {", "Keypad }", "Keypad Tab",
    "Keypad Backspace", "Keypad A", "Keypad B", "Keypad C", "Keypad D", "Keypad E", "Keypad F", "Keypad XOR",
    "Keypad ^", "Keypad %", "Keypad <", "Keypad >", "Keypad &", "Keypad &&", "Keypad |", "Keypad ||", "Keypad :",
    "Keypad #", "Keypad Space", "Keypad @", "Keypad !", "Keypad MemStore", "Keypad MemRecall", "Keypad MemClear",
    "Keypad MemAdd", "Keypad MemSubtract", "Keypad MemMultiply", "Keypad MemDivide", "Keypad +/-", "Keypad Clear",
    "Keypad ClearEntry", "Keypad Binary", "Keypad Octal", "Keypad Decimal", "Keypad Hexadecimal", nullptr, nullptr,
    "Left Ctrl", "Left Shift", "Left Alt", "Left GUI", "Right Ctrl", "Right Shift", "Right Alt", "Right GUI",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, "ModeSwitch", "AudioNext", "AudioPrev", "AudioStop", "AudioPlay", "AudioMute", "MediaSelect", "WWW",
    "Mail", "Calculator", "Computer", "AC Search", "AC Home", "AC Back", "AC Forward", "AC Stop", "AC Refresh",
    "AC Bookmarks", "BrightnessDown", "BrightnessUp", "DisplaySwitch", "KBDIllumToggle", "KBDIllumDown",
    "KBDIllumUp", "Eject", "Sleep", "App1", "App2", "AudioRewind", "AudioFastForward", "SoftLeft", "SoftRight",
    "Call", "EndCall",
};
// clang-format on

constexpr std::array<const char*, kPadButtonCount> kPadButtonNames{"a",
                                                                   "b",
                                                                   "x",
                                                                   "y",
                                                                   "back",
                                                                   "guide",
                                                                   "start",
                                                                   "leftstick",
                                                                   "rightstick",
                                                                   "leftshoulder",
                                                                   "rightshoulder",
                                                                   "dpup",
                                                                   "dpdown",
                                                                   "dpleft",
                                                                   "dpright",
                                                                   "misc1",
                                                                   "paddle1",
                                                                   "paddle2",
                                                                   "paddle3",
                                                                   "paddle4",
                                                                   "touchpad"};

// Folds the 26 ASCII letters by arithmetic, so the result does not depend on the locale: 'q' is
// 113 - 97 + 65 = 81, which is 'Q'. Other characters come back as they are.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal lengths keep b[i] in range in the loop, and stop "F1" from matching "F12".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

} // namespace

// Unnamed slots and numbers outside the table give the same empty result, so callers need a single
// test.
std::string keyName(std::int32_t scancode) {
    // Negative numbers must be turned away before indexing. The upper limit is the table's own
    // length, not kScancodeCount, because the table ends well before 512.
    if (scancode <= 0 || scancode >= static_cast<std::int32_t>(std::size(kKeyNames))) return {};
    const char* name = kKeyNames[scancode];
    // A std::string must not be built from a null pointer, so the unnamed slots are caught here.
    return name ? std::string(name) : std::string();
}

// The cost is one pass over the table; "f2", for example, is compared slot by slot until it meets
// "F2" at 59.
std::int32_t keyFromName(std::string_view name) {
    if (name.empty()) return 0;
    // Null slots are skipped before the compare, which needs a real text. Rising order decides
    // shared names: "return" stops at slot 40, so the second "Return" at 158 is not reached.
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] && sameIgnoringCase(name, kKeyNames[i])) return static_cast<std::int32_t>(i);
    return 0;
}

// Unlike for keys, 0 is a real button here ("a"), so the lower limit lets it through.
std::string padButtonName(std::int32_t button) {
    if (button < 0 || button >= kPadButtonCount) return {};
    // There is no null test as in keyName, because each of the kPadButtonCount slots holds a text.
    // If that count grows, a name must be added too: the array would otherwise end in a null
    // pointer, which neither this function nor padButtonFromName checks for.
    return kPadButtonNames[static_cast<std::size_t>(button)];
}

// Failure is -1 because 0 would mean button "a". "DPUP" gives 11.
std::int32_t padButtonFromName(std::string_view name) {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < kPadButtonNames.size(); ++i)
        if (sameIgnoringCase(name, kPadButtonNames[i])) return static_cast<std::int32_t>(i);
    return -1;
}

bool keyCanBeStored(std::int32_t scancode) {
    // The file names a key by its name, so that name must also lead back to the same key (the
    // second Return key is named "Return" as the first one is).
    const std::string name = keyName(scancode);
    // The empty test has to be there: scancode 0 has no name, and keyFromName gives 0 for an empty
    // name, so the last comparison alone would accept it. For the '#' key at 50 the second test
    // already answers false.
    return !name.empty() && name.find('#') == std::string::npos && keyFromName(name) == scancode;
}

} // namespace romp
