// decode_image: PNG or JPEG bytes into a texture (RGBA8, rows top-down), on libpng and libjpeg
// (no SDL: the headless runner maps no SDL library). Depends on: core (Texture, Log), libpng,
// libjpeg. Limits: decodes on the calling thread (safe on any thread); bytes that
// are not an image give a small placeholder texture (placeholder = true) and one log line, so a
// caller always gets something it can show.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Texture.h"

namespace tp {

// Images wider or taller than this are refused from their header, before decoding.
inline constexpr uint32_t kMaxImageSide = 4096;

TexturePtr decode_image(std::string_view bytes);

// A blank (fully transparent) texture of that size.
TexturePtr blank_texture(int width, int height);

}  // namespace tp
