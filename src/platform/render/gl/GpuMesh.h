// GpuMesh: triangles in GL buffers in the one vertex layout every mesh draw uses (position, normal,
// uv, colour, emission), and the static batches: the static mesh renderers of the loaded scenes
// merged, in world space, into one mesh per texture, lighting mode and patch of ground, so a city
// of hundreds of boxes draws in a few dozen calls and is culled patch by patch.
// The batches of a scene loading behind a cover can be built beforehand, a slice a frame, and are
// taken when that scene's renderers are the ones drawn.
// Depends on a current GL context, Mesh and MeshRenderer. Limits: a batch is rebuilt whole when
// the set of static renderers changes (a scene load), not when one of them moves.
#pragma once

#include "platform/render/gl/Gl.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Texture.h"

namespace tp {

class MeshRenderer;
struct Mesh;

struct GpuVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec4 color;
    float emission;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLenum index_type = GL_UNSIGNED_INT;  // of its indices: 16 bits when its vertices allow
    float longest_edge = 0.0f;            // of its triangles, in its own units

    GpuMesh() = default;
    ~GpuMesh() { release(); }
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;
    GpuMesh(GpuMesh&& o) noexcept { *this = std::move(o); }
    GpuMesh& operator=(GpuMesh&& o) noexcept;

    void upload(const std::vector<GpuVertex>& vertices, const std::vector<uint32_t>& indices);
    void release();
};

// A mesh's vertices in the GPU layout (white where it has no colours of its own).
std::vector<GpuVertex> gpu_vertices(const Mesh& mesh);

class StaticBatches {
public:
    struct Batch {
        GpuMesh mesh;
        TexturePtr texture;
        bool unlit = false;
        float max_distance = 0.0f;  // 0: the draw distance
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
        glm::vec3 lo{0.0f}, hi{0.0f};  // world bounds
    };

    StaticBatches();
    ~StaticBatches();
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;

    // When the renderers differ from the last call's: takes the batches prepared for them (what is
    // left of them built now), or rebuilds. True when the batches changed.
    bool update(const std::vector<MeshRenderer*>& renderers);
    // Builds the batches of renderers to come, as far as it gets by `until`; true once they are
    // built. It starts on the second call in a row with the same renderers; others start over.
    bool prepare(const std::vector<MeshRenderer*>& renderers, std::chrono::steady_clock::time_point until);
    const std::vector<Batch>& batches() const { return batches_; }
    void clear();

private:
    struct Set {
        uint64_t signature = 0;
        size_t count = 0;
        std::vector<std::weak_ptr<const Mesh>> sources;
        bool matches(const std::vector<MeshRenderer*>& renderers, uint64_t signature) const;
        void take(const std::vector<MeshRenderer*>& renderers, uint64_t signature);
    };
    struct Preparing;
    Set set_;
    std::vector<Batch> batches_;
    std::unique_ptr<Preparing> preparing_;
    uint64_t asked_ = 0;  // the renderers of the last call to prepare()
};

}  // namespace tp
