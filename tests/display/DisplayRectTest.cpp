#include "display/Presentation.h"

#include <gtest/gtest.h>

using romp::PictureRect;
using romp::ScaleMode;

TEST(DisplayRect, TableOfOutputs) {
    struct Case {
        int W, H;
        ScaleMode mode;
        bool aspect43;
        PictureRect want;
    };
    constexpr auto I = ScaleMode::Integer;
    constexpr auto F = ScaleMode::Fit;
    // clang-format off
    const Case cases[] = {
        {1920, 1080, I, true,  {320, 60, 1280, 960}},   // s = min(6, 4)
        {1920, 1080, I, false, {160, 40, 1600, 1000}},  // s = min(6, 5)
        {330,  230,  I, true,  {5, 15, 320, 200}},      // 320 x 240 does not fit: square pixels
        {1920, 1080, F, true,  {240, 0, 1440, 1080}},
        {1280, 1024, F, false, {0, 112, 1280, 800}},
        {200,  100,  I, true,  {-60, -50, 320, 200}},   // cropped by the window
        {200,  100,  I, false, {-60, -50, 320, 200}},
        {1280, 960,  I, true,  {0, 0, 1280, 960}},
        {1279, 960,  I, true,  {159, 120, 960, 720}},   // s = min(3, 4)
        {640,  479,  I, true,  {160, 119, 320, 240}},   // s = min(2, 1)
        {319,  240,  I, true,  {0, 20, 320, 200}},      // too narrow: square pixels; -1 / 2 truncates to 0
        {321,  100,  F, true,  {94, 0, 133, 100}},      // 133.33 rounds down
        {1000, 1000, F, true,  {0, 125, 1000, 750}},
        {1600, 1000, F, false, {0, 0, 1600, 1000}},     // exactly the aspect: width rules
        {5,    3,    F, false, {0, 0, 5, 3}},           // 5 / 1.6 = 3.125
        {3,    1,    F, false, {0, 0, 2, 1}},           // 1.6 rounds up
        {2,    1,    F, true,  {0, 0, 1, 1}},           // 4/3 x 1 = 1.33
        {1,    3,    F, false, {0, 1, 1, 1}},           // 1 / 1.6 = 0.625 rounds up
        {0,    1080, I, true,  {0, 0, 320, 200}},
        {1920, 0,    F, true,  {0, 0, 320, 200}},
        {-5,   -5,   F, false, {0, 0, 320, 200}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Offsets are half the space left over: for 1920 x 1080 integer 4:3, (1920 - 1280) / 2 =
        // 320 and (1080 - 960) / 2 = 60. They go negative when the picture is larger than the
        // output.
        const PictureRect r = romp::pictureRect(c.W, c.H, c.mode, c.aspect43);
        // All rows share this one check, so the message has to name the row that failed.
        EXPECT_EQ(r, c.want) << c.W << " x " << c.H << (c.mode == F ? " fit" : " integer")
                             << (c.aspect43 ? " 4:3" : " 16:10") << ": got " << r.x << ", " << r.y << ", " << r.w
                             << " x " << r.h;
    }
}

// Rounding halves to even would give a height of 2 in the first case. The offsets truncate
// instead: (100 - 3) / 2 = 48.
TEST(DisplayRect, HalvesRoundAwayFromZero) {
    // 4 / 1.6 = 2.5 rounds to 3; 1.6 x 5 = 8 exactly.
    EXPECT_EQ(romp::pictureRect(4, 100, ScaleMode::Fit, false), (PictureRect{0, 48, 4, 3}));
    EXPECT_EQ(romp::pictureRect(100, 5, ScaleMode::Fit, false), (PictureRect{46, 0, 8, 5}));
}

TEST(DisplayRect, InitialWindowSize) {
    romp::Settings s;
    EXPECT_EQ(romp::initialWindowSize(s), (romp::WindowSize{1280, 960}));
    // A scale of 0 is raised to 1.
    s.windowScale = 0;
    EXPECT_EQ(romp::initialWindowSize(s), (romp::WindowSize{320, 240}));
    // A scale of 12 is cut to 8, and 8 x 320 = 2560.
    s.windowScale = 12;
    EXPECT_EQ(romp::initialWindowSize(s), (romp::WindowSize{2560, 1920}));
    s.windowScale = 3;
    s.aspect43 = false;
    EXPECT_EQ(romp::initialWindowSize(s), (romp::WindowSize{960, 600}));
}

TEST(DisplayRect, StartUpWindowFitsTheUsableArea) {
    struct Case {
        int scale;
        bool aspect43;
        int usableW, usableH;
        romp::WindowSize want;
    };
    const Case cases[] = {
        {4, true, 1366, 768, {960, 720}},     // the common laptop screen: 1280 x 960 does not fit
        {4, false, 1366, 768, {960, 600}},    // 1280 x 800 is too tall as well
        {4, true, 1024, 768, {960, 720}},     // a 720-high picture fits 768 exactly enough
        {4, true, 1920, 1040, {1280, 960}},   // fits: as asked
        {2, true, 3840, 2100, {640, 480}},    // never larger than asked
        {8, false, 2560, 1600, {2560, 1600}}, // an exact fit counts
        {8, false, 2559, 1600, {2240, 1400}}, // one pixel short in width
        {4, true, 640, 479, {320, 240}},      // nothing but 1x fits
        {4, true, 300, 200, {320, 240}},      // even 1x is too large: 1x all the same
        {12, true, 1366, 768, {960, 720}},    // the scale is clamped first
        {4, true, 0, 768, {1280, 960}},       // an unknown area leaves the size alone
        {4, true, 1366, -1, {1280, 960}},
    };
    for (const Case& c : cases) {
        romp::Settings s;
        s.windowScale = c.scale;
        s.aspect43 = c.aspect43;
        EXPECT_EQ(romp::fittingWindowSize(s, c.usableW, c.usableH), c.want)
            << c.scale << " " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(s.windowScale, c.scale);
    }
}
