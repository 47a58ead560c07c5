#include "platform/render/gl/FramePacer.h"

namespace tp {

FramePacer::~FramePacer() {
    for (GLsync fence : pending_) {
        if (fence) glDeleteSync(fence);
    }
}

void FramePacer::frame_submitted() {
#ifndef __EMSCRIPTEN__
    // The browser paces frames itself and allows no blocking wait.
    constexpr GLuint64 kMaxWaitNs = 1'000'000'000;  // a lost fence must not hang the loop
    GLsync& oldest = pending_[next_];
    if (oldest) {
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kMaxWaitNs);
        glDeleteSync(oldest);
    }
    oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    next_ = (next_ + 1) % kFramesAhead;
#endif
}

}  // namespace tp
