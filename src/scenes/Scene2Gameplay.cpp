// Scene 2, the gameplay scene, built in stages so that the menu's background load shows progress:
// the world (physics, sun, cameras, the controller), the city's ground and water, its buildings,
// its coins and ramps and the start and respawn points, the seven cars one a stage, the HUD, the
// screens over it, and last the controller's remaining fields.
#include <memory>
#include <string>

#include "flow/FuelTank.h"
#include "flow/Respawn.h"
#include "flow/carSelection.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/AutoCam.h"
#include "scenes/GameplayBuild.h"
#include "scenes/PromoObjects.h"
#include "scenes/Scenes.h"

namespace game {

namespace {

using glm::vec3;
using tp::GameObject;

void build_world(tp::Scene& scene, GameplayBuild& b) {
    tp::PhysicsWorld::of(scene);
    GameObject& sun = scene.create_object("Sun");
    auto& light = sun.add_component<tp::Light>();
    light.direction = {-0.35f, -1.0f, 0.45f};
    light.ambient = 0.42f;
    light.fog_density = 0.0015f;
    light.draw_distance = 900.0f;
    light.sky = true;

    // The follow camera: a rig that trails the driven car, its camera behind and above.
    GameObject& rig = scene.create_object("MainCamera");
    auto& follow = rig.add_component<tp::AutoCam>();
    follow.move_speed = 4.0f;
    follow.turn_speed = 2.5f;
    rig.transform().local_position = b.city.start.position;
    GameObject& cam = rig.add_child("FollowCamera");
    cam.transform().local_position = {0.0f, 3.6f, -9.5f};
    cam.transform().set_local_euler_angles({12.0f, 0.0f, 0.0f});
    auto& camera = cam.add_component<tp::Camera>();
    camera.far_clip = 1500.0f;
    camera.portrait_lift = 0.16f;  // upright: the car lower, more of the city above it
    follow.camera = &cam.transform();
    b.camera_rig = &rig;
    b.follow_camera = &cam;

    // The drive's own music: a generated loop under the engine.
    auto& music = scene.create_object("GameplayMusic").add_component<tp::AudioSource>();
    music.clip = tp::clips::drive_music("gameplay_music");
    music.loop = true;
    music.volume = 0.4f;
    music.play_on_awake = true;

    // The camera behind the loading screen: a view down the start avenue.
    GameObject& intro = scene.create_object("mainMenuiCam");
    intro.transform().local_position = b.city.start.position + vec3{8.0f, 6.0f, -14.0f};
    intro.transform().set_local_euler_angles({15.0f, -20.0f, 0.0f});
    intro.add_component<tp::Camera>().depth = 1;

    GameObject& ctl = scene.create_object("carSelection");
    b.controller_object = &ctl;
    b.controller = &ctl.add_component<carSelection>();
    b.controller->fuel().TotalFuel = kGameplayTotalFuel;
    b.controller->MainCamera = &rig;
    b.controller->mainMenuiCam = &intro;
}

void build_points(tp::Scene& scene, GameplayBuild& b) {
    build_coins_and_ramps(scene, b.city);
    carSelection& cs = *b.controller;
    GameObject& start = scene.create_object("PosForCity");
    start.transform().local_position = b.city.start.position;
    start.transform().set_local_euler_angles({0.0f, b.city.start.yaw, 0.0f});
    cs.PosForCity = &start;
    GameObject& points = scene.create_object("RespawnPoints");
    for (size_t i = 0; i < b.city.respawn_points.size() && i < Respawn::kMaxPoints; ++i) {
        GameObject& p = points.add_child("Respawn_Objects[" + std::to_string(i) + "]");
        p.transform().local_position = b.city.respawn_points[i].position;
        p.transform().set_local_euler_angles({0.0f, b.city.respawn_points[i].yaw, 0.0f});
        cs.respawn().Respawn_Objects.push_back(&p);
    }
}

void bind_controller(GameplayBuild& b) {
    carSelection& cs = *b.controller;
    auto& source = b.controller_object->add_component<tp::AudioSource>();
    cs.source = &source;
    cs.click = tp::clips::click("click");
    cs.pickUp = tp::clips::coin("pickUp");
}

}  // namespace

tp::SceneDefinition gameplay_scene_definition() {
    auto b = std::make_shared<GameplayBuild>();
    tp::SceneDefinition def{2, "Gameplay", {}};
    def.stages.push_back([b](tp::Scene& s) {
        *b = GameplayBuild{};
        b->city = plan_city(kCitySeed);
        build_world(s, *b);
    });
    def.stages.push_back([b](tp::Scene& s) { build_ground_and_water(s, b->city); });
    def.stages.push_back([b](tp::Scene& s) { build_buildings(s, b->city); });
    def.stages.push_back([b](tp::Scene& s) { build_districts(s, b->city); });
    def.stages.push_back([b](tp::Scene& s) { build_points(s, *b); });
    def.stages.push_back([b](tp::Scene& s) { build_police(s, *b); });
    for (int i = 0; i < carSelection::kCarCount; ++i)
        def.stages.push_back([b, i](tp::Scene& s) {
            b->controller->PlayerPrefabs[static_cast<size_t>(i)] = &build_player_car(s, *b, i);
        });
    def.stages.push_back([b](tp::Scene& s) {
        build_hud(s, *b);
        build_police_hud(s, *b);
    });
    def.stages.push_back([b](tp::Scene& s) {
        build_screens(s, *b);
        bind_controller(*b);
        add_promo_manager(s);  // made by the menu already, unless this scene is loaded first
        add_gameplay_banners(s);
        *b = GameplayBuild{};  // the scene holds everything now
    });
    return def;
}

}  // namespace game
