#include "platform/render/OcclusionBuffer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {
namespace {

// Relative margin on a tested box's depth: GL's depth buffer and its interpolation are not exact,
// and nothing a hair behind an occluder's face needs to go.
constexpr double kDepthMargin = 1e-3;
// How far (in GL pixels) the gaps are grown round the points GL samples: more than its rasteriser
// moves an edge when it snaps the vertices to its sub-pixel grid.
constexpr double kSnap = 1.0 / 32.0;

double cross(glm::dvec2 o, glm::dvec2 a, glm::dvec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, counter-clockwise (fewer than three when they are degenerate).
int convex_hull(std::array<glm::dvec2, 20>& p, int n, std::array<glm::dvec2, 40>& hull) {
    std::sort(p.begin(), p.begin() + n,
              [](glm::dvec2 a, glm::dvec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)],
                               p[static_cast<size_t>(i)]) <= 0)
            --k;
        hull[static_cast<size_t>(k++)] = p[static_cast<size_t>(i)];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)],
                                   p[static_cast<size_t>(i)]) <= 0)
            --k;
        hull[static_cast<size_t>(k++)] = p[static_cast<size_t>(i)];
    }
    return std::max(0, k - 1);
}

// The part of a polygon (clip space) beyond the near plane, in buffer pixels.
int beyond_near(const glm::dvec4* v, int n, double near, int width, int height,
                std::array<glm::dvec2, 20>& out) {
    int k = 0;
    auto project = [&](const glm::dvec4& p) {
        out[static_cast<size_t>(k++)] = {(p.x / p.w * 0.5 + 0.5) * width, (p.y / p.w * 0.5 + 0.5) * height};
    };
    for (int i = 0; i < n; ++i) {
        const glm::dvec4 &a = v[i], &b = v[(i + 1) % n];
        if (a.w >= near) project(a);
        if ((a.w >= near) != (b.w >= near)) project(a + (b - a) * ((near - a.w) / (b.w - a.w)));
    }
    return k;
}

// An affine function of the pixel position: a * x + b * y + c.
struct Affine {
    double a = 0, b = 0, c = 0;
    double at(double x, double y) const { return a * x + b * y + c; }
    double reach() const { return 0.5 * (std::abs(a) + std::abs(b)); }  // most it changes over a pixel
};

// The outline of a gap turned to the eye, with what a row's scan needs of its edges.
struct Outline {
    std::array<Affine, 8> edges;
    std::array<double, 8> inv_a{};  // 1 / edges[i].a (0 where a is 0)
    std::array<double, 8> slack{};  // |a| + |b| of each edge
    int count = 0;
    double lo_y = 0, hi_y = 0;
    // Along the line at height y, where the outline grown by `grow` (in its edges' units)
    // lies, within lo..hi; as whole pixels whose centres are half a pixel off when `pixels`.
    std::pair<double, double> span(double y, double grow, double lo, double hi, bool pixels) const {
        for (int i = 0; i < count && lo <= hi; ++i) {
            const auto k = static_cast<size_t>(i);
            const Affine& e = edges[k];
            const double margin = ((pixels ? 0.5 : 0.0) + grow) * slack[k] * (1.0 + 1e-6);
            const double need = -margin - 1e-6 - (e.b * y + e.c);
            if (e.a > 0.0)
                lo = std::max(lo, pixels ? std::floor(need * inv_a[k] - 0.5) : need * inv_a[k]);
            else if (e.a < 0.0)
                hi = std::min(hi, pixels ? std::ceil(need * inv_a[k] - 0.5) : need * inv_a[k]);
            else if (need > 0.0)
                hi = lo - 1.0;
        }
        return {lo, hi};
    }
};

