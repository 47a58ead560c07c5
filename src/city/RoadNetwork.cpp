/*
 * Turns the road graph into directed lanes that can be driven, searched and routed over. The
 * constructor does all the building: street lanes beside each centre line, then curved connectors
 * that join them across the nodes, then a grid of cells holding the segments of both lanes and
 * centre lines. Position queries go through that grid, while routes run over the street lanes
 * alone and add in the connectors' lengths. A lane is named by its index in lanes_, street lanes
 * first and connectors after them, so the build order fixes what an index means.
 */
#include "city/RoadNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {

using glm::vec2;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Quarter turn clockwise with x east and y north: heading north (0, 1) gives east (1, 0). Lanes
// are placed with it, so traffic keeps to the right.
vec2 right_of(vec2 d) {
    return {d.y, -d.x};
}

// Positive when b points to the left of a: north (0, 1) against west (-1, 0) gives 1. The turn
// choice in build_connectors relies on this sign.
float cross(vec2 a, vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// The fallback stands in for vectors too short to have a direction, so repeated points cannot
// cause a division by zero.
vec2 safe_normalize(vec2 v, vec2 fallback = {0.0f, 1.0f}) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : fallback;
}

// The polyline from `from` metres to `to` metres along it.
std::vector<vec2> cut(const std::vector<vec2>& pts, float from, float to) {
    // Walks the segments with s as the distance at the start of each. For points at 0, 10 and 30
    // m, cutting from 4 to 25 gives points at 4, 10 and 25: inner corners are kept and only the
    // ends are interpolated.
    std::vector<vec2> out;
    float s = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const float len = glm::distance(pts[i], pts[i + 1]);
        const float s1 = s + len;
        auto at = [&](float d) { return len > 0 ? glm::mix(pts[i], pts[i + 1], (d - s) / len) : pts[i]; };
        if (out.empty() && from <= s1) out.push_back(at(std::max(from, s)));
        if (!out.empty()) {
            if (to <= s1) {
                out.push_back(at(to));
                break;
            }
            out.push_back(pts[i + 1]);
        }
        s = s1;
    }
    // A range that yields fewer than two points falls back to the straight line between the ends,
    // because the lane code reads a first and a last segment.
    if (out.size() < 2 && pts.size() >= 2) out = {pts.front(), pts.back()};
    return out;
}

float polyline_length(const std::vector<vec2>& pts) {
    float l = 0.0f;
    for (size_t i = 0; i + 1 < pts.size(); ++i) l += glm::distance(pts[i], pts[i + 1]);
    return l;
}

// The line `offset` metres to the right of pts (mitred at the corners).
std::vector<vec2> offset_line(const std::vector<vec2>& pts, float offset) {
    std::vector<vec2> out(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const vec2 d0 = i > 0 ? safe_normalize(pts[i] - pts[i - 1]) : safe_normalize(pts[i + 1] - pts[i]);
        const vec2 d1 = i + 1 < pts.size() ? safe_normalize(pts[i + 1] - pts[i]) : d0;
        const vec2 n = safe_normalize(right_of(d0) + right_of(d1), right_of(d0));
        // c is the cosine of half the bend, and dividing by it keeps the full offset from both
        // segments: at a right angle c is 0.707, so an offset of 3.5 moves the corner 4.95 m. The
        // floor of 0.5 stops a hairpin from throwing the corner out further than twice the offset.
        const float c = std::max(glm::dot(n, right_of(d0)), 0.5f);
        out[i] = pts[i] + n * (offset / c);
    }
    return out;
}

// Projects p on the segment and clamps to its ends, so t runs from 0 at a to 1 at b; a segment of
// no length gives a with t = 0.
vec2 closest_on_segment(vec2 a, vec2 b, vec2 p, float* t_out) {
    const vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    const float t = l2 > 0 ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    if (t_out) *t_out = t;
    return a + ab * t;
}

}  // namespace

