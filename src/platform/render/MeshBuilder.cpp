/*
 * Breaks solid parts down into separate flat-shaded triangles, then welds equal corners into a
 * finished mesh. Every part ends in triangle(), directly or through quad(), which drops degenerate
 * pieces, turns the winding towards a given outside point and appends three new vertices and
 * colours. Transform, colour, mapping and open flags are read while a part is added, so they must
 * be set before it. build() hands over the welded mesh and empties the collected one, but leaves
 * those settings in force for the next.
 */
#include "platform/render/MeshBuilder.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory_resource>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace tp {
namespace {

// Metres on the face's own plane, picked by the axis the face looks along.
glm::vec2 box_uv(glm::vec3 p, glm::vec3 n) {
    const glm::vec3 a = glm::abs(n);
    // Ties go to x first, then y, so a face at exactly 45 degrees still gets one definite plane.
    if (a.x >= a.y && a.x >= a.z) return {p.z, p.y};
    if (a.y >= a.z) return {p.x, p.z};
    return {p.x, p.y};
}

}  // namespace

void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outside) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The cross product's length is twice the area: corners that coincide or lie in a line have no
    // normal to divide by, so they add nothing.
    if (len < 1e-9f) return;
    n /= len;
    // With a (0,0,0), b (1,0,0), c (0,0,1) the normal is (0,-1,0); an outside point at (0,1,0)
    // gives a dot of -1, so b and c swap and the normal becomes (0,1,0).
    if (glm::dot(n, outside - a) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    const glm::vec3 wa = glm::vec3(transform * glm::vec4(a, 1.0f)),
                    wb = glm::vec3(transform * glm::vec4(b, 1.0f)),
                    wc = glm::vec3(transform * glm::vec4(c, 1.0f));
    if (transform != normals_for_) {
        normals_for_ = transform;
        // The inverse transpose keeps normals perpendicular under uneven scaling; it needs a
        // transform that can be inverted. Both cached matrices start as identity, so untransformed
        // parts never compute it.
        normal_matrix_ = glm::mat3(glm::transpose(glm::inverse(transform)));
    }
    const glm::vec3 wn = glm::normalize(normal_matrix_ * n);
    const auto base = static_cast<uint32_t>(mesh_.vertices.size());
    for (const glm::vec3* p : {&a, &b, &c}) {
        const glm::vec3 w = p == &a ? wa : p == &b ? wb : wc;
        // The mapping sees the position and normal before the transform, so moving or turning a
        // part does not slide its texture.
        mesh_.vertices.push_back({w, wn, uv ? uv(*p, n) : box_uv(*p, n)});
        mesh_.colors.push_back(color);
    }
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
}

void MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outside) {
    triangle(a, b, c, outside);
    triangle(a, c, d, outside);
}

void MeshBuilder::box(glm::vec3 centre, glm::vec3 size) {
    const glm::vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return centre + glm::vec3(x * h.x, y * h.y, z * h.z); };
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            if (axis == 1 && ((open_bottom && s < 0.0f) || (open_top && s > 0.0f))) continue;
            glm::vec3 q[4];
            for (int k = 0; k < 4; ++k) {
                // Walks the corners round the face as (-,-), (+,-), (+,+), (-,+), the ring order
                // quad() needs to split along a diagonal.
                const float u = (k == 1 || k == 2) ? 1.0f : -1.0f, v = k >= 2 ? 1.0f : -1.0f;
                q[k] = axis == 0 ? p(s, u, v) : axis == 1 ? p(u, s, v) : p(u, v, s);
            }
            glm::vec3 out = centre;
            // One unit beyond the face, so the direction stays clear even when the box has no
            // thickness on this axis.
            out[axis] += s * (h[axis] + 1.0f);
            quad(q[0], q[1], q[2], q[3], out);
        }
    }
}

void MeshBuilder::decal(glm::vec3 centre, glm::vec2 size) {
    const glm::vec3 x{size.x * 0.5f, 0, 0}, z{0, 0, size.y * 0.5f};
    quad(centre - x - z, centre + x - z, centre + x + z, centre - x + z, centre + glm::vec3(0, 1, 0));
}

