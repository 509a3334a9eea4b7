// The key and button names are our own table; the platform layer names the same numbers, and the
// table must give exactly its names and read them back as it does, so that settings files written
// before the table existed read the same.

#include "settings/KeyNames.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

std::string withCase(std::string text, bool upper) {
    for (char& c : text)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TEST(KeyNames, EveryScancodeIsNamedAndReadBackAsThePlatformDoes) {
    static_assert(romp::kScancodeCount == SDL_NUM_SCANCODES);
    int named = 0;
    for (int code = -1; code <= SDL_NUM_SCANCODES; ++code) {
        const char* platform =
            code >= 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(static_cast<SDL_Scancode>(code)) : "";
        const std::string name = romp::keyName(code);
        ASSERT_EQ(name, platform ? platform : "") << code;
        if (name.empty()) continue;
        ++named;
        for (const std::string& spelling : {name, withCase(name, true), withCase(name, false)})
            EXPECT_EQ(romp::keyFromName(spelling), SDL_GetScancodeFromName(spelling.c_str())) << spelling;
        EXPECT_EQ(romp::keyCanBeStored(code),
                  name.find('#') == std::string::npos && SDL_GetScancodeFromName(name.c_str()) == code)
            << name;
    }
    EXPECT_GT(named, 200);
    for (const char* unknown : {"", "NoSuchKey", " A", "A ", "Keypad", "F25"}) {
        EXPECT_EQ(romp::keyFromName(unknown), 0) << unknown;
        EXPECT_EQ(SDL_GetScancodeFromName(unknown), SDL_SCANCODE_UNKNOWN) << unknown;
    }
    // Where two keys share a name, the name leads to the first, and the second cannot be stored.
    EXPECT_EQ(romp::keyFromName("return"), SDL_SCANCODE_RETURN);
    EXPECT_FALSE(romp::keyCanBeStored(SDL_SCANCODE_RETURN2));
    EXPECT_FALSE(romp::keyCanBeStored(0));
}

TEST(KeyNames, EveryButtonIsNamedAndReadBackAsThePlatformDoes) {
    static_assert(romp::kPadButtonCount == SDL_CONTROLLER_BUTTON_MAX);
    for (int button = -2; button <= SDL_CONTROLLER_BUTTON_MAX; ++button) {
        const bool valid = button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX;
        const char* platform =
            valid ? SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)) : nullptr;
        const std::string name = romp::padButtonName(button);
        ASSERT_EQ(name, platform ? platform : "") << button;
        if (name.empty()) continue;
        for (const std::string& spelling : {name, withCase(name, true)})
            EXPECT_EQ(romp::padButtonFromName(spelling), SDL_GameControllerGetButtonFromString(spelling.c_str()))
                << spelling;
    }
    for (const char* unknown : {"", "+a", "button1", "dp up"}) {
        EXPECT_EQ(romp::padButtonFromName(unknown), -1) << unknown;
        EXPECT_EQ(SDL_GameControllerGetButtonFromString(unknown), SDL_CONTROLLER_BUTTON_INVALID) << unknown;
    }
}
