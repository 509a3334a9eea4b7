#pragma once
// The window, its renderer and the streaming texture that show each finished frame, scaled by the
// settings' scale mode and aspect, with bars in the palette's border colour around the picture.

#include "display/FrameBuffer.h"
#include "settings/Settings.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace romp {

class Display {
public:
    Display() = default;
    ~Display() { close(); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Creates the window (DPI-aware, resizable, sized by the window scale, lowered to the largest
    // whole multiple that fits the screen's usable area), the renderer (with a
    // software fallback) and the texture. True when all three exist; on failure what was made stays
    // until close(). `windowScale` and `vsync` are read only here.
    bool open(const Settings& settings, const std::string& title);

    // Brings the window's fullscreen state in line with the setting.
    void applyFullscreen(const Settings& settings);

    // Converts, uploads, scales and shows the frame; does nothing without renderer and texture.
    void present(const FrameBuffer& frame, const Settings& settings);

    // Destroys texture, renderer and window, whichever exist. Safe to call more than once.
    void close();

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool fullscreenApplied = false;
    std::vector<std::uint32_t> staging = std::vector<std::uint32_t>(kScreenPixels); // ARGB of the frame
};

} // namespace romp
