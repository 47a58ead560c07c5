#include "city/CityPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/core/Random.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using tp::Color;

constexpr float kCoinHeight = 1.1f;
constexpr float kCoinSpacing = 24.0f;
constexpr float kHalfStreet = CityPlan::kStreet / 2.0f;
constexpr int kBlocksZ = CityPlan::kStreetsZ - 1;

const Color kBuildingColors[] = {
    {0.78f, 0.74f, 0.66f, 1}, {0.62f, 0.64f, 0.70f, 1}, {0.70f, 0.52f, 0.42f, 1}, {0.85f, 0.83f, 0.78f, 1},
    {0.45f, 0.50f, 0.58f, 1}, {0.66f, 0.70f, 0.60f, 1}, {0.55f, 0.42f, 0.38f, 1}, {0.90f, 0.88f, 0.84f, 1},
};
const Color kHouseWalls[] = {{0.93f, 0.88f, 0.78f, 1}, {0.86f, 0.76f, 0.62f, 1}, {0.95f, 0.94f, 0.9f, 1},
                             {0.78f, 0.84f, 0.86f, 1}, {0.9f, 0.8f, 0.7f, 1},    {0.72f, 0.56f, 0.46f, 1}};
const Color kHouseRoofs[] = {
    {0.62f, 0.24f, 0.18f, 1}, {0.36f, 0.34f, 0.36f, 1}, {0.5f, 0.3f, 0.22f, 1}, {0.26f, 0.3f, 0.36f, 1}};
const Color kContainers[] = {{0.78f, 0.2f, 0.14f, 1}, {0.15f, 0.36f, 0.62f, 1}, {0.2f, 0.55f, 0.3f, 1},
                             {0.9f, 0.62f, 0.12f, 1}, {0.55f, 0.56f, 0.58f, 1}, {0.85f, 0.4f, 0.1f, 1}};

float uniform(std::mt19937& rng, float lo, float hi) {
    return tp::uniform_float(rng, lo, hi);
}
template <typename T, size_t N>
const T& pick(std::mt19937& rng, const T (&from)[N]) {
    return from[tp::uniform_index(rng, 0, N - 1)];
}

float street_x_at(int i) {
    return CityPlan::kPitch * static_cast<float>(i - CityPlan::kAvenue);
}
// The grid keeps the old city's streets where they were: the start avenue's first junction at -189.
float street_z_at(int j) {
    return -189.0f + CityPlan::kPitch * static_cast<float>(j - 8);
}

District district_of(vec2 c, int row) {
    if (row == CityPlan::kRiverRow) return District::River;
    if (std::abs(c.x) < 162.0f && std::abs(c.y) < 189.0f) return District::Centre;
    if (c.x < -270.0f && c.y > 135.0f) return District::Park;
    if (c.x > 432.0f && c.x < 594.0f && c.y > 297.0f && c.y < 405.0f) return District::Stadium;
    if (c.x > 324.0f && c.y < 81.0f) return District::Harbour;
    if (c.y > 135.0f) return c.x < 324.0f ? District::Downtown : District::Midtown;
    return District::Homes;
}

// Builds a graph from street stretches: equal points share one node.
class GraphBuilder {
public:
    explicit GraphBuilder(RoadGraph& g) : g_(g) {}

    int node(vec2 xz) {
        for (size_t i = 0; i < g_.nodes.size(); ++i)
            if (glm::distance(g_.nodes[i].xz, xz) < 0.5f) return static_cast<int>(i);
        g_.nodes.push_back({xz});
        return static_cast<int>(g_.nodes.size()) - 1;
    }
    RoadGraph::Edge& edge(std::vector<vec2> points, bool bridge = false) {
        RoadGraph::Edge e;
        e.a = node(points.front());
        e.b = node(points.back());
        e.points = std::move(points);
        e.bridge = bridge;
        g_.edges.push_back(std::move(e));
        return g_.edges.back();
    }

private:
    RoadGraph& g_;
};

bool closed(District d) {
    return d == District::Park || d == District::Stadium;
}

