#pragma once
// Process DPI awareness, set before the window opens so that one game pixel maps to whole
// physical pixels instead of being stretched by the system's bitmap scaling.

namespace romp {

// On Windows: when the loaded "user32.dll" exports SetProcessDpiAwarenessContext, calls it with
// the per-monitor (v2) awareness context; otherwise calls SetProcessDPIAware. Elsewhere it does
// nothing. Call it once, before the first window is created.
void enableDpiAwareness();

} // namespace romp
