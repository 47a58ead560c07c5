// CarModels: the drawn shapes of the seven police cars, shared by the garage and the gameplay scene
// so the car picked is the car that drives. Each car is one low-poly mesh made of shaped parts
// (body with bonnet and boot, glass cabin, wheel arches, bumpers, head and tail lights, and a
// spoiler, push bar, pickup bed or tall van body where it suits) and a generated livery texture
// (body colour, doors in a contrasting colour, a POLICE marking). The light bar is a separate mesh,
// so the scenes can hang their blinking flares on it.
// Depends on platform render. Units: metres; x across, y up (0 at the bottom of the sills),
// z forward. Limits: looks only; the shapes are the car table's (CarTable.h).
#pragma once

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "scenes/CarTable.h"

namespace game {

inline const PoliceCarShape& police_car_shape(int index) {
    return car_settings(index).shape;
}
// The car without its wheels and light bar; its texture is police_livery(index).
tp::MeshPtr police_car_mesh(int index);
tp::TexturePtr police_livery(int index);
// One wheel, its axle along x, centred on the origin.
tp::MeshPtr police_wheel_mesh(float radius);
// The light bar's base with a red lens on the left and a blue one on the right, centred on the
// origin at the bottom of the bar; the flares sit kBarHeight above it.
tp::MeshPtr light_bar_mesh(float width);
inline constexpr float kBarHeight = 0.16f;
// A wing as a tapered, swept panel, its span along x with the root at the body's side (+x for the
// left wing, -x for the right), centred on the origin.
tp::MeshPtr wing_panel_mesh(float span, float root_chord, bool left, tp::Color color);
// An upright fin, swept back, its root on the origin's plane.
tp::MeshPtr fin_panel_mesh(float height, float chord, tp::Color color);

// The city's civilian cars from the same parts, in plain paint with no markings, their wheels in
// the mesh, the origin on the road under the middle of the car. `size` is the whole car's width,
// height and length (for its collider).
enum class CivilianKind { Saloon, Hatchback, Van, Taxi, Bus, Sports };
struct CivilianCar {
    tp::MeshPtr mesh;
    glm::vec3 size{1.8f, 1.4f, 4.2f};
};
CivilianCar civilian_car(CivilianKind kind, tp::Color body);

}  // namespace game
