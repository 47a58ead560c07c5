// TextureCache: tp::Texture pixels uploaded to GL textures, once per texture and again when its
// version changes. A texture that changes (a map redrawn a few times a second) goes each time into
// a copy of its own that no frame in flight draws from: writing a texture that a queued frame
// samples makes the driver wait until that frame is drawn. Entries whose texture is gone are freed
// at the end of the frame. Depends on a current GL context. Limits: RGBA8 only, repeat wrapping (so
// material offsets scroll).
#pragma once

#include "platform/render/gl/Gl.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Texture.h"
#include "platform/render/gl/FramePacer.h"

namespace tp {

class TextureCache {
public:
    // Frames after its last draw that a copy still counts as in use: the frames in flight, and two
    // more, as the software driver holds a frame's textures for a frame or two after its fence.
    static constexpr long kBusyFrames = static_cast<long>(FramePacer::kFramesAhead) + 3;
    // At most this many copies of one texture; past it, one in use is written after all.
    static constexpr size_t kMaxCopies = static_cast<size_t>(kBusyFrames) + 1;

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // 0 for a missing or empty texture. The id is for this frame's draws.
    GLuint get(const TexturePtr& texture);
    void end_frame();
    // The GL textures held for that texture (its copies); 0 when none.
    size_t copies(const Texture* texture) const;

private:
    struct Copy {
        GLuint id = 0;
        long drawn = -1'000'000;  // the last frame that was handed it
    };
    struct Entry {
        std::weak_ptr<const Texture> source;
        std::vector<Copy> copies;
        size_t current = 0;
        uint64_t version = 0;
    };
    size_t free_copy(Entry& e) const;
    std::map<const Texture*, Entry> entries_;
    long frame_ = 0;
};

}  // namespace tp
