// Mesh and Material: what a MeshRenderer draws. Meshes are built in code from primitives (boxes,
// cylinders, planes, wedges); a material has a colour, an optional texture and a texture offset
// that scrolls (the water).
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Color.h"
#include "platform/core/Texture.h"

namespace tp {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // Optional, one per vertex: multiplies the material colour, so one mesh can carry many paints.
    std::vector<glm::vec4> colors;
    glm::vec3 bounds_min{0.0f};
    glm::vec3 bounds_max{0.0f};

    static std::shared_ptr<Mesh> box(glm::vec3 size);
    static std::shared_ptr<Mesh> plane(glm::vec2 size, glm::vec2 uv_repeat = {1, 1});
    static std::shared_ptr<Mesh> cylinder(float radius, float height, int segments = 16);  // along Y
    static std::shared_ptr<Mesh> wedge(glm::vec3 size);  // a ramp rising along +Z
    void compute_bounds();
};

using MeshPtr = std::shared_ptr<const Mesh>;

// Textures generated in code for materials (tileable, white-based so the material colour tints them).
namespace textures {
// Soft light and dark ripples for water: a texture offset that moves shows as moving water.
TexturePtr ripples(int size = 64);
}  // namespace textures

struct Material {
    Color color = Color::white();
    TexturePtr texture;
    glm::vec2 texture_offset{0.0f};
    glm::vec2 texture_scale{1.0f};
    bool unlit = false;
    float emission = 0.0f;  // 0..1, glows without light
};

inline glm::vec4 to_vec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace tp
