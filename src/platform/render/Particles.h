// Particles: the world-space simulation behind one ParticleSystem's billboards. A frame's new
// particles are spread along the way the emitter moved during it, each as old as the time since it
// left, so a fast emitter (a flying car's jets) leaves an even trail at any frame rate instead of
// a clump at every frame's position.
// Depends on glm and the ParticleSystem component only (no GL).
#pragma once

#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Rendering.h"

namespace tp {

struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age = 0, life = 1, size = 0.4f;
    glm::vec4 color;
};

class ParticleSim {
public:
    // A jump further than this (metres) in one frame is a teleport (a respawn, the first frame):
    // nothing is spread along it.
    static constexpr float kMaxStep = 25.0f;

    // Ages and moves the particles by dt seconds, drops the dead, then emits at the system's rate
    // times share (the quality level's part of it). dt 0 changes nothing.
    void step(const ParticleSystem& ps, float dt, float share, std::mt19937& random);
    const std::vector<Particle>& particles() const { return particles_; }

private:
    std::vector<Particle> particles_;
    float to_emit_ = 0.0f;
    glm::vec3 last_origin_{0.0f};
    bool has_origin_ = false;
};

}  // namespace tp
