#include "platform/render/gl/GpuMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <tuple>

#include <glm/gtc/packing.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Rendering.h"

namespace tp {
namespace {

// Metres: the side of a patch of ground culled as one. About a block: small enough that the
// buildings in front hide whole patches behind them from the occlusion test.
constexpr float kCell = 60.0f;

// Which renderers, which meshes and where, as one number.
uint64_t signature_of(const std::vector<MeshRenderer*>& renderers) {
    uint64_t signature = 1469598103934665603ull;
    auto mix = [&signature](uint64_t v) {
        signature ^= v;
        signature *= 1099511628211ull;
    };
    for (const MeshRenderer* r : renderers) {
        mix(reinterpret_cast<uintptr_t>(r));
        mix(reinterpret_cast<uintptr_t>(r->mesh.get()));
        const glm::vec3 at = r->transform().position();
        for (int i = 0; i < 3; ++i) mix(std::bit_cast<uint32_t>(at[i]));
    }
    return signature;
}

// A vertex as the GL buffers hold it: 36 bytes instead of 52.
struct PackedVertex {
    glm::vec3 position;
    uint32_t normal;  // x, y, z in 10 signed bits each
    glm::vec2 uv;
    glm::u16vec4 color;  // half floats (a tint may pass 1)
    float emission;
};
static_assert(sizeof(PackedVertex) == 36);

// One batch as it is put together, in world space.
struct Building {
    std::vector<GpuVertex> vertices;
    std::vector<uint32_t> indices;
    TexturePtr texture;
    bool unlit = false;
    float max_distance = 0.0f;
    glm::vec3 lo{1e30f}, hi{-1e30f};
};
// Key: texture, lighting, detail distance, patch (triangles too big for a patch share one of
// their own).
using Key = std::tuple<const Texture*, bool, int, int, int>;
constexpr int kWide = 1 << 20;

// The batches being built, and the scratch of the renderer being added.
struct Builder {
    std::map<Key, Building> building;
    std::vector<GpuVertex> world;
    std::map<Key, std::vector<uint32_t>> remap;  // the renderer's vertex index -> batch index