// The grid: an edge for each stretch between two junctions, but for those inside the park or the
// stadium, and across the river only on the bridges.
void plan_streets(CityPlan& p, GraphBuilder& g) {
    const int nx = CityPlan::kStreetsX, nz = CityPlan::kStreetsZ;
    auto inside = [&](int i, int j) { return i >= 0 && j >= 0 && i < nx - 1 && j < nz - 1; };
    // Between two blocks of the same closed district there is no street.
    auto shut = [&](int i0, int j0, int i1, int j1) {
        if (!inside(i0, j0) || !inside(i1, j1)) return false;
        const District a = p.block(i0, j0).district, b = p.block(i1, j1).district;
        return a == b && closed(a);
    };
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i)
            if (!shut(i, j - 1, i, j))
                g.edge({{p.street_x[static_cast<size_t>(i)], p.street_z[static_cast<size_t>(j)]},
                        {p.street_x[static_cast<size_t>(i + 1)], p.street_z[static_cast<size_t>(j)]}});
    for (int i = 0; i < nx; ++i) {
        const float x = p.street_x[static_cast<size_t>(i)];
        const bool bridged = std::find(p.bridge_x.begin(), p.bridge_x.end(), x) != p.bridge_x.end();
        for (int j = 0; j + 1 < nz; ++j) {
            const bool river = j == CityPlan::kRiverRow;
            if ((river && !bridged) || shut(i - 1, j, i, j)) continue;
            g.edge({{x, p.street_z[static_cast<size_t>(j)]}, {x, p.street_z[static_cast<size_t>(j + 1)]}},
                   river);
        }
    }
}

// The highway: a square with wide curves round the grid, near the coast, crossing the river on
// two bridges; slip roads join it to the ends of the grid's outer streets.
void plan_highway(CityPlan& p, GraphBuilder& g) {
    constexpr float H = CityPlan::kHighwayHalf, R = CityPlan::kHighwayCorner;
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr int kArc = 12;
    // The loop, anticlockwise from the south-west curve's end.
    std::vector<vec2> loop;
    const vec2 centres[4] = {{H - R, -(H - R)}, {H - R, H - R}, {-(H - R), H - R}, {-(H - R), -(H - R)}};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k <= kArc; ++k) {
            const float a =
                kPi * (-0.5f + 0.5f * static_cast<float>(c) + 0.5f * static_cast<float>(k) / kArc);
            loop.push_back(centres[c] + R * vec2{std::cos(a), std::sin(a)});
        }
    // The interchanges: the grid's end node, the side of the loop it meets (its outward normal).
    struct Interchange {
        vec2 grid;
        vec2 out;
    };
    const float gx = p.street_x.back(), gz = p.street_z.back();
    const Interchange links[] = {{{0, -gz}, {0, -1}},   {{-432, -gz}, {0, -1}}, {{gx, -351}, {1, 0}},
                                 {{gx, 405}, {1, 0}},   {{432, gz}, {0, 1}},    {{0, gz}, {0, 1}},
                                 {{-gx, 405}, {-1, 0}}, {{-gx, -351}, {-1, 0}}};
    constexpr float kMerge = 90.0f;  // metres along the highway from the slip road's foot
    std::vector<vec2> nodes;
    std::vector<std::vector<vec2>> slips;
    for (const Interchange& l : links) {
        const vec2 along{-l.out.y, l.out.x};
        const vec2 foot = l.out.x != 0 ? vec2{l.out.x * H, l.grid.y} : vec2{l.grid.x, l.out.y * H};
        for (float s : {-1.0f, 1.0f}) {
            const vec2 join = foot + along * (s * kMerge);
            nodes.push_back(join);
            // A quadratic curve: out of the grid square to the highway, into it along its line.
            std::vector<vec2> curve;
            for (int k = 0; k <= 10; ++k) {
                const float t = static_cast<float>(k) / 10.0f;
                curve.push_back((1 - t) * (1 - t) * l.grid + 2 * (1 - t) * t * foot + t * t * join);
            }
            slips.push_back(std::move(curve));
        }
    }
    // The bridges' ends, a little back from each bank.
    const float bridge_ends[2] = {p.river_south - 10.0f, p.river_north + 10.0f};
    for (float x : {-H, H})
        for (float z : bridge_ends) nodes.push_back({x, z});
    // Each node goes into the loop on the straight it lies on.
    std::vector<bool> is_node(loop.size(), false);
    for (const vec2 n : nodes)
        for (size_t k = 0; k < loop.size(); ++k) {
            const vec2 a = loop[k], b = loop[(k + 1) % loop.size()];
            const vec2 ab = b - a;
            const float t = glm::dot(n - a, ab) / glm::dot(ab, ab);
            if (t <= 0.0f || t >= 1.0f || glm::distance(a + ab * t, n) > 0.01f) continue;
            loop.insert(loop.begin() + static_cast<long>(k) + 1, n);
            is_node.insert(is_node.begin() + static_cast<long>(k) + 1, true);
            break;
        }
    p.highway_loop = loop;
    const size_t first =
        static_cast<size_t>(std::find(is_node.begin(), is_node.end(), true) - is_node.begin());
    std::vector<vec2> run{loop[first]};
    for (size_t step = 1; step <= loop.size(); ++step) {
        const size_t k = (first + step) % loop.size();
        run.push_back(loop[k]);
        if (!is_node[k]) continue;
        const float mid_z = (run.front().y + run.back().y) * 0.5f;
        const bool bridge = std::abs(run.front().x - run.back().x) < 0.1f &&
                            std::abs(run.front().x) > H - 1 && mid_z > p.river_south && mid_z < p.river_north;
        RoadGraph::Edge& e = g.edge(run, bridge);
        e.width = CityPlan::kHighwayWidth;
        e.lanes_each_way = 2;
        e.highway = true;
        run = {loop[k]};
    }
    for (auto& s : slips) {
        RoadGraph::Edge& e = g.edge(std::move(s));
        e.width = 10.0f;
        e.highway = true;
    }
}

