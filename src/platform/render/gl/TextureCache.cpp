#include "platform/render/gl/TextureCache.h"

#include "platform/render/gl/Mipmaps.h"

namespace tp {

TextureCache::~TextureCache() {
    for (auto& [k, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::get(const TexturePtr& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        return 0;
    Entry& e = entries_[texture.get()];
    // The same address may hold a new texture once the old one is gone.
    const bool stale = e.source.expired() || e.source.lock() != texture;
    if (e.id != 0 && !stale && e.version == texture->version) return e.id;
    if (e.id == 0) glGenTextures(1, &e.id);
    e.source = texture;
    e.version = texture->version;
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->rgba.data());
    // The levels made here, not by glGenerateMipmap: a software driver compiles its mipmap path
    // when first asked, which stalled the first frame that showed a texture.
    MipLevel level{texture->width, texture->height, {}};
    const uint8_t* above = texture->rgba.data();
    for (GLint n = 1;; ++n) {
        level = next_mip_level(above, level.width, level.height);
        if (level.rgba.empty()) break;
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.rgba.data());
        above = level.rgba.data();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // One mip level per pixel, not a blend of two: half the sampling work on a software renderer.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return e.id;
}

void TextureCache::end_frame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tp
