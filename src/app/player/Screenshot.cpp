#include "app/player/Screenshot.h"

#include "platform/render/gl/Gl.h"
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "platform/core/Log.h"

namespace app {

bool save_screenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row],
                    &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), width, height, 32,
                                                        static_cast<int>(row), SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        tp::log(std::string("Player: screenshot surface failed: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) tp::log("Player: cannot write screenshot " + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace app