// Buildings on a block's 2 x 2 lots (the old centre's and midtown's way); some lots stay open.
void plan_lots(CityPlan& p, std::mt19937& rng, int block, float h_lo, float h_hi) {
    const float lot = CityPlan::kBlock / 2.0f;
    const vec2 c = p.blocks[static_cast<size_t>(block)].centre;
    for (int lx = 0; lx < 2; ++lx)
        for (int lz = 0; lz < 2; ++lz) {
            if (uniform(rng, 0, 1) < 0.15f) continue;
            const float w = uniform(rng, 12.0f, lot - 2.0f);
            const float d = uniform(rng, 12.0f, lot - 2.0f);
            const float h = uniform(rng, h_lo, h_hi);
            const vec3 centre{c.x - lot + lot * (static_cast<float>(lx) + 0.5f), 0.0f,
                              c.y - lot + lot * (static_cast<float>(lz) + 0.5f)};
            p.buildings.push_back({centre, {w, h, d}, pick(rng, kBuildingColors), block});
        }
}

void plan_districts(CityPlan& p, std::mt19937& rng) {
    const float lot = CityPlan::kBlock / 2.0f;
    for (int b = 0; b < static_cast<int>(p.blocks.size()); ++b) {
        const CityPlan::Block& k = p.blocks[static_cast<size_t>(b)];
        const vec2 c = k.centre;
        switch (k.district) {
            case District::Downtown: {
                // Towers, taller towards the middle of downtown; one block in five is a plaza.
                if (uniform(rng, 0, 1) < 0.2f) break;
                const float core = std::max(0.0f, 1.0f - glm::distance(c, vec2{27, 351}) / 300.0f);
                const float h = uniform(rng, 40.0f, 70.0f) + core * uniform(rng, 30.0f, 80.0f);
                if (uniform(rng, 0, 1) < 0.5f) {
                    const float s = uniform(rng, 24.0f, 34.0f);
                    p.buildings.push_back(
                        {{c.x, 0, c.y}, {s, h, uniform(rng, 24.0f, 34.0f)}, pick(rng, kBuildingColors), b});
                } else {
                    for (float side : {-1.0f, 1.0f})
                        p.buildings.push_back({{c.x + side * lot / 2, 0, c.y},
                                               {uniform(rng, 14.0f, lot - 2), h * uniform(rng, 0.6f, 1.0f),
                                                uniform(rng, 26.0f, 36.0f)},
                                               pick(rng, kBuildingColors),
                                               b});
                }
                break;
            }
            case District::Midtown:
                plan_lots(p, rng, b, 12.0f, 34.0f);
                break;
            case District::Homes:
                for (int lx = 0; lx < 2; ++lx)
                    for (int lz = 0; lz < 2; ++lz) {
                        CityPlan::House h;
                        const bool along_x = uniform(rng, 0, 1) < 0.5f;
                        h.size = {uniform(rng, 8.0f, 11.0f), uniform(rng, 3.2f, 6.2f),
                                  uniform(rng, 7.0f, 9.5f)};
                        // Set towards the street, the garden behind.
                        const vec2 lot_c{c.x - lot / 2 + lot * static_cast<float>(lx),
                                         c.y - lot / 2 + lot * static_cast<float>(lz)};
                        const vec2 out{lx ? 1.0f : -1.0f, lz ? 1.0f : -1.0f};
                        h.centre = {lot_c.x + out.x * (lot / 2 - h.size.x / 2 - 2.0f), 0,
                                    lot_c.y + out.y * (lot / 2 - h.size.z / 2 - 2.5f)};
                        h.roof = uniform(rng, 2.0f, 3.4f);
                        h.ridge_along_x = along_x;
                        h.wall = pick(rng, kHouseWalls);
                        h.roof_color = pick(rng, kHouseRoofs);
                        h.block = b;
                        p.houses.push_back(h);
                    }
                break;
            case District::Harbour:
                if (uniform(rng, 0, 1) < 0.3f) {
                    // A shed.
                    p.boxes.push_back({{c.x, 0, c.y},
                                       {36.0f, uniform(rng, 9.0f, 14.0f), uniform(rng, 22.0f, 28.0f)},
                                       {0.62f, 0.64f, 0.66f, 1}});
                } else {
                    // Rows of stacked containers (12 x 2.6 m), one to four high.
                    for (int row = 0; row < 5; ++row)
                        for (int col = 0; col < 2; ++col) {
                            const float z = c.y - 14.0f + 7.0f * static_cast<float>(row);
                            if (uniform(rng, 0, 1) < 0.15f || z + 2.7f > p.river_south - 20.0f) continue;
                            const float high = 2.6f * static_cast<float>(1 + rng() % 4);
                            p.boxes.push_back({{c.x - 8.0f + 16.0f * static_cast<float>(col), 0, z},
                                               {12.2f, high, 5.4f},
                                               pick(rng, kContainers)});
                        }
                }
                break;
            default:
                break;
        }
    }
    // Cranes along the harbour's river bank, their booms over the water.
    for (float x = 351.0f; x < 640.0f; x += 54.0f) p.cranes.push_back({{x, 0, p.river_south - 16.0f}, 0.0f});

    // The park: low hills with footpaths round and across them.
    p.park_lo = {p.street_x.front() + kHalfStreet, p.river_north + CityPlan::kStreet};
    p.park_hi = {-270.0f - kHalfStreet, p.street_z.back() - kHalfStreet};
    const vec2 span = p.park_hi - p.park_lo;
    for (int i = 0; i < 7; ++i)
        p.hills.push_back({p.park_lo + span * vec2{uniform(rng, 0.15f, 0.85f), uniform(rng, 0.15f, 0.85f)},
                           uniform(rng, 50.0f, 90.0f), uniform(rng, 7.0f, 14.0f)});
    const vec2 in0 = p.park_lo + 24.0f, in1 = p.park_hi - 24.0f;
    p.paths.push_back({in0, {in1.x, in0.y}, in1, {in0.x, in1.y}, in0});
    p.paths.push_back(
        {{in0.x, (in0.y + in1.y) / 2}, {(in0.x + in1.x) / 2, in1.y - 60.0f}, {in1.x, (in0.y + in1.y) / 2}});
    p.paths.push_back({{(in0.x + in1.x) / 2, in0.y},
                       {(in0.x + in1.x) / 2 + 30.0f, (in0.y + in1.y) / 2},
                       {(in0.x + in1.x) / 2, in1.y}});

    // Landmarks: the tall tower in downtown, the stadium, the lighthouse on the harbour's point.
    p.landmarks.push_back({CityPlan::LandmarkKind::Tower, {-81.0f, 0, 378.0f}, {18.0f, 190.0f, 18.0f}});
    p.landmarks.push_back({CityPlan::LandmarkKind::Stadium, {513.0f, 0, 351.0f}, {140.0f, 26.0f, 88.0f}});
    p.landmarks.push_back({CityPlan::LandmarkKind::Lighthouse, {715.0f, 0, -715.0f}, {8.0f, 36.0f, 8.0f}});
}

