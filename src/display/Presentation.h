#pragma once
// Where the 320 x 200 picture goes in the window: the window size at start-up and the destination
// rectangle for each scale mode and aspect. Pure arithmetic, so every size can be checked directly.

#include "settings/Settings.h"

namespace romp {

struct PictureRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const PictureRect&) const = default;
};

struct WindowSize {
    int w = 0;
    int h = 0;

    bool operator==(const WindowSize&) const = default;
};

// The window at start-up: 320 x s wide and (240 with 4:3 pixels, else 200) x s high, with the window
// scale s clamped to 1..8.
WindowSize initialWindowSize(const Settings& settings);

// The start-up window when the screen's usable area is `usableW` x `usableH`: the size above at the
// largest whole scale, no more than the settings ask for and at least 1, that fits the area, in the
// aspect the settings choose. An area of 0 or less in either direction (unknown) leaves the size as
// the settings ask. The settings themselves are not changed.
WindowSize fittingWindowSize(const Settings& settings, int usableW, int usableH);

// The picture's rectangle in an output of `outputW` x `outputH` physical pixels. Integer mode scales
// by whole numbers (4:3 falls back to square pixels when its picture does not fit); Fit mode takes
// the largest picture of the aspect that fits. The picture is centred; at scale 1 it can be larger
// than the output, giving negative offsets.
PictureRect pictureRect(int outputW, int outputH, ScaleMode mode, bool aspect43);

} // namespace romp