// The box's faces turned to the eye, as inverse depth over the buffer's pixels (sx, sy: clip units
// a pixel). A ray that meets the box enters it through the farthest of their planes, so the
// surface's inverse depth at a pixel is the least of theirs there. -1 when a face is seen edge-on
// (no depth to trust); 0 when the eye is inside.
int facing_planes(const glm::dmat4& from_clip, glm::dvec3 c, glm::dvec3 half, glm::dvec3 eye, double sx,
                  double sy, std::array<Affine, 3>& planes) {
    int plane_count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (double side : {-1.0, 1.0}) {
            const double face = c[axis] + side * half[axis];
            if (side * (eye[axis] - face) <= 0.0) continue;
            glm::dvec4 local_plane(0.0);
            local_plane[axis] = side;
            local_plane.w = -side * face;
            // The plane in clip space, and the clip-space form of "w = 1 in the model's space".
            glm::dvec4 p, m;
            for (int i = 0; i < 4; ++i) {
                p[i] = glm::dot(from_clip[i], local_plane);
                m[i] = from_clip[i][3];
            }
            const double scale = std::abs(p.x) + std::abs(p.y) + std::abs(p.z) + std::abs(p.w);
            if (std::abs(p.z) <= 1e-12 * scale) return -1;
            // On the plane, NDC z = -(p.x x + p.y y + p.w) / p.z; the inverse depth is m . (x, y, z, 1).
            const double alpha = m.x - m.z * p.x / p.z, beta = m.y - m.z * p.y / p.z;
            const double gamma = m.w - m.z * p.w / p.z;
            planes[static_cast<size_t>(plane_count++)] = {alpha * sx, beta * sy, gamma - alpha - beta};
        }
    }
    return plane_count;
}

// The outline of what of the box (its corners in clip space, bit 0: +x, bit 1: +y, bit 2: +z) lies
// beyond the near plane, in buffer pixels: the corners there and where the edges cross it. Its
// corner count (fewer than three: nothing to take).
int box_outline(const std::array<glm::dvec4, 8>& clip, double near, int width, int height,
                std::array<glm::dvec2, 40>& hull) {
    std::array<glm::dvec2, 20> points;
    int n = 0;
    auto project = [&](const glm::dvec4& v) {
        points[static_cast<size_t>(n++)] = {(v.x / v.w * 0.5 + 0.5) * width,
                                            (v.y / v.w * 0.5 + 0.5) * height};
    };
    for (int k = 0; k < 8; ++k) {
        const glm::dvec4& a = clip[static_cast<size_t>(k)];
        if (a.w >= near) project(a);
        for (int bit : {1, 2, 4}) {
            if (k & bit) continue;
            const glm::dvec4& b = clip[static_cast<size_t>(k | bit)];
            if ((a.w >= near) != (b.w >= near)) project(a + (b - a) * ((near - a.w) / (b.w - a.w)));
        }
    }
    if (n < 3) return 0;
    return convex_hull(points, n, hull);
}

// A gap turned to the eye, as its outline on the buffer; false when it is turned away or lies
// wholly before the near plane.
bool gap_outline(const OccluderGap& g, glm::dvec3 eye, const glm::dmat4& to_clip, double near, int width,
                 int height, Outline& o) {
    const int axis = std::clamp(g.axis, 0, 2);
    if (g.facing * (eye[axis] - g.lo[axis]) <= 0.0) return false;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    std::array<glm::dvec4, 4> quad;
    for (int k = 0; k < 4; ++k) {
        glm::dvec3 p(g.lo);
        p[u] = (k == 1 || k == 2) ? g.hi[u] : g.lo[u];
        p[v] = k >= 2 ? g.hi[v] : g.lo[v];
        quad[static_cast<size_t>(k)] = to_clip * glm::dvec4(p, 1.0);
    }
    std::array<glm::dvec2, 20> pts;
    const int m = beyond_near(quad.data(), 4, near, width, height, pts);
    if (m == 0) return false;
    std::array<glm::dvec2, 40> outline;
    int count = m >= 3 ? convex_hull(pts, m, outline) : 0;
    if (count < 3) {  // seen edge-on: a segment or a point, kept as a sliver
        for (int i = 0; i < m; ++i) outline[static_cast<size_t>(i)] = pts[static_cast<size_t>(i)];
        count = m;
    }
    o.count = std::min(count, static_cast<int>(o.edges.size()));
    o.lo_y = 1e30;
    o.hi_y = -1e30;
    for (int i = 0; i < o.count; ++i) {
        const glm::dvec2 a = outline[static_cast<size_t>(i)],
                         b = outline[static_cast<size_t>((i + 1) % o.count)];
        const double ea = -(b.y - a.y), eb = b.x - a.x;
        o.edges[static_cast<size_t>(i)] = {ea, eb, -(ea * a.x + eb * a.y)};
        o.inv_a[static_cast<size_t>(i)] = ea != 0.0 ? 1.0 / ea : 0.0;
        o.slack[static_cast<size_t>(i)] = std::abs(ea) + std::abs(eb);
        o.lo_y = std::min(o.lo_y, a.y);
        o.hi_y = std::max(o.hi_y, a.y);
    }
    return true;
}