// The rings' course: on from the avenue's take-off, north over downtown, round past the stadium,
// back over the harbour and the homes to the centre; a closed loop one tank of fuel covers.
std::vector<vec3> ring_course() {
    return {{0, 30, 230},   {-20, 55, 470}, {150, 70, 600},  {380, 75, 560},  {560, 65, 420},
            {620, 55, 200}, {520, 50, -60}, {360, 50, -250}, {120, 45, -330}, {-120, 45, -200}};
}

// Nothing stands in the rings' way: a building near the line from one ring to the next is kept
// well under it.
void clear_the_course(CityPlan& p) {
    const std::vector<vec3> course = ring_course();
    for (auto& b : p.buildings)
        for (size_t i = 0; i < course.size(); ++i) {
            const vec3 a = course[i], c = course[(i + 1) % course.size()];
            const vec2 a2{a.x, a.z}, ac{c.x - a.x, c.z - a.z};
            const float t =
                std::clamp(glm::dot(vec2{b.centre.x, b.centre.z} - a2, ac) / glm::dot(ac, ac), 0.0f, 1.0f);
            const float off = glm::distance(a2 + ac * t, vec2{b.centre.x, b.centre.z});
            if (off > std::max(b.size.x, b.size.z) * 0.75f + 25.0f) continue;
            b.size.y = std::min(b.size.y, glm::mix(a.y, c.y, t) - CityPlan::kRingRadius - 18.0f);
        }
}

