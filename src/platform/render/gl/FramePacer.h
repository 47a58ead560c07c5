// FramePacer: keeps the CPU at most two frames ahead of the GL driver. A software rasteriser
// with worker threads takes the commands of a frame at once and draws them later; without a
// wait, a loop that does not block on the swap (scripts, no vsync) queues hundreds of frames,
// their buffers grow to gigabytes, and the backlog is paid for seconds later in one long stall.
// Two frames rather than one: the CPU builds the next frame while the workers draw the last,
// and neither side waits for the other at every swap.
// Depends on a current GL context with fences (GL 3.2 / GLES 3.0).
#pragma once

#include <array>
#include <cstddef>

#include "platform/render/gl/Gl.h"

namespace tp {

class FramePacer {
public:
    static constexpr std::size_t kFramesAhead = 2;

    FramePacer() = default;
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // After the swap: waits until the frame kFramesAhead before this one is drawn, then marks
    // this one.
    void frame_submitted();

private:
    std::array<GLsync, kFramesAhead> pending_{};  // a ring; next_ is the oldest
    [[maybe_unused]] std::size_t next_ = 0;       // the browser build keeps no fences
};

}  // namespace tp
