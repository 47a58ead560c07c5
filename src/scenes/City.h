// City: builds the gameplay city's plan (city/CityPlan.h) into a scene: meshes, static colliders
// and triggers for the land, the streets, the river and its bridges, the sea, the buildings, the
// coins and the ramps, the districts' homes, harbour and park, the landmarks, rings and pads.
// Depends on: the city plan, platform core/render/physics. Units: metres; X east, Y up, Z north.
#pragma once

#include "city/CityPlan.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Widget.h"

namespace tp {
class GameObject;
class MeshRenderer;
class Scene;
}  // namespace tp

namespace game {

// A drawn mesh on an object (the scene builders' common step).
tp::MeshRenderer& add_mesh(tp::GameObject& o, tp::MeshPtr mesh, tp::Color color, float emission = 0.0f);

// Scene building, in four stages a background load runs on separate frames.
void build_ground_and_water(tp::Scene& scene, const CityPlan& plan);
void build_buildings(tp::Scene& scene, const CityPlan& plan);
void build_districts(tp::Scene& scene, const CityPlan& plan);  // homes, harbour, park, landmarks, goals
void build_coins_and_ramps(tp::Scene& scene, const CityPlan& plan);

}  // namespace game