// Works on its own copy of the graph, which the filter below may shorten. Edge indices kept in
// lanes and in the grid therefore refer to graph_.edges, and can differ from those of the graph
// passed in. Nodes are not removed, so node indices stay the same.
RoadNetwork::RoadNetwork(const RoadGraph& graph) : graph_(graph) {
    // Drop edges that cannot carry a lane: bad node indices or fewer than two points.
    std::erase_if(graph_.edges, [&](const RoadGraph::Edge& e) {
        const int n = static_cast<int>(graph_.nodes.size());
        return e.a < 0 || e.b < 0 || e.a >= n || e.b >= n || e.points.size() < 2 ||
               polyline_length(e.points) < 1.0f;
    });
    // The radius is used twice: street lanes stop at it, leaving room for the connectors, and
    // on_road counts the circle as road. A junction whose widest street is 14 m gets 7 + 1 = 8 m.
    node_radius_.assign(graph_.nodes.size(), 0.0f);
    std::vector<int> degree(graph_.nodes.size(), 0);
    for (const auto& e : graph_.edges) {
        ++degree[static_cast<size_t>(e.a)];
        ++degree[static_cast<size_t>(e.b)];
    }
    // A junction keeps clear a circle as wide as its widest street; a road's end keeps none.
    for (const auto& e : graph_.edges)
        for (int n : {e.a, e.b})
            if (degree[static_cast<size_t>(n)] >= 2)
                node_radius_[static_cast<size_t>(n)] =
                    std::max(node_radius_[static_cast<size_t>(n)], e.width * 0.5f + 1.0f);
    // The order matters: connectors link street lanes that must already exist, and the grid
    // indexes both kinds.
    build_street_lanes();
    build_connectors();
    build_grid();
    for (size_t i = 0; i < lanes_.size(); ++i)
        if (!lanes_[i].connector()) street_lanes_.push_back(static_cast<int>(i));
}

// Call it once the points are final. It fills `at` with the distance from the lane's start to each
// point, one entry per point, which point_at and nearest index in step with the points.
void RoadNetwork::add_lane_points(Lane& lane) {
    lane.at.assign(lane.points.size(), 0.0f);
    for (size_t i = 1; i < lane.points.size(); ++i)
        lane.at[i] = lane.at[i - 1] + glm::distance(lane.points[i - 1], lane.points[i]);
    lane.length = lane.at.empty() ? 0.0f : lane.at.back();
}

void RoadNetwork::build_street_lanes() {
    for (size_t ei = 0; ei < graph_.edges.size(); ++ei) {
        const auto& e = graph_.edges[ei];
        const float len = polyline_length(e.points);
        // Each end is cut back by its junction's circle, but never past 40% of a short street.
        const float ra = std::min(node_radius_[static_cast<size_t>(e.a)], len * 0.4f);
        const float rb = std::min(node_radius_[static_cast<size_t>(e.b)], len * 0.4f);
        const int per_side = std::max(1, e.lanes_each_way);
        // Lane 0 lies next to the centre line and the highest index next to the kerb. With 14 m
        // and two lanes each way, a lane is 3.5 m wide, the offsets are 1.75 and 5.25, and the
        // distances to the kerb are 5.25 and 1.75.
        const float lane_w = e.width * 0.5f / static_cast<float>(per_side);
        for (int dir = 0; dir < 2; ++dir) {
            std::vector<vec2> centre = cut(e.points, ra, len - rb);
            // Reversing the line before the offset puts the opposite lanes on their own right-hand
            // side, with points in the order of travel.
            if (dir == 1) std::reverse(centre.begin(), centre.end());
            for (int i = 0; i < per_side; ++i) {
                Lane l;
                l.edge = static_cast<int>(ei);
                l.forward = dir == 0;
                l.index = i;
                l.offset = (static_cast<float>(i) + 0.5f) * lane_w;
                l.kerb = e.width * 0.5f - l.offset;
                l.from_node = dir == 0 ? e.a : e.b;
                l.node = dir == 0 ? e.b : e.a;
                l.points = offset_line(centre, l.offset);
                add_lane_points(l);
                lanes_.push_back(std::move(l));
            }
        }
    }
}

