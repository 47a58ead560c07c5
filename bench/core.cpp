// Frame loop and routine costs: one frame of 1,000, 10,000 and 100,000 components with an update
// call, each beside a plain loop making the same number of virtual calls on objects of the same
// size; resuming 10,000 and 100,000 routines that each wait 0.5 s; unloading a scene of 100,000
// components that each have a routine and a scheduled call, against ten times 10,000 (linear
// unloading gives a ratio near 1). bench/ratios.sh runs them interleaved and prints the ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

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

void per_frame(benchmark::State& state, int count) {
    state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["s_per_component"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void scene_with_counters(tp::Engine& engine, int count) {
    engine.scenes().register_scene({0, "Bench", {[count](tp::Scene& s) {
                                        for (int i = 0; i < count; ++i)
                                            s.create_object("o").add_component<Counter>();
                                    }}});
    engine.scenes().load_now(0);
    engine.step(1.0 / 60);  // starts
}

template <int kCount>
void BM_frame(benchmark::State& state) {
    tp::Engine engine;
    scene_with_counters(engine, kCount);
    // No physics step inside the measured frames: a frame of 1/60 s at time scale 1 would add
    // fixed_update passes, which the plain loop does not make.
    engine.time().fixed_delta_time = 1e9f;
    for (auto _ : state) engine.step(1.0 / 60);
    per_frame(state, kCount);
}
void BM_frame_1000_components(benchmark::State& s) { BM_frame<1000>(s); }
void BM_frame_10000_components(benchmark::State& s) { BM_frame<10000>(s); }
void BM_frame_100000_components(benchmark::State& s) { BM_frame<100000>(s); }
BENCHMARK(BM_frame_1000_components);
BENCHMARK(BM_frame_10000_components);
BENCHMARK(BM_frame_100000_components);

// kInlined: the calls made non-virtual, so the compiler inlines them (what it made of the plain
// loop before the file was built without devirtualisation): the floor of any loop that touches
// each object once.
template <int kCount, bool kInlined = false>
void BM_plain_loop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainCounter>> owned;
    std::vector<PlainCounter*> list;
    for (int i = 0; i < kCount; ++i) {
        owned.push_back(std::make_unique<PlainCounter>());
        list.push_back(owned.back().get());
    }
    for (auto _ : state)
        for (PlainCounter* p : list) {
            if constexpr (kInlined)
                p->PlainCounter::update();
            else
                static_cast<Plain*>(p)->update();
        }
    per_frame(state, kCount);
}
void BM_inlined_loop_10000_calls(benchmark::State& s) { BM_plain_loop<10000, true>(s); }
BENCHMARK(BM_inlined_loop_10000_calls);
void BM_plain_loop_1000_virtual_calls(benchmark::State& s) { BM_plain_loop<1000>(s); }
void BM_plain_loop_10000_virtual_calls(benchmark::State& s) { BM_plain_loop<10000>(s); }
void BM_plain_loop_100000_virtual_calls(benchmark::State& s) { BM_plain_loop<100000>(s); }
BENCHMARK(BM_plain_loop_1000_virtual_calls);
BENCHMARK(BM_plain_loop_10000_virtual_calls);
BENCHMARK(BM_plain_loop_100000_virtual_calls);

// The same virtual calls on the scene's own components: what the frame loop adds beyond memory layout.
void BM_plain_loop_over_the_scene_components(benchmark::State& state) {
    constexpr int kCount = 10000;
    tp::Engine engine;
    scene_with_counters(engine, kCount);
    std::vector<tp::Component*> list;
    for (auto& root : engine.scenes().active()->roots()) list.push_back(root->components()[0].get());
    for (auto _ : state)
        for (tp::Component* c : list) c->update();
    per_frame(state, kCount);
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
template <int kCount>
void BM_routines(benchmark::State& state) {
    tp::Engine engine;
    tp::Component* owner = nullptr;
    engine.scenes().register_scene(
        {0, "Bench", {[&](tp::Scene& s) { owner = &s.create_object("o").add_component<tp::Component>(); }}});
    engine.scenes().load_now(0);
    engine.time().fixed_delta_time = 1e9f;
    long resumes = 0;
    // Due times spread over the half second, a hundred routines a frame.
    constexpr int kBatch = 100;
    for (int i = 0; i < kCount; ++i) {
        owner->start_routine(loop_half_second(resumes));
        if (i % kBatch == kBatch - 1) engine.step(0.5 * kBatch / kCount);
    }
    resumes = 0;
    for (auto _ : state) engine.step(0.05);
    // Shown as seconds per resume (with an SI prefix: 120n is 120 ns).
    state.counters["s_per_resume"] = benchmark::Counter(static_cast<double>(resumes),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_routines_10000_waiting_half_a_second(benchmark::State& s) { BM_routines<10000>(s); }
void BM_routines_100000_waiting_half_a_second(benchmark::State& s) { BM_routines<100000>(s); }
BENCHMARK(BM_routines_10000_waiting_half_a_second);
BENCHMARK(BM_routines_100000_waiting_half_a_second);

tp::Routine wait_long() { co_await tp::wait_seconds(1e6); }

// The wall time of unloading a scene of `count` owners, each with a waiting routine and a pending
// call (the scene's build and first frame are not counted).
double unload_seconds(int count) {
    tp::Engine engine;
    engine.scenes().register_scene({0, "Owners", {[count](tp::Scene& s) {
                                        for (int i = 0; i < count; ++i) {
                                            auto& c = s.create_object("o").add_component<tp::Component>();
                                            c.start_routine(wait_long());
                                            c.invoke("Later", 1e6, [] {});
                                        }
                                    }}});
    engine.scenes().register_scene({1, "Empty", {[](tp::Scene&) {}}});
    engine.scenes().load_now(0);
    engine.step(1.0 / 60);
    const auto t0 = std::chrono::steady_clock::now();
    engine.scenes().load_now(1);
    engine.step(1.0 / 60);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration unloads 100,000 owners and 10,000, alternately; the time shown is the larger
// unload's, and ratio_vs_10k_times_ten its time over ten times the smaller one's.
void BM_unload_100000_owners(benchmark::State& state) {
    double large = 0, small = 0;
    for (auto _ : state) {
        const double l = unload_seconds(100000);
        small += unload_seconds(10000);
        large += l;
        state.SetIterationTime(l);
    }
    state.counters["ratio_vs_10k_times_ten"] = small > 0 ? large / (10 * small) : 0;
}
BENCHMARK(BM_unload_100000_owners)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