void MeshBuilder::profile(const std::vector<ProfilePoint>& pts, float x_offset) {
    if (pts.size() < 3) return;
    glm::vec3 centre{x_offset, 0, 0};
    for (const auto& p : pts) centre += glm::vec3(0, p.y, p.z) / static_cast<float>(pts.size());
    auto at = [&](const ProfilePoint& p, float side) {
        return glm::vec3(x_offset + side * p.half_width, p.y, p.z);
    };
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const ProfilePoint& a = pts[i];
        const ProfilePoint& b = pts[(i + 1) % n];
        // Outwards from the profile's edge, in its plane.
        const glm::vec3 mid = (glm::vec3(0, a.y, a.z) + glm::vec3(0, b.y, b.z)) * 0.5f;
        // The profile's mean point mirrored through the edge's middle, which lies outside as long
        // as the profile is convex.
        const glm::vec3 out = mid + (mid - glm::vec3(0, centre.y, centre.z)) + glm::vec3(x_offset, 0, 0);
        // A point of zero half width makes two corners meet; triangle() drops the empty half,
        // leaving a clean tip.
        quad(at(a, -1), at(b, -1), at(b, 1), at(a, 1), out);
    }
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 out = centre + glm::vec3(side * 100.0f, 0, 0);
        // A fan from the first point: five points give three triangles a side.
        for (size_t i = 1; i + 1 < n; ++i)
            triangle(at(pts[0], side), at(pts[i], side), at(pts[i + 1], side), out);
    }
}

void MeshBuilder::cylinder(glm::vec3 centre, float radius, float length, int axis, int segments) {
    segments = std::max(3, segments);
    auto point = [&](float angle, float along) {
        const float c = radius * std::cos(angle), s = radius * std::sin(angle);
        glm::vec3 p = axis == 0   ? glm::vec3(along, c, s)
                      : axis == 1 ? glm::vec3(c, along, s)
                                  : glm::vec3(c, s, along);
        return centre + p;
    };
    glm::vec3 dir{0};
    dir[axis] = 1.0f;
    const float h = length * 0.5f;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const glm::vec3 mid = (point(a0, 0) + point(a1, 0)) * 0.5f;
        // The axis point mirrored through the middle of the chord lies straight out from this side
        // strip.
        quad(point(a0, -h), point(a1, -h), point(a1, h), point(a0, h), mid + (mid - centre));
        if (!(open_top && axis == 1))
            triangle(centre + dir * h, point(a0, h), point(a1, h), centre + dir * (h + 1.0f));
        if (!(open_bottom && axis == 1))
            triangle(centre - dir * h, point(a1, -h), point(a0, -h), centre - dir * (h + 1.0f));
    }
}

// Corners that match in every attribute are shared: flat faces still keep their own corners (their
// normals differ from their neighbours'), but the two triangles of a face share two.
namespace {

// A vertex with its colour, compared and hashed byte for byte: equal parts share one vertex.
struct VertexKey {
    // Includes the normal and colour, so hard edges and paint borders stay split. Comparing bytes
    // also keeps 0.0 and -0.0 apart.
    std::array<char, sizeof(Vertex) + sizeof(glm::vec4)> bytes;
    bool operator==(const VertexKey& o) const {
        return std::memcmp(bytes.data(), o.bytes.data(), bytes.size()) == 0;
    }
};
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const {
        return std::hash<std::string_view>{}(std::string_view(k.bytes.data(), k.bytes.size()));
    }
};

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::build() {
    auto m = std::make_shared<Mesh>();
    // Keys held in place and the map's nodes in one arena, freed at once: a heap block per vertex
    // cost more than the hashing, and a city's worth of parts is built at a scene's load.
    std::pmr::monotonic_buffer_resource arena;
    // Declared after the arena so that it is destroyed first, while its nodes' memory still
    // exists.
    std::pmr::unordered_map<VertexKey, uint32_t, VertexKeyHash> seen(&arena);
    seen.reserve(mesh_.vertices.size());
    m->vertices.reserve(mesh_.vertices.size());
    m->colors.reserve(mesh_.vertices.size());
    m->indices.reserve(mesh_.indices.size());
    VertexKey key;
    for (uint32_t index : mesh_.indices) {
        std::memcpy(key.bytes.data(), &mesh_.vertices[index], sizeof(Vertex));
        std::memcpy(key.bytes.data() + sizeof(Vertex), &mesh_.colors[index], sizeof(glm::vec4));
        // The candidate index is the next free slot, used only if the key is new; a repeat returns
        // the index stored at its first appearance. A quad's six corners come down to four when
        // its halves' normals match exactly.
        auto [it, added] = seen.try_emplace(key, static_cast<uint32_t>(m->vertices.size()));
        if (added) {
            m->vertices.push_back(mesh_.vertices[index]);
            m->colors.push_back(mesh_.colors[index]);
        }
        m->indices.push_back(it->second);
    }
    mesh_ = {};
    // Reserved for every corner before the shared ones were merged: give back what they left.
    m->vertices.shrink_to_fit();
    m->colors.shrink_to_fit();
    m->compute_bounds();
    return m;
}

}  // namespace tp