// Pairs each lane arriving at a node with the lanes leaving it and adds a connector for each pair
// the turn rules allow. A street lane's `next` holds connectors, while street_next_ holds the
// street lanes they lead to; both are filled together, so route can find a connector for every
// pair in street_next_.
void RoadNetwork::build_connectors() {
    const size_t streets = lanes_.size();
    std::vector<std::vector<int>> leaving(graph_.nodes.size()), arriving(graph_.nodes.size());
    for (size_t i = 0; i < streets; ++i) {
        leaving[static_cast<size_t>(lanes_[i].from_node)].push_back(static_cast<int>(i));
        arriving[static_cast<size_t>(lanes_[i].node)].push_back(static_cast<int>(i));
    }
    street_next_.assign(streets, {});
    // The connectors are appended while the street lanes are read: room for all of them first, so
    // the references into lanes_ stay valid.
    size_t connectors = 0;
    for (size_t n = 0; n < graph_.nodes.size(); ++n) connectors += arriving[n].size() * leaving[n].size();
    lanes_.reserve(streets + connectors);
    for (size_t n = 0; n < graph_.nodes.size(); ++n) {
        for (int in : arriving[n]) {
            const Lane& a = lanes_[static_cast<size_t>(in)];
            const vec2 a_end = a.points.back();
            const vec2 a_dir = safe_normalize(a.points.back() - a.points[a.points.size() - 2]);
            const int a_lanes = std::max(1, graph_.edges[static_cast<size_t>(a.edge)].lanes_each_way);
            // True when some other street leaves the node; turning back into the same street is
            // then ruled out.
            bool other_street = false;
            for (int out : leaving[n]) other_street |= lanes_[static_cast<size_t>(out)].edge != a.edge;
            for (int out : leaving[n]) {
                const Lane& b = lanes_[static_cast<size_t>(out)];
                const bool same_street = b.edge == a.edge;
                if (same_street && other_street) continue;  // U-turns only where the road ends
                const vec2 b_start = b.points.front();
                const vec2 b_dir = safe_normalize(b.points[1] - b.points.front());
                Turn turn = Turn::Straight;
                // A dot product of 0.85 is a bend of about 32 degrees: gentler bends count as
                // straight on, and sharper ones take their side from the sign of the cross
                // product.
                const float c = cross(a_dir, b_dir), d = glm::dot(a_dir, b_dir);
                if (same_street)
                    turn = Turn::UTurn;
                else if (d < 0.85f)
                    turn = c > 0 ? Turn::Left : Turn::Right;
                // Lanes keep their place: straight on lane to lane, right turns from the outer
                // lane, left turns and U-turns from the inner one.
                const int b_lanes = std::max(1, graph_.edges[static_cast<size_t>(b.edge)].lanes_each_way);
                // Where the road narrows, the surplus lanes merge into the outermost one: from two
                // lanes into one, lanes 0 and 1 both go to lane 0. Where it widens from one lane
                // to two, only lane 0 is entered this way.
                if (turn == Turn::Straight && std::min(a.index, b_lanes - 1) != b.index) continue;
                if (turn == Turn::Right && (a.index != a_lanes - 1 || b.index != b_lanes - 1)) continue;
                if ((turn == Turn::Left || turn == Turn::UTurn) && (a.index != 0 || b.index != 0)) continue;
                Lane l;
                l.node = static_cast<int>(n);
                l.turn = turn;
                l.from_lane = in;
                l.to_lane = out;
                l.kerb = a.kerb;
                // A cubic curve leaving along the arriving lane and meeting the leaving one.
                const float k = std::max(glm::distance(a_end, b_start) * 0.4f, 2.0f);
                const vec2 p1 = a_end + a_dir * k, p2 = b_start - b_dir * k;
                constexpr int kSteps = 8;
                for (int s = 0; s <= kSteps; ++s) {
                    const float t = static_cast<float>(s) / kSteps, u = 1.0f - t;
                    l.points.push_back(u * u * u * a_end + 3 * u * u * t * p1 + 3 * u * t * t * p2 +
                                       t * t * t * b_start);
                }
                add_lane_points(l);
                l.next = {out};
                // Takes the index the connector is about to get, so it has to come before the
                // push_back.
                lanes_[static_cast<size_t>(in)].next.push_back(static_cast<int>(lanes_.size()));
                street_next_[static_cast<size_t>(in)].push_back(out);
                lanes_.push_back(std::move(l));
            }
        }
    }
}

