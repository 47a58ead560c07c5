// WarmUp: draws once with each program under each state and texture kind the frames use, into
// one pixel of the default framebuffer that the next frame clears. A software driver compiles the
// code for a program and its state at the first draw that needs it (several milliseconds each);
// done behind the first frame the player sees, a few a frame, no scene's first frames pay for it.
// Depends on a current GL context; the renderers add their steps.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/core/Texture.h"

namespace tp {

class WarmUp {
public:
    WarmUp();
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    // Runs steps until `budget_ms` of wall time is spent (at least one); false once all have run.
    bool run(double budget_ms);
    bool done() const { return next_ >= steps_.size(); }
    // An RGBA8 texture of the kind the texture cache uploads (mipmapped, repeating).
    const TexturePtr& texture() const { return texture_; }

private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    TexturePtr texture_;
};

}  // namespace tp
