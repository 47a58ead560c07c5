// City: the gameplay scene's city, planned from a seed and then built into a scene. The plan is a
// plain description (streets on a grid, buildings on the blocks, a river across the whole map with
// bridges, the sea around the land, respawn points on the river banks, coins along the streets,
// ramps at the end of long straights, the start point at the foot of the main avenue); building it
// adds meshes, static colliders and triggers. Planning is deterministic: the same seed gives the
// same city, and so the same respawn points and coins for tests and scripts.
// Depends on: platform core/render/physics. Units: metres (world units); X east, Y up, Z north.
// Limits: flat land at y = 0; the river and the sea sit below it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/ui/Widget.h"

namespace tp {
class GameObject;
class MeshRenderer;
class Scene;
}  // namespace tp

namespace game {

struct CityPlan {
    struct Building {
        glm::vec3 centre{0.0f};  // of its footprint, at ground level
        glm::vec3 size{1.0f};
        tp::Color color;
    };
    struct Ramp {
        glm::vec3 foot{0.0f};  // centre of the low edge, on the road
        float yaw = 0.0f;      // degrees; 0 rises towards +Z
        glm::vec3 size{6.0f, 2.5f, 12.0f};  // width, height, length
    };
    struct Spot {
        glm::vec3 position{0.0f};
        float yaw = 0.0f;  // degrees; 0 faces +Z
    };

    static constexpr float kBlock = 40.0f;        // side of a building block
    static constexpr float kStreet = 14.0f;       // width of a street
    static constexpr float kPitch = kBlock + kStreet;
    static constexpr int kStreetsX = 7;           // streets running north-south
    static constexpr int kStreetsZ = 8;           // streets running east-west
    static constexpr int kRiverRow = 5;           // block row taken by the river
    static constexpr float kLandHalf = 420.0f;    // the land ends here; the sea is beyond
    static constexpr float kSeaHalf = 1200.0f;
    static constexpr float kWaterLevel = -2.5f;
    static constexpr float kCarHeight = 0.75f;    // a car's origin above the road when placed

    uint32_t seed = 0;
    std::vector<float> street_x;  // centre lines of the north-south streets
    std::vector<float> street_z;  // centre lines of the east-west streets
    float river_south = 0.0f;     // the river channel's banks (z)
    float river_north = 0.0f;
    std::vector<float> bridge_x;  // north-south streets that cross the river
    std::vector<Building> buildings;
    std::vector<Ramp> ramps;
    std::vector<glm::vec3> coins;
    std::vector<Spot> respawn_points;  // at most six
    Spot start;                         // where the driven car is placed (PosForCity)
    float start_straight = 0.0f;        // metres of clear road ahead of the start

    bool on_land(glm::vec2 xz) const;  // not in the river or the sea
};

CityPlan plan_city(uint32_t seed);

// A drawn mesh on an object (the scene builders' common step).
tp::MeshRenderer& add_mesh(tp::GameObject& o, tp::MeshPtr mesh, tp::Color color, float emission = 0.0f);

// Scene building, in three stages a background load runs on separate frames.
void build_ground_and_water(tp::Scene& scene, const CityPlan& plan);
void build_buildings(tp::Scene& scene, const CityPlan& plan);
void build_coins_and_ramps(tp::Scene& scene, const CityPlan& plan);

}  // namespace game
