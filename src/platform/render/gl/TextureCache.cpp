#include "platform/render/gl/TextureCache.h"

#include "platform/render/gl/Mipmaps.h"

namespace tp {
namespace {

void upload_levels(GLuint id, const Texture& texture) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.rgba.data());
    // The levels made here, not by glGenerateMipmap: a software driver compiles its mipmap path
    // when first asked, which stalled the first frame that showed a texture.
    MipLevel level{texture.width, texture.height, {}};
    const uint8_t* above = texture.rgba.data();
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
}

void release(std::vector<GLuint>& ids) {
    if (!ids.empty()) glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data());
    ids.clear();
}

}  // namespace

TextureCache::~TextureCache() {
    std::vector<GLuint> ids;
    for (auto& [k, e] : entries_)
        for (const Copy& c : e.copies) ids.push_back(c.id);
    release(ids);
}

// A copy that no frame in flight draws from (a new one while there are fewer than kMaxCopies),
// else the one drawn longest ago.
size_t TextureCache::free_copy(Entry& e) const {
    size_t oldest = 0;
    for (size_t i = 0; i < e.copies.size(); ++i) {
        if (e.copies[i].drawn + kBusyFrames < frame_) return i;
        if (e.copies[i].drawn < e.copies[oldest].drawn) oldest = i;
    }
    if (e.copies.size() < kMaxCopies) {
        Copy& c = e.copies.emplace_back();
        glGenTextures(1, &c.id);
        return e.copies.size() - 1;
    }
    return oldest;
}

GLuint TextureCache::get(const TexturePtr& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() < static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4)
        return 0;
    Entry& e = entries_[texture.get()];
    // The same address may hold a new texture once the old one is gone.
    const bool stale = e.source.expired() || e.source.lock() != texture;
    if (e.copies.empty() || stale || e.version != texture->version) {
        e.source = texture;
        e.version = texture->version;
        e.current = free_copy(e);
        upload_levels(e.copies[e.current].id, *texture);
    }
    Copy& c = e.copies[e.current];
    c.drawn = frame_;
    return c.id;
}

size_t TextureCache::copies(const Texture* texture) const {
    const auto it = entries_.find(texture);
    return it == entries_.end() ? 0 : it->second.copies.size();
}

void TextureCache::end_frame() {
    ++frame_;
    std::vector<GLuint> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            for (const Copy& c : it->second.copies) gone.push_back(c.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    release(gone);
}

}  // namespace tp
