// SceneRenderer: draws the 3D part of a frame: every loaded scene (the persistent one too) from the
// enabled camera with the highest depth: mesh renderers (meshes uploaded once, kept by mesh),
// materials with colour, texture, texture offset and emission, one directional light, fog, light
// flares as glowing billboards and particle systems as soft billboards (simulated here on game
// time). Quality settings choose the resolution scale, the fog and the draw distance.
// Depends on a current GL context, render components, Quality. Limits: no shadows; transparent
// meshes are sorted by distance, not per triangle.
#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/render/Quality.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/TextureCache.h"

namespace tp {

class Engine;
class ParticleSystem;
struct Mesh;

struct SceneStats {
    int meshes_drawn = 0;
    int meshes_culled = 0;
    int billboards = 0;
    bool had_camera = false;
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool init(TextureCache& textures);
    // Draws into the default framebuffer of that size; clears it first. advance: move the
    // particles on by the frame's game time (false when the same frame is drawn again).
    void draw(Engine& engine, int width, int height, bool advance = true);
    void end_frame();
    const SceneStats& stats() const { return stats_; }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age = 0, life = 1, size = 0.4f;
        glm::vec4 color;
    };
    struct ParticleSim {
        std::vector<Particle> particles;
        float to_emit = 0.0f;
        bool seen = false;
    };
    struct BillboardVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };

    const GpuMesh* upload(const std::shared_ptr<const Mesh>& mesh);
    void ensure_target(int width, int height);
    void simulate(ParticleSystem& ps, ParticleSim& sim, float dt, float share);
    void draw_billboards(const std::vector<BillboardVertex>& vertices, bool additive);

    GlProgram mesh_program_, billboard_program_;
    struct {
        GLint model, view_proj, normal_mat, uv, color, emission, unlit, has_tex, tex, light_dir, light_color,
            ambient, camera, fog_color, fog_density;
    } u_{};
    GLint ub_view_proj_ = -1, ub_additive_ = -1;
    GLuint billboard_vao_ = 0, billboard_vbo_ = 0;
    GLuint fbo_ = 0, color_rb_ = 0, depth_rb_ = 0;
    int target_w_ = 0, target_h_ = 0;
    std::map<const Mesh*, GpuMesh> meshes_;
    std::map<const ParticleSystem*, ParticleSim> particles_;
    TextureCache* textures_ = nullptr;
    std::mt19937 random_{7u};
    SceneStats stats_;
};

}  // namespace tp
