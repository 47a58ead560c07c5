// GameplayBuild: what the stages of the gameplay scene's builder share: the city plan, the
// controller they fill in, and the objects one stage makes and a later one binds. The scene is
// built in stages (Scene2Gameplay.cpp): world and city (City.cpp), the seven cars
// (GameplayCars.cpp), the HUD and the screens over it (GameplayHud.cpp), then the controller.
// Depends on: platform core, the gameplay components. Limits: the builder lives only while the
// scene is built; the components keep plain pointers into the scene, never into the builder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "flow/carSelection.h"
#include "police/Traffic.h"
#include "scenes/City.h"

namespace tp {
class GameObject;
class Scene;
class Widget;
}  // namespace tp

namespace game {

class Jobs;

inline constexpr int kGameplayTotalFuel = 180;  // seconds of driving on a full tank

struct GameplayBuild {
    CityPlan city;
    tp::GameObject* controller_object = nullptr;
    carSelection* controller = nullptr;
    tp::GameObject* camera_rig = nullptr;     // MainCamera: the follow camera
    tp::GameObject* follow_camera = nullptr;  // its camera, the listener the car audio measures to
    tp::GameObject* canvas = nullptr;
    std::shared_ptr<const RoadNetwork> network;  // the city's lanes, made with the traffic
    Traffic* traffic = nullptr;
    Jobs* jobs = nullptr;
};

// One car of the seven, hidden, at the start point: car and aeroplane parts, wings with their
// clips, boost, cameras, lights and siren, all wired to its ControlsSwitcher.
tp::GameObject& build_player_car(tp::Scene& scene, GameplayBuild& build, int index);

// The road network and the civilian traffic on it (GameplayPolice.cpp); the suspect's looks.
void build_police(tp::Scene& scene, GameplayBuild& build);
void build_police_hud(tp::Scene& scene, GameplayBuild& build);
Traffic::Look suspect_look(int level);

// The HUD canvas and every screen over it, bound to the controller's fields.
void build_hud(tp::Scene& scene, GameplayBuild& build);
void build_screens(tp::Scene& scene, GameplayBuild& build);
// The promotion banner's place on the HUD, in both orientations, which the rest of the HUD keeps free.
void place_gameplay_banner(tp::Widget& banner);

}  // namespace game
