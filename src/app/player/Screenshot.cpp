/*
 * Copies the back buffer into memory with OpenGL, then passes the pixels to libpng's simplified
 * API, which writes the whole file in one call.
 */
#include "app/player/Screenshot.h"

#include <png.h>
#include "platform/render/gl/Gl.h"

#include <vector>

#include "platform/core/Log.h"

namespace app {

bool save_screenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Four bytes per RGBA pixel: a width of 640 gives rows of 2560 bytes.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Index 3 is the first alpha byte. Alpha left over from blending would otherwise make parts of
    // the picture see-through.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // GL rows run bottom-up; a negative stride has libpng write them top-down.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                                            -static_cast<png_int_32>(row), nullptr) != 0;
    if (!ok) tp::log("Player: cannot write screenshot " + path + ": " + image.message);
    png_image_free(&image);
    return ok;
}

}  // namespace app
