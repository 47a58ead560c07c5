// CityPlan: the gameplay city as plain data, planned from a seed. A street grid over the middle of
// a square of land, its blocks given to districts (the old centre, downtown towers, homes with
// gardens, the harbour with cranes and containers, a park of hills and paths, the stadium), a river
// across the whole land under the bridges, the sea around it, a coastal highway round the grid with
// slip roads on and off, landmarks, respawn points by the water, coins on the streets, on roofs and
// in the air, rings and rooftop landing pads to fly to, ramps, and the start point at the foot of
// the main avenue. The streets are also a road graph (`roads`): the one description of them that
// the scene builder and the road network read. Planning is deterministic: the same seed gives the
// same city, and so the same respawn points and coins for tests and scripts.
// Depends on: platform ui (colours). Units: metres (world units); X east, Y up, Z north.
// Limits: flat land at y = 0 but for the park's hills; the river and the sea sit below it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "city/RoadGraph.h"
#include "platform/ui/Widget.h"

namespace game {

enum class District { Centre, Downtown, Midtown, Homes, Harbour, Park, Stadium, River };

struct CityPlan {
    struct Building {
        glm::vec3 centre{0.0f};  // of its footprint, at ground level
        glm::vec3 size{1.0f};
        tp::Color color;
        int block = -1;  // index into blocks
    };
    // A low-rise home in its garden: walls up to size.y, then a pitched roof `roof` high.
    struct House {
        glm::vec3 centre{0.0f};
        glm::vec3 size{1.0f};
        float roof = 2.0f;
        bool ridge_along_x = true;
        tp::Color wall, roof_color;
        int block = -1;
    };
    struct Box {                 // a plain solid box (a container stack, a warehouse)
        glm::vec3 centre{0.0f};  // of its footprint, at ground level
        glm::vec3 size{1.0f};
        tp::Color color;
    };
    struct Block {
        glm::vec2 centre{0.0f};
        District district = District::Centre;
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
    struct Hill {
        glm::vec2 centre{0.0f};
        float radius = 50.0f;
        float height = 8.0f;
    };
    enum class LandmarkKind { Tower, Stadium, Lighthouse };
    struct Landmark {
        LandmarkKind kind = LandmarkKind::Tower;
        glm::vec3 at{0.0f};    // centre of its foot
        glm::vec3 size{1.0f};  // its bounds
    };

    static constexpr float kBlock = 40.0f;   // side of a building block
    static constexpr float kStreet = 14.0f;  // width of a street
    static constexpr float kPitch = kBlock + kStreet;
    static constexpr int kStreetsX = 25;             // streets running north-south
    static constexpr int kStreetsZ = 24;             // streets running east-west
    static constexpr int kRiverRow = 13;             // block row taken by the river
    static constexpr int kAvenue = 12;               // the north-south street of the start
    static constexpr float kHighwayHalf = 740.0f;    // the highway's centre line round the land
    static constexpr float kHighwayCorner = 170.0f;  // radius of its curves
    static constexpr float kHighwayWidth = 18.0f;
    static constexpr float kLandHalf = 756.0f;  // the land ends here; the sea is beyond
    static constexpr float kSeaHalf = 2400.0f;
    static constexpr float kWaterLevel = -2.5f;
    static constexpr float kCarHeight = 0.75f;  // a car's origin above the road when placed
    static constexpr float kRingRadius = 8.0f;

    uint32_t seed = 0;
    std::vector<float> street_x;  // centre lines of the north-south streets
    std::vector<float> street_z;  // centre lines of the east-west streets
    float river_south = 0.0f;     // the river channel's banks (z)
    float river_north = 0.0f;
    std::vector<float> bridge_x;  // north-south streets that cross the river
    std::vector<Block> blocks;    // (kStreetsX - 1) x (kStreetsZ - 1), index i * rows + j
    std::vector<Building> buildings;
    std::vector<House> houses;
    std::vector<Box> boxes;                  // the harbour's containers and sheds
    std::vector<Spot> cranes;                // the harbour's cranes, their booms towards yaw
    glm::vec2 park_lo{0.0f}, park_hi{0.0f};  // the park's rectangle
    std::vector<Hill> hills;
    std::vector<std::vector<glm::vec2>> paths;  // the park's footpaths
    std::vector<Landmark> landmarks;
    std::vector<Ramp> ramps;
    std::vector<glm::vec3> coins;
    std::vector<Spot> rings;              // hoops in the air, each with a coin at its centre
    std::vector<glm::vec3> landing_pads;  // on roofs: the centre of the pad's top
    std::vector<Spot> respawn_points;     // at most six
    Spot start;                           // where the driven car is placed (PosForCity)
    float start_straight = 0.0f;          // metres of clear road ahead of the start
    RoadGraph roads;                      // every street, bridge and the highway
    std::vector<glm::vec2> highway_loop;  // the highway's centre line, closed, anticlockwise

    bool on_land(glm::vec2 xz) const;  // not in the river or the sea
    // Height of the ground: 0 but in the park.
    float ground_height(glm::vec2 xz) const;
    District district_at(glm::vec2 xz) const;
    const Block& block(int i, int j) const { return blocks[static_cast<size_t>(i * (kStreetsZ - 1) + j)]; }
};

inline constexpr uint32_t kCitySeed = 20261222u;  // the gameplay scene's city

CityPlan plan_city(uint32_t seed);

}  // namespace game
