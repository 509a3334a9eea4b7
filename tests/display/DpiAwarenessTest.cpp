// The Windows DPI-awareness step taken before the window opens.

#include "display/DpiAwareness.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

#ifdef _WIN32

// Looks up a user32 function the way the program does, so the test also runs where it is missing.
template <typename Fn>
Fn user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return nullptr;
    const FARPROC found = GetProcAddress(user32, name);
    return found ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(found)) : nullptr;
}

// On Windows a process starts DPI-unaware and this shows the step's effect. Wine reports every
// process as per-monitor aware from the start, so there it only shows that the step does no harm.
TEST(DpiAwareness, LeavesTheProcessPerMonitorAware) {
    romp::enableDpiAwareness();
    EXPECT_TRUE(IsProcessDPIAware());

    using GetContextFn = HANDLE(WINAPI*)();
    using AwarenessFn = int(WINAPI*)(HANDLE);
    const auto getContext = user32Function<GetContextFn>("GetThreadDpiAwarenessContext");
    const auto awarenessOf = user32Function<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
    if (!getContext || !awarenessOf || !user32Function<void (*)()>("SetProcessDpiAwarenessContext")) {
        GTEST_SKIP() << "this system has no DPI awareness contexts; only SetProcessDPIAware applies";
    }
    // DPI_AWARENESS_PER_MONITOR_AWARE; the SetProcessDPIAware fallback would give system awareness (1).
    constexpr int kPerMonitorAware = 2;
    EXPECT_EQ(awarenessOf(getContext()), kPerMonitorAware);

    // A second call (a second window in the same run) keeps it.
    romp::enableDpiAwareness();
    EXPECT_EQ(awarenessOf(getContext()), kPerMonitorAware);
}

#else

TEST(DpiAwareness, LeavesTheProcessPerMonitorAware) {
    romp::enableDpiAwareness();
    GTEST_SKIP() << "process DPI awareness is a Windows step; elsewhere enableDpiAwareness does nothing";
}

#endif

} // namespace