// Coins on streets, rooftops and in the air, rings to fly through and landing pads on roofs.
void plan_goals(CityPlan& p, std::mt19937& rng) {
    // On the streets: a run of coins along some stretches, out of the centre.
    for (const auto& e : p.roads.edges) {
        const vec2 a = e.points.front(), b = e.points.back();
        const vec2 mid = (a + b) * 0.5f;
        if (std::abs(mid.x) < 162.0f && std::abs(mid.y) < 189.0f) continue;  // the centre has its own
        if (e.highway ? uniform(rng, 0, 1) > 0.5f : uniform(rng, 0, 1) > 0.12f) continue;
        const int n = e.highway ? 4 : 2;
        for (int k = 1; k <= n; ++k) {
            const size_t seg = (e.points.size() - 1) * static_cast<size_t>(k) / static_cast<size_t>(n + 1);
            const vec2 at = glm::mix(e.points[seg], e.points[std::min(seg + 1, e.points.size() - 1)], 0.5f);
            if (p.on_land(at)) p.coins.push_back({at.x, kCoinHeight, at.y});
        }
    }
    // On roofs: every fourth building out of the centre; the tallest few get a landing pad.
    std::vector<const CityPlan::Building*> tall;
    for (size_t i = 0; i < p.buildings.size(); ++i) {
        const auto& b = p.buildings[i];
        if (p.blocks[static_cast<size_t>(b.block)].district == District::Centre) continue;
        if (i % 4 == 0) p.coins.push_back({b.centre.x, b.size.y + 1.0f + kCoinHeight, b.centre.z});
        if (b.size.x > 22.0f && b.size.z > 22.0f) tall.push_back(&b);
    }
    std::sort(tall.begin(), tall.end(), [](auto* x, auto* y) { return x->size.y > y->size.y; });
    for (size_t i = 0; i < tall.size() && p.landing_pads.size() < 5; ++i) {
        const vec3 top{tall[i]->centre.x, tall[i]->size.y, tall[i]->centre.z};
        if (std::any_of(p.landing_pads.begin(), p.landing_pads.end(), [&](vec3 q) {
                return glm::distance(vec2{q.x, q.z}, vec2{top.x, top.z}) < 150.0f;
            }))
            continue;
        p.landing_pads.push_back(top + vec3{0, 0.3f, 0});
        p.coins.push_back(top + vec3{0, 0.3f + kCoinHeight, 0});
    }
    // Rings, a coin in each.
    const std::vector<vec3> course = ring_course();
    for (size_t i = 0; i < course.size(); ++i) {
        const vec3 next = course[(i + 1) % course.size()];
        const vec3 prev = course[(i + course.size() - 1) % course.size()];
        const vec3 dir = i == 0 ? next - course[i] : next - prev;
        p.rings.push_back({course[i], glm::degrees(std::atan2(dir.x, dir.z))});
        p.coins.push_back(course[i]);
    }
    // In the air: lines of coins between some rings.
    for (size_t i = 0; i + 1 < course.size(); i += 3)
        for (int k = 1; k <= 3; ++k)
            p.coins.push_back(glm::mix(course[i], course[i + 1], static_cast<float>(k) / 4.0f));
}

}  // namespace

