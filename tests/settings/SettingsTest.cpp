/*
 * Pins down how the settings record becomes text, reaches the disk and is read back. Cases about
 * single lines mostly go through fromText, which lays the given lines over the defaults, so an
 * ignored line shows as an unchanged default. The disk cases work in a temporary folder and pair
 * saveSettings with loadSettings. kDefaultFile holds the expected output in full, so a change to a
 * default, to the spelling of a key or to the order of lines has to be made there too. Bad input
 * and refused files must leave earlier values alone, and a failed or interrupted save must leave
 * whole what was on disk.
 */
#include "settings/Settings.h"
#include "support/KilledWrite.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using romp::Action;
using romp::Settings;

namespace {

// The file the program writes for the default settings, byte for byte.
const char* const kDefaultFile = "# Ghoul Romp! Windows 11 Native Port Configuration\n"
                                 "fullscreen = false\n"
                                 "aspect_4_3 = true\n"
                                 "scale_mode = integer\n"
                                 "window_scale = 4\n"
                                 "vsync = true\n"
                                 "music_enabled = true\n"
                                 "sfx_enabled = true\n"
                                 "sound_blaster = true\n"
                                 "music_volume = 85\n"
                                 "sfx_volume = 100\n"
                                 "stick_deadzone = 8000\n"
                                 "\n"
                                 "# Keyboard and Gamepad Bindings\n"
                                 "key_left = Left\n"
                                 "key2_left = A\n"
                                 "pad_left = dpleft\n"
                                 "key_right = Right\n"
                                 "key2_right = D\n"
                                 "pad_right = dpright\n"
                                 "key_up = Up\n"
                                 "key2_up = W\n"
                                 "pad_up = dpup\n"
                                 "key_down = Down\n"
                                 "key2_down = S\n"
                                 "pad_down = dpdown\n"
                                 "key_jump = Left Ctrl\n"
                                 "key2_jump = Z\n"
                                 "pad_jump = a\n"
                                 "key_fire = Left Alt\n"
                                 "key2_fire = X\n"
                                 "pad_fire = x\n"
                                 "key_special = Space\n"
                                 "key2_special = C\n"
                                 "pad_special = b\n"
                                 "key_pause = P\n"
                                 "key2_pause = Escape\n"
                                 "pad_pause = start\n"
                                 "key_status = Tab\n"
                                 "key2_status = F1\n"
                                 "pad_status = back\n"
                                 "key_confirm = Return\n"
                                 "key2_confirm = Space\n"
                                 "pad_confirm = a\n"
                                 "key_back = Escape\n"
                                 "key2_back = Backspace\n"
                                 "pad_back = b\n";

// Gives the bytes as stored, without turning line ends into "\n"; the exact comparison on Windows
// relies on seeing each "\r".
std::string readText(const fs::path& p) {
    auto bytes = romptest::readFile(p);
    return std::string(bytes.begin(), bytes.end());
}

// Starts from the defaults rather than from an empty record, so a rejected value reads as its
// default: "window_scale = big" gives 4.
Settings fromText(const std::string& text) {
    Settings s = romp::defaultSettings();
    romp::applySettingsText(s, text);
    return s;
}

// Covers the first key of an action only; the second key and the pad button sit in keys2 and
// padButtons under the same index.
std::int32_t key(const Settings& s, Action a) { return s.keys[romp::actionIndex(a)]; }

} // namespace

TEST(Settings, ActionNames) {
    EXPECT_STREQ(romp::actionName(Action::Left), "left");
    EXPECT_STREQ(romp::actionName(Action::Special), "special");
    EXPECT_STREQ(romp::actionName(Action::Back), "back");
    // The default file binds eleven actions, so counting from 0 the number 11 is the first without
    // one. Such a value must still give a real string, since a caller may print it.
    EXPECT_STREQ(romp::actionName(static_cast<Action>(11)), "unknown");
    EXPECT_STREQ(romp::actionName(static_cast<Action>(255)), "unknown");
}