// One box on the buffer, row by row: its outline's edge functions (positive inside; a pixel is
// taken only where its whole square is inside), its facing planes and the outlines of its gaps.
struct BoxRaster {
    std::array<Affine, 20> edges;
    int corners = 0;
    std::array<Affine, 3> planes;
    int plane_count = 0;
    std::vector<Outline> holes;
    int width = 0, height = 0;
    glm::ivec2 samples{0};
    double nearest = 0, farthest = 0;  // the clip distances' inverse depths

    // A pixel span of a row, inclusive.
    struct Span {
        double first, second;  // left unset: only the first `cuts` are read, once a row
    };
    using Cuts = std::array<Span, 16>;

    // The outline's edge functions, from its `corners` hull points; false when it is narrower
    // than a pixel or off a width x height buffer (no pixel can lie wholly inside), else the rows
    // y0..y1 it may take.
    bool set_edges(const std::array<glm::dvec2, 40>& hull, int w, int h, int& y0, int& y1) {
        double lo_x = 1e30, hi_x = -1e30, lo_y = 1e30, hi_y = -1e30;
        for (int i = 0; i < corners; ++i) {
            const glm::dvec2 v0 = hull[static_cast<size_t>(i)],
                             v1 = hull[static_cast<size_t>((i + 1) % corners)];
            const double a = -(v1.y - v0.y), b = v1.x - v0.x;
            edges[static_cast<size_t>(i)] = {a, b, -(a * v0.x + b * v0.y)};
            lo_y = std::min(lo_y, v0.y);
            hi_y = std::max(hi_y, v0.y);
            lo_x = std::min(lo_x, v0.x);
            hi_x = std::max(hi_x, v0.x);
        }
        if (hi_x - lo_x < 1.0 || hi_y - lo_y < 1.0 || hi_x < 1.0 || hi_y < 1.0 || lo_x > w - 1.0 ||
            lo_y > h - 1.0)
            return false;
        y0 = std::max(0, static_cast<int>(std::floor(lo_y)));
        y1 = std::min(h - 1, static_cast<int>(std::ceil(hi_y)));
        return true;
    }

    // The row's span from the edges: a x + (b cy + c) >= reach. Empty when from > to.
    std::pair<double, double> row_span(double cy) const {
        double from = 0.0, to = width - 1.0;
        for (int i = 0; i < corners && from <= to; ++i) {
            const Affine& e = edges[static_cast<size_t>(i)];
            const double need = e.reach() * (1.0 + 1e-6) + 1e-9 - (e.b * cy + e.c);
            if (e.a > 0.0)
                from = std::max(from, std::ceil(need / e.a - 0.5));
            else if (e.a < 0.0)
                to = std::min(to, std::floor(need / e.a - 0.5));
            else if (need > 0.0)
                to = -1.0;
        }
        return {std::min(from, static_cast<double>(width)), std::max(to, -1.0)};
    }

    // The pixels of row y (from..to taken) where GL samples a point a gap may show through: with
    // the view's pixels known, only those holding such a sample (a sliver of a gap seen nearly
    // edge-on rarely does); otherwise every pixel the gap touches. Too many to track leave the
    // whole row out. Their count.
    int gap_cuts(int y, double from, double to, Cuts& cut) const {
        const double cy = y + 0.5;
        int cuts = 0;
        auto add_cut = [&](double lo, double hi) {
            if (lo > hi) return true;
            if (cuts == static_cast<int>(cut.size())) {
                cut[0] = {from, to};
                cuts = 1;
                return false;
            }
            cut[static_cast<size_t>(cuts++)] = {lo, hi};
            return true;
        };
        for (const Outline& o : holes) {
            if (o.hi_y < y - 1.0 || o.lo_y > y + 2.0) continue;  // not near this row
            const bool sampled = samples.x > 0 && samples.y > 0;
            const double sx = sampled ? static_cast<double>(width) / samples.x : 1.0,
                         sy = sampled ? static_cast<double>(height) / samples.y : 1.0, to_samples = 1.0 / sx;
            const auto [lo, hi] = o.span(cy, sampled ? kSnap * sx : 0.0, from, to, true);
            if (lo > hi) continue;  // touches none of the row's pixels taken
            if (!sampled) {
                if (!add_cut(lo, hi)) break;
                continue;
            }
            bool room = true;
            for (int gy = static_cast<int>(std::ceil(y / sy - 0.5)); room && (gy + 0.5) * sy < y + 1.0;
                 ++gy) {
                const auto [at, until] = o.span((gy + 0.5) * sy, kSnap * sx, lo, hi + 1.0, false);
                const double first = std::ceil(at * to_samples - 0.5),
                             last = std::floor(until * to_samples - 0.5);
                if (first <= last)
                    room = add_cut(std::floor((first + 0.5) * sx), std::floor((last + 0.5) * sx));
            }
            if (!room) break;
        }
        return cuts;
    }