bool CityPlan::on_land(vec2 xz) const {
    if (std::abs(xz.x) > kLandHalf || std::abs(xz.y) > kLandHalf) return false;
    return xz.y < river_south || xz.y > river_north;
}

District CityPlan::district_at(vec2 xz) const {
    const int i = static_cast<int>(std::floor((xz.x - street_x.front()) / kPitch));
    const int j = static_cast<int>(std::floor((xz.y - street_z.front()) / kPitch));
    if (i < 0 || j < 0 || i >= kStreetsX - 1 || j >= kStreetsZ - 1)
        return on_land(xz) ? District::Homes : District::River;
    return block(i, j).district;
}

float CityPlan::ground_height(vec2 xz) const {
    if (xz.x <= park_lo.x || xz.y <= park_lo.y || xz.x >= park_hi.x || xz.y >= park_hi.y) return 0.0f;
    // Level along the park's edges, where it meets the pavements.
    const float edge = std::min({xz.x - park_lo.x, park_hi.x - xz.x, xz.y - park_lo.y, park_hi.y - xz.y});
    const float fade = std::clamp(edge / 30.0f, 0.0f, 1.0f);
    float h = 0.0f;
    for (const Hill& hill : hills) {
        const float d = glm::distance(xz, hill.centre) / hill.radius;
        if (d < 1.0f) h += hill.height * (1 - d * d) * (1 - d * d);
    }
    return h * fade * fade * (3 - 2 * fade);
}

