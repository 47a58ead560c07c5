// StillFrame: whether the next frame would show what the last one drawn shows, so that a player
// left on a still screen (an untouched consent screen, a paused drive) draws nothing and its CPU
// rests. The game still steps every frame (its timers and sound go on); only drawing stops.
// picture_of() digests everything the renderers read: every shown object's place, the drawn
// components' fields, the laid-out UI, the pointer's press and hover, the window's size and the
// quality level. Particles in play move by themselves and mark the picture as moving.
// Depends on core, render (components only, no GL) and ui.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace tp {
class Engine;
class Button;
struct UiFrame;
}  // namespace tp

namespace app {

struct Picture {
    uint64_t digest = 0;
    bool moving = false;  // changes by itself from frame to frame (particles in play)
};

Picture picture_of(tp::Engine& engine, const tp::UiFrame& ui, const tp::Button* hovered,
                   const tp::Button* pressed, glm::ivec2 drawable);

// Decides, frame by frame, whether to draw. After any change it keeps drawing for a short while
// (particles that stopped fading out, a texture's upload), and it draws at least every ten seconds
// whatever the digest says, so that nothing it does not know of stays stale for long.
class RedrawGate {
public:
    static constexpr double kSettleSeconds = 1.5;
    static constexpr double kHeartbeatSeconds = 10.0;

    // `forced`: input or a window event this frame. `now`: real seconds on any steady clock.
    bool should_draw(const Picture& picture, bool forced, double now);

private:
    bool started_ = false;
    uint64_t digest_ = 0;
    double changed_at_ = 0;
    double drawn_at_ = 0;
};

}  // namespace app
