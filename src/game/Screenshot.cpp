// F12: the frame as it is drawn now, written as a PNG to the first free "romp_NNNN.png"
// of the working folder (and offered as a download in the browser), and a message saying so.

#include "game/GameEngine.h"

#include "archive/FileSync.h"
#include "archive/FileWrite.h"
#include "display/Png.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace romp {
namespace {

constexpr int kMaxScreenshots = 10000; // romp_0000.png .. romp_9999.png
constexpr const char* kScreenshotTitle = "SCREENSHOT";
constexpr std::int32_t kScreenshotMessageTicks = 120;

std::string screenshotName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "romp_%04d.png", n);
    return name;
}

} // namespace

void GameEngine::saveScreenshot() {
    int n = 0;
    for (; n < kMaxScreenshots; ++n) {
        std::error_code ec;
        const bool taken = std::filesystem::exists(workingFolder_ / screenshotName(n), ec);
        if (!taken && !ec) break;
    }
    if (n == kMaxScreenshots) {
        showMessage(kScreenshotTitle, "No free screenshot name.", kScreenshotMessageTicks);
        return;
    }
    const std::string name = screenshotName(n);
    FrameBuffer frame;
    render(frame);
    const auto bytes = encodeFramePng(frame);
    if (!bytes || !writeFileSafely(workingFolder_ / name, *bytes)) {
        showMessage(kScreenshotTitle, "Could not write " + name + ".", kScreenshotMessageTicks);
        return;
    }
    offerFile(workingFolder_ / name, "image/png"); // in the browser: a download
    showMessage(kScreenshotTitle, "Saved " + name, kScreenshotMessageTicks);
}

} // namespace romp
