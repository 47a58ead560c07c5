// TextureCache: tp::Texture pixels uploaded to GL textures, once per texture and again when its
// version changes. Entries whose texture is gone are freed at the end of the frame. Depends on a
// current GL context. Limits: RGBA8 only, repeat wrapping (so material offsets scroll).
#pragma once

#include "platform/render/gl/Gl.h"

#include <map>
#include <memory>

#include "platform/core/Texture.h"

namespace tp {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // 0 for a missing or empty texture.
    GLuint get(const TexturePtr& texture);
    void end_frame();

private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        GLuint id = 0;
        uint64_t version = 0;
    };
    std::map<const Texture*, Entry> entries_;
};

}  // namespace tp
