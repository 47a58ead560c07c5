// What the gameplay benchmarks share: a scratch data folder, the frame and physics rates, thread
// CPU time, the driven gameplay scene, and the in-process ratio of whole gameplay frames to Bullet
// alone on the same world. Depends on: the app, the gameplay controller, platform physics.
// Header-only: bench/ builds each .cpp as its own program.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "flow/FuelTank.h"
#include "flow/carSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace bench {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kStep = 0.02;          // the physics rate, 50 Hz
constexpr long kFramesPerRun = 60 * 8;  // then the car goes back to the start
constexpr int kEndlessTank = 1 << 30;   // a bench drive never runs dry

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

// The gameplay scene past its loading screen, the tutorial done, the gas held, a tank that never
// runs dry; put back at the start every kFramesPerRun frames outside the timing. `on_restart` runs
// each time the car is put back, before it gets under way again.
struct DrivingScene {
    TempDir dir;
    app::GameApp app;
    glm::vec3 start{0.0f};
    std::function<void()> on_restart;

    explicit DrivingScene(std::optional<std::string> settings_json = std::nullopt,
                          std::function<void()> restart = {})
        : app(app::AppOptions{
              .data_dir = dir.path, .settings_json = std::move(settings_json), .in_memory_prefs = true}),
          on_restart(std::move(restart)) {
        app.prefs().set_int("Tutorial", 1);
        app.engine().scenes().load_now(2);
        game::carSelection::of(app.engine())->fuel().TotalFuel = kEndlessTank;
        app.run_seconds(3.2);
        start = game::carSelection::of(app.engine())->Player->transform().position();
        app.engine().input().set_axis("Vertical", 1.0f);
    }
    tp::Rigidbody& body() {
        return *game::carSelection::of(app.engine())->Player->get_component<tp::Rigidbody>();
    }
    void back_to_start() {
        body().transform().set_position(start);
        body().transform().set_euler_angles({0, 0, 0});
        body().set_velocity({0, 0, 0});
        body().set_angular_velocity({0, 0, 0});
        if (on_restart) on_restart();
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

inline double thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Bullet alone on the scene's own world for one frame's worth of steps: the baseline's loop body.
inline void bullet_frame(tp::PhysicsWorld& world, double& owed) {
    owed += kFrame;
    while (owed >= kStep - 1e-9) {
        owed -= kStep;
        world.raw_step(static_cast<float>(kStep));
    }
}

// The ratio measured inside one process on one world: short blocks of whole frames and of Bullet
// alone, alternating, so both sides see the same machine (a shared machine's noise otherwise moves
// the two benchmarks apart). The median of the blocks' ratios. A scene has `app`, `world()` and
// `back_to_start()`.
// Bullet alone steps the same bodies as the frames did: what the frames move (the traffic's
// kinematic bodies, the colliders that follow the driven car) is put each frame where the game had
// it in the same frame of the block before, so Bullet moves it through its broadphase as then. `still`, when
// given, gets the ratio against Bullet with the kinematic bodies left standing where the block ended (cheaper
// for Bullet: standing bodies go to its broadphase's fixed set), as this bench measured at first.
template <typename Scene>
double ratio_vs_bullet_alone(Scene& scene, double* still = nullptr) {
    constexpr int kRounds = 41;
    constexpr int kFramesPerBlock = 40;
    std::vector<double> ratios, still_ratios;
    std::vector<std::vector<tp::PhysicsWorld::RawPose>> poses(kFramesPerBlock);
    double owed = 0.0;
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    for (int round = 0; round < kRounds; ++round) {
        scene.back_to_start();
        tp::PhysicsWorld& world = scene.world();
        double t0 = thread_cpu_us();
        for (int i = 0; i < kFramesPerBlock; ++i) {
            scene.app.step(kFrame);
            world.raw_moving_poses(poses[static_cast<size_t>(i)]);
        }
        const double game = thread_cpu_us() - t0;
        auto replayed = [&] {
            const double t = thread_cpu_us();
            for (int i = 0; i < kFramesPerBlock; ++i) {
                world.raw_set_poses(poses[static_cast<size_t>(i)]);
                bullet_frame(world, owed);
            }
            return thread_cpu_us() - t;
        };
        auto standing = [&] {
            const double t = thread_cpu_us();
            for (int i = 0; i < kFramesPerBlock; ++i) bullet_frame(world, owed);
            return thread_cpu_us() - t;
        };
        // With both, each goes first in every other round: the first after the game's frames
        // finds less of Bullet's state in the caches.
        double bullet = 0.0, stood = 0.0;
        if (!still || round % 2 == 0) {
            bullet = replayed();
            if (still) stood = standing();
        } else {
            stood = standing();
            bullet = replayed();
        }
        if (bullet > 0.0) ratios.push_back(game / bullet);
        if (stood > 0.0) still_ratios.push_back(game / stood);
    }
    if (still) *still = median(still_ratios);
    return median(ratios);
}

}  // namespace bench
