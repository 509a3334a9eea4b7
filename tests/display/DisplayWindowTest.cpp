// The presenter against the real SDL2 video subsystem (the offscreen or dummy driver in CI, or a
// real display).

#include "display/Display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROMP_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ROMP_TEST_ASAN 1
#endif
#ifdef ROMP_TEST_ASAN
#include <sanitizer/lsan_interface.h>
#endif

using romp::Display;
using romp::FrameBuffer;
using romp::Settings;

namespace {

// The offscreen driver brings in the system's GL libraries, which leave allocations behind and are
// unloaded when the window goes, so the leak checker cannot tell theirs from ours. It looks away
// while SDL video is up; the display's own objects are SDL handles, and the tests check that
// close() releases every one of them.
void leakCheckPause() {
#ifdef ROMP_TEST_ASAN
    __lsan_disable();
#endif
}
void leakCheckResume() {
#ifdef ROMP_TEST_ASAN
    __lsan_enable();
#endif
}

class DisplayWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without a driver chosen by the environment, use one that needs no screen.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_DEFAULT);
    }
    void SetUp() override {
        leakCheckPause();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        if (*renderDriver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    }
    void TearDown() override {
        display.close();
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        leakCheckResume();
    }
    bool fullscreenFlag() const {
        return (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const char* renderDriver = "";
    Display display;
    Settings settings;
};

// Checks the picture through read-back, which the software renderer keeps reliably after present.
class DisplayPixels : public DisplayWindow {
protected:
    DisplayPixels() { renderDriver = "software"; }
    Uint32 pixelAt(int x, int y) {
        Uint32 p = 0;
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(display.renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0) << SDL_GetError();
        return p | 0xFF000000u;
    }
    // Resizes the window and returns whether the renderer's output followed.
    bool resize(int w, int h) {
        SDL_SetWindowSize(display.window, w, h);
        SDL_PumpEvents();
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(display.renderer, &ow, &oh);
        return ow == w && oh == h;
    }
};

constexpr Uint32 kBlue = 0xFF0000AAu;

} // namespace

TEST_F(DisplayWindow, OpensPresentsAndCloses) {
    settings.windowScale = 2;
    ASSERT_TRUE(display.open(settings, "Ghoul Romp! \xE2\x80\x94 Test")) << SDL_GetError();
    ASSERT_NE(display.window, nullptr);
    ASSERT_NE(display.renderer, nullptr);
    ASSERT_NE(display.texture, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(display.window), "Ghoul Romp! \xE2\x80\x94 Test");
    int w = 0, h = 0;
    SDL_GetWindowSize(display.window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(SDL_GetWindowFlags(display.window) & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(fullscreenFlag());
    EXPECT_FALSE(display.fullscreenApplied);

    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    ASSERT_EQ(SDL_QueryTexture(display.texture, &format, &access, &tw, &th), 0);
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STREAMING);
    EXPECT_EQ(tw, 320);
    EXPECT_EQ(th, 200);
    SDL_ScaleMode mode = SDL_ScaleModeBest;
    SDL_GetTextureScaleMode(display.texture, &mode);
    EXPECT_EQ(mode, SDL_ScaleModeNearest);

    FrameBuffer frame;
    frame.clear(9);
    display.present(frame, settings);
    EXPECT_EQ(display.staging[0], frame.palette.colours[9]);

    display.close();
    EXPECT_EQ(display.window, nullptr);
    EXPECT_EQ(display.renderer, nullptr);
    EXPECT_EQ(display.texture, nullptr);
    display.close();
    display.present(frame, settings); // nothing to show on: does nothing
}

TEST_F(DisplayWindow, WindowSizeFollowsScaleAndAspect) {
    struct Case {
        int scale;
        bool aspect43;
        int w, h;
    };
    // Sizes that fit any screen of 1024 x 768 or more.
    const Case cases[] = {{0, true, 320, 240}, {2, true, 640, 480}, {3, false, 960, 600}};
    for (const Case& c : cases) {
        settings.windowScale = c.scale;
        settings.aspect43 = c.aspect43;
        ASSERT_TRUE(display.open(settings, "size")) << SDL_GetError();
        int w = 0, h = 0;
        SDL_GetWindowSize(display.window, &w, &h);
        EXPECT_EQ(w, c.w) << "scale " << c.scale;
        EXPECT_EQ(h, c.h) << "scale " << c.scale;
        display.close();
    }
}

// A window larger than the screen opens at the largest whole multiple that fits, in the aspect the
// settings choose, and the settings keep the scale they ask for. Checked on the screen sizes whose
// answers are known: the offscreen driver's 1024 x 768 and, under a virtual X server started with
// that size, 1366 x 768 (.ci/small-screens.sh runs this test both ways).
TEST_F(DisplayWindow, FirstWindowFitsTheScreen) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    struct Case {
        int scale;
        bool aspect43;
        int w, h;
    };
    std::vector<Case> cases;
    if (usable.w == 1024 && usable.h == 768)
        cases = {{4, true, 960, 720}, {12, true, 960, 720}, {4, false, 960, 600}, {1, true, 320, 240}};
    else if (usable.w == 1366 && usable.h == 768)
        cases = {{4, true, 960, 720}, {8, true, 960, 720}, {4, false, 960, 600}, {2, false, 640, 400}};
    else
        GTEST_SKIP() << "no known answers for a usable area of " << usable.w << " x " << usable.h;
    for (const Case& c : cases) {
        settings.windowScale = c.scale;
        settings.aspect43 = c.aspect43;
        ASSERT_TRUE(display.open(settings, "fit")) << SDL_GetError();
        int w = 0, h = 0;
        SDL_GetWindowSize(display.window, &w, &h);
        EXPECT_EQ(w, c.w) << "scale " << c.scale << (c.aspect43 ? " 4:3" : " 16:10");
        EXPECT_EQ(h, c.h) << "scale " << c.scale << (c.aspect43 ? " 4:3" : " 16:10");
        EXPECT_EQ(settings.windowScale, c.scale);
        display.close();
    }
}

TEST_F(DisplayWindow, FullscreenToggles) {
    settings.fullscreen = true;
    ASSERT_TRUE(display.open(settings, "full")) << SDL_GetError();
    EXPECT_TRUE(display.fullscreenApplied);
    EXPECT_TRUE(fullscreenFlag());

    settings.fullscreen = false;
    display.applyFullscreen(settings);
    EXPECT_FALSE(display.fullscreenApplied);
    EXPECT_FALSE(fullscreenFlag());
    settings.fullscreen = true;
    display.applyFullscreen(settings);
    EXPECT_TRUE(display.fullscreenApplied);
    EXPECT_TRUE(fullscreenFlag());

    // Already in line: nothing changes, even if the window was changed behind the display's back.
    SDL_SetWindowFullscreen(display.window, 0);
    display.applyFullscreen(settings);
    EXPECT_FALSE(fullscreenFlag());

    // Without a window the request is ignored.
    display.close();
    settings.fullscreen = false;
    display.applyFullscreen(settings);
    EXPECT_TRUE(display.fullscreenApplied);
}

TEST_F(DisplayPixels, BarsTakeTheBorderColourAtFullBrightness) {
    ASSERT_TRUE(display.open(settings, "bars")) << SDL_GetError();
    if (!resize(1920, 1080)) GTEST_SKIP() << "the video driver does not resize its windows";

    FrameBuffer frame;
    frame.palette.borderColour = kBlue;
    frame.clear(4);
    frame.pixels[0] = 14;                       // top-left source pixel
    frame.pixels[romp::kScreenPixels - 1] = 10; // bottom-right source pixel
    display.present(frame, settings);
    // Integer 4:3 at 1920 x 1080: picture 1280 x 960 at (320, 60).
    EXPECT_EQ(pixelAt(0, 0), kBlue);
    EXPECT_EQ(pixelAt(319, 540), kBlue);
    EXPECT_EQ(pixelAt(1600, 540), kBlue);
    EXPECT_EQ(pixelAt(960, 59), kBlue);
    EXPECT_EQ(pixelAt(960, 1020), kBlue);
    EXPECT_EQ(pixelAt(320, 60), frame.palette.colours[14]);
    EXPECT_EQ(pixelAt(323, 63), frame.palette.colours[14]); // one source pixel covers 4 x 4.8
    EXPECT_EQ(pixelAt(324, 60), frame.palette.colours[4]);
    EXPECT_EQ(pixelAt(1599, 1019), frame.palette.colours[10]);
    EXPECT_EQ(pixelAt(960, 540), frame.palette.colours[4]);

    // Faded to black: the picture goes dark, the bars stay.
    frame.fadeLevel = 0;
    display.present(frame, settings);
    EXPECT_EQ(pixelAt(960, 540), 0xFF000000u);
    EXPECT_EQ(pixelAt(100, 540), kBlue);

    // Fit with square pixels: 1728 x 1080 at (96, 0), read live from the settings.
    frame.fadeLevel = 255;
    settings.scaleMode = romp::ScaleMode::Fit;
    settings.aspect43 = false;
    display.present(frame, settings);
    EXPECT_EQ(pixelAt(95, 540), kBlue);
    EXPECT_EQ(pixelAt(96, 540), frame.palette.colours[4]);
    EXPECT_EQ(pixelAt(1823, 540), frame.palette.colours[4]);
    EXPECT_EQ(pixelAt(1824, 540), kBlue);
}

TEST_F(DisplayPixels, OutputSmallerThanThePictureIsCropped) {
    ASSERT_TRUE(display.open(settings, "small")) << SDL_GetError();
    if (!resize(200, 100)) GTEST_SKIP() << "the video driver does not resize its windows";
    FrameBuffer frame;
    frame.palette.borderColour = kBlue;
    for (int x = 0; x < romp::kScreenWidth; ++x) frame.pixels[50 * romp::kScreenWidth + x] = 1;
    frame.pixels[50 * romp::kScreenWidth + 60] = 12;
    display.present(frame, settings);
    // The picture sits at (-60, -50): source pixel (60, 50) lands on the output's (0, 0).
    EXPECT_EQ(pixelAt(0, 0), frame.palette.colours[12]);
    EXPECT_EQ(pixelAt(1, 0), frame.palette.colours[1]);
    EXPECT_EQ(pixelAt(199, 99), frame.palette.colours[0]);
}
