// Screenshot: saves the frame just drawn (the back buffer, before the swap) as a PNG file.
// Depends on a current GL context and libpng. Limits: the default framebuffer only; alpha is
// written opaque.
#pragma once

#include <string>

namespace app {

// False (with a log line) when the file cannot be written.
bool save_screenshot(const std::string& path, int width, int height);

}  // namespace app