TEST(Settings, DefaultsMatchTheirSdlMeaning) {
    const Settings s = romp::defaultSettings();
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.aspect43);
    EXPECT_EQ(s.scaleMode, romp::ScaleMode::Integer);
    EXPECT_EQ(s.windowScale, 4);
    EXPECT_EQ(s.musicVolume, 85);
    EXPECT_EQ(s.sfxVolume, 100);
    EXPECT_EQ(s.stickDeadzone, 8000);
    // Bindings are held as plain integers. Comparing them with SDL's enumerators ties the numbers
    // to the keys and buttons they are meant to be.
    EXPECT_EQ(key(s, Action::Jump), SDL_SCANCODE_LCTRL);
    EXPECT_EQ(s.keys2[romp::actionIndex(Action::Back)], SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(s.padButtons[romp::actionIndex(Action::Status)], SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_EQ(s.padButtons[romp::actionIndex(Action::Right)], SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
}

TEST(Settings, DefaultFileIsExact) {
    romptest::TempDir dir;
    const fs::path file = dir / romp::kSettingsFileName;
    ASSERT_TRUE(romp::saveSettings(romp::defaultSettings(), file));
#ifdef _WIN32
    // Written as text: the line ends are the platform's own.
    std::string expected;
    // Each "\n" becomes "\r\n", so "vsync = true" with its line end takes 14 bytes here instead of
    // 13.
    for (const char* p = kDefaultFile; *p; ++p) {
        if (*p == '\n') expected.push_back('\r');
        expected.push_back(*p);
    }
    EXPECT_EQ(readText(file), expected);
#else
    EXPECT_EQ(readText(file), kDefaultFile);
#endif
    // The save goes through a temporary file in the same folder; after a success none may be left
    // beside the settings.
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});

    // Spoils the record first, with 0 and -1 as the unbound key and button. Without this a load
    // that returned true but applied nothing would still compare equal to the defaults.
    Settings back = romp::defaultSettings();
    back.windowScale = 1;
    back.keys.fill(0);
    back.padButtons.fill(-1);
    ASSERT_TRUE(romp::loadSettings(back, file));
    EXPECT_EQ(back, romp::defaultSettings());
}

// Every value set here differs from its default, so a line lost in writing or reading would show
// in the comparison. The numbers also stay inside the limits of the reader (window_scale 1 to 8,
// stick_deadzone 1000 to 30000), as clamping would break the round trip.
TEST(Settings, ChangedSettingsRoundTrip) {
    Settings s;
    s.fullscreen = true;
    s.aspect43 = false;
    s.scaleMode = romp::ScaleMode::Fit;
    s.windowScale = 7;
    s.vsync = false;
    s.musicEnabled = false;
    s.sfxEnabled = false;
    s.soundBlaster = false;
    s.musicVolume = 0;
    s.sfxVolume = 33;
    s.stickDeadzone = 30000;
    s.keys[romp::actionIndex(Action::Jump)] = SDL_SCANCODE_RCTRL;
    s.keys2[romp::actionIndex(Action::Fire)] = SDL_SCANCODE_KP_ENTER;
    s.padButtons[romp::actionIndex(Action::Pause)] = SDL_CONTROLLER_BUTTON_GUIDE;
    EXPECT_EQ(fromText(romp::formatSettings(s)), s);
}

// A binding is written only if its number has a name. Since a missing line changes nothing on
// reading, an action left unbound here gets its default binding back when the text is laid over
// the defaults.
TEST(Settings, UnboundEntriesAreLeftOut) {
    Settings s;
    s.keys[romp::actionIndex(Action::Left)] = 0;
    s.keys2[romp::actionIndex(Action::Left)] = 9999; // no such scancode
    s.padButtons[romp::actionIndex(Action::Left)] = -1;
    s.padButtons[romp::actionIndex(Action::Right)] = 99; // no such button
    const std::string text = romp::formatSettings(s);
    // The fragment matches key_left, key2_left and pad_left alike, so one search covers all three
    // entries.
    EXPECT_EQ(text.find("_left ="), std::string::npos);
    EXPECT_EQ(text.find("pad_right"), std::string::npos);
    // The entries of an action are independent: the bad pad button of Right drops its own line and
    // leaves its key in place.
    EXPECT_NE(text.find("key_right = Right\n"), std::string::npos);
}

