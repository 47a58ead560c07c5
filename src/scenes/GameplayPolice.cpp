// The gameplay scene's police work: the road network from the city's plan, the civilian traffic
// with its looks from the car generator, wired to the driven car, its siren and the camera.
#include <array>
#include <memory>

#include "city/RoadNetwork.h"
#include "flow/carSelection.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/device/Settings.h"
#include "platform/render/Quality.h"
#include "platform/render/Rendering.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/CarController.h"
#include "police/JobMap.h"
#include "police/Jobs.h"
#include "police/Traffic.h"
#include "scenes/CarModels.h"
#include "scenes/City.h"
#include "scenes/GameplayBuild.h"
#include "scenes/SceneUi.h"
#include "vehicles/ControlsSwitcher.h"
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
    b.traffic = &traffic;

    // The jobs: the radio, the beacon over the target, the rules' hooks into the controller.
    tp::GameObject& jo = scene.create_object("Pursuit");
    auto& jobs = jo.add_component<Jobs>();
    jobs.traffic = &traffic;
    jobs.enabled = settings ? settings->jobs : true;
    jobs.seed = static_cast<uint32_t>(copy());
    jobs.player = [cs]() -> tp::GameObject* {
        const bool driving = cs && cs->Player && cs->Player->active_in_hierarchy() && cs->Gameplay &&
                             cs->Gameplay->active_in_hierarchy();
        return driving ? cs->Player : nullptr;
    };
    jobs.tutorial_showing = [cs] { return cs && cs->TutorialObj && cs->TutorialObj->active_in_hierarchy(); };
    jobs.car_in_use = [cs] { return cs ? cs->no : -1; };
    jobs.player_top_speed = [cs] {
        ControlsSwitcher* sw = cs ? cs->switcher() : nullptr;
        return sw && sw->_carController ? sw->_carController->top_speed : 49.0f;
    };
    jobs.suspect_look = suspect_look;
    auto& radio = jo.add_component<tp::AudioSource>();
    radio.volume = 0.7f;
    jobs.radio = &radio;
    jobs.radio_clip = tp::clips::tone("radio", 1250.0f, 0.35f, 0.4f);
    tp::GameObject& beacon = scene.create_object("JobMarker");
    tp::GameObject& beam = beacon.add_child("Beam");
    beam.transform().local_position = {0.0f, 23.5f, 0.0f};  // from over the roof up
    auto& mr = add_mesh(beam, tp::Mesh::cylinder(0.6f, 40.0f, 10), {1.0f, 0.85f, 0.15f, 0.85f}, 1.0f);
    mr.cast_shadows = false;
    jobs.marker = &beacon;
    b.jobs = &jobs;
}

// The job's line in the hint area (where the tutorial's hints show, which it gives way to), its
// result in the same place, and the round map with the arrow and distance: at the left between the
// flight read-out and the reset and siren buttons in landscape, at the right under the hint upright; all
// clear of the view of the road ahead in both orientations.
void build_police_hud(tp::Scene&, GameplayBuild& b) {
    using namespace ui;
    tp::GameObject* hud = b.controller ? b.controller->Gameplay : nullptr;
    if (!hud || !b.jobs || !b.traffic) return;
    auto hint_spot = [](tp::Widget& w) {
        w.anchor(kBottom);
        w.at({0, -24 - 48 - 10}, {500, 60});
        upright(w, kTop, {0, 304}, {640, 60});
    };
    auto line = [&](const char* name, const char* text_name, Color back) -> tp::Text& {
        tp::GameObject& panel = hud->add_child(name);
        hint_spot(panel.add_component<tp::Panel>());
        panel.get_component<tp::Panel>()->color = back;
        auto& t = text(panel, text_name, "", kCentre, {0, 0}, {0, 0}, 22, Color::white(), true);
        t.stretch({10, 4});
        panel.set_active(false);
        return t;
    };
    tp::Text& job = line("JobPanel", "JobText", {0.05f, 0.10f, 0.22f, 0.88f});
    b.jobs->job_panel = job.game_object().parent();
    b.jobs->job_text = &job;
    tp::Text& result = line("JobBanner", "JobBannerText", {0.55f, 0.38f, 0.02f, 0.92f});
    b.jobs->banner = result.game_object().parent();
    b.jobs->banner_text = &result;

    tp::GameObject& map_obj = hud->add_child("JobMap");
    auto& raw = place<tp::RawImage>(map_obj, kTopLeft, {24, 250}, {112, 112});
    upright(raw, kTopRight, {-24, 470}, {150, 150});
    auto& map = map_obj.add_component<JobMap>();
    map.traffic = b.traffic;
    map.jobs = b.jobs;
    map.player = b.jobs->player;
    map.map = &raw;
    // Landscape: beside the map, upright: under it.
    auto& dist =
        text(*hud, "JobDistance", "", kTopLeft, {144, 290}, {110, 34}, 24, {1.0f, 0.85f, 0.2f, 1}, true);
    upright(dist, kTopRight, {-24, 624}, {150, 34});
    map.distance_text = &dist;
}

}  // namespace game
