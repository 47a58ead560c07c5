// RoadNetwork: the lanes of a RoadGraph. Every edge gets its lanes in both directions (driving on
// the right), cut back from the junctions it meets; at each junction short connector lanes join
// every lane that arrives to the lanes that leave on the other streets (a U-turn only where the
// road ends). It answers the questions traffic, suspects and the HUD ask: the nearest lane point to
// a position, whether a position is on the road, the next lane at a junction for a turn, and a
// route between two positions (A* over the street lanes).
// Depends on RoadGraph only. Units: metres on the ground plane, glm::vec2 = (x, z).
// Limits: built once from the graph and never changed; route() keeps scratch buffers, so one
// network must not route from two threads at once.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "city/RoadGraph.h"

namespace game {

class RoadNetwork {
public:
    enum class Turn { Straight, Left, Right, UTurn };

    struct Lane {
        std::vector<glm::vec2> points;  // the lane's centre line, in driving order
        std::vector<float> at;          // distance along the lane of each point
        float length = 0.0f;
        int edge = -1;               // the street it runs along; -1 for a junction connector
        int node = -1;               // a connector's junction; for a street lane, the node it drives to
        int from_node = -1;          // a street lane's node it starts from
        bool forward = true;         // a street lane: runs from the edge's node a to b
        int index = 0;               // a street lane: 0 is the lane next to the centre line
        Turn turn = Turn::Straight;  // a connector's turn
        float offset = 0.0f;         // a street lane's distance right of the centre line
        float kerb = 0.0f;           // how far right of this lane the kerb is
        std::vector<int> next;       // lanes that follow at its end
        int from_lane = -1;          // a connector: the street lanes it joins
        int to_lane = -1;
        bool connector() const { return edge < 0; }
    };

    struct LanePoint {
        int lane = -1;   // -1: the network has no lanes
        float s = 0.0f;  // distance along the lane
        glm::vec2 xz{0.0f};
        glm::vec2 dir{0.0f, 1.0f};  // driving direction there
        float distance = 0.0f;      // from the asked position
    };

    RoadNetwork() = default;
    explicit RoadNetwork(const RoadGraph& graph);

    const RoadGraph& graph() const { return graph_; }
    const std::vector<Lane>& lanes() const { return lanes_; }
    const Lane& lane(int index) const { return lanes_[static_cast<size_t>(index)]; }
    const std::vector<int>& street_lanes() const { return street_lanes_; }  // every lane but connectors
    bool empty() const { return lanes_.empty(); }

    // The point and driving direction `s` metres along a lane (clamped to its ends).
    glm::vec2 point_at(int lane, float s, glm::vec2* dir = nullptr) const;
    // The nearest point on any lane; with street_only, connectors are left out. `heading` (when not
    // zero) prefers lanes that run that way: a lane against it counts as 8 m further. The search
    // stops once it has looked `within` metres round (lane -1 when nothing is that near).
    LanePoint nearest(glm::vec2 xz, bool street_only = false, glm::vec2 heading = glm::vec2(0.0f),
                      float within = std::numeric_limits<float>::infinity()) const;
    // On a street (within its width, plus margin) or inside a junction.
    bool on_road(glm::vec2 xz, float margin = 0.0f) const;
    // The lane that follows `lane` with that turn, or -1. For a street lane this is a connector.
    int next_lane(int lane, Turn turn) const;
    // The street lane a connector leads to, or the lane itself for a street lane.
    int street_after(int lane) const;

    // The street lanes from the one nearest `from` to the one nearest `to` (both included), the
    // shortest by length through the junctions; empty when there is no way. length_out gets the
    // route's length in metres from the start point to the end point. `heading` picks the start
    // lane as nearest() does.
    std::vector<int> route(glm::vec2 from, glm::vec2 to, float* length_out = nullptr,
                           glm::vec2 heading = glm::vec2(0.0f)) const;
    // The connector from one street lane into another at their junction, or -1.
    int connector_between(int from_lane, int to_lane) const;

    float junction_radius(int node) const { return node_radius_[static_cast<size_t>(node)]; }

private:
    struct Cell {
        std::vector<std::pair<int, int>> segments;  // (lane, first point)
        std::vector<std::pair<int, int>> edges;     // (edge, first point)
    };
    void build_street_lanes();
    void build_connectors();
    void build_grid();
    void add_lane_points(Lane& lane);
    int cell_of(glm::vec2 xz) const;
    template <class F>
    void visit_cells(glm::vec2 xz, float radius, F&& f) const;

    RoadGraph graph_;
    std::vector<Lane> lanes_;
    std::vector<int> street_lanes_;
    std::vector<float> node_radius_;
    std::vector<std::vector<int>> street_next_;  // street lane -> street lanes one junction on
    glm::vec2 grid_min_{0.0f};
    int grid_w_ = 0, grid_h_ = 0;
    float cell_ = 24.0f;
    float max_half_width_ = 0.0f;
    std::vector<Cell> grid_;

    // route() scratch, stamped so nothing is cleared between calls.
    mutable std::vector<float> cost_;
    mutable std::vector<int> came_;
    mutable std::vector<uint32_t> seen_;
    mutable std::vector<std::pair<float, int>> heap_;
    mutable uint32_t stamp_ = 0;
};

}  // namespace game