CityPlan plan_city(uint32_t seed) {
    CityPlan p;
    p.seed = seed;
    std::mt19937 rng(seed);
    for (int i = 0; i < CityPlan::kStreetsX; ++i) p.street_x.push_back(street_x_at(i));
    for (int j = 0; j < CityPlan::kStreetsZ; ++j) p.street_z.push_back(street_z_at(j));
    p.river_south = p.street_z[CityPlan::kRiverRow] + kHalfStreet;
    p.river_north = p.street_z[CityPlan::kRiverRow + 1] - kHalfStreet;
    for (float x : {-432.0f, -108.0f, 0.0f, 108.0f, 432.0f}) p.bridge_x.push_back(x);
    const float avenue = p.street_x[CityPlan::kAvenue];
    for (int i = 0; i + 1 < CityPlan::kStreetsX; ++i)
        for (int j = 0; j < kBlocksZ; ++j) {
            const vec2 c{p.street_x[static_cast<size_t>(i)] + CityPlan::kPitch / 2,
                         p.street_z[static_cast<size_t>(j)] + CityPlan::kPitch / 2};
            p.blocks.push_back({c, district_of(c, j)});
        }

    // The old centre, first and from the seed's first numbers, so it stays as it was: 2 x 2 lots a
    // block, some left open as plazas.
    const int ci = 9, cj = 8;  // its south-west block
    for (int i = ci; i < ci + 6; ++i)
        for (int j = cj; j < cj + 7; ++j)
            if (j != CityPlan::kRiverRow) plan_lots(p, rng, i * kBlocksZ + j, 8.0f, 46.0f);

    // The start: the south end of the old centre's avenue, facing north along it, over the bridge.
    const float centre_s = p.street_z[cj], centre_n = p.street_z[cj + 7];
    p.start = {{avenue, CityPlan::kCarHeight, centre_s + 6.0f}, 0.0f};
    // Ramps: one at the north end of the centre's avenue, one on an east-west street, one further on.
    p.ramps.push_back({{avenue, 0.0f, centre_n - 40.0f}, 0.0f, {7.0f, 3.0f, 14.0f}});
    p.ramps.push_back({{p.street_x[ci] + 40.0f, 0.0f, p.street_z[cj + 2]}, 90.0f, {7.0f, 2.5f, 12.0f}});
    p.ramps.push_back({{avenue, 0.0f, centre_n + 120.0f}, 0.0f, {10.0f, 4.0f, 20.0f}});
    p.start_straight = p.ramps.front().foot.z - p.start.position.z;

    // Coins: along the avenue ahead of the start, then along the centre's other streets with gaps.
    for (float z = p.start.position.z + 30.0f; z < p.ramps.front().foot.z - 10.0f; z += kCoinSpacing)
        if (p.on_land({avenue, z})) p.coins.push_back({avenue + 3.0f, kCoinHeight, z});
    for (int j = cj + 1; j <= cj + 7; ++j) {
        const float z = p.street_z[static_cast<size_t>(j)];
        for (float x = p.street_x[ci] + 20.0f; x < p.street_x[ci + 6] - 10.0f; x += kCoinSpacing * 1.5f)
            if (uniform(rng, 0, 1) < 0.5f) p.coins.push_back({x, kCoinHeight, z + uniform(rng, -3.0f, 3.0f)});
    }

    // The rest of the city from numbers of its own.
    std::mt19937 more(seed * 2654435761u + 1u);
    plan_districts(p, more);
    GraphBuilder g(p.roads);
    plan_streets(p, g);
    plan_highway(p, g);
    clear_the_course(p);
    plan_goals(p, more);

    // Respawn points by the water, facing along the road: five spread evenly round the highway by
    // the coast, the first (the second in the list) where it runs along the north shore with the sea
    // just beyond it, and one on the river's south bank by the centre.
    const float H = CityPlan::kHighwayHalf;
    const std::vector<vec2>& loop = p.highway_loop;
    std::vector<float> at(loop.size() + 1, 0.0f);  // distance along the loop to each point
    for (size_t k = 0; k < loop.size(); ++k)
        at[k + 1] = at[k] + glm::distance(loop[k], loop[(k + 1) % loop.size()]);
    auto on_loop = [&](float s) {
        s = std::fmod(s + at.back(), at.back());
        const size_t k = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), s) - at.begin()) - 1;
        const vec2 a = loop[k], c = loop[(k + 1) % loop.size()];
        const vec2 xz = glm::mix(a, c, (s - at[k]) / std::max(1e-3f, at[k + 1] - at[k]));
        return CityPlan::Spot{{xz.x, CityPlan::kCarHeight, xz.y},
                              glm::degrees(std::atan2(c.x - a.x, c.y - a.y))};
    };
    // Where the loop passes x = 0 on the north side (it runs west there).
    float north = 0.0f;
    for (size_t k = 0; k < loop.size(); ++k)
        if (loop[k].y > H - 1 && std::abs(loop[k].x) < 1.0f) north = at[k];
    if (north == 0.0f)
        for (size_t k = 0; k + 1 < loop.size(); ++k)
            if (loop[k].y > H - 1 && loop[k + 1].y > H - 1 && loop[k].x > 0 && loop[k + 1].x <= 0)
                north = at[k] + loop[k].x;
    const float step = at.back() / 5.0f;
    p.respawn_points = {
        on_loop(north + step),     on_loop(north),
        on_loop(north + 3 * step), {{-81.0f, CityPlan::kCarHeight, p.street_z[CityPlan::kRiverRow]}, 90.0f},
        on_loop(north + 2 * step), on_loop(north + 4 * step)};
    return p;
}

}  // namespace game
