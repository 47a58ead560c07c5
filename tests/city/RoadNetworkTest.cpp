// The road network from small hand-made graphs: which side the lanes run, how junctions join them,
// the nearest lane point, routes round a grid, and graphs with bad parts.
#include <gtest/gtest.h>

#include <cmath>

#include "city/CityPlan.h"
#include "city/RoadNetwork.h"

namespace game {
namespace {

using glm::vec2;
using Turn = RoadNetwork::Turn;

// A grid of n x n junctions `pitch` metres apart, streets straight between neighbours.
RoadGraph grid_graph(int n, float pitch, bool drop_one = false) {
    RoadGraph g;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) g.nodes.push_back({vec2(x * pitch, z * pitch)});
    auto id = [n](int x, int z) { return z * n + x; };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            if (x + 1 < n && !(drop_one && z == 0 && x == 0)) {
                RoadGraph::Edge e;
                e.a = id(x, z);
                e.b = id(x + 1, z);
                e.points = {g.nodes[static_cast<size_t>(e.a)].xz, g.nodes[static_cast<size_t>(e.b)].xz};
                g.edges.push_back(e);
            }
            if (z + 1 < n) {
                RoadGraph::Edge e;
                e.a = id(x, z);
                e.b = id(x, z + 1);
                e.points = {g.nodes[static_cast<size_t>(e.a)].xz, g.nodes[static_cast<size_t>(e.b)].xz};
                g.edges.push_back(e);
            }
        }
    return g;
}

// A crossing at the origin with four 60 m arms that end in the open.
RoadGraph plus_graph() {
    RoadGraph g;
    g.nodes = {{vec2(0, 0)}, {vec2(0, 60)}, {vec2(60, 0)}, {vec2(0, -60)}, {vec2(-60, 0)}};
    for (int arm = 1; arm <= 4; ++arm) {
        RoadGraph::Edge e;
        e.a = 0;
        e.b = arm;
        e.points = {vec2(0, 0), g.nodes[static_cast<size_t>(arm)].xz};
        g.edges.push_back(e);
    }
    return g;
}

int count_if_lanes(const RoadNetwork& net, auto pred) {
    int n = 0;
    for (const auto& l : net.lanes()) n += pred(l) ? 1 : 0;
    return n;
}

TEST(RoadNetwork, a_crossing_has_lanes_both_ways_on_the_right_and_joins_every_arm) {
    const RoadNetwork net(plus_graph());
    EXPECT_EQ(count_if_lanes(net, [](const auto& l) { return !l.connector(); }), 8);
    // Three ways on from each arm at the crossing; a U-turn at each open end, none at the crossing.
    EXPECT_EQ(count_if_lanes(net, [](const auto& l) { return l.connector() && l.node == 0; }), 12);
    EXPECT_EQ(count_if_lanes(net, [](const auto& l) { return l.turn == Turn::UTurn; }), 4);

    // The northbound lane of the south arm runs east of its centre line, a quarter of the width.
    const auto north = net.nearest(vec2(3.5f, -30.0f), true, vec2(0, 1));
    ASSERT_GE(north.lane, 0);
    EXPECT_NEAR(north.xz.x, 3.5f, 1e-3f);
    EXPECT_GT(north.dir.y, 0.99f);
    // Its end stops short of the crossing, by the crossing's clear circle.
    EXPECT_NEAR(net.lane(north.lane).points.back().y, -net.junction_radius(0), 1e-3f);

    // Left, straight on and right from there lead west, north and east.
    struct Case {
        Turn turn;
        vec2 dir;
    };
    for (const Case c :
         {Case{Turn::Left, vec2(-1, 0)}, Case{Turn::Straight, vec2(0, 1)}, Case{Turn::Right, vec2(1, 0)}}) {
        const int conn = net.next_lane(north.lane, c.turn);
        ASSERT_GE(conn, 0) << static_cast<int>(c.turn);
        const int street = net.next_lane(conn, c.turn);
        EXPECT_EQ(street, net.street_after(conn));
        vec2 dir;
        net.point_at(street, 1.0f, &dir);
        EXPECT_GT(glm::dot(dir, c.dir), 0.99f) << static_cast<int>(c.turn);
    }
    EXPECT_EQ(net.next_lane(north.lane, Turn::UTurn), -1);
}