    // Row y into `row` (the buffer's): each pixel taken keeps the nearer of its depth and the
    // surface's farthest over it. Whether any pixel took the box.
    bool fill_row(int y, float* row) const {
        const double cy = y + 0.5;
        const auto [from, to] = row_span(cy);
        if (from > to) return false;
        // Along the row each plane's bounds over a pixel move by a fixed step.
        std::array<double, 3> far_at{}, near_at{};
        for (int i = 0; i < plane_count; ++i) {
            const Affine& q = planes[static_cast<size_t>(i)];
            const double v = q.at(from + 0.5, cy), r = q.reach();
            far_at[static_cast<size_t>(i)] = v - r;
            near_at[static_cast<size_t>(i)] = v + r;
        }
        Cuts cut;
        const int cuts = gap_cuts(y, from, to, cut);
        auto in_gap = [&](int x) {
            for (int i = 0; i < cuts; ++i)
                if (x >= cut[static_cast<size_t>(i)].first && x <= cut[static_cast<size_t>(i)].second)
                    return true;
            return false;
        };
        bool covered = false;
        for (int x = static_cast<int>(from); x <= static_cast<int>(to); ++x) {
            if (cuts && in_gap(x)) {
                for (int i = 0; i < plane_count; ++i) {
                    far_at[static_cast<size_t>(i)] += planes[static_cast<size_t>(i)].a;
                    near_at[static_cast<size_t>(i)] += planes[static_cast<size_t>(i)].a;
                }
                continue;
            }
            double far_q = far_at[0], near_q = near_at[0];
            far_at[0] += planes[0].a;
            near_at[0] += planes[0].a;
            for (int i = 1; i < plane_count; ++i) {
                const auto k = static_cast<size_t>(i);
                far_q = std::min(far_q, far_at[k]);
                near_q = std::min(near_q, near_at[k]);
                far_at[k] += planes[k].a;
                near_at[k] += planes[k].a;
            }
            // Where the surface may come nearer than the near plane GL clips it and shows the inside.
            if (near_q >= nearest || far_q <= farthest) continue;
            const auto value = static_cast<float>(far_q * (1.0 - 1e-6));
            if (value > row[x]) {
                row[x] = value;
                covered = true;
            }
        }
        return covered;
    }
};

}  // namespace

void OcclusionBuffer::begin(const glm::mat4& view_proj, glm::vec3 eye, float near_clip, float far_clip,
                            int width, int height, glm::ivec2 view_pixels) {
    samples_ = view_pixels;
    view_proj_ = view_proj;
    eye_ = eye;
    near_ = std::max(near_clip, 1e-4f);
    far_ = std::max(far_clip, near_ * 2.0f);
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    tiles_x_ = (width_ + kTile - 1) / kTile;
    tiles_y_ = (height_ + kTile - 1) / kTile;
    depth_.assign(static_cast<size_t>(width_ * height_), 0.0f);
    tile_min_.assign(static_cast<size_t>(tiles_x_ * tiles_y_), 0.0f);
    tiles_dirty_ = false;
    occluders_ = 0;
}