// Two steps are told apart here. Text that yields no 32-bit number leaves the field as it was,
// while a number that was read is forced into the range of its field. So 99999999999 keeps the
// default 4, but 2147483647 still fits and is cut to 8; "3x" reads as 3 because trailing text is
// dropped.
TEST(Settings, NumbersAreClampedOrIgnored) {
    struct Case {
        const char* line;
        // A pointer to member lets one table check different fields; the loop applies it to the
        // record returned by fromText.
        std::int32_t Settings::*field;
        std::int32_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"window_scale = 12", &Settings::windowScale, 8},
        {"window_scale = 0", &Settings::windowScale, 1},
        {"window_scale = big", &Settings::windowScale, 4},
        {"window_scale = 3x", &Settings::windowScale, 3},
        {"window_scale = +2", &Settings::windowScale, 2},
        {"window_scale = -", &Settings::windowScale, 4},
        {"window_scale = 99999999999", &Settings::windowScale, 4},      // overflows an int
        {"window_scale = 2147483647", &Settings::windowScale, 8},
        {"music_volume = 85%", &Settings::musicVolume, 85},
        {"music_volume = 101", &Settings::musicVolume, 100},
        {"sfx_volume = -20", &Settings::sfxVolume, 0},
        {"sfx_volume = 0x40", &Settings::sfxVolume, 0},                 // decimal only: reads 0
        {"stick_deadzone = 50", &Settings::stickDeadzone, 1000},
        {"stick_deadzone = 40000", &Settings::stickDeadzone, 30000},
        {"stick_deadzone = 12345", &Settings::stickDeadzone, 12345},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(fromText(c.line).*(c.field), c.expected) << c.line;
}

