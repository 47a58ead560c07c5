// What the gameplay benchmarks share: a scratch data folder, the frame and physics rates, thread
// CPU time, and the in-process ratio of whole gameplay frames to Bullet alone on the same world.
// Depends on: platform physics. Header-only: bench/ builds each .cpp as its own program.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>
#include <time.h>

#include "platform/physics/PhysicsWorld.h"

namespace bench {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kStep = 0.02;  // the physics rate, 50 Hz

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
template <typename Scene>
double ratio_vs_bullet_alone(Scene& scene) {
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

}  // namespace bench
