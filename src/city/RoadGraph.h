// RoadGraph: the streets of the city's plan as a graph: junctions (and road ends) as nodes, each
// stretch of road between two of them as an edge with its centre line. The one description of the
// streets that the scene builder, the road network (lanes, routes), traffic, jobs and the map read.
// Units: metres on the ground plane (x east, z north; glm::vec2 holds (x, z)).
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace game {

struct RoadGraph {
    struct Node {
        glm::vec2 xz{0.0f};
    };
    struct Edge {
        int a = 0;                      // node indices; the centre line runs from a to b
        int b = 0;
        std::vector<glm::vec2> points;  // centre line from node a to node b, both ends included
        float width = 14.0f;            // metres, kerb to kerb
        int lanes_each_way = 1;
        bool highway = false;
        bool bridge = false;            // crosses water
    };
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

}  // namespace game
