/*
 * Existing particles are aged, moved and culled before new ones are added, so a newborn, already
 * advanced by its own flight time, is not moved twice in one step. The emitter's last position and
 * the fractional particle owed carry over between calls.
 */
#include "platform/render/Particles.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace tp {

void ParticleSim::step(const ParticleSystem& ps, float dt, float share, std::mt19937& random) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    const Transform& t = ps.transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 from =
        has_origin_ && glm::length(origin - last_origin_) <= kMaxStep ? last_origin_ : origin;
    // Recorded even while not playing, so resuming does not spread particles back to where
    // emission stopped.
    last_origin_ = origin;
    has_origin_ = true;
    if (!ps.is_playing()) return;
    const float due = ps.emission_rate * share * dt;
    if (due <= 0) return;
    const float before = to_emit_;
    to_emit_ += due;
    const glm::vec3 back = -t.forward();
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    const int cap = std::max(0, ps.max_particles);
    for (int n = 1; to_emit_ >= 1.0f; ++n) {
        to_emit_ -= 1.0f;
        // The debt is paid even at the cap, so no backlog bursts out once room appears.
        if (static_cast<int>(particles_.size()) >= cap) continue;
        // When in the frame this one was due (0 its start, 1 its end), and so how long it has flown.
        const float when = std::clamp((static_cast<float>(n) - before) / due, 0.0f, 1.0f);
        const float flown = (1.0f - when) * dt;
        Particle p;
        const glm::vec3 spread{jitter(random), jitter(random), jitter(random)};
        p.velocity = back * ps.speed + spread * (0.12f * ps.speed);
        p.position = from + (origin - from) * when + p.velocity * flown;
        p.age = flown;
        // Lifetimes vary from 0.6 to 1.0 of the setting, but never below 0.05 seconds.
        p.life = std::max(0.05f, ps.lifetime * (0.8f + 0.2f * jitter(random)));
        p.size = ps.start_size;
        const Color c = ps.start_color;
        p.color = {c.r, c.g, c.b, c.a};
        particles_.push_back(p);
    }
}

}  // namespace tp
