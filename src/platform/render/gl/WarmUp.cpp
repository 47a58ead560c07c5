/*
 * Runs queued draw steps in the order they were added, one time-limited batch per call, resuming
 * at next_ where the last call stopped.
 */
#include "platform/render/gl/WarmUp.h"

#include <chrono>
#include <memory>

#include "platform/render/gl/Gl.h"

namespace tp {

WarmUp::WarmUp() {
    auto t = std::make_shared<Texture>();
    t->width = t->height = 4;
    // 4 x 4 pixels of 4 bytes make 64 bytes, all 255: opaque white.
    t->rgba.assign(4 * 4 * 4, 255);
    texture_ = std::move(t);
}

bool WarmUp::run(double budget_ms) {
    if (done()) return false;
    const auto start = std::chrono::steady_clock::now();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    // The clock is read only after a step, so a slow one can overrun the budget.
    do {
        steps_[next_++]();
    } while (!done() &&
             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() <
                 budget_ms);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return !done();
}

}  // namespace tp
