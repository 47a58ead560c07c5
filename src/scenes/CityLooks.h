// CityLooks: the generated textures and meshes that dress the city: facades (window grids in a few
// styles, shop fronts at street level), roofs with their edge and rooftop boxes, road surfaces
// with lane markings, zebra crossings, pavements with kerbs, street lights, trees and small props,
// striped ramps with railings, bridge railings, and coins with a rim. All made in code.
// Depends on platform render. Units: metres; textures repeat once per window bay and floor.
// Limits: looks only; colliders stay with the city builder.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

namespace game {

inline constexpr int kFacadeStyles = 4;
inline constexpr float kFloorHeight = 3.5f;  // metres a facade texture repeats upwards
inline constexpr float kBayWidth = 4.0f;     // and across
inline constexpr float kShopHeight = 4.0f;   // the street-level floor of shops

// Tileable: one window bay of one floor; white walls so the building's colour tints them.
tp::TexturePtr facade_texture(int style);
// Tileable: one shop bay (window, awning stripe, sign band).
tp::TexturePtr shopfront_texture();
// Lane markings of a street `length` long and `width` across, lying on y = 0 (just above it):
// white edge lines and a dashed yellow centre line, along z or along x.
// No marking within half a street of a junction (`junctions`: positions along the street from its
// centre).
tp::MeshPtr road_markings_mesh(float length, float width, bool along_z,
                               const std::vector<float>& junctions = {});
// The same markings added to a builder, centred on `centre`.
void add_road_markings(tp::MeshBuilder& b, glm::vec3 centre, float length, float width, bool along_z,
                       const std::vector<float>& junctions = {});
// A flat strip along a centre line (x, z) at height y, `offset` to its right and `width` across;
// with `dash` > 0 in dashes that long and as far apart. A road on a curve, its lines.
void add_strip(tp::MeshBuilder& b, const std::vector<glm::vec2>& line, float y, float offset, float width,
               float dash = 0.0f);

// The walls of a building (centred on x/z, from y = 0 up to its height) above the shops.
tp::MeshPtr facade_mesh(glm::vec3 size, bool with_shops);
// The street-level shop fronts round the same footprint.
tp::MeshPtr shops_mesh(glm::vec3 size);
// The roof: a dark top and a raised edge; on it a few boxes (plant rooms, tanks) chosen by `seed`,
// a mesh of their own so they can be left out where they are too small to see.
tp::MeshPtr roof_mesh(glm::vec3 size, tp::Color wall);
tp::MeshPtr roof_units_mesh(glm::vec3 size, unsigned seed);

// Street furniture added to a builder in world coordinates.
void add_street_light(tp::MeshBuilder& b, glm::vec3 foot, glm::vec3 facing);
void add_tree(tp::MeshBuilder& b, glm::vec3 foot, float height);
// A plainer tree, one crown on a trunk: for the many of the outer districts.
void add_simple_tree(tp::MeshBuilder& b, glm::vec3 foot, float height);
void add_bench(tp::MeshBuilder& b, glm::vec3 at, bool along_x);
void add_zebra(tp::MeshBuilder& b, glm::vec3 centre, bool stripes_along_x, float width);

// A home: walls with windows and a door, a pitched roof; its foot centred at `foot`.
void add_house(tp::MeshBuilder& b, glm::vec3 foot, glm::vec3 size, float roof, bool ridge_along_x,
               tp::Color wall, tp::Color roof_color);
// A container stack or a shed: a ribbed box in its colour.
void add_container(tp::MeshBuilder& b, glm::vec3 foot, glm::vec3 size, tp::Color color);
// A harbour crane on its tower, the boom towards +Z.
void add_crane(tp::MeshBuilder& b, glm::vec3 foot);
// The landmarks, their feet at the origin: a tall tower with a pod and a mast, a stadium's bowl
// round its pitch, a striped lighthouse with its lamp.
tp::MeshPtr tower_mesh(glm::vec3 size);
tp::MeshPtr stadium_mesh(glm::vec3 size);
tp::MeshPtr lighthouse_mesh(glm::vec3 size);
// A hoop to fly through, standing up, facing +Z.
tp::MeshPtr ring_mesh(float radius);
// A rooftop landing pad: a dark square, a yellow circle and a white H, lying on y = 0.
tp::MeshPtr landing_pad_mesh(float side);

// A ramp rising along +Z, its slope in orange and white chevron stripes, with railings.
tp::MeshPtr ramp_mesh(glm::vec3 size);
// A coin on its edge facing +Z: a gold face, a raised rim and a star.
tp::MeshPtr coin_mesh(float radius, float thickness);
// The same coin for afar: a plain gold disc the size of its rim.
tp::MeshPtr far_coin_mesh(float radius, float thickness);

}  // namespace game
