// The gameplay scene's police work: the road network from the city's plan, the civilian traffic
// with its looks from the car generator, wired to the driven car, its siren and the camera.
#include <array>
#include <memory>

#include "city/RoadNetwork.h"
#include "flow/carSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Settings.h"
#include "platform/render/Quality.h"
#include "police/Traffic.h"
#include "scenes/CarModels.h"
#include "scenes/GameplayBuild.h"
#include "vehicles/policeSirens.h"

namespace game {

namespace {

using tp::Color;

// Civilian paints: greys, dark blues and greens, a red, a cream; taxis yellow, buses in the
// city's blue. Never the police cars' black-and-white.
const std::array<Color, 8> kPaints{{{0.62f, 0.64f, 0.66f, 1},
                                    {0.18f, 0.22f, 0.35f, 1},
                                    {0.55f, 0.12f, 0.10f, 1},
                                    {0.20f, 0.36f, 0.24f, 1},
                                    {0.86f, 0.82f, 0.70f, 1},
                                    {0.35f, 0.30f, 0.27f, 1},
                                    {0.40f, 0.55f, 0.70f, 1},
                                    {0.80f, 0.80f, 0.82f, 1}}};

std::vector<Traffic::Look> civilian_looks() {
    std::vector<Traffic::Look> looks;
    auto add = [&](const char* kind, CivilianKind k, Color c) {
        CivilianCar car = civilian_car(k, c);
        looks.push_back({kind, car.mesh, car.size});
    };
    for (size_t i = 0; i < kPaints.size(); ++i)
        add(i % 2 ? "hatchback" : "saloon", i % 2 ? CivilianKind::Hatchback : CivilianKind::Saloon,
            kPaints[i]);
    add("van", CivilianKind::Van, {0.92f, 0.92f, 0.90f, 1});
    add("van", CivilianKind::Van, {0.25f, 0.35f, 0.55f, 1});
    add("taxi", CivilianKind::Taxi, {0.98f, 0.78f, 0.10f, 1});
    add("taxi", CivilianKind::Taxi, {0.98f, 0.78f, 0.10f, 1});
    add("bus", CivilianKind::Bus, {0.10f, 0.38f, 0.72f, 1});
    return looks;
}

// Cars kept in the city at each quality level (1 lowest).
int cars_for_quality(int level) {
    constexpr std::array<int, 5> kCars{0, 6, 10, 16, 24};
    return kCars[static_cast<size_t>(std::clamp(level, 1, 4))];
}

}  // namespace

Traffic::Look suspect_look(int level) {
    // Bright and low, unlike anything else in the streets: lime, magenta, orange, then red.
    constexpr std::array<Color, 4> kBright{{{0.55f, 0.95f, 0.10f, 1},
                                            {0.95f, 0.10f, 0.75f, 1},
                                            {1.0f, 0.45f, 0.0f, 1},
                                            {0.95f, 0.05f, 0.05f, 1}}};
    CivilianCar car =
        civilian_car(CivilianKind::Sports, kBright[static_cast<size_t>(level) % kBright.size()]);
    return {"suspect", car.mesh, car.size};
}

void build_police(tp::Scene& scene, GameplayBuild& b) {
    auto network = std::make_shared<const RoadNetwork>(b.city.roads);
    const tp::Settings* settings = scene.engine().services().settings;
    carSelection* cs = b.controller;
    tp::GameObject* camera = b.follow_camera;

    tp::GameObject& o = scene.create_object("Traffic");
    auto& traffic = o.add_component<Traffic>();
    traffic.network = network;
    traffic.looks = civilian_looks();
    const int wanted = settings ? settings->traffic : -1;
    traffic.count = wanted >= 0 ? wanted : cars_for_quality(tp::quality_level(scene.engine()));
    // Its own stream, drawn from a copy of the run's: the same seed gives the same traffic, and
    // nothing else that draws from the run's stream sees a change.
    std::mt19937 copy = scene.engine().random();
    traffic.seed = static_cast<uint32_t>(copy());
    traffic.player = [cs]() -> tp::GameObject* {
        return cs && cs->Player && cs->Player->active_in_hierarchy() ? cs->Player : nullptr;
    };
    traffic.siren_on = [cs] { return cs && cs->policeSirens && cs->policeSirens->moop_enabled; };
    traffic.view = [camera]() -> tp::Transform* { return camera ? &camera->transform() : nullptr; };
    b.network = network;
}

}  // namespace game