void OcclusionBuffer::add_box(const glm::mat4& model, glm::vec3 centre, glm::vec3 size,
                              std::span<const OccluderGap> gaps) {
    if (width_ <= 0 || height_ <= 0 || !(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) return;
    const glm::dmat4 to_clip = glm::dmat4(view_proj_) * glm::dmat4(model);
    const glm::dmat4 from_clip = glm::inverse(to_clip);
    const glm::dvec3 c(centre), half = glm::dvec3(size) * 0.5;
    const glm::dvec3 eye = glm::dvec3(glm::inverse(glm::dmat4(model)) * glm::dvec4(glm::dvec3(eye_), 1.0));

    // Corners (bit 0: +x, bit 1: +y, bit 2: +z) in clip space; all must lie within the draw
    // distance, so the meshes that fill the box are drawn whenever it is in view.
    std::array<glm::dvec4, 8> clip;
    for (int k = 0; k < 8; ++k) {
        const glm::dvec3 local = c + half * glm::dvec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
        const glm::dvec4 world = glm::dmat4(model) * glm::dvec4(local, 1.0);
        if (glm::length(glm::dvec3(world) - glm::dvec3(eye_)) >= far_) return;
        clip[static_cast<size_t>(k)] = to_clip * glm::dvec4(local, 1.0);
    }

    BoxRaster box;
    box.plane_count = facing_planes(from_clip, c, half, eye, 2.0 / width_, 2.0 / height_, box.planes);
    if (box.plane_count <= 0) return;  // the eye is inside, or a face is seen edge-on
    const double near = near_;
    std::array<glm::dvec2, 40> hull;
    box.corners = box_outline(clip, near, width_, height_, hull);
    if (box.corners < 3) return;

    int y0 = 0, y1 = -1;
    if (!box.set_edges(hull, width_, height_, y0, y1)) return;

    // The gaps turned to the eye, as outlines: a pixel that any of them touches is not taken.
    box.holes.reserve(gaps.size());
    for (const OccluderGap& g : gaps) {
        Outline o;
        if (gap_outline(g, eye, to_clip, near, width_, height_, o)) box.holes.push_back(o);
    }
    box.width = width_;
    box.height = height_;
    box.samples = samples_;
    box.nearest = 1.0 / near_;
    box.farthest = 1.0 / far_;
    bool covered = false;
    for (int y = y0; y <= y1; ++y)
        covered |= box.fill_row(y, depth_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_));
    if (covered) {
        ++occluders_;
        tiles_dirty_ = true;
    }
}

void OcclusionBuffer::update_tiles() const {
    tiles_dirty_ = false;
    for (int ty = 0; ty < tiles_y_; ++ty)
        for (int tx = 0; tx < tiles_x_; ++tx) {
            float least = 1e30f;
            for (int y = ty * kTile; y < std::min(height_, (ty + 1) * kTile); ++y)
                for (int x = tx * kTile; x < std::min(width_, (tx + 1) * kTile); ++x)
                    least = std::min(least, at(x, y));
            tile_min_[static_cast<size_t>(ty * tiles_x_ + tx)] = least;
        }
}

int OcclusionBuffer::lowest_open_row(int x0, int x1, int from, float within) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    from = std::max(from, 0);
    if (x0 >= x1 || height_ <= 0) return from;  // nothing known: all of it open
    const float nearest = within > 0.0f ? 1.0f / within : 0.0f;
    for (int y = from; y < height_; ++y)
        for (int x = x0; x < x1; ++x)
            if (depth_[static_cast<size_t>(y * width_ + x)] <= nearest) return y;
    return -1;
}

bool OcclusionBuffer::hidden(glm::vec3 lo, glm::vec3 hi) const {
    if (occluders_ == 0) return false;
    if (tiles_dirty_) update_tiles();
    double nearest = 0.0;
    glm::dvec2 low(1e30), high(-1e30);
    const glm::dmat4 to_clip(view_proj_);
    for (int k = 0; k < 8; ++k) {
        const glm::dvec3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        const glm::dvec4 v = to_clip * glm::dvec4(p, 1.0);
        if (v.w < near_) return false;  // crosses the near plane (or lies behind the eye)
        nearest = std::max(nearest, 1.0 / v.w);
        const glm::dvec2 s{(v.x / v.w * 0.5 + 0.5) * width_, (v.y / v.w * 0.5 + 0.5) * height_};
        low = glm::min(low, s);
        high = glm::max(high, s);
    }
    if (high.x < 0.0 || high.y < 0.0 || low.x > width_ || low.y > height_) return false;
    const int x0 = std::clamp(static_cast<int>(std::floor(low.x)), 0, width_ - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor(high.x)), 0, width_ - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(low.y)), 0, height_ - 1);
    const int y1 = std::clamp(static_cast<int>(std::floor(high.y)), 0, height_ - 1);
    const auto limit = static_cast<float>(nearest * (1.0 + kDepthMargin));
    // Tile by tile: a tile wholly behind the occluders needs no look at its pixels.
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
            if (tile_min_[static_cast<size_t>(ty * tiles_x_ + tx)] > limit) continue;
            for (int y = std::max(y0, ty * kTile); y <= std::min(y1, ty * kTile + kTile - 1); ++y)
                for (int x = std::max(x0, tx * kTile); x <= std::min(x1, tx * kTile + kTile - 1); ++x)
                    if (at(x, y) <= limit) return false;
        }
    return true;
}

}  // namespace tp
