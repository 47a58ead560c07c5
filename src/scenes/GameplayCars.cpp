// The seven player vehicles of the gameplay scene. Each is one object that carries a car (wheels,
// car controller, its input and engine audio) and an aeroplane (flight model, its input, engine and
// wind audio, control surfaces, propeller), wings that unfold with the "WingsOn" clip and fold with
// "WingsOff", a boost flame, two extra cameras, a light bar with blinking red and blue flares and a
// siren, and its ControlsSwitcher. Everything a car is comes from the car table (CarTable.h), which
// the garage draws from too, so the car picked there is the one that drives here.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Animation.h"
#include "platform/render/Mesh.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/AeroplaneAudio.h"
#include "platform/vehicle/AeroplaneControlSurfaceAnimator.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AeroplanePropellerAnimator.h"
#include "platform/vehicle/AeroplaneUserControl2Axis.h"
#include "platform/vehicle/CarAudio.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarUserControl.h"
#include "scenes/CarModels.h"
#include "scenes/GameplayBuild.h"
#include "vehicles/ControlsSwitcher.h"
#include "vehicles/VehicleEffects.h"
#include "vehicles/policeSirens.h"
#include "vehicles/turbines.h"

namespace game {

namespace {

using glm::vec3;
using tp::Color;
using tp::GameObject;

constexpr float kFoldedWing = 0.04f;       // share of the span while folded
constexpr float kWingSpan = 3.2f;          // metres each side
constexpr float kWingClipSeconds = 0.8f;
constexpr float kCruisePower = 17.0f;      // the boost button alternates 17 and 20
constexpr float kSuspension = 0.3f;        // metres of travel on the road
constexpr float kSillHeight = 0.15f;       // the drawn body's sills above the car's origin
constexpr float kHullFriction = 0.3f;      // the body slides along a wall rather than sticking
constexpr float kDownforce = 0.15f;        // units/s² per unit/s, pressing the car onto the road
constexpr float kLightBarWidth = 1.2f;     // metres
constexpr float kAileronDegrees = 30.0f;   // the control surfaces' full throw
constexpr float kRudderDegrees = 30.0f;
constexpr float kElevatorDegrees = 25.0f;
constexpr float kPlaneCeiling = 320.0f;    // metres: the aeroplane climbs no higher

GameObject& part(GameObject& parent, std::string name, vec3 at, tp::MeshPtr mesh, Color color, float emission = 0) {
    GameObject& o = parent.add_child(std::move(name));
    o.transform().local_position = at;
    add_mesh(o, std::move(mesh), color, emission);
    return o;
}

// The wings' pose at t (0 folded .. 1 spread): each wing grows out from the body side.
// The cars' sounds are made in code and the same for all seven: made once a run, on the engine.
struct CarSounds {
    explicit CarSounds(tp::Engine&) {}
    std::map<std::string, tp::AudioClipPtr> made;
};
tp::AudioClipPtr sound(const GameObject& car, const std::string& name, const std::function<tp::AudioClipPtr()>& make) {
    tp::AudioClipPtr& clip = car.scene().engine().run_state<CarSounds>().made[name];
    if (!clip) clip = make();
    return clip;
}

void pose_wings(GameObject& car, float spread) {
    const float s = kFoldedWing + (1.0f - kFoldedWing) * spread;
    for (const char* name : {"WingLeft", "WingRight"}) {
        if (GameObject* w = car.find_child(name)) {
            const float side = w->name == std::string("WingLeft") ? -1.0f : 1.0f;
            w->transform().local_scale = {s, 1.0f, 1.0f};
            w->transform().local_position.x = side * (0.9f + kWingSpan * s / 2);
        }
    }
    if (GameObject* tail = car.find_child("TailFin")) tail->transform().local_scale = {1.0f, std::max(spread, 0.05f), 1.0f};
}

void build_wings(GameObject& car, const CarSettings& model, tp::ControlSurfaceType /*unused*/,
                 tp::AeroplaneControlSurfaceAnimator& surfaces) {
    const float y = model.frame_size().y * 0.5f + 0.1f;
    for (const char* name : {"WingLeft", "WingRight"}) {
        const bool left = std::string(name) == "WingLeft";
        GameObject& w = part(car, name, {0, y, -0.1f}, wing_panel_mesh(kWingSpan, 1.5f, left, model.wings.color), Color::white());
        // The aileron hangs on the trailing edge, out towards the tip.
        GameObject& aileron = part(w, std::string(name) + "Aileron", {left ? -0.35f : 0.35f, 0.02f, -0.92f},
                                   tp::Mesh::box({kWingSpan * 0.5f, 0.04f, 0.28f}), model.shape.body);
        surfaces.surfaces.push_back({&aileron, tp::ControlSurfaceType::Aileron, left ? kAileronDegrees : -kAileronDegrees});
    }
    GameObject& tail = part(car, "TailFin", {0, model.frame_size().y * 0.5f + 0.6f, -model.frame_size().z * 0.5f + 0.4f},
                            fin_panel_mesh(0.9f, 0.8f, model.wings.color), Color::white());
    GameObject& rudder = part(tail, "Rudder", {0, -0.05f, -0.5f}, tp::Mesh::box({0.06f, 0.7f, 0.22f}), model.shape.body);
    surfaces.surfaces.push_back({&rudder, tp::ControlSurfaceType::Rudder, kRudderDegrees});
    GameObject& elevator = part(car, "Elevator", {0, model.frame_size().y * 0.5f + 0.05f, -model.frame_size().z * 0.5f},
                                tp::Mesh::box({1.8f, 0.05f, 0.3f}), model.shape.body);
    surfaces.surfaces.push_back({&elevator, tp::ControlSurfaceType::Elevator, kElevatorDegrees});
    pose_wings(car, 0.0f);
}

void build_light_bar(GameObject& car, const PoliceCarShape& shape, int index, policeSirens& sirens) {
    GameObject& bar = sirens.game_object();
    // On the roof, clear of it, so the flares show from the chase camera behind and above.
    bar.transform().local_position = {0, kSillHeight + shape.roof_y() + 0.04f, shape.bar_z()};
    add_mesh(bar, light_bar_mesh(kLightBarWidth), Color::white());
    // Ids 1..6 pick the blink pattern; more flares for the patterns with more groups.
    sirens.vehicleID = index % 6 + 1;
    const int flares = sirens.vehicleID <= 2 ? 4 : sirens.vehicleID <= 4 ? 6 : 8;
    for (int f = 0; f < flares; ++f) {
        const bool red = f % 2 == 0;
        const float x = -0.5f + static_cast<float>(f) / static_cast<float>(flares - 1);
        GameObject& o = bar.add_child("Flare" + std::to_string(f));
        o.transform().local_position = {x, kBarHeight + 0.06f, 0};
        auto& flare = o.add_component<tp::LightFlare>();
        flare.color = red ? Color{1.0f, 0.1f, 0.1f, 1} : Color{0.15f, 0.35f, 1.0f, 1};
        flare.brightness = red ? sirens.brightness : 0.0f;  // red and blue take turns
        flare.size = 1.1f;
        sirens.Sirens.push_back(&flare);
    }
    auto& siren = bar.add_component<tp::AudioSource>();
    siren.clip = sound(car, "siren", [] { return tp::clips::siren("siren"); });
    siren.loop = true;
    siren.volume = 0.17f;  // some 5 dB under the engine at full gas
    siren.spatial_blend = 1.0f;
    siren.max_distance = 200.0f;
    (void)car;
}

}  // namespace

namespace {

// Body: the drawn shell and its collider, low enough that the wheels carry it.
GameObject& build_body(GameObject& car, const CarSettings& model, const PoliceCarShape& shape, int index, float body_y) {
    GameObject& body = part(car, "Body", {0, kSillHeight, 0}, police_car_mesh(index), Color::white());
    body.get_component<tp::MeshRenderer>()->material.texture = police_livery(index);
    auto& shadow = car.add_component<tp::BlobShadow>();
    shadow.size = {shape.size.x + 0.5f, shape.size.z + 0.6f};
    auto& rb = car.add_component<tp::Rigidbody>();
    rb.set_mass(model.engine.mass);
    rb.set_center_of_mass({0, 0.1f, 0});
    auto& hull = car.add_component<tp::BoxCollider>();
    hull.size = model.frame_size() + vec3{0, model.frame.cabin_height, 0};
    hull.center = {0, body_y + model.frame.cabin_height * 0.5f, 0};
    hull.friction = kHullFriction;
    return body;
}

// Wheels: colliders at the top of their travel, meshes posed from them by the controller; the
// car's input and engine sound.
tp::CarController& build_car_drive(GameObject& car, GameObject& body, const CarSettings& model,
                                   const PoliceCarShape& shape, float body_y, GameObject* listener) {
    auto& controller = car.add_component<tp::CarController>();
    controller.top_speed = model.engine.top_speed;
    controller.full_torque = model.engine.full_torque;
    controller.downforce = kDownforce;
    controller.body_parts = {&body};
    auto& switcher_wheels = controller.wheel_colliders;
    const float wx = shape.wheel_x();
    const float wz = shape.wheel_z();
    const vec3 corners[4] = {{-wx, 0.0f, wz}, {wx, 0.0f, wz}, {-wx, 0.0f, -wz}, {wx, 0.0f, -wz}};
    const auto wheel_mesh = police_wheel_mesh(model.shape.wheel_radius);
    for (size_t w = 0; w < 4; ++w) {
        GameObject& wheel = car.add_child("Wheel" + std::to_string(w));
        wheel.transform().local_position = corners[w] + vec3{0, body_y, 0};
        auto& wc = wheel.add_component<tp::WheelCollider>();
        wc.set_radius(model.shape.wheel_radius);
        wc.set_suspension_distance(kSuspension);
        switcher_wheels[w] = &wc;
        GameObject& mesh = car.add_child("WheelMesh" + std::to_string(w));
        part(mesh, "Tyre", {0, 0, 0}, wheel_mesh, Color::white());
        controller.wheel_meshes[w] = &mesh;
    }
    auto& car_input = car.add_component<tp::CarUserControl>();
    (void)car_input;
    auto& car_audio = car.add_component<tp::CarAudio>();
    car_audio.camera = listener;
    // One note in four tones, so the blend never beats; the pitch runs from a 120 Hz idle up.
    car_audio.low_accel_clip = sound(car, "engine_low_accel", [] { return tp::clips::engine("engine_low_accel", 55.0f, 0.75f); });
    car_audio.high_accel_clip = sound(car, "engine_high_accel", [] { return tp::clips::engine("engine_high_accel", 55.0f, 0.95f); });
    car_audio.low_decel_clip = sound(car, "engine_low_decel", [] { return tp::clips::engine("engine_low_decel", 55.0f, 0.35f); });
    car_audio.high_decel_clip = sound(car, "engine_high_decel", [] { return tp::clips::engine("engine_high_decel", 55.0f, 0.55f); });
    car_audio.lowest_pitch = 0.3f;
    car_audio.highest_pitch = 4.9f;
    car_audio.volume = 0.36f;  // full gas about -20 dBFS, the level of the menu music
    return controller;
}

// Jet exhausts beside the body: the wings button fades them in and out (turbines), with a whine.
void build_jets(GameObject& car, const CarSettings& model, float body_y) {
    auto& jets = car.add_component<turbines>();
    jets.tcol = {1.0f, 0.55f, 0.2f, 0.0f};
    jets.speed = 2.0f;
    jets.nitro = 0.35f;
    for (int side = 0; side < 2; ++side) {
        GameObject& nozzle = car.add_child(side == 0 ? "TurbineLeft" : "TurbineRight");
        const float x = (side == 0 ? -1.0f : 1.0f) * (model.frame_size().x * 0.5f + 0.3f);
        nozzle.transform().local_position = {x, body_y, -model.frame_size().z * 0.3f};
        auto& exhaust = nozzle.add_component<tp::ParticleSystem>();
        exhaust.emission_rate = 90.0f;
        exhaust.lifetime = 0.3f;
        exhaust.speed = 12.0f;
        exhaust.start_size = 0.55f;
        exhaust.glow = true;
        (side == 0 ? jets.l : jets.r) = &exhaust;
        if (side == 1) {
            auto& whine = nozzle.add_component<tp::AudioSource>();
            whine.clip = sound(car, "turbine", [] { return tp::clips::wind("turbine"); });
            whine.loop = true;
            whine.play_on_awake = true;
            whine.pitch = 1.6f;
            whine.volume = 0.0f;
            jets.audi = &whine;
        }
        nozzle.set_active(false);
    }
}

// The aeroplane: flight model, input, audio, surfaces, propeller; off until the first switch.
void build_aeroplane(GameObject& car, const CarSettings& model, float body_y) {
    auto& plane = car.add_component<tp::AeroplaneController>();
    plane.max_engine_power = kCruisePower;
    // The sea beyond the land is the edge of the world: past it the aeroplane turns back.
    plane.edge_radius = CityPlan::kLandHalf * 1.42f + 250.0f;  // past the land's corners
    plane.ceiling = kPlaneCeiling;
    auto& plane_input = car.add_component<tp::AeroplaneUserControl2Axis>();
    auto& plane_audio = car.add_component<tp::AeroplaneAudio>();
    plane_audio.engine_sound = sound(car, "prop_engine", [] { return tp::clips::engine("prop_engine", 90.0f); });
    plane_audio.wind_sound = sound(car, "wind", [] { return tp::clips::wind("wind"); });
    auto& surfaces = car.add_component<tp::AeroplaneControlSurfaceAnimator>();
    build_wings(car, model, tp::ControlSurfaceType::Aileron, surfaces);
    GameObject& prop = part(car, "Propeller", {0, body_y, model.frame_size().z * 0.5f + 0.1f},
                            tp::Mesh::box({1.4f, 0.12f, 0.04f}), {0.2f, 0.2f, 0.2f, 1});
    auto& spinner = car.add_component<tp::AeroplanePropellerAnimator>();
    spinner.propeller = &prop;
    build_jets(car, model, body_y);
    for (tp::Component* c : std::initializer_list<tp::Component*>{&plane, &plane_input, &plane_audio, &surfaces})
        c->set_enabled(false);
}

// Boost: a flame and exhaust at the back, shown by the boost button.
GameObject& build_boost(GameObject& car, const CarSettings& model, float body_y) {
    GameObject& boost = part(car, "Boost", {0, body_y, -model.frame_size().z * 0.5f - 0.5f},
                             tp::Mesh::cylinder(0.25f, 1.0f, 10), {1.0f, 0.55f, 0.1f, 1}, 1.0f);
    boost.transform().set_local_euler_angles({90, 0, 0});
    boost.add_component<tp::ParticleSystem>().start_color = {1.0f, 0.6f, 0.15f, 0.9f};
    boost.set_active(false);
    return boost;
}

// Two views of its own for the camera button, both to drive by: from the bonnet, just ahead of
// the windscreen, and a high chase view that looks over the traffic to the streets ahead.
std::vector<GameObject*> build_views(GameObject& car, const PoliceCarShape& shape) {
    struct View {
        vec3 at;
        vec3 angles;
        float fov;
        float near_clip;
    };
    const View views[2] = {
        {{0, 8.0f, -11.5f}, {26, 0, 0}, 60.0f, 0.3f},
        {{0, kSillHeight + shape.size.y + 0.4f, shape.cabin_end + 0.3f}, {5, 0, 0}, 68.0f, 0.1f},
    };
    std::vector<GameObject*> cams;
    for (int c = 0; c < 2; ++c) {
        GameObject& cam = car.add_child("Cams[" + std::to_string(c) + "]");
        cam.transform().local_position = views[c].at;
        cam.transform().set_local_euler_angles(views[c].angles);
        auto& camera = cam.add_component<tp::Camera>();
        camera.depth = 2;
        camera.field_of_view = views[c].fov;
        camera.near_clip = views[c].near_clip;
        camera.set_enabled(false);
        cam.set_active(false);
        cams.push_back(&cam);
    }
    return cams;
}

}  // namespace

GameObject& build_player_car(tp::Scene& scene, GameplayBuild& build, int index) {
    const CarSettings& model = car_settings(index);
    const PoliceCarShape& shape = model.shape;
    GameObject& car = scene.create_object("PlayerPrefabs[" + std::to_string(index) + "]");
    car.tag = "Player";
    car.transform().local_position = build.city.start.position;
    car.transform().set_local_euler_angles({0, build.city.start.yaw, 0});

    // The components in this order: the frame calls them in it.
    const float body_y = kSillHeight + model.frame_size().y * 0.5f;
    GameObject& body = build_body(car, model, shape, index, body_y);
    auto& switcher_wheels = build_car_drive(car, body, model, shape, body_y, build.follow_camera).wheel_colliders;
    build_aeroplane(car, model, body_y);
    auto& anim = car.add_component<tp::Animation>();
    anim.add_clip({"WingsOn", kWingClipSeconds, [](GameObject& o, float t) { pose_wings(o, t); }});
    anim.add_clip({"WingsOff", kWingClipSeconds, [](GameObject& o, float t) { pose_wings(o, 1.0f - t); }});
    GameObject& boost = build_boost(car, model, body_y);
    std::vector<GameObject*> cams = build_views(car, shape);

    GameObject& bar = car.add_child("LightBar");
    auto& sirens = bar.add_component<policeSirens>();
    build_light_bar(car, shape, index, sirens);

    auto& cs = car.add_component<ControlsSwitcher>();
    cs.wheelColliders = std::vector<tp::WheelCollider*>(switcher_wheels.begin(), switcher_wheels.end());
    cs.carRigidbodySettings = {.mass = model.engine.mass, .drag = 0.02f, .angularDrag = 1.0f};
    cs.aeroplaneRigidbodySettings = {.mass = model.engine.mass, .drag = 0.02f, .angularDrag = 2.5f};
    cs.carWheelSetting = {.mass = 20.0f, .suspensionDistance = kSuspension, .forceApplyDistance = 0.1f,
                          .spring = 40000.0f, .damper = 5000.0f, .targetPos = 0.5f};
    cs.aeroplaneWheelSetting = {.mass = 20.0f, .suspensionDistance = 0.15f, .forceApplyDistance = 0.1f,
                                .spring = 30000.0f, .damper = 4000.0f, .targetPos = 0.5f};
    cs.currentControl = Control::Car;
    cs.Boost = &boost;
    cs.anim = &anim;
    cs.Cams = cams;
    cs.policeSirens = &sirens;
    cs.takeOffSpeed = model.wings.take_off_speed;

    auto& effects = car.add_component<VehicleEffects>();
    effects.water_level = CityPlan::kWaterLevel;
    effects.squeal_clip = sound(car, "tyre_squeal", [] { return tp::clips::squeal("tyre_squeal"); });
    effects.thump_clip = sound(car, "crash_thump", [] { return tp::clips::thump("crash_thump"); });

    car.set_active(false);
    return car;
}

}  // namespace game