    // The renderer's vertices in world space (bounds lo..hi), tinted by its material.
    void to_world(const MeshRenderer& r, const glm::mat4& model, glm::vec3& lo, glm::vec3& hi) {
        const Mesh& mesh = *r.mesh;
        const Material& m = r.material;
        const glm::mat3 normal_mat = glm::transpose(glm::inverse(glm::mat3(model)));
        const bool coloured = mesh.colors.size() == mesh.vertices.size();
        const glm::vec4 tint{m.color.r, m.color.g, m.color.b, m.color.a};
        world.clear();
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const Vertex& v = mesh.vertices[i];
            const glm::vec3 p = glm::vec3(model * glm::vec4(v.position, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            world.push_back({p, glm::normalize(normal_mat * v.normal),
                             v.uv * m.texture_scale + m.texture_offset,
                             tint * (coloured ? mesh.colors[i] : glm::vec4(1.0f)), m.emission});
        }
    }

    // Each triangle of the renderer into the batch of its key: a renderer within a patch goes
    // whole into the patch of its centre; a wide one (a street, the crossings of the whole city)
    // is cut by triangle.
    void add(const MeshRenderer& r) {
        const Mesh& mesh = *r.mesh;
        if (mesh.vertices.empty() || mesh.indices.empty()) return;
        const Material& m = r.material;
        const glm::mat4 model = r.transform().world_matrix();
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        glm::vec3 lo{1e30f}, hi{-1e30f};
        to_world(r, model, lo, hi);
        const glm::vec3 extent = hi - lo;
        const bool whole = std::max(extent.x, extent.z) <= kCell;
        const glm::vec3 centre = (lo + hi) * 0.5f;
        auto key_at = [&](glm::vec3 at, bool wide) {
            const int cx = wide ? kWide : static_cast<int>(std::floor(at.x / kCell));
            const int cz = wide ? kWide : static_cast<int>(std::floor(at.z / kCell));
            return Key{m.texture.get(), m.unlit, static_cast<int>(r.max_distance), cx, cz};
        };
        remap.clear();
        // The batch of the last triangle's key: a whole renderer looks it up once, not per triangle.
        std::optional<Key> last;
        Building* into = nullptr;
        std::vector<uint32_t>* into_map = nullptr;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const uint32_t t[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
            Key key;
            if (whole) {
                key = key_at(centre, false);
            } else {
                const glm::vec3 a = world[t[0]].position, b = world[t[1]].position, c = world[t[2]].position;
                const glm::vec3 tri = glm::max(a, glm::max(b, c)) - glm::min(a, glm::min(b, c));
                key = key_at((a + b + c) / 3.0f, std::max(tri.x, tri.z) > kCell);
            }
            if (key != last) {
                last = key;
                into = &building[key];
                into->texture = m.texture;
                into->unlit = m.unlit;
                into->max_distance = r.max_distance;
                into_map = &remap[key];
                if (into_map->empty()) into_map->assign(world.size(), ~0u);
            }
            add_triangle(t, mirrored, *into, *into_map);
        }
    }

    // A triangle's vertices into the batch, each once (map: the renderer's index to the batch's).
    void add_triangle(const uint32_t (&t)[3], bool mirrored, Building& b, std::vector<uint32_t>& map) {
        uint32_t out[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t& slot = map[t[k]];
            if (slot == ~0u) {
                slot = static_cast<uint32_t>(b.vertices.size());
                b.vertices.push_back(world[t[k]]);
                b.lo = glm::min(b.lo, world[t[k]].position);
                b.hi = glm::max(b.hi, world[t[k]].position);
            }
            out[k] = slot;
        }
        if (mirrored)
            b.indices.insert(b.indices.end(), {out[0], out[2], out[1]});
        else
            b.indices.insert(b.indices.end(), {out[0], out[1], out[2]});
    }
};

// A wide ground batch's triangles, the highest first: the layers lie one on another (land,
// streets, their paint), so the depth test drops the hidden ones under them before they are shaded.
void highest_first(Building& b) {
    const size_t n = b.indices.size() / 3;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    auto top = [&b](size_t t) {
        return std::max({b.vertices[b.indices[t * 3]].position.y, b.vertices[b.indices[t * 3 + 1]].position.y,
                         b.vertices[b.indices[t * 3 + 2]].position.y});
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return top(x) > top(y); });
    std::vector<uint32_t> sorted;
    sorted.reserve(b.indices.size());
    for (size_t t : order)
        sorted.insert(sorted.end(), b.indices.begin() + static_cast<long>(t * 3),
                      b.indices.begin() + static_cast<long>(t * 3 + 3));
    b.indices = std::move(sorted);
}

}  // namespace

GpuMesh& GpuMesh::operator=(GpuMesh&& o) noexcept {
    if (this != &o) {
        release();
        vao = std::exchange(o.vao, 0);
        vbo = std::exchange(o.vbo, 0);
        ibo = std::exchange(o.ibo, 0);
        count = std::exchange(o.count, 0);
        index_type = std::exchange(o.index_type, GLenum{GL_UNSIGNED_INT});
        longest_edge = std::exchange(o.longest_edge, 0.0f);
    }
    return *this;
}

void GpuMesh::upload(const std::vector<GpuVertex>& vertices, const std::vector<uint32_t>& indices) {
    if (!vao) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
    }
    count = static_cast<GLsizei>(indices.size());
    longest_edge = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            const glm::vec3 a = vertices[indices[i + k]].position,
                            b = vertices[indices[i + (k + 1) % 3]].position;
            longest_edge = std::max(longest_edge, glm::length(b - a));
        }
    // The GL copy packed (normal in 10 bits an axis, colour in half floats, 16-bit indices where
    // they reach): the driver keeps it for as long as the mesh is drawn.
    std::vector<PackedVertex> packed;
    packed.reserve(vertices.size());
    for (const GpuVertex& v : vertices)
        packed.push_back({v.position, glm::packSnorm3x10_1x2(glm::vec4(v.normal, 0.0f)), v.uv,
                          glm::packHalf(v.color), v.emission});
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)),
                 packed.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    index_type = vertices.size() <= 0x10000 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    if (index_type == GL_UNSIGNED_SHORT) {
        const std::vector<uint16_t> shorts(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(uint16_t)),
                     shorts.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    const auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
    auto attrib = [&](GLuint index, GLint size, GLenum type, GLboolean normalized, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, position));
    attrib(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, offsetof(PackedVertex, normal));
    attrib(2, 2, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, uv));
    attrib(3, 4, GL_HALF_FLOAT, GL_FALSE, offsetof(PackedVertex, color));
    attrib(4, 1, GL_FLOAT, GL_FALSE, offsetof(PackedVertex, emission));
    glBindVertexArray(0);
}

void GpuMesh::release() {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    // Zeroed names make a second release() do nothing and let upload() create new objects.
    vao = vbo = ibo = 0;
    count = 0;
}

