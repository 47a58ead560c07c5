// Frame loop and routine costs: one frame of 10,000 components with an update call beside a plain
// loop making the same 10,000 virtual calls; resuming 10,000 routines that each wait 0.5 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

constexpr int kCount = 10000;

struct Counter : tp::Component {
    long n = 0;
    void update() override { benchmark::DoNotOptimize(++n); }
};

struct Plain {
    virtual ~Plain() = default;
    virtual void update() = 0;
};
struct PlainCounter : Plain {
    long n = 0;
    void update() override { benchmark::DoNotOptimize(++n); }
};

void scene_with_counters(tp::Engine& engine) {
    engine.scenes().register_scene({0, "Bench", {[](tp::Scene& s) {
                                        for (int i = 0; i < kCount; ++i)
                                            s.create_object("o").add_component<Counter>();
                                    }}});
    engine.scenes().load_now(0);
    engine.step(1.0 / 60);  // starts
}

void BM_frame_10000_components(benchmark::State& state) {
    tp::Engine engine;
    scene_with_counters(engine);
    // No physics step inside the measured frames: a frame of 1/60 s at time scale 1 would add
    // fixed_update passes, which the plain loop does not make.
    engine.time().fixed_delta_time = 1e9f;
    for (auto _ : state) engine.step(1.0 / 60);
    state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_frame_10000_components);

void BM_plain_loop_10000_virtual_calls(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> owned;
    std::vector<Plain*> list;
    for (int i = 0; i < kCount; ++i) {
        owned.push_back(std::make_unique<PlainCounter>());
        list.push_back(owned.back().get());
    }
    for (auto _ : state)
        for (Plain* p : list) p->update();
    state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_plain_loop_10000_virtual_calls);

// The same virtual calls on the scene's own components: what the frame loop adds beyond memory layout.
void BM_plain_loop_over_the_scene_components(benchmark::State& state) {
    tp::Engine engine;
    scene_with_counters(engine);
    std::vector<tp::Component*> list;
    for (auto& root : engine.scenes().active()->roots()) list.push_back(root->components()[0].get());
    for (auto _ : state)
        for (tp::Component* c : list) c->update();
    state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_plain_loop_over_the_scene_components);

tp::Routine loop_half_second(long& resumes) {
    for (;;) {
        co_await tp::wait_seconds(0.5);
        ++resumes;
    }
}

// Frames of 0.05 s: every routine comes due once every ten frames, so the cost per resume
// includes the frames in which nothing is due.
void BM_routines_10000_waiting_half_a_second(benchmark::State& state) {
    tp::Engine engine;
    tp::Component* owner = nullptr;
    engine.scenes().register_scene(
        {0, "Bench", {[&](tp::Scene& s) { owner = &s.create_object("o").add_component<tp::Component>(); }}});
    engine.scenes().load_now(0);
    engine.time().fixed_delta_time = 1e9f;
    long resumes = 0;
    for (int i = 0; i < kCount; ++i) {
        owner->start_routine(loop_half_second(resumes));
        engine.step(0.5 / kCount);  // spread the due times
    }
    resumes = 0;
    for (auto _ : state) engine.step(0.05);
    // Shown as seconds per resume (with an SI prefix: 120n is 120 ns).
    state.counters["s_per_resume"] = benchmark::Counter(static_cast<double>(resumes),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_routines_10000_waiting_half_a_second);

}  // namespace
