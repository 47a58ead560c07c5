/*
 * Builds simple solids as indexed triangle lists centred on the origin, and paints one procedural
 * texture. The solids append faces to a fresh mesh, mostly through quad(), which offsets its
 * indices by the vertices already there. Faces never share vertices, because each corner carries
 * its face's flat normal. Bounds are computed last, since they come from a scan of the finished
 * positions.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

void Mesh::compute_bounds() {
    // An empty mesh has no first vertex to start from, so it keeps the bounds it already had.
    if (vertices.empty()) return;
    bounds_min = bounds_max = vertices[0].position;
    for (auto& v : vertices) {
        bounds_min = glm::min(bounds_min, v.position);
        bounds_max = glm::max(bounds_max, v.position);
    }
}

namespace {
void quad(Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uv = {1, 1}) {
    // The normal comes from a, b and c alone, so d must lie in their plane, and the three must not
    // be on one line or normalize divides by zero.
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {uv.x, 0}});
    m.vertices.push_back({c, n, {uv.x, uv.y}});
    m.vertices.push_back({d, n, {0, uv.y}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}
}  // namespace

std::shared_ptr<Mesh> Mesh::box(glm::vec3 s) {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 h = s * 0.5f;
    const glm::vec3 p[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    // Corner order decides which way the normal points. Here p4 to p5 runs along +X and p4 to p6
    // adds +Y, and X cross Y is +Z, out of the box.
    quad(*m, p[4], p[5], p[6], p[7]);  // +Z
    quad(*m, p[1], p[0], p[3], p[2]);  // -Z
    quad(*m, p[5], p[1], p[2], p[6]);  // +X
    quad(*m, p[0], p[4], p[7], p[3]);  // -X
    quad(*m, p[7], p[6], p[2], p[3]);  // +Y
    quad(*m, p[0], p[1], p[5], p[4]);  // -Y
    m->compute_bounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(glm::vec2 s, glm::vec2 uv_repeat) {
    auto m = std::make_shared<Mesh>();
    const float x = s.x * 0.5f, z = s.y * 0.5f;
    // Starting at +Z and going towards -Z is what turns the normal to +Y; the reverse order would
    // face the plane downwards.
    quad(*m, {-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, uv_repeat);
    m->compute_bounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float r, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    const float hh = height * 0.5f;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        const glm::vec3 p0{r * std::cos(a0), 0, r * std::sin(a0)}, p1{r * std::cos(a1), 0, r * std::sin(a1)};
        // Up first, then round by one step: +Y crossed with the direction of growing angle points
        // away from the axis.
        quad(*m, p0 + glm::vec3(0, -hh, 0), p0 + glm::vec3(0, hh, 0), p1 + glm::vec3(0, hh, 0),
             p1 + glm::vec3(0, -hh, 0));
        const auto base = static_cast<uint32_t>(m->vertices.size());
        const glm::vec3 up{0, 1, 0};
        m->vertices.push_back({{0, hh, 0}, up, {0.5f, 0.5f}});
        m->vertices.push_back({p1 + glm::vec3(0, hh, 0), up, {0, 0}});
        m->vertices.push_back({p0 + glm::vec3(0, hh, 0), up, {1, 0}});
        m->vertices.push_back({{0, -hh, 0}, -up, {0.5f, 0.5f}});
        m->vertices.push_back({p0 + glm::vec3(0, -hh, 0), -up, {0, 0}});
        m->vertices.push_back({p1 + glm::vec3(0, -hh, 0), -up, {1, 0}});
        // The six cap corners were pushed in triangle order, so they are indexed straight through.
        // A segment adds 10 vertices and 12 indices, so 16 segments make 160 and 192.
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    }
    m->compute_bounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::wedge(glm::vec3 s) {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 h = s * 0.5f;
    // Low edge at -Z on the ground, high edge at +Z.
    const glm::vec3 a{-h.x, -h.y, -h.z}, b{h.x, -h.y, -h.z}, c{h.x, -h.y, h.z}, d{-h.x, -h.y, h.z};
    const glm::vec3 e{h.x, h.y, h.z}, f{-h.x, h.y, h.z};
    quad(*m, a, b, e, f);  // slope
    quad(*m, d, c, b, a);  // bottom
    quad(*m, c, d, f, e);  // back
    // The ends are triangles because the low edge has no height, so quad() does not fit and their
    // normals are given by hand.
    const auto base = static_cast<uint32_t>(m->vertices.size());
    const glm::vec3 nx{1, 0, 0};
    m->vertices.push_back({b, nx, {0, 0}});
    m->vertices.push_back({c, nx, {1, 0}});
    m->vertices.push_back({e, nx, {1, 1}});
    m->vertices.push_back({a, -nx, {0, 0}});
    m->vertices.push_back({f, -nx, {1, 1}});
    m->vertices.push_back({d, -nx, {1, 0}});
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5});
    m->compute_bounds();
    return m;
}

TexturePtr textures::ripples(int size) {
    size = std::clamp(size, 8, 1024);
    auto t = std::make_shared<Texture>();
    t->width = t->height = size;
    t->rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // Scales a pixel index to an angle, one full turn per tile width.
    const float k = 2.0f * std::numbers::pi_v<float> / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Whole numbers of waves across the tile, so it repeats without a seam.
            const float fx = static_cast<float>(x) * k, fy = static_cast<float>(y) * k;
            const float wave =
                std::sin(2.0f * fx + 1.5f * std::sin(fy)) * 0.5f + std::sin(3.0f * fy + std::sin(fx)) * 0.5f;
            // The two halves keep wave within -1 to 1, so the grey runs from 175 to 255; the clamp
            // only catches rounding before the cast to a byte.
            const auto v = static_cast<uint8_t>(std::clamp(215.0f + 40.0f * wave, 0.0f, 255.0f));
            uint8_t* p =
                &t->rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
    t->version = 1;
    return t;
}

}  // namespace tp
