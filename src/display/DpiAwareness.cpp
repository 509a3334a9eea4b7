#include "display/DpiAwareness.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace romp {

#ifdef _WIN32

namespace {

// SetProcessDpiAwarenessContext only exists on newer systems, so it is looked up at run time
// rather than imported: the program must still start where it is missing.
using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(HANDLE context);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2: a pseudo-handle with the value -4.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

} // namespace

void enableDpiAwareness() {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32) {
        const FARPROC found = GetProcAddress(user32, "SetProcessDpiAwarenessContext");
        if (found) {
            // Through the generic function pointer type, which converts to any other without a
            // cast-function-type warning.
            const auto setContext =
                reinterpret_cast<SetProcessDpiAwarenessContextFn>(reinterpret_cast<void (*)()>(found));
            setContext(kPerMonitorAwareV2);
            return;
        }
    }
    SetProcessDPIAware();
}

#else

void enableDpiAwareness() {}

#endif

} // namespace romp
