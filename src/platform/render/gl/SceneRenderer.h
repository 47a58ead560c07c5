// SceneRenderer: draws the 3D part of a frame: every loaded scene (the persistent one too) from the
// enabled camera with the highest depth. A frame runs in phases: collect the visible parts, set up
// the view, the opaque meshes (static ones merged into batches, culled by patch, small details
// only near; the rest one draw each; batches and meshes hidden behind the buildings left out), the
// sky where nothing covers it (gradient and sun), blob shadows, transparent meshes far to near, then light
// flares and particles as billboards (particles simulated here on game time). Lighting is one
// directional light worked out per vertex (faces are flat) and fog per pixel from the squared
// distance; the frame's values sit in one uniform block, each draw sets one uniform array.
// Quality settings choose the resolution scale, the fog and the draw distance.
// Depends on a current GL context (GLES 3.0 subset), render components, Quality.
// Limits: no cast shadows (blob shadows only); transparent meshes are sorted by distance, not per
// triangle.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/render/OcclusionBuffer.h"
#include "platform/render/Particles.h"
#include "platform/render/Quality.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GpuMesh.h"
#include "platform/render/gl/TextureCache.h"
#include "platform/render/gl/WarmUp.h"

namespace tp {

class BlobShadow;
class Camera;
class Engine;
class Light;
class LightFlare;
class MeshRenderer;
class Occluder;
class ParticleSystem;
class Scene;
struct Mesh;

struct SceneStats {
    int meshes_drawn = 0;        // single meshes drawn (not counting batches)
    int meshes_culled = 0;       // single meshes and batches left out as out of view
    int meshes_occluded = 0;     // single meshes and batches left out as hidden behind occluders
    int triangles_occluded = 0;  // the triangles of those
    int occluders = 0;           // occluder boxes that covered part of the view
    int batches_drawn = 0;       // merged static batches drawn
    int draw_calls = 0;          // every draw call of the 3D view
    int billboards = 0;
    bool had_camera = false;
    float render_scale = 1.0f;  // share of the window's width and height the 3D view is drawn at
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
    // Builds, as far as it gets in budget_ms, what the first frame of `coming` (a scene loading
    // behind a cover, to replace the loaded one) would otherwise build: its static batches. What
    // is left when it goes live is finished there.
    void prepare(Engine& engine, Scene& coming, double budget_ms);
    // Each mesh program in the opaque and the transparent pass, the sky and the billboards.
    void add_warm_up(WarmUp& warm);
    const SceneStats& stats() const { return stats_; }
    // Off: what hides behind the occluders is drawn too (the pictures must not change).
    void set_occlusion(bool on) { occlusion_on_ = on; }

private:
    struct Particles {
        ParticleSim sim;
        bool seen = false;
    };
    struct BillboardVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct CachedMesh {
        std::weak_ptr<const Mesh> source;
        GpuMesh gpu;
    };
    // One draw of the mesh program: which buffers, texture and winding, and its uniform array.
    struct DrawItem {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        bool mirrored = false;
        bool vertex_fog = false;  // its triangles are short enough for the fog to follow their corners
        float distance = 0.0f;
        std::array<glm::vec4, 10> params{};
    };
    struct Frame {
        std::vector<MeshRenderer*> statics, opaque, transparent;
        std::vector<LightFlare*> flares;
        std::vector<ParticleSystem*> particles;
        std::vector<BlobShadow*> shadows;
        std::vector<Occluder*> occluders;
        Camera* camera = nullptr;
        Light* light = nullptr;
    };
    struct View {
        glm::vec3 eye{0.0f}, right{1, 0, 0}, up{0, 1, 0};
        glm::mat4 view_proj{1.0f};
        std::array<glm::vec4, 6> planes{};
        float near_clip = 0.3f, far_clip = 1000.0f;
        glm::ivec2 size{1, 1};  // pixels of the 3D view
        glm::vec3 light_dir{0, -1, 0};
        glm::vec3 fog_color{0.5f};
        bool sky = false;
    };

    // The phases of a frame, in order.
    void collect(Engine& engine);
    View set_up_view(const QualitySettings& quality, int w, int h);
    void upload_frame_block(const View& view);
    void draw_sky(const View& view);
    void draw_opaque(const View& view);
    void draw_shadows(const View& view);
    void draw_transparent(const View& view);
    void draw_billboards(const View& view, float dt, float particle_share);

    const GpuMesh* upload(const std::shared_ptr<const Mesh>& mesh);
    void fill_occlusion(const View& view);
    // occlusion: also leave it out when it hides behind the occluders.
    bool make_item(MeshRenderer& r, const View& view, DrawItem& out, bool occlusion = false);
    void submit(std::vector<DrawItem>& items);
    void ensure_target(int width, int height);
    void draw_billboard_list(const std::vector<BillboardVertex>& vertices, bool additive);
    void billboard(std::vector<BillboardVertex>& out, const View& view, glm::vec3 centre, float size,
                   glm::vec4 color) const;

    // The mesh programs: plain or textured (bit 0), fog per pixel or per vertex (bit 1).
    struct MeshProgram {
        GlProgram program;
        GLint draw = -1;
    };
    std::array<MeshProgram, 4> mesh_programs_;
    GlProgram billboard_program_, sky_program_;
    GLint billboard_additive_ = -1;
    GLint sky_placement_ = -1;
    GLuint frame_ubo_ = 0;
    GLuint billboard_vao_ = 0, billboard_vbo_ = 0;
    GLuint fbo_ = 0, color_rb_ = 0, depth_rb_ = 0;
    int target_w_ = 0, target_h_ = 0;
    GpuMesh sky_;
    GpuMesh warm_mesh_;               // one triangle for the warm-up draws
    glm::vec3 sky_built_for_{-1.0f};  // the horizon colour the dome was made for
    StaticBatches batches_;
    OcclusionBuffer occlusion_;
    bool occlusion_on_ = true;
    std::map<const Mesh*, CachedMesh> meshes_;
    std::map<const ParticleSystem*, Particles> particles_;
    TextureCache* textures_ = nullptr;
    std::mt19937 random_{7u};
    Frame frame_;
    SceneStats stats_;
};

}  // namespace tp
