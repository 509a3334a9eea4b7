#include "display/Display.h"

#include "display/DpiAwareness.h"
#include "display/Presentation.h"

namespace romp {

namespace {

constexpr int kTexturePitch = kScreenWidth * 4; // bytes per ARGB row

} // namespace

bool Display::open(const Settings& settings, const std::string& title) {
    close(); // opening again starts afresh rather than losing the old window
    // One game pixel should cover whole physical pixels: declare DPI awareness before the window.
    enableDpiAwareness();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");

    // A window larger than the screen would open with its bottom cut off: take the largest whole
    // multiple that fits the primary display's usable area (the window opens centred on it).
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    const WindowSize size = fittingWindowSize(settings, usable.w, usable.h);
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h, flags);
    if (!window) return false;
    fullscreenApplied = settings.fullscreen;

    Uint32 rendererFlags = SDL_RENDERER_ACCELERATED;
    if (settings.vsync) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    renderer = SDL_CreateRenderer(window, -1, rendererFlags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return false;

    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!texture) return false;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
}

void Display::applyFullscreen(const Settings& settings) {
    // Compares with the last state requested, so SDL is called only when the setting has changed.
    if (settings.fullscreen == fullscreenApplied || !window) return;
    fullscreenApplied = settings.fullscreen;
    SDL_SetWindowFullscreen(window, settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Display::present(const FrameBuffer& frame, const Settings& settings) {
    if (!renderer || !texture) return;
    toArgb(frame, staging.data());
    SDL_UpdateTexture(texture, nullptr, staging.data(), kTexturePitch);

    int w = 0, h = 0;
    // Asked again for each frame, in physical pixels, so a resized window or a high-DPI output is
    // picked up without any event handling here.
    SDL_GetRendererOutputSize(renderer, &w, &h);

    // The bars keep the border colour at full brightness, whatever the fade.
    const std::uint32_t border = frame.palette.borderColour;
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(border >> 16), static_cast<Uint8>(border >> 8),
                           static_cast<Uint8>(border), 255);
    // Clears the whole output, so it has to come before the copy or it would wipe the picture.
    SDL_RenderClear(renderer);

    const PictureRect r = pictureRect(w, h, settings.scaleMode, settings.aspect43);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
    SDL_RenderPresent(renderer);
}

// The texture goes first because destroying a renderer also frees its textures. Nulling the
// pointers makes a repeated call harmless and turns present() into a no-op.
void Display::close() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

} // namespace romp
