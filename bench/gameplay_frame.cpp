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

constexpr double kFrame = 1.0 / 60.0;
constexpr double kStep = 0.02;          // the physics rate, 50 Hz
constexpr long kFramesPerRun = 60 * 8;  // then the car goes back to the start
constexpr int kEndlessTank = 1 << 30;    // a bench drive never runs dry

struct TempDir {
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarpeth-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// The gameplay scene past its loading screen, the tutorial done, the gas held, a tank that
// never runs dry.
struct DrivingScene {
    TempDir dir;
    app::GameApp app{app::AppOptions{.data_dir = dir.path, .in_memory_prefs = true}};
    glm::vec3 start{0.0f};

    DrivingScene() {
        app.prefs().set_int("Tutorial", 1);
        app.engine().scenes().load_now(2);
        game::carSelection::of(app.engine())->fuel().TotalFuel = kEndlessTank;
        app.run_seconds(3.2);
        start = game::carSelection::of(app.engine())->Player->transform().position();
        app.engine().input().set_axis("Vertical", 1.0f);
    }
    tp::Rigidbody& body() { return *game::carSelection::of(app.engine())->Player->get_component<tp::Rigidbody>(); }
    void back_to_start() {
        body().transform().set_position(start);
        body().transform().set_euler_angles({0, 0, 0});
        body().set_velocity({0, 0, 0});
        body().set_angular_velocity({0, 0, 0});
        app.run_seconds(1.0);  // under way again
    }
    // One more frame done; every kFramesPerRun frames the car goes back, outside the timing.
    void count_frame(benchmark::State& state, long& frames) {
        if (++frames % kFramesPerRun != 0) return;
        state.PauseTiming();
        back_to_start();
        state.ResumeTiming();
    }
    tp::PhysicsWorld& world() { return *app.engine().scenes().active()->system<tp::PhysicsWorld>(); }
};

double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Bullet alone on the scene's own world for one frame's worth of steps: the baseline's loop body.
void bullet_frame(tp::PhysicsWorld& world, double& owed) {
    owed += kFrame;
    while (owed >= kStep - 1e-9) {
        owed -= kStep;
        world.raw_step(static_cast<float>(kStep));
    }
}

// The ratio measured inside one process on one world: short blocks of whole frames and of Bullet
// alone, alternating, so both sides see the same machine (a shared machine's noise otherwise moves
// the two benchmarks apart). The median of the blocks' ratios.
double ratio_vs_bullet_alone(DrivingScene& scene) {
    constexpr int kRounds = 41;
    constexpr int kFramesPerBlock = 40;
    std::vector<double> ratios;
    double owed = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        scene.back_to_start();
        double t0 = thread_cpu_us();
        for (int i = 0; i < kFramesPerBlock; ++i) scene.app.step(kFrame);
        const double game = thread_cpu_us() - t0;
        t0 = thread_cpu_us();
        for (int i = 0; i < kFramesPerBlock; ++i) bullet_frame(scene.world(), owed);
        const double bullet = thread_cpu_us() - t0;
        if (bullet > 0.0) ratios.push_back(game / bullet);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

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
