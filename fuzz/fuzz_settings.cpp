// Reads arbitrary text as a settings file, then checks that every field stayed in its range and that
// writing the result and reading it back over the defaults gives the same record.

#include "settings/Settings.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    romp::Settings s = romp::defaultSettings();
    romp::applySettingsText(s, std::string_view(reinterpret_cast<const char*>(data), size));
    if (s.windowScale < 1 || s.windowScale > 8) std::abort();
    if (s.musicVolume < 0 || s.musicVolume > 100 || s.sfxVolume < 0 || s.sfxVolume > 100) std::abort();
    if (s.stickDeadzone < 1000 || s.stickDeadzone > 30000) std::abort();
    romp::Settings back = romp::defaultSettings();
    romp::applySettingsText(back, romp::formatSettings(s));
    if (!(back == s)) std::abort();
    return 0;
}