TEST(RoadNetwork, every_lane_ends_where_the_lanes_after_it_begin) {
    // The hand-made graphs and the city's own.
    for (const RoadNetwork& net : {RoadNetwork(plus_graph()), RoadNetwork(grid_graph(4, 54.0f)),
                                   RoadNetwork(plan_city(20261222u).roads)}) {
        for (const auto& l : net.lanes()) {
            ASSERT_FALSE(l.next.empty());  // no lane leads nowhere: no car is ever stranded
            for (int n : l.next) EXPECT_LT(glm::distance(l.points.back(), net.lane(n).points.front()), 0.01f);
            EXPECT_NEAR(l.length, l.at.back(), 1e-4f);
            for (float t : {0.0f, 0.5f, 1.0f}) {
                const vec2 p = net.point_at(static_cast<int>(&l - net.lanes().data()), t * l.length);
                EXPECT_TRUE(net.on_road(p)) << p.x << "," << p.y;
            }
        }
    }
}

TEST(RoadNetwork, nearest_prefers_the_lane_going_the_asked_way_and_on_road_knows_the_kerbs) {
    const RoadNetwork net(plus_graph());
    const vec2 p(0.5f, -30.0f);  // just east of the centre line
    EXPECT_GT(net.nearest(p).dir.y, 0.99f);
    EXPECT_LT(net.nearest(p, true, vec2(0, -1)).dir.y, -0.99f);
    EXPECT_NEAR(net.nearest(vec2(300, 300)).distance, glm::distance(vec2(300, 300), vec2(3.5f, 60)), 0.5f);

    struct Case {
        vec2 at;
        bool on;
    };
    for (const Case c : {Case{vec2(6.9f, -30), true}, Case{vec2(7.5f, -30), false}, Case{vec2(8, 8), false},
                         Case{vec2(5, 5), true}, Case{vec2(-59, 0), true}, Case{vec2(0, 70), false}})
        EXPECT_EQ(net.on_road(c.at), c.on) << c.at.x << "," << c.at.y;
}

TEST(RoadNetwork, routes_take_the_shortest_way_round_the_grid) {
    const float pitch = 54.0f;
    const RoadNetwork net(grid_graph(4, pitch));
    float len = 0.0f;
    // Corner to corner: three blocks each way, whichever way round; the turns cut the corners a
    // little, a way round a further block would add 100 m.
    const vec2 from(3.5f, 10.0f), to(3 * pitch - 10.0f, 3 * pitch - 3.5f);
    auto r = net.route(from, to, &len);
    ASSERT_GE(r.size(), 2u);
    const float manhattan = std::abs(to.x - from.x) + std::abs(to.y - from.y);
    EXPECT_GT(len, manhattan - 25.0f);
    EXPECT_LE(len, manhattan);
    for (size_t i = 0; i + 1 < r.size(); ++i) EXPECT_GE(net.connector_between(r[i], r[i + 1]), 0);

    // Straight ahead on one lane: just that lane.
    r = net.route(vec2(3.5f, 10.0f), vec2(3.5f, 40.0f), &len);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(len, 30.0f, 0.01f);

    // Behind on the same lane: round a block and back, never backwards along the lane.
    r = net.route(vec2(3.5f, 40.0f), vec2(3.5f, 10.0f), &len);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r.front(), r.back());
    EXPECT_GT(len, 2 * pitch);

    // With the first street of the bottom row gone, the way along it goes round.
    const RoadNetwork cut(grid_graph(4, pitch, true));
    r = cut.route(vec2(10.0f, -3.5f), vec2(pitch - 10.0f, -3.5f), &len);
    EXPECT_EQ(net.route(vec2(10.0f, -3.5f), vec2(pitch - 10.0f, -3.5f)).size(), 1u);
    ASSERT_GE(r.size(), 2u);
    EXPECT_GT(len, 2 * pitch);
}

TEST(RoadNetwork, bad_edges_are_left_out_and_an_empty_network_answers_nothing) {
    RoadGraph g = plus_graph();
    RoadGraph::Edge bad;
    bad.a = 0;
    bad.b = 99;
    bad.points = {vec2(0, 0), vec2(10, 10)};
    g.edges.push_back(bad);
    RoadGraph::Edge dot;
    dot.a = 0;
    dot.b = 1;
    dot.points = {vec2(0, 0)};
    g.edges.push_back(dot);
    EXPECT_EQ(count_if_lanes(RoadNetwork(g), [](const auto& l) { return !l.connector(); }), 8);

    const RoadNetwork none{RoadGraph{}};
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.nearest(vec2(1, 2)).lane, -1);
    EXPECT_TRUE(none.route(vec2(0, 0), vec2(5, 5)).empty());
    EXPECT_FALSE(none.on_road(vec2(0, 0)));
}

}  // namespace
}  // namespace game
