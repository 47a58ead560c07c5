// The police work's costs: the traffic's AI for 30 cars (one fixed step, no physics), a route
// across the city, and a whole gameplay frame while driving with no traffic, the quality level's
// 24 cars and 30 cars with a pursuit on, each beside Bullet alone stepping the same world (the
// counter ratio_vs_bullet, measured inside the run as bench/gameplay_frame.cpp does).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>
#include <time.h>

#include "GameplayBench.h"
#include "app/GameApp.h"
#include "city/CityPlan.h"
#include "city/RoadNetwork.h"
#include "flow/FuelTank.h"
#include "flow/carSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "police/Jobs.h"
#include "police/Traffic.h"
#include "scenes/GameplayBuild.h"

namespace {

using namespace bench;

// The gameplay scene past its loading screen with `cars` of traffic (and a pursuit when asked),
// the gas held down the start avenue, put back at the start every 8 s outside the timing.
struct PoliceScene : DrivingScene {
    PoliceScene(int cars, bool with_pursuit)
        : DrivingScene("{\"traffic\": " + std::to_string(cars) + ", \"jobs\": \"off\"}",
                       [this, with_pursuit] {
                           game::Jobs* jobs = game::Jobs::of(app.engine());
                           if (with_pursuit && jobs && jobs->state() != game::Jobs::State::Active)
                               jobs->start_job(game::Jobs::Kind::Pursuit);
                       }) {
        back_to_start();
    }
};

// One fixed step of the traffic's AI for 30 cars round a moving police car: lanes, gaps,
// junctions, the siren, spawning and taking away. Per frame it runs 50/60 of this.
void BM_traffic_30_cars(benchmark::State& state) {
    PoliceScene scene(30, false);
    game::Traffic& traffic = *game::Traffic::of(scene.app.engine());
    double driven = 0.0;
    // New cars come two tries every half second out of view: drive on until all 30 are there,
    // the car put back on the start avenue every 8 s of driving so that it stays in the city.
    auto drive = [&](double seconds) {
        scene.app.run_seconds(seconds);
        driven += seconds;
        if (driven < 8.0) return;
        scene.back_to_start();
        driven = 0.0;
    };
    auto fill = [&] {
        for (int i = 0; i < 120 && traffic.cars().size() < 30; ++i) drive(0.5);
    };
    fill();
    long frames = 0;
    double cars = 0.0;
    for (auto _ : state) {
        traffic.fixed_update();
        cars += static_cast<double>(traffic.cars().size());
        if (++frames % 50 == 0) {  // the world moves on now and then, outside the timing
            state.PauseTiming();
            drive(0.2);
            fill();
            state.ResumeTiming();
        }
    }
    state.counters["cars"] = cars / static_cast<double>(std::max<long>(1, frames));  // on average
    state.SetLabel("budget 1 ms/frame");
}
BENCHMARK(BM_traffic_30_cars)->Unit(benchmark::kMicrosecond);

// A route between two random street points of the city (A* over its street lanes).
void BM_route_across_the_city(benchmark::State& state) {
    const game::RoadNetwork net(game::plan_city(game::kCitySeed).roads);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-180.0f, 180.0f);
    std::vector<std::pair<glm::vec2, glm::vec2>> pairs;
    for (int i = 0; i < 256; ++i) pairs.push_back({{u(rng), u(rng)}, {u(rng), u(rng)}});
    size_t i = 0;
    float total = 0.0f;
    for (auto _ : state) {
        float len = 0.0f;
        benchmark::DoNotOptimize(net.route(pairs[i].first, pairs[i].second, &len));
        total += len;
        i = (i + 1) % pairs.size();
    }
    state.counters["lanes"] = static_cast<double>(net.lanes().size());
    state.counters["mean_m"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_route_across_the_city)->Unit(benchmark::kMicrosecond);

// A whole gameplay frame while driving: arg 0 no traffic, 24 the top quality level's, 30 with a
// pursuit on; ratio_vs_bullet beside Bullet alone on the same bodies.
void BM_gameplay_frame_with_traffic(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    PoliceScene scene(cars, cars >= 30);
    double still = 0.0;
    const double ratio = ratio_vs_bullet_alone(scene, &still);
    scene.back_to_start();
    long frames = 0;
    for (auto _ : state) {
        scene.app.step(kFrame);
        scene.count_frame(state, frames);
    }
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio_vs_bullet"] = ratio;
    state.counters["ratio_vs_still"] = still;
    state.counters["bodies"] = static_cast<double>(scene.world().body_count());
}
BENCHMARK(BM_gameplay_frame_with_traffic)->Arg(0)->Arg(24)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
