// GpuMesh: triangles in GL buffers in the one vertex layout every mesh draw uses (position, normal,
// uv, colour, emission), and the static batches: the static mesh renderers of the loaded scenes
// merged, in world space, into one mesh per texture, lighting mode and patch of ground, so a city
// of hundreds of boxes draws in a few dozen calls and is culled patch by patch.
// Depends on a current GL context, Mesh and MeshRenderer. Limits: a batch is rebuilt whole when
// the set of static renderers changes (a scene load), not when one of them moves.
#pragma once

#include "platform/render/gl/Gl.h"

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
    float longest_edge = 0.0f;  // of its triangles, in its own units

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

    // Rebuilds the batches when the renderers differ from the last call's; true when it did.
    bool update(const std::vector<MeshRenderer*>& renderers);
    const std::vector<Batch>& batches() const { return batches_; }
    void clear();

private:
    uint64_t signature_ = 0;
    size_t count_ = 0;
    std::vector<std::weak_ptr<const Mesh>> sources_;
    std::vector<Batch> batches_;
};

}  // namespace tp