// Clamping sends positions outside the grid to its border cells, so the result is a valid index
// for any nearby or outlying point. The grid's origin and size must be set first, and the grid
// must not be empty.
int RoadNetwork::cell_of(vec2 xz) const {
    const int cx = std::clamp(static_cast<int>((xz.x - grid_min_.x) / cell_), 0, grid_w_ - 1);
    const int cz = std::clamp(static_cast<int>((xz.y - grid_min_.y) / cell_), 0, grid_h_ - 1);
    return cz * grid_w_ + cx;
}

void RoadNetwork::build_grid() {
    // Without lanes the grid stays empty; nearest and on_road check for that before they look up a
    // cell.
    if (lanes_.empty()) return;
    vec2 lo(kInf), hi(-kInf);
    for (const auto& l : lanes_)
        for (vec2 p : l.points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // Centre lines widen the bounds too, since on_road searches them, and the widest street sets
    // how far it has to look.
    for (const auto& e : graph_.edges) {
        max_half_width_ = std::max(max_half_width_, e.width * 0.5f);
        for (vec2 p : e.points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    grid_min_ = lo - vec2(1.0f);
    grid_w_ = static_cast<int>((hi.x - grid_min_.x) / cell_) + 2;
    grid_h_ = static_cast<int>((hi.y - grid_min_.y) / cell_) + 2;
    grid_.assign(static_cast<size_t>(grid_w_ * grid_h_), {});
    // A segment goes into every cell its bounding box touches.
    auto add = [&](const std::vector<vec2>& pts, int owner, bool edge) {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const vec2 a = glm::min(pts[i], pts[i + 1]), b = glm::max(pts[i], pts[i + 1]);
            // A cell index is row * width + column, so dividing and taking the remainder recover
            // the corners of the box. A long or slanted segment is listed in several cells, and a
            // search may meet it more than once.
            const int c0 = cell_of(a), c1 = cell_of(b);
            for (int z = c0 / grid_w_; z <= c1 / grid_w_; ++z)
                for (int x = c0 % grid_w_; x <= c1 % grid_w_; ++x) {
                    Cell& c = grid_[static_cast<size_t>(z * grid_w_ + x)];
                    (edge ? c.edges : c.segments).emplace_back(owner, static_cast<int>(i));
                }
        }
    };
    for (size_t i = 0; i < lanes_.size(); ++i) add(lanes_[i].points, static_cast<int>(i), false);
    for (size_t i = 0; i < graph_.edges.size(); ++i) add(graph_.edges[i].points, static_cast<int>(i), true);
}

template <class F>
void RoadNetwork::visit_cells(vec2 xz, float radius, F&& f) const {
    const int c0 = cell_of(xz - vec2(radius)), c1 = cell_of(xz + vec2(radius));
    for (int z = c0 / grid_w_; z <= c1 / grid_w_; ++z)
        for (int x = c0 % grid_w_; x <= c1 % grid_w_; ++x) f(grid_[static_cast<size_t>(z * grid_w_ + x)]);
}

// Finds the last point at or before s and interpolates from there: with `at` 0, 10, 30 and s = 25,
// it takes the second segment at t = 0.75. Values before the start or past the end give the lane's
// first or last point.
vec2 RoadNetwork::point_at(int lane, float s, vec2* dir) const {
    const Lane& l = lanes_[static_cast<size_t>(lane)];
    const auto it = std::upper_bound(l.at.begin(), l.at.end(), s);
    size_t i = it == l.at.begin() ? 0 : static_cast<size_t>(it - l.at.begin()) - 1;
    i = std::min(i, l.points.size() - 2);
    const float seg = l.at[i + 1] - l.at[i];
    const float t = seg > 0 ? std::clamp((s - l.at[i]) / seg, 0.0f, 1.0f) : 0.0f;
    if (dir) *dir = safe_normalize(l.points[i + 1] - l.points[i]);
    return glm::mix(l.points[i], l.points[i + 1], t);
}

RoadNetwork::LanePoint RoadNetwork::nearest(vec2 xz, bool street_only, vec2 heading, float within) const {
    LanePoint best;
    if (lanes_.empty()) return best;
    float best_score = kInf;
    const bool has_heading = glm::dot(heading, heading) > 1e-6f;
    const vec2 h = has_heading ? glm::normalize(heading) : vec2(0.0f);
    auto consider = [&](int li, int i) {
        const Lane& l = lanes_[static_cast<size_t>(li)];
        if (street_only && l.connector()) return;
        float t = 0.0f;
        const vec2 p = closest_on_segment(l.points[static_cast<size_t>(i)],
                                          l.points[static_cast<size_t>(i) + 1], xz, &t);
        const vec2 d =
            safe_normalize(l.points[static_cast<size_t>(i) + 1] - l.points[static_cast<size_t>(i)]);
        const float dist = glm::distance(p, xz);
        // A lane running against the heading counts as 8 m further away. Going north, an oncoming
        // lane 3 m off scores 11 and loses to one's own lane 4 m off. The reported distance leaves
        // the penalty out.
        const float score = dist + (has_heading && glm::dot(d, h) < 0.0f ? 8.0f : 0.0f);
        if (score < best_score) {
            best_score = score;
            best.lane = li;
            best.s = l.at[static_cast<size_t>(i)] +
                     t * (l.at[static_cast<size_t>(i) + 1] - l.at[static_cast<size_t>(i)]);
            best.xz = p;
            best.dir = d;
            best.distance = dist;
        }
    };
    // Rings of cells outwards until the best is nearer than the ring searched.
    for (float r = cell_;; r *= 2.0f) {
        visit_cells(xz, r, [&](const Cell& c) {
            for (auto [li, i] : c.segments) consider(li, i);
        });
        const bool covers_all = r > static_cast<float>(std::max(grid_w_, grid_h_)) * cell_ * 2.0f;
        // Everything within r has been looked at and the penalty only adds, so a score of at most
        // r cannot be beaten by a lane further out. The second condition ends the doubling
        // whatever the score.
        if (best_score <= r || covers_all) break;
        if (r >= within) return best.distance <= within ? best : LanePoint{};
    }
    return best;
}

// The node circles are tried first, then the bands along the centre lines. Those lines run uncut
// from node to node, and because the closest point is clamped to the segment, a road's end is
// rounded off by half its width.
bool RoadNetwork::on_road(vec2 xz, float margin) const {
    bool on = false;
    for (size_t n = 0; n < graph_.nodes.size() && !on; ++n)
        on = node_radius_[n] > 0 && glm::distance(graph_.nodes[n].xz, xz) <= node_radius_[n] + margin;
    if (on || grid_.empty()) return on;
    // The centre line may lie in a neighbouring cell: look as far as the widest street reaches.
    visit_cells(xz, max_half_width_ + margin, [&](const Cell& c) {
        for (auto [ei, i] : c.edges) {
            const auto& e = graph_.edges[static_cast<size_t>(ei)];
            const vec2 p = closest_on_segment(e.points[static_cast<size_t>(i)],
                                              e.points[static_cast<size_t>(i) + 1], xz, nullptr);
            if (glm::distance(p, xz) <= e.width * 0.5f + margin) on = true;
        }
    });
    return on;
}

// On a street lane this gives the connector that makes the turn, not the street beyond it, or -1
// when the lane does not allow that turn; if several match, the first one built wins. On a
// connector the turn is ignored, as there is only one way on.
int RoadNetwork::next_lane(int lane, Turn turn) const {
    const Lane& l = lanes_[static_cast<size_t>(lane)];
    if (l.connector()) return l.to_lane;
    for (int n : l.next)
        if (lanes_[static_cast<size_t>(n)].turn == turn) return n;
    return -1;
}

int RoadNetwork::street_after(int lane) const {
    const Lane& l = lanes_[static_cast<size_t>(lane)];
    return l.connector() ? l.to_lane : lane;
}

// Gives -1 when no connector joins the two street lanes directly.
int RoadNetwork::connector_between(int from_lane, int to_lane) const {
    for (int n : lanes_[static_cast<size_t>(from_lane)].next)
        if (lanes_[static_cast<size_t>(n)].to_lane == to_lane) return n;
    return -1;
}

// Returns the street lanes in driving order, start and goal lanes included, with connectors left
// out though their lengths are counted. No route gives an empty list and a length of 0; as a route
// between equal points also has length 0, test the list. The heading is applied to the start only.
std::vector<int> RoadNetwork::route(vec2 from, vec2 to, float* length_out, vec2 heading) const {
    std::vector<int> out;
    if (length_out) *length_out = 0.0f;
    const LanePoint a = nearest(from, true, heading), b = nearest(to, true);
    if (a.lane < 0 || b.lane < 0) return out;
    // A goal ahead on the same lane needs no search. A goal behind falls through, because lanes
    // are one-way.
    if (a.lane == b.lane && b.s >= a.s) {
        if (length_out) *length_out = b.s - a.s;
        return {a.lane};
    }
    // A* over the street lanes, a lane's cost counted to its start; one more node past the last
    // lane stands for the goal point, reached from the goal lane's start.
    const size_t n = street_next_.size(), goal_node = n;
    // The search arrays are members reused from call to call, so two calls on the same network
    // must not overlap. An entry counts only if its seen_ value equals the current stamp, which
    // saves clearing the arrays each time; when the stamp wraps to 0 they are cleared, so old
    // marks cannot match.
    if (cost_.size() != n + 1) {
        cost_.assign(n + 1, kInf);
        came_.assign(n + 1, -1);
        seen_.assign(n + 1, 0);
    }
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        stamp_ = 1;
    }
    const vec2 goal = b.xz;
    // The straight distance to the goal is never longer than the drive, so the first time the goal
    // node is popped its cost is the shortest.
    auto h = [&](size_t li) {
        return li == goal_node ? 0.0f : glm::distance(lanes_[li].points.front(), goal);
    };
    heap_.clear();
    auto push = [&](size_t li, float g, int from_li) {
        if (seen_[li] == stamp_ && cost_[li] <= g) return;
        seen_[li] = stamp_;
        cost_[li] = g;
        came_[li] = from_li;
        // The standard heap puts the largest value on top, so the estimate is negated to bring out
        // the smallest.
        heap_.emplace_back(-(g + h(li)), static_cast<int>(li));
        std::push_heap(heap_.begin(), heap_.end());
    };
    // The search starts from the start lane's successors, so a goal behind the start on the same
    // lane is found round the block.
    constexpr int kFromStart = -2;
    const float first = lane(a.lane).length - a.s;
    for (int nx : street_next_[static_cast<size_t>(a.lane)])
        push(static_cast<size_t>(nx), first + lane(connector_between(a.lane, nx)).length, kFromStart);
    float best = kInf;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end());
        const auto [neg_f, li] = heap_.back();
        heap_.pop_back();
        const size_t i = static_cast<size_t>(li);
        // A lane reached again at a lower cost is pushed a second time and its old entry stays in
        // the heap. That entry's estimate is now above the current one and is skipped here; the
        // small tolerance allows for rounding.
        if (-neg_f > cost_[i] + h(i) + 1e-3f) continue;  // a stale entry
        if (i == goal_node) {
            best = cost_[i];
            break;
        }
        // The goal point competes in the heap like a lane, so a cheaper way to it can still come
        // out first.
        if (li == b.lane) push(goal_node, cost_[i] + b.s, li);
        for (int nx : street_next_[i])
            push(static_cast<size_t>(nx), cost_[i] + lane(li).length + lane(connector_between(li, nx)).length,
                 li);
    }
    if (best == kInf) return out;
    // Follows the predecessors back to the marker, then adds the start lane, which the search did
    // not record as the origin. With the goal behind the start on lane 5, the result can be 5, 9,
    // 12, 5, the same lane at both ends.
    for (int li = came_[goal_node]; li != kFromStart; li = came_[static_cast<size_t>(li)]) out.push_back(li);
    out.push_back(a.lane);
    std::reverse(out.begin(), out.end());
    if (length_out) *length_out = best;
    return out;
}

}  // namespace game
