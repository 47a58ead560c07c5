// The city's road graph against its plan: every street stretch is an edge between two nodes, the
// edges' centre lines start and end on their nodes, only bridges cross water, and a car can drive
// from any node to any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>

#include "city/CityPlan.h"
#include "scenes/GameplayBuild.h"

namespace game::test {
namespace {

bool has_edge(const RoadGraph& g, glm::vec2 a, glm::vec2 b) {
    return std::any_of(g.edges.begin(), g.edges.end(), [&](const RoadGraph::Edge& e) {
        const glm::vec2 p = g.nodes[static_cast<size_t>(e.a)].xz, q = g.nodes[static_cast<size_t>(e.b)].xz;
        return (glm::distance(p, a) < 0.5f && glm::distance(q, b) < 0.5f) ||
               (glm::distance(p, b) < 0.5f && glm::distance(q, a) < 0.5f);
    });
}

class RoadGraphSeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RoadGraphSeeds, every_street_stretch_is_an_edge_and_the_graph_is_whole) {
    const CityPlan p = plan_city(GetParam());
    const RoadGraph& g = p.roads;
    ASSERT_FALSE(g.edges.empty());
    // The grid: every stretch between neighbouring junctions with town on at least one side (the
    // park and the stadium have none inside them), and across the river only the bridges.
    auto open_side = [&](glm::vec2 at) {
        const District d = p.district_at(at);
        return d != District::Park && d != District::Stadium;
    };
    for (float z : p.street_z)
        for (size_t i = 0; i + 1 < p.street_x.size(); ++i) {
            const glm::vec2 mid{(p.street_x[i] + p.street_x[i + 1]) / 2, z};
            const bool street = open_side(mid + glm::vec2{0, 10}) || open_side(mid - glm::vec2{0, 10});
            EXPECT_EQ(has_edge(g, {p.street_x[i], z}, {p.street_x[i + 1], z}), street)
                << "street z " << z << " x " << mid.x;
        }
    for (float x : p.street_x)
        for (size_t j = 0; j + 1 < p.street_z.size(); ++j) {
            const glm::vec2 mid{x, (p.street_z[j] + p.street_z[j + 1]) / 2};
            const bool bridged = std::find(p.bridge_x.begin(), p.bridge_x.end(), x) != p.bridge_x.end();
            const bool street = p.on_land(mid)
                                    ? open_side(mid + glm::vec2{10, 0}) || open_side(mid - glm::vec2{10, 0})
                                    : bridged;
            EXPECT_EQ(has_edge(g, {x, p.street_z[j]}, {x, p.street_z[j + 1]}), street)
                << "street x " << x << " z " << mid.y;
        }
    EXPECT_GE(p.bridge_x.size() + 2u, 3u + 2u) << "three bridges in town, two on the highway";

    size_t bridges = 0;
    for (const auto& e : g.edges) {
        ASSERT_GE(e.a, 0);
        ASSERT_GE(e.b, 0);
        ASSERT_LT(static_cast<size_t>(std::max(e.a, e.b)), g.nodes.size());
        EXPECT_NE(e.a, e.b);
        ASSERT_GE(e.points.size(), 2u);
        EXPECT_LT(glm::distance(e.points.front(), g.nodes[static_cast<size_t>(e.a)].xz), 0.01f);
        EXPECT_LT(glm::distance(e.points.back(), g.nodes[static_cast<size_t>(e.b)].xz), 0.01f);
        EXPECT_GT(e.width, 0.0f);
        // Along its centre line an edge is on land, unless it is a bridge.
        bool over_water = false;
        for (size_t k = 0; k + 1 < e.points.size(); ++k)
            for (float t = 0.0f; t <= 1.0f; t += 0.05f)
                over_water |= !p.on_land(glm::mix(e.points[k], e.points[k + 1], t));
        EXPECT_EQ(over_water, e.bridge) << "edge " << e.a << "-" << e.b;
        bridges += e.bridge ? 1u : 0u;
    }
    EXPECT_GE(bridges, p.bridge_x.size());
    for (size_t i = 0; i < g.nodes.size(); ++i)
        for (size_t j = i + 1; j < g.nodes.size(); ++j)
            EXPECT_GT(glm::distance(g.nodes[i].xz, g.nodes[j].xz), 1.0f) << "two nodes at one place";

    // Connected: every node reached from the first.
    std::vector<std::vector<int>> next(g.nodes.size());
    for (const auto& e : g.edges) {
        next[static_cast<size_t>(e.a)].push_back(e.b);
        next[static_cast<size_t>(e.b)].push_back(e.a);
    }
    std::vector<bool> seen(g.nodes.size(), false);
    std::queue<int> todo;
    todo.push(0);
    seen[0] = true;
    while (!todo.empty()) {
        const int n = todo.front();
        todo.pop();
        for (int m : next[static_cast<size_t>(n)])
            if (!seen[static_cast<size_t>(m)]) seen[static_cast<size_t>(m)] = true, todo.push(m);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "nodes no road reaches";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoadGraphSeeds, ::testing::Values(kCitySeed, 7u));

}  // namespace
}  // namespace game::test