std::vector<GpuVertex> gpu_vertices(const Mesh& mesh) {
    std::vector<GpuVertex> out;
    out.reserve(mesh.vertices.size());
    // Colours count only when there is exactly one per vertex; otherwise the whole mesh is white.
    const bool coloured = mesh.colors.size() == mesh.vertices.size();
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& v = mesh.vertices[i];
        out.push_back({v.position, v.normal, v.uv, coloured ? mesh.colors[i] : glm::vec4(1.0f), 0.0f});
    }
    return out;
}

namespace {

// A built batch into GL buffers (its CPU copy is not needed after).
StaticBatches::Batch upload_batch(const Building& b) {
    StaticBatches::Batch batch;
    batch.mesh.upload(b.vertices, b.indices);
    batch.texture = b.texture;
    batch.unlit = b.unlit;
    batch.max_distance = b.max_distance;
    batch.centre = (b.lo + b.hi) * 0.5f;
    batch.radius = glm::length(b.hi - b.lo) * 0.5f;
    batch.lo = b.lo;
    batch.hi = b.hi;
    return batch;
}

void sort_wide(Builder& builder) {
    for (auto& entry : builder.building)
        if (std::get<3>(entry.first) == kWide) highest_first(entry.second);
}

}  // namespace

// A build in slices: renderers added, wide batches sorted, batches uploaded one by one.
struct StaticBatches::Preparing {
    Set set;
    Builder builder;
    size_t added = 0;
    bool sorted = false;
    std::vector<Batch> batches;
    bool done = false;
};

StaticBatches::StaticBatches() = default;
StaticBatches::~StaticBatches() = default;

bool StaticBatches::Set::matches(const std::vector<MeshRenderer*>& renderers, uint64_t s) const {
    return s == signature && renderers.size() == count &&
           std::all_of(sources.begin(), sources.end(), [](const auto& w) { return !w.expired(); });
}

void StaticBatches::Set::take(const std::vector<MeshRenderer*>& renderers, uint64_t s) {
    signature = s;
    count = renderers.size();
    sources.clear();
    for (const MeshRenderer* r : renderers) sources.push_back(r->mesh);
}

void StaticBatches::clear() {
    batches_.clear();
    set_ = {};
    preparing_.reset();
}

bool StaticBatches::update(const std::vector<MeshRenderer*>& renderers) {
    // Which renderers, which meshes and where: a scene loaded over the last one's memory, or a
    // "static" object that was moved after all, still gets fresh batches.
    const uint64_t signature = signature_of(renderers);
    if (set_.matches(renderers, signature)) return false;
    // Prepared for these renderers (finished here if need be), or for others that did not come.
    if (preparing_ && preparing_->set.matches(renderers, signature)) {
        prepare(renderers, std::chrono::steady_clock::time_point::max());
        set_ = std::move(preparing_->set);
        batches_ = std::move(preparing_->batches);
        preparing_.reset();
        return true;
    }
    if (preparing_ && preparing_->done) preparing_.reset();
    set_.take(renderers, signature);
    batches_.clear();
    Builder builder;
    for (const MeshRenderer* r : renderers) builder.add(*r);
    sort_wide(builder);
    for (auto& [key, b] : builder.building) batches_.push_back(upload_batch(b));
    return true;
}

bool StaticBatches::prepare(const std::vector<MeshRenderer*>& renderers,
                            std::chrono::steady_clock::time_point until) {
    const uint64_t signature = signature_of(renderers);
    if (!preparing_ || !preparing_->set.matches(renderers, signature)) {
        // Renderers still coming (a scene's stages adding them) would start it over each time:
        // it starts once two calls in a row ask for the same ones.
        const bool settled = signature == asked_;
        asked_ = signature;
        if (!settled) return false;
        preparing_ = std::make_unique<Preparing>();
        preparing_->set.take(renderers, signature);
    }
    Preparing& p = *preparing_;
    auto late = [until] { return std::chrono::steady_clock::now() >= until; };
    while (p.added < renderers.size()) {
        p.builder.add(*renderers[p.added++]);
        if (late()) return false;
    }
    if (!p.sorted) {
        sort_wide(p.builder);
        p.sorted = true;
        if (late()) return false;
    }
    for (auto it = p.builder.building.begin(); it != p.builder.building.end();) {
        p.batches.push_back(upload_batch(it->second));
        it = p.builder.building.erase(it);
        if (late()) return false;
    }
    p.done = true;
    return true;
}

}  // namespace tp
