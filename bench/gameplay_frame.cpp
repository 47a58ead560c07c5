// One headless frame of the gameplay scene while the car drives down the start avenue (physics,
// triggers, every component, the HUD's state), beside stepping the same Bullet world alone for the
// same frames. The ratio of the two is the cost of our layer and the game on top of the physics;
// the frame's share of 16.7 ms is what a player at 60 frames per second would feel.
// Every 8 s of driving the car is put back at the start (outside the timing), so every sample is a
// car on the road in the city. The frame's counter ratio_vs_bullet is the same ratio measured
// inside the run, alternating the two on one world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>

#include "GameplayBench.h"
#include "app/GameApp.h"
#include "flow/FuelTank.h"
#include "flow/carSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/Scenes.h"

namespace {

using namespace bench;

void BM_gameplay_frame_while_driving(benchmark::State& state) {
    DrivingScene scene;
    const double ratio = ratio_vs_bullet_alone(scene);
    scene.back_to_start();
    long frames = 0;
    double speed_sum = 0.0;
    for (auto _ : state) {
        scene.app.step(kFrame);
        speed_sum += scene.body().speed();
        scene.count_frame(state, frames);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["mean_speed"] = speed_sum / static_cast<double>(frames);
    state.counters["ratio_vs_bullet"] = ratio;
    state.SetLabel("budget 16.7 ms/frame");
}
BENCHMARK(BM_gameplay_frame_while_driving)->Unit(benchmark::kMicrosecond);

// The same world, the car rolling at speed, stepped by Bullet alone at the rate a frame would
// step it: 50 physics steps for every 60 frames.
void BM_bullet_world_alone_same_frames(benchmark::State& state) {
    DrivingScene scene;
    scene.back_to_start();
    tp::PhysicsWorld& world = scene.world();
    double owed = 0.0;
    long frames = 0;
    for (auto _ : state) {
        bullet_frame(world, owed);
        scene.count_frame(state, frames);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_bullet_world_alone_same_frames)->Unit(benchmark::kMicrosecond);

// Building the whole scene at once (every stage, then going live), for the background load's
// budget: the menu's loader spreads the same work over one stage a frame.
void BM_gameplay_scene_build(benchmark::State& state) {
    TempDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path, .in_memory_prefs = true});
    for (auto _ : state) app.engine().scenes().load_now(2);
    state.counters["stages"] = static_cast<double>(game::gameplay_scene_definition().stages.size());
}
BENCHMARK(BM_gameplay_scene_build)->Unit(benchmark::kMillisecond);

}  // namespace
