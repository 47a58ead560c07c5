#include "city/CityPlan.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using tp::Color;

constexpr float kCoinHeight = 1.1f;
constexpr float kCoinSpacing = 24.0f;

const Color kBuildingColors[] = {
    {0.78f, 0.74f, 0.66f, 1}, {0.62f, 0.64f, 0.70f, 1}, {0.70f, 0.52f, 0.42f, 1}, {0.85f, 0.83f, 0.78f, 1},
    {0.45f, 0.50f, 0.58f, 1}, {0.66f, 0.70f, 0.60f, 1}, {0.55f, 0.42f, 0.38f, 1}, {0.90f, 0.88f, 0.84f, 1},
};

float uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Builds a graph from straight street lines: each line is cut into edges at every point where it
// meets another line's point (the junctions), and equal points share one node.
class GraphBuilder {
public:
    explicit GraphBuilder(RoadGraph& g) : g_(g) {}

    int node(vec2 xz) {
        for (size_t i = 0; i < g_.nodes.size(); ++i)
            if (glm::distance(g_.nodes[i].xz, xz) < 0.5f) return static_cast<int>(i);
        g_.nodes.push_back({xz});
        return static_cast<int>(g_.nodes.size()) - 1;
    }
    // One edge along a straight stretch.
    void edge(vec2 a, vec2 b, bool bridge = false) {
        RoadGraph::Edge e;
        e.a = node(a);
        e.b = node(b);
        e.points = {a, b};
        e.bridge = bridge;
        g_.edges.push_back(std::move(e));
    }

private:
    RoadGraph& g_;
};

// The grid's streets and the bridges as a graph: a node at every junction and street end, an edge
// for each stretch between two of them.
void plan_roads(CityPlan& p) {
    GraphBuilder g(p.roads);
    const size_t nz = p.street_z.size();
    for (float z : p.street_z)
        for (size_t i = 0; i + 1 < p.street_x.size(); ++i) g.edge({p.street_x[i], z}, {p.street_x[i + 1], z});
    for (float x : p.street_x) {
        const bool bridged = std::find(p.bridge_x.begin(), p.bridge_x.end(), x) != p.bridge_x.end();
        for (size_t j = 0; j + 1 < nz; ++j) {
            const bool river = j == static_cast<size_t>(CityPlan::kRiverRow);
            if (river && !bridged) continue;
            g.edge({x, p.street_z[j]}, {x, p.street_z[j + 1]}, river);
        }
    }
    // The avenue runs on beyond the city to the open field's ramp.
    const auto& far_ramp = p.ramps.back();
    g.edge({far_ramp.foot.x, p.street_z.back()},
           {far_ramp.foot.x, far_ramp.foot.z + far_ramp.size.z + 40.0f});
}

}  // namespace

bool CityPlan::on_land(vec2 xz) const {
    if (std::abs(xz.x) > kLandHalf || std::abs(xz.y) > kLandHalf) return false;
    return xz.y < river_south || xz.y > river_north;
}

