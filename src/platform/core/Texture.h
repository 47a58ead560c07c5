// Texture: CPU pixels (RGBA8, rows top-down) that a raw image shows and the renderer uploads.
// `version` changes whenever the pixels do, so the renderer knows when to upload again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tp {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4
    uint64_t version = 0;
    bool placeholder = false;  // stands in for bytes that were not an image
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace tp