// The accepted spellings are matched by exact case, so "TRUE" does not count as true. Spaces and a
// trailing "\r" are trimmed before the comparison, which a line from a file with "\r\n" ends
// needs.
TEST(Settings, BooleansAndScaleMode) {
    struct Case {
        const char* line;
        bool expected;
    };
    // clang-format off
    const Case cases[] = {
        {"fullscreen = TRUE", false}, {"fullscreen = True", false}, {"fullscreen = on", false},
        {"fullscreen = 0", false}, {"fullscreen = yes", true}, {"fullscreen = 1", true},
        {"fullscreen = true", true}, {"fullscreen =   true  \r", true},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(fromText(c.line).fullscreen, c.expected) << c.line;

    // Booleans with a true default fall to false on any other spelling.
    EXPECT_FALSE(fromText("vsync = on").vsync);
    EXPECT_FALSE(fromText("aspect_4_3 = no").aspect43);
    EXPECT_FALSE(fromText("sound_blaster = false").soundBlaster);

    // The names of the modes are case-sensitive too, and "1" is taken as another spelling of
    // "fit".
    EXPECT_EQ(fromText("scale_mode = FIT").scaleMode, romp::ScaleMode::Integer);
    EXPECT_EQ(fromText("scale_mode = 1").scaleMode, romp::ScaleMode::Fit);
    EXPECT_EQ(fromText("scale_mode = fit").scaleMode, romp::ScaleMode::Fit);
    // Starts from Fit because the default is Integer: laid over the defaults, an ignored value and
    // a fallback would look the same. An unknown mode sets Integer, unlike an unreadable number,
    // which keeps the old value.
    Settings fit;
    fit.scaleMode = romp::ScaleMode::Fit;
    romp::applySettingsText(fit, "scale_mode = stretch");
    EXPECT_EQ(fit.scaleMode, romp::ScaleMode::Integer);
}

TEST(Settings, CommentsBlankPartsAndUnknownKeys) {
    EXPECT_FALSE(fromText("vsync = false # no tearing wanted").vsync);
    EXPECT_TRUE(fromText("# vsync = false").vsync);
    // The comment is cut off before the line is split, so what remains is "vsync" without any "=",
    // and the line is ignored.
    EXPECT_TRUE(fromText("vsync # = false").vsync);
    // An empty key, an empty value, a line without "=" and a lone "=" each change nothing, so the
    // default 4 stays.
    EXPECT_EQ(fromText(" = 3\nwindow_scale =\nwindow_scale\n=").windowScale, 4);
    // Keys are case-sensitive. Comparing the whole record also shows that an unknown key does not
    // land in some other field.
    EXPECT_EQ(fromText("Fullscreen = true"), romp::defaultSettings());
    // The part after "key_", "key2_" or "pad_" must be the whole name of an action: "jumping" does
    // not pass for "jump", and an empty name matches none.
    EXPECT_EQ(fromText("key_jumping = Right Ctrl\nkey3_jump = Q\npad_ = a\nkey_ = A"), romp::defaultSettings());
    // Only the first "=" splits: the rest belongs to the value.
    EXPECT_EQ(key(fromText("key_jump = ="), Action::Jump), SDL_SCANCODE_EQUALS);
    // Later lines still apply after malformed ones; the last of repeated keys wins.
    const Settings s = fromText("garbage\n\x01\x02=\nwindow_scale = 2\r\nwindow_scale = 6\nmusic_volume=50");
    // Of 2 and 6 the later line wins. The same text mixes "\r\n" with "\n" and ends in a line with
    // neither a line end nor spaces around its "=".
    EXPECT_EQ(s.windowScale, 6);
    EXPECT_EQ(s.musicVolume, 50);
}

TEST(Settings, BindingNamesComeFromSdl) {
    EXPECT_EQ(key(fromText("key_jump = Right Ctrl"), Action::Jump), SDL_SCANCODE_RCTRL);
    // An unknown name keeps the binding already in the record instead of clearing it, so jump
    // stays on Left Ctrl; the pad name "trigger" below likewise leaves fire on x.
    EXPECT_EQ(key(fromText("key_jump = Nonesuch"), Action::Jump), SDL_SCANCODE_LCTRL);
    EXPECT_EQ(fromText("key2_status = F2").keys2[romp::actionIndex(Action::Status)], SDL_SCANCODE_F2);
    EXPECT_EQ(fromText("pad_fire = y").padButtons[romp::actionIndex(Action::Fire)], SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(fromText("pad_fire = trigger").padButtons[romp::actionIndex(Action::Fire)], SDL_CONTROLLER_BUTTON_X);
    // A binding cannot be removed through the file.
    EXPECT_EQ(fromText("key_left = none\npad_left = -1"), romp::defaultSettings());
}

TEST(Settings, FileIsReadAsText) {
    // The file is read as the text file it is written as: line ends of either kind apply, and on
    // Windows a Ctrl-Z ends the text as it does for every text reader there.
    romptest::TempDir dir;
    const fs::path file = dir / romp::kSettingsFileName;
    romptest::writeText(file, "window_scale = 2\r\nvsync = false\r\n\x1A\nmusic_volume = 7\n"); // bytes as given
    Settings s;
    ASSERT_TRUE(romp::loadSettings(s, file));
    EXPECT_EQ(s.windowScale, 2);
    EXPECT_FALSE(s.vsync);
#ifdef _WIN32
    // The volume line stands after the Ctrl-Z, so it is not reached and the default stays.
    EXPECT_EQ(s.musicVolume, 85);
#else
    // Here the Ctrl-Z is an ordinary byte on a line of its own; having no "=", that line is
    // skipped and the next one applies.
    EXPECT_EQ(s.musicVolume, 7);
#endif
}

TEST(Settings, MissingFileLeavesRecordUntouched) {
    romptest::TempDir dir;
    Settings s;
    // Differs from the default 4, so a load that reset the record before failing would be noticed.
    s.windowScale = 2;
    EXPECT_FALSE(romp::loadSettings(s, dir / "absent.cfg"));
    EXPECT_EQ(s.windowScale, 2);
}

TEST(Settings, SaveNeverWritesIntoTheOldFile) {
    // A second name for the old file keeps seeing the old content whole: the save built a new file
    // and moved it into place instead of rewriting the old one.
    romptest::TempDir dir;
    const fs::path file = dir / romp::kSettingsFileName;
    romptest::writeText(file, "window_scale = 2\n");
    std::error_code ec;
    fs::create_hard_link(file, dir / "old-view", ec);
    if (ec) GTEST_SKIP() << "hard links not supported here";
    ASSERT_TRUE(romp::saveSettings(romp::defaultSettings(), file));
    EXPECT_EQ(readText(dir / "old-view"), "window_scale = 2\n");
    Settings back;
    // 1 is neither the old 2 nor the default 4, so the 4 expected below can only have come from
    // the new file.
    back.windowScale = 1;
    ASSERT_TRUE(romp::loadSettings(back, file));
    EXPECT_EQ(back.windowScale, 4);
}

TEST(Settings, FailedSaveKeepsWhatIsThere) {
    romptest::TempDir dir;
    EXPECT_FALSE(romp::saveSettings(romp::defaultSettings(), dir / "no-such-folder" / "x.cfg"));
    // The target is a folder: the finished new file cannot replace it, and no stray file remains.
    const fs::path folder = dir / "taken.cfg";
    fs::create_directory(folder);
    romptest::writeText(folder / "inside", "keep");
    EXPECT_FALSE(romp::saveSettings(romp::defaultSettings(), folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(romptest::temporaryFilesIn(dir.path()), std::vector<std::string>{});
}

#ifndef _WIN32
TEST(Settings, KilledSaveLeavesOldOrNewFileWhole) {
    romptest::TempDir dir;
    const fs::path file = dir / romp::kSettingsFileName;
    Settings a;
    Settings b;
    // The two records differ in the first setting of the file and in stick_deadzone further down,
    // so a file that begins as one and goes on as the other equals neither text. Both texts have
    // the same length, so only their content can tell them apart.
    b.fullscreen = true;
    b.windowScale = 8;
    b.stickDeadzone = 29999;
    const std::string textA = romp::formatSettings(a);
    const std::string textB = romp::formatSettings(b);
    // Puts a whole file in place first, so that a kill before the child has finished any save
    // still finds one of the two texts.
    ASSERT_TRUE(romp::saveSettings(a, file));

    // A child saves the two records in turn without end; it is killed at varying moments, and each
    // time the file must be exactly one of the two.
    romptest::expectWholeAfterKills(
        file, [&](unsigned i) { romp::saveSettings(i % 2 ? b : a, file); }, textA, textB, 40);
}
#endif

TEST(Settings, BrokenFilesLeaveTheRecordUntouched) {
    // Not a readable settings file: nothing is read, the record keeps its values and the reason
    // is given to a caller that asks.
    romptest::TempDir dir;
    fs::create_directory(dir / "folder");
    // Begins with a valid line on purpose: if any of the file were applied, windowScale would turn
    // from 3 to 2.
    romptest::writeText(dir / "huge", "window_scale = 2\n");
    // 5 << 30 is 5368709120 and does not fit in 32 bits, hence the wide type. A size cut to 32
    // bits would appear as 1073741824 in the expected message.
    fs::resize_file(dir / "huge", std::uintmax_t{5} << 30); // sparse: refused from its size alone
    std::vector<std::pair<fs::path, std::string>> cases = {
        {dir / "folder", ": it is a folder, not a file"},
        {dir / "huge", ": it is 5368709120 bytes long; at most 16777216 are accepted"},
    };
#ifndef _WIN32
    // A plain open of a pipe for reading waits until a writer appears, and none does here, so the
    // kind of file has to be checked before such an open or the test would hang.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    cases.push_back({dir / "fifo", ": it is a pipe, not a regular file"});
    // This device never runs out of bytes, so a loader that read to the end would not return.
    cases.push_back({"/dev/zero", ": it is a device, not a regular file"});
#endif
    for (const auto& [path, reason] : cases) {
        Settings s;
        s.windowScale = 3;
        std::string error;
        // Starts with the wrong answer, so the check below fails unless the loader clears it; the
        // absent file further down does the same with false.
        bool missing = true;
        EXPECT_FALSE(romp::loadSettings(s, path, &error, &missing)) << path;
        EXPECT_EQ(error, "cannot read " + path.string() + reason);
        EXPECT_FALSE(missing); // there is something there, which a save must not replace
        EXPECT_EQ(s.windowScale, 3);
        // The error and missing arguments are optional, and leaving them out must not change the
        // refusal.
        EXPECT_FALSE(romp::loadSettings(s, path)) << path;
    }
    bool missing = false;
    Settings s;
    EXPECT_FALSE(romp::loadSettings(s, dir / "absent.cfg", nullptr, &missing));
    EXPECT_TRUE(missing);
    std::string error;
    EXPECT_FALSE(romp::saveSettings(romp::defaultSettings(), dir / "folder", &error));
    EXPECT_EQ(error, "cannot write " + (dir / "folder").string() + ": it is a folder");
}

TEST(Settings, LongHandEditedFilesAreRead) {
    // Files far beyond what the program writes but within the limit are read to their last line:
    // a valid file followed by a comment line of 1 MiB, and 1.05 MB of valid lines.
    romptest::TempDir dir;
    // A setting on each side of the long line shows that it neither ends the reading nor spills
    // into the line after it.
    const std::string comment = "window_scale = 2\n# " + std::string(1u << 20, 'x') + "\nvsync = false\n";
    // Each line takes 18 bytes, so the loop stops after 58334 of them, at 1050012 bytes and far
    // below the limit of 16777216.
    std::string lines;
    while (lines.size() < 1050000) lines += "music_volume = 40\n";
    // Stands last and differs from the default 100, so reading 30 proves that the end of the file
    // was reached.
    lines += "sfx_volume = 30\n";
    romptest::writeText(dir / "comment.cfg", comment);
    romptest::writeText(dir / "lines.cfg", lines);
    Settings a;
    std::string error;
    ASSERT_TRUE(romp::loadSettings(a, dir / "comment.cfg", &error)) << error;
    EXPECT_EQ(a.windowScale, 2);
    EXPECT_FALSE(a.vsync);
    Settings b;
    ASSERT_TRUE(romp::loadSettings(b, dir / "lines.cfg", &error)) << error;
    EXPECT_EQ(b.musicVolume, 40);
    EXPECT_EQ(b.sfxVolume, 30);
}
