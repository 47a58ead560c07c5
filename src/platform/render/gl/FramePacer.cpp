#include "platform/render/gl/FramePacer.h"

namespace tp {

FramePacer::~FramePacer() {
    if (pending_) glDeleteSync(pending_);
}

void FramePacer::frame_submitted() {
#ifndef __EMSCRIPTEN__
    // The browser paces frames itself and allows no blocking wait.
    constexpr GLuint64 kMaxWaitNs = 1'000'000'000;  // a lost fence must not hang the loop
    if (pending_) {
        glClientWaitSync(pending_, GL_SYNC_FLUSH_COMMANDS_BIT, kMaxWaitNs);
        glDeleteSync(pending_);
    }
    pending_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
#endif
}

}  // namespace tp
