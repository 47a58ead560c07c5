// CityPlan: the gameplay city as plain data, planned from a seed: streets on a grid, buildings on
// the blocks, a river across the whole map with bridges, the sea around the land, respawn points on
// the river banks, coins along the streets, ramps at the end of long straights, the start point at
// the foot of the main avenue, and the streets again as a road graph (`roads`), the one description
// of them the scene builder and the road network read. Planning is deterministic: the same seed
// gives the same city, and so the same respawn points and coins for tests and scripts.
// Depends on: platform ui (colours). Units: metres (world units); X east, Y up, Z north.
// Limits: flat land at y = 0; the river and the sea sit below it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "city/RoadGraph.h"
#include "platform/ui/Widget.h"

namespace game {

struct CityPlan {
    struct Building {
        glm::vec3 centre{0.0f};  // of its footprint, at ground level
        glm::vec3 size{1.0f};
        tp::Color color;
    };
    struct Ramp {
        glm::vec3 foot{0.0f};               // centre of the low edge, on the road
        float yaw = 0.0f;                   // degrees; 0 rises towards +Z
        glm::vec3 size{6.0f, 2.5f, 12.0f};  // width, height, length
    };
    struct Spot {
        glm::vec3 position{0.0f};
        float yaw = 0.0f;  // degrees; 0 faces +Z
    };

    static constexpr float kBlock = 40.0f;   // side of a building block
    static constexpr float kStreet = 14.0f;  // width of a street
    static constexpr float kPitch = kBlock + kStreet;
    static constexpr int kStreetsX = 7;         // streets running north-south
    static constexpr int kStreetsZ = 8;         // streets running east-west
    static constexpr int kRiverRow = 5;         // block row taken by the river
    static constexpr float kLandHalf = 420.0f;  // the land ends here; the sea is beyond
    static constexpr float kSeaHalf = 1200.0f;
    static constexpr float kWaterLevel = -2.5f;
    static constexpr float kCarHeight = 0.75f;  // a car's origin above the road when placed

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
    Spot start;                        // where the driven car is placed (PosForCity)
    float start_straight = 0.0f;       // metres of clear road ahead of the start
    RoadGraph roads;                   // every street and bridge

    bool on_land(glm::vec2 xz) const;  // not in the river or the sea
};

CityPlan plan_city(uint32_t seed);

}  // namespace game
