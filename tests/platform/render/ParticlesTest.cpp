#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Particles.h"
#include "platform/render/Rendering.h"

namespace {

// One emitter in a scene of its own; speed 0, so a particle stays where it was let go.
struct Emitter {
    tp::Engine engine;
    tp::ParticleSystem* ps = nullptr;
    tp::ParticleSim sim;
    std::mt19937 random{3u};

    Emitter() {
        engine.scenes().register_scene({1, "Particles", {[this](tp::Scene& s) {
                                            ps = &s.create_object("jet").add_component<tp::ParticleSystem>();
                                        }}});
        engine.scenes().load_now(1);
        ps->speed = 0.0f;
        ps->lifetime = 10.0f;
        ps->max_particles = 10'000;
    }
    void move_to(glm::vec3 p) { ps->transform().local_position = p; }
    // Flies along +x at `speed` m/s for `seconds`, in frames of dt.
    void fly(float speed, float seconds, float dt) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) {
            move_to(ps->transform().local_position + glm::vec3(speed * dt, 0, 0));
            sim.step(*ps, dt, 1.0f, random);
        }
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (const auto& p : sim.particles()) out.push_back(p.position.x);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(Particles, a_fast_emitter_leaves_an_even_trail_at_any_frame_rate) {
    for (float dt : {1.0f / 60.0f, 0.05f, 0.2f}) {
        SCOPED_TRACE(dt);
        Emitter e;
        e.ps->emission_rate = 60.0f;
        e.sim.step(*e.ps, dt, 1.0f, e.random);  // the start: where it stands
        e.fly(50.0f, 1.0f, dt);
        const std::vector<float> xs = e.xs();
        ASSERT_NEAR(static_cast<float>(xs.size()), 60.0f + 60.0f * dt, 1.5f);
        // Past the start, a particle every 50/60 m; frame by frame they would lie in clumps 50 * dt
        // apart.
        const size_t first = static_cast<size_t>(std::upper_bound(xs.begin(), xs.end(), 1e-3f) - xs.begin());
        ASSERT_GT(xs.size() - first, 55u);
        for (size_t i = first + 1; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i] - xs[i - 1], 50.0f / 60.0f, 0.02f) << i;
        // Each is as old as the time since the emitter passed it.
        const float now_x = e.ps->transform().position().x;
        for (const auto& p : e.sim.particles()) {
            if (p.position.x > 1e-3f) {
                EXPECT_NEAR(p.age, (now_x - p.position.x) / 50.0f, 1e-3f);
            }
        }
    }
}

TEST(Particles, a_teleport_or_a_stop_spreads_nothing) {
    Emitter e;
    e.ps->emission_rate = 100.0f;
    e.sim.step(*e.ps, 0.1f, 1.0f, e.random);
    e.move_to({100, 0, 0});  // a respawn far off
    e.sim.step(*e.ps, 0.1f, 1.0f, e.random);
    for (const auto& p : e.sim.particles()) EXPECT_TRUE(p.position.x == 0.0f || p.position.x == 100.0f);

    // Stopped, it emits nothing, and moving it meanwhile leaves no trail when it plays again.
    const size_t before = e.sim.particles().size();
    e.ps->stop();
    e.fly(20.0f, 0.5f, 0.1f);
    EXPECT_EQ(e.sim.particles().size(), before);
    e.ps->play();
    const float x = e.ps->transform().position().x;
    e.sim.step(*e.ps, 0.1f, 1.0f, e.random);
    for (const auto& p : e.sim.particles()) EXPECT_TRUE(p.position.x <= 100.0f || p.position.x == x);

    // A frame drawn again (no time) changes nothing.
    const size_t n = e.sim.particles().size();
    e.move_to({x + 5, 0, 0});
    e.sim.step(*e.ps, 0.0f, 1.0f, e.random);
    EXPECT_EQ(e.sim.particles().size(), n);
}

TEST(Particles, the_quality_share_scales_the_count_and_the_old_ones_die) {
    Emitter e;
    e.ps->emission_rate = 40.0f;
    e.ps->lifetime = 0.5f;
    for (int i = 0; i < 30; ++i) e.sim.step(*e.ps, 1.0f / 30.0f, 0.5f, e.random);
    // Lifetimes vary down to 0.6 of the set one: after a second only the last 0.5 s can be left.
    EXPECT_LE(e.sim.particles().size(), 11u);
    EXPECT_GE(e.sim.particles().size(), 6u);
    for (const auto& p : e.sim.particles()) EXPECT_LT(p.age, 0.5f);
}

}  // namespace
