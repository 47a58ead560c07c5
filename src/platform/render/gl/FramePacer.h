// FramePacer: keeps the CPU at most one frame ahead of the GL driver. A software rasteriser
// with worker threads takes the commands of a frame at once and draws them later; without a
// wait, a loop that does not block on the swap (scripts, no vsync) queues hundreds of frames,
// their buffers grow to gigabytes, and the backlog is paid for seconds later in one long stall.
// Depends on a current GL context with fences (GL 3.2 / GLES 3.0).
#pragma once

#include "platform/render/gl/Gl.h"

namespace tp {

class FramePacer {
public:
    FramePacer() = default;
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // After the swap: waits until the previous frame is drawn, then marks this one.
    void frame_submitted();

private:
    GLsync pending_ = nullptr;
};

}  // namespace tp