CityPlan plan_city(uint32_t seed) {
    CityPlan p;
    p.seed = seed;
    std::mt19937 rng(seed);
    const float x0 = -CityPlan::kPitch * (CityPlan::kStreetsX - 1) / 2.0f;
    const float z0 = -CityPlan::kPitch * (CityPlan::kStreetsZ - 1) / 2.0f;
    for (int i = 0; i < CityPlan::kStreetsX; ++i)
        p.street_x.push_back(x0 + CityPlan::kPitch * static_cast<float>(i));
    for (int j = 0; j < CityPlan::kStreetsZ; ++j)
        p.street_z.push_back(z0 + CityPlan::kPitch * static_cast<float>(j));
    const float half_street = CityPlan::kStreet / 2.0f;
    p.river_south = p.street_z[CityPlan::kRiverRow] + half_street;
    p.river_north = p.street_z[CityPlan::kRiverRow + 1] - half_street;
    // Bridges on every other north-south street, always on the main avenue in the middle.
    for (int i = 1; i < CityPlan::kStreetsX; i += 2) p.bridge_x.push_back(p.street_x[static_cast<size_t>(i)]);
    const float avenue = p.street_x[CityPlan::kStreetsX / 2];

    // Buildings: 2 x 2 lots a block; some lots stay open as plazas.
    const float lot = CityPlan::kBlock / 2.0f;
    for (int i = 0; i + 1 < CityPlan::kStreetsX; ++i) {
        for (int j = 0; j + 1 < CityPlan::kStreetsZ; ++j) {
            if (j == CityPlan::kRiverRow) continue;
            const float bx = p.street_x[static_cast<size_t>(i)] + half_street;
            const float bz = p.street_z[static_cast<size_t>(j)] + half_street;
            for (int lx = 0; lx < 2; ++lx) {
                for (int lz = 0; lz < 2; ++lz) {
                    if (uniform(rng, 0, 1) < 0.15f) continue;
                    const float w = uniform(rng, 12.0f, lot - 2.0f);
                    const float d = uniform(rng, 12.0f, lot - 2.0f);
                    const float h = uniform(rng, 8.0f, 46.0f);
                    const vec3 centre{bx + lot * (static_cast<float>(lx) + 0.5f), 0.0f,
                                      bz + lot * (static_cast<float>(lz) + 0.5f)};
                    const Color c = kBuildingColors[std::uniform_int_distribution<size_t>(
                        0, std::size(kBuildingColors) - 1)(rng)];
                    p.buildings.push_back({centre, {w, h, d}, c});
                }
            }
        }
    }

    // The start: the south end of the main avenue, facing north along it, over the bridge.
    p.start = {{avenue, CityPlan::kCarHeight, p.street_z.front() + 6.0f}, 0.0f};
    // Ramps: one at the north end of the avenue, one on an east-west street, one beyond the city.
    p.ramps.push_back({{avenue, 0.0f, p.street_z.back() - 40.0f}, 0.0f, {7.0f, 3.0f, 14.0f}});
    p.ramps.push_back({{p.street_x.front() + 40.0f, 0.0f, p.street_z[2]}, 90.0f, {7.0f, 2.5f, 12.0f}});
    p.ramps.push_back({{avenue, 0.0f, p.street_z.back() + 120.0f}, 0.0f, {10.0f, 4.0f, 20.0f}});
    p.start_straight = p.ramps.front().foot.z - p.start.position.z;

    // Coins: along the avenue ahead of the start, then along other streets with gaps.
    for (float z = p.start.position.z + 30.0f; z < p.ramps.front().foot.z - 10.0f; z += kCoinSpacing)
        if (p.on_land({avenue, z})) p.coins.push_back({avenue + 3.0f, kCoinHeight, z});
    for (size_t j = 0; j < p.street_z.size(); ++j) {
        if (j == 0) continue;
        const float z = p.street_z[j];
        for (float x = p.street_x.front() + 20.0f; x < p.street_x.back() - 10.0f; x += kCoinSpacing * 1.5f)
            if (uniform(rng, 0, 1) < 0.5f) p.coins.push_back({x, kCoinHeight, z + uniform(rng, -3.0f, 3.0f)});
    }

    // Respawn points: on the two bank roads, mid-block so they never sit on a bridge, facing east.
    const float banks[] = {p.street_z[CityPlan::kRiverRow], p.street_z[CityPlan::kRiverRow + 1]};
    const int blocks_south[] = {0, 2, 4};
    const int blocks_north[] = {1, 3, 5};
    for (int b : blocks_south)
        p.respawn_points.push_back(
            {{p.street_x[static_cast<size_t>(b)] + CityPlan::kPitch / 2.0f, CityPlan::kCarHeight, banks[0]},
             90.0f});
    for (int b : blocks_north)
        p.respawn_points.push_back(
            {{p.street_x[static_cast<size_t>(b)] + CityPlan::kPitch / 2.0f, CityPlan::kCarHeight, banks[1]},
             90.0f});
    plan_roads(p);
    return p;
}

}  // namespace game
