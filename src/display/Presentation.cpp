/*
 * Works out window sizes and the picture's place in the output from the arguments alone, keeping
 * no state. The start-up size is the starting point for the fitted one, which only ever steps the
 * scale down. The picture rectangle is sized first by mode and aspect, then centred in one shared
 * step.
 */
#include "display/Presentation.h"

#include "display/FrameBuffer.h"

#include <algorithm>
#include <cmath>

namespace romp {

namespace {

constexpr int kTallHeight = 240; // picture height of 4:3 at scale 1 (200 rows drawn 1.2 times as tall)
constexpr double kAspect43 = 4.0 / 3.0;
constexpr double kAspect1610 = 1.6;

// Whole-number scaling with square pixels: 320 x 200 times s.
PictureRect squareIntegerRect(int W, int H) {
    const int s = std::max(1, std::min(W / kScreenWidth, H / kScreenHeight));
    return {0, 0, kScreenWidth * s, kScreenHeight * s};
}

} // namespace

WindowSize initialWindowSize(const Settings& settings) {
    const int s = std::clamp(settings.windowScale, 1, 8);
    return {kScreenWidth * s, (settings.aspect43 ? kTallHeight : kScreenHeight) * s};
}

WindowSize fittingWindowSize(const Settings& settings, int usableW, int usableH) {
    WindowSize size = initialWindowSize(settings);
    if (usableW <= 0 || usableH <= 0) return size;
    const int unitH = settings.aspect43 ? kTallHeight : kScreenHeight;
    // The width is 320 times the clamped scale, so this division gives that scale back exactly.
    int s = size.w / kScreenWidth;
    while (s > 1 && (kScreenWidth * s > usableW || unitH * s > usableH)) --s;
    return {kScreenWidth * s, unitH * s};
}

PictureRect pictureRect(int W, int H, ScaleMode mode, bool aspect43) {
    if (W <= 0 || H <= 0) return {0, 0, kScreenWidth, kScreenHeight};
    PictureRect r;
    if (mode == ScaleMode::Fit) {
        const double aspect = aspect43 ? kAspect43 : kAspect1610;
        // An output wider than the aspect is limited by its height: 1920 x 1080 at 4:3 gives 1440
        // x 1080, with x = 240.
        if (static_cast<double>(W) / static_cast<double>(H) > aspect) {
            r.h = H;
            r.w = static_cast<int>(std::lround(aspect * H));
        } else {
            r.w = W;
            r.h = static_cast<int>(std::lround(W / aspect));
        }
    } else if (aspect43) {
        const int s = std::min(std::max(1, W / kScreenWidth), std::max(1, H / kTallHeight));
        r.w = kScreenWidth * s;
        r.h = kTallHeight * s;
        // Only the forced minimum scale of 1 can overflow: 640 x 220 gives 320 x 240, too tall, so
        // 320 x 200 is used.
        if (r.w > W || r.h > H) r = squareIntegerRect(W, H);
    } else {
        r = squareIntegerRect(W, H);
    }
    r.x = (W - r.w) / 2;
    r.y = (H - r.h) / 2;
    return r;
}

} // namespace romp
