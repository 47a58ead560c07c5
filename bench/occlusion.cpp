// The occlusion buffer's cost per frame: a street-level view over a grid of 240 building bodies
// (each with two window gaps on its street faces) added to a 320x180 buffer, as the renderer adds
// its occluders, with the view's pixels known (the gaps cut at GL's samples) and without; then the
// tests of 2000 boxes behind them. Figures are CPU time per frame; pin to two cores for a
// phone-class reading (taskset -c 0,1).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/OcclusionBuffer.h"

namespace {

constexpr float kNear = 0.3f, kFar = 600.0f;

struct Body {
    glm::mat4 model;
    glm::vec3 size;
    std::vector<tp::OccluderGap> gaps;
};

// Blocks 30 m apart on a grid, 8 to 40 m tall, each turned a little, with two window rows.
std::vector<Body> city() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> height(8.0f, 40.0f), turn(-0.2f, 0.2f);
    std::vector<Body> out;
    for (int gx = -8; gx < 8; ++gx)
        for (int gz = 1; gz <= 15; ++gz) {
            Body b;
            b.size = {18.0f, height(rng), 18.0f};
            b.model = glm::rotate(glm::translate(glm::mat4(1.0f), {gx * 30.0f + 15.0f, 0.0f, -gz * 30.0f}),
                                  turn(rng), {0, 1, 0});
            const glm::vec3 h = b.size * 0.5f;
            for (float side : {-1.0f, 1.0f}) {
                tp::OccluderGap g;
                g.axis = 2;
                g.facing = side;
                g.lo = {-h.x + 2.0f, 3.0f, side * h.z};
                g.hi = {h.x - 2.0f, 4.0f, side * h.z};
                b.gaps.push_back(g);
            }
            out.push_back(std::move(b));
        }
    return out;
}

void run(benchmark::State& state, glm::ivec2 view_pixels) {
    const std::vector<Body> bodies = city();
    const glm::vec3 eye{0.0f, 2.0f, 0.0f};
    const glm::mat4 view_proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, kNear, kFar) *
                                glm::lookAt(eye, eye + glm::vec3(0.2f, -0.05f, -1.0f), glm::vec3(0, 1, 0));
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-240.0f, 240.0f), z(-450.0f, -10.0f);
    std::vector<glm::vec3> probes;
    for (int i = 0; i < 2000; ++i) probes.push_back({x(rng), 0.0f, z(rng)});
    tp::OcclusionBuffer buffer;
    int hidden = 0;
    for (auto _ : state) {
        buffer.begin(view_proj, eye, kNear, kFar, 320, 180, view_pixels);
        for (const Body& b : bodies) buffer.add_box(b.model, {0.0f, b.size.y * 0.5f, 0.0f}, b.size, b.gaps);
        hidden = 0;
        for (const glm::vec3& p : probes) hidden += buffer.hidden(p, p + glm::vec3(2.0f, 1.5f, 4.0f)) ? 1 : 0;
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["occluders"] = buffer.occluders();
    state.counters["hidden"] = hidden;
    // The buffer itself, summed: a change that moves a pixel's depth shows here.
    double sum = 0.0;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) sum += buffer.at(x, y);
    state.counters["depth_sum"] = sum;
}

void BM_occlusion_frame_view_pixels_known(benchmark::State& state) {
    run(state, {1280, 720});
}
void BM_occlusion_frame_every_pixel_a_gap_touches(benchmark::State& state) {
    run(state, {0, 0});
}
BENCHMARK(BM_occlusion_frame_view_pixels_known)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_occlusion_frame_every_pixel_a_gap_touches)->Unit(benchmark::kMicrosecond);

}  // namespace
