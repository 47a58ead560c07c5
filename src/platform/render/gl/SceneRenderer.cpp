/*
 * Draws the live scenes through one camera into the window, by way of a smaller offscreen target
 * when the resolution scale asks for it. Each frame the components are sorted into lists, the view
 * and the shared uniform block are set up, and the passes run in a fixed order: opaque meshes,
 * sky, blob shadows, transparent meshes, billboards. The opaque pass comes first because it sets
 * the depth state and fills the occlusion buffer that the sky pass reads. init must have run with
 * the GL context current, and end_frame drops cached data whose owners are gone.
 */
#include "platform/render/gl/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/CameraView.h"
#include "platform/render/Rendering.h"

namespace tp {
namespace {

// The Frame block of each program and the uniform buffer meet at this binding point, so one buffer
// update per frame reaches all the programs.
constexpr GLuint kFrameBinding = 0;

// Meshes whose triangles are no longer than this (metres) take their fog at the corners: across
// such a triangle the fog's curve is straight to within about 1%. Longer ones (streets, the land,
// the sea) are fogged pixel by pixel.
constexpr float kVertexFogEdge = 60.0f;

// The frame's values, shared by every mesh draw (std140 layout).
constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 view_proj;
    vec4 light_dir;    // xyz: the way the light travels
    vec4 light_color;  // rgb: colour times intensity; w: ambient share
    vec4 camera;       // xyz: the eye; w: fog per squared metre (0: none)
    vec4 fog_color;
};
)";

// Byte for byte the std140 block above: a mat4 (64 bytes) and four vec4 (16 each) make 128 bytes
// without padding. Keep to mat4 and vec4 when adding a field, and change both in the same order; a
// vec3 or a lone float would shift what follows.
struct FrameBlock {
    glm::mat4 view_proj;
    glm::vec4 light_dir, light_color, camera, fog_color;
};

// Lighting per vertex: the faces are flat, so it is the same at every pixel of a face.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in float a_emission;
// 0-3 model columns, 4-6 normal matrix columns, 7 colour, 8 uv scale and offset,
// 9 x emission, y unlit, z fog weight
uniform vec4 u_draw[10];
out vec4 v_color;
out vec2 v_uv;
#ifdef VERTEX_FOG
out float v_fog;
#else
out vec3 v_eye;
#endif
void main() {
    mat4 model = mat4(u_draw[0], u_draw[1], u_draw[2], u_draw[3]);
    vec4 world = model * vec4(a_position, 1.0);
    vec4 base = u_draw[7] * a_color;
    vec3 light = vec3(1.0);
    if (u_draw[9].y < 0.5) {
        vec3 n = normalize(mat3(u_draw[4].xyz, u_draw[5].xyz, u_draw[6].xyz) * a_normal);
        float diffuse = max(dot(n, -light_dir.xyz), 0.0);
        float ambient = light_color.w;
        float sky = 0.85 + 0.15 * n.y;  // a little more light from above than from below
        vec3 lit = vec3(ambient * sky) + light_color.rgb * diffuse * (1.0 - ambient);
        light = mix(lit, vec3(1.25), clamp(u_draw[9].x + a_emission, 0.0, 1.0));
    }
    v_color = vec4(base.rgb * light, base.a);
    v_uv = a_uv * u_draw[8].xy + u_draw[8].zw;
    vec3 eye = (world.xyz - camera.xyz) * u_draw[9].z;
#ifdef VERTEX_FOG
    v_fog = exp2(-dot(eye, eye) * camera.w);
#else
    v_eye = eye;
#endif
    gl_Position = view_proj * world;
}
)";

// f is the share of the surface's own colour that is left: 1 close to the eye, or anywhere when
// camera.w is 0, and towards 0 far away. The fog leaves alpha alone, so a distant pane keeps its
// opacity and only its colour fades.
constexpr const char* kMeshFragment = R"(
in vec4 v_color;
in vec2 v_uv;
#ifdef VERTEX_FOG
in float v_fog;
#else
in vec3 v_eye;
#endif
out vec4 frag;
#ifdef TEXTURED
uniform sampler2D u_tex;
#endif
void main() {
    vec4 c = v_color;
#ifdef TEXTURED
    c *= texture(u_tex, v_uv);
#endif
#ifdef VERTEX_FOG
    float f = v_fog;
#else
    // exp(-(d * density)^2) with the constants folded in on the CPU.
    float f = exp2(-dot(v_eye, v_eye) * camera.w);
#endif
    frag = vec4(mix(fog_color.rgb, c.rgb, f), c.a);
}
)";

// The sky: only the gradient's colour, round the eye (xyz of u_sky) at radius w; no light, no fog.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 a_color;
uniform vec4 u_sky;
out vec4 v_color;
void main() {
    v_color = a_color;
    gl_Position = view_proj * vec4(u_sky.xyz + a_position * u_sky.w, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec4 v_color;
out vec4 frag;
void main() {
    frag = v_color;
}
)";

// The corners arrive in world space, already turned to the camera or laid on the ground, so there
// is no model matrix. The attribute locations differ from the mesh layout, which is why billboards
// have a vertex array of their own.
constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = view_proj * vec4(a_position, 1.0);
}
)";

constexpr const char* kBillboardFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
uniform int u_additive;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    if (r >= 1.0) discard;
    float a;
    if (u_additive == 1) {
        a = smoothstep(1.0, 0.0, r);
        a = a * a + smoothstep(0.35, 0.0, r);  // a bright core in a soft halo
    } else {
        a = smoothstep(1.0, 0.2, r);
    }
    frag = vec4(v_color.rgb, v_color.a * a);
}
)";

// Frustum planes from a view-projection matrix (each plane: normal xyz, distance w).
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's last
    // row plus or minus another row. glm indexes columns; the transpose makes t[3] the last row.
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With normals of unit length a plane's dot product is a distance in metres, which
    // sphere_visible compares with a radius.
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

// Rejects a sphere only when it lies wholly behind one plane. Near a corner of the frustum a
// sphere outside may still pass, which costs a draw but loses nothing that is in view.
bool sphere_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// Which list of the frame a mesh renderer goes into.
enum class Pass { none, opaque, statics, transparent };
// Alpha is tested before is_static, so a static renderer with alpha 0.5 is drawn as transparent
// and stays out of the batches, which are drawn without blending. prepare() asks this function
// too, so both ways of gathering statics agree.
Pass pass_of(const MeshRenderer& m) {
    if (!m.mesh) return Pass::none;
    if (m.material.color.a < 0.999f) return Pass::transparent;
    return m.is_static ? Pass::statics : Pass::opaque;
}

// Parents come before their children, and an inactive object cuts off its whole subtree. The order
// counts: the static batches recognise their renderers by a number that depends on the sequence,
// so another walk over the same objects would force a rebuild.
void collect_object(GameObject& o, std::vector<Component*>& out) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
        if (c->enabled()) out.push_back(c.get());
    for (auto& ch : o.children()) collect_object(*ch, out);
}

// A dome round the eye from below the horizon to the zenith: the horizon takes the fog's colour so
// far objects fade into it; the zenith is a deeper blue.
void sky_dome(glm::vec3 horizon, std::vector<GpuVertex>& v, std::vector<uint32_t>& idx) {
    // A horizon of (0.6, 0.7, 0.8) gives a zenith of (0.27, 0.454, 0.84): red falls most and blue
    // hardly changes.
    const glm::vec3 zenith =
        glm::clamp(horizon * glm::vec3(0.45f, 0.62f, 0.95f) + glm::vec3(0.0f, 0.02f, 0.08f), glm::vec3(0.0f),
                   glm::vec3(1.0f));
    const glm::vec3 haze = glm::min(horizon * 1.06f + glm::vec3(0.04f), glm::vec3(1.0f));
    // Below the horizon the ground covers it; where nothing does, the clear colour (the horizon's)
    // shows, so the dome stops just under it.
    constexpr float kRings[] = {-2.0f, 3.0f, 10.0f, 22.0f, 40.0f, 62.0f, 90.0f};
    constexpr int kSegments = 24;
    for (float elevation : kRings) {
        const float e = glm::radians(elevation);
        const float t = std::clamp(elevation / 90.0f, 0.0f, 1.0f);
        // The power below 1 brings the blue in early: at 10 degrees t is 0.11, but the mix is
        // already about 27% zenith.
        glm::vec3 c = elevation <= 3.0f ? haze : glm::mix(haze, zenith, std::pow(t, 0.6f));
        if (elevation < -1.0f) c = horizon;
        // The last vertex of a ring repeats the first one's place, so a ring has 25 vertices and
        // the index arithmetic below needs no wrap-around.
        for (int s = 0; s <= kSegments; ++s) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
            const glm::vec3 p{std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
            // The sky shader reads position and colour; the normal, uv and emission just fill the
            // common vertex layout.
            v.push_back({p, -p, {0, 0}, glm::vec4(c, 1.0f), 0.0f});
        }
    }
    const auto row = static_cast<uint32_t>(kSegments + 1);
    for (uint32_t r = 0; r + 1 < std::size(kRings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
            // a and b are neighbours on the lower ring, c and d stand above them: with 25 to a
            // row, r = 1 and s = 2 give 27, 28, 52 and 53. The winding does not matter, as the sky
            // is drawn with culling off.
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
}

// How far up a column of the view (0 the bottom, 1 the top; x in clip space) its rays first look
// higher than `elevation` (radians above the horizon): 0 when all do, 1 when none do. A view that
// is not upright gets 0.
float rise_above(const glm::mat4& inverse_view_proj, glm::vec3 eye, float x, float elevation) {
    // The elevation of the ray through (x, y): the point on the far plane is taken back to world
    // space, and the height of its unit direction gives the angle. The floor on the length avoids
    // a division by zero, and the clamp keeps rounding from pushing asin out of its domain.
    auto look = [&](float y) {
        const glm::vec4 p = inverse_view_proj * glm::vec4(x, y, 1.0f, 1.0f);
        const glm::vec3 d = glm::vec3(p) / p.w - eye;
        return std::asin(std::clamp(d.y / std::max(glm::length(d), 1e-6f), -1.0f, 1.0f));
    };
    const float bottom = look(-1.0f), top = look(1.0f);
    // 0 is the cautious answer, since the sky then starts at the bottom of the column and none of
    // it is cut away.
    if (top <= bottom || bottom >= elevation) return 0.0f;
    if (top < elevation) return 1.0f;
    float lo = -1.0f, hi = 1.0f;
    // Halving works because the elevation grows from bottom to top here. Fourteen steps shrink the
    // range from 2 to about 0.00012, far less than a row of the occlusion buffer, which has at
    // most 1024. Returning the lower end errs towards more sky.
    for (int i = 0; i < 14; ++i) {
        const float mid = (lo + hi) * 0.5f;
        (look(mid) < elevation ? lo : hi) = mid;
    }
    return (lo + 1.0f) * 0.5f;
}

// Fills slots 0 to 6 and leaves 7 to 9 to the caller. The inverse transpose keeps normals at right
// angles to a surface that is stretched unevenly; their length changes, so the shader normalises
// them.
void set_params_model(std::array<glm::vec4, 10>& p, const glm::mat4& model) {
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
    for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = model[i];
    for (int i = 0; i < 3; ++i) p[static_cast<size_t>(4 + i)] = glm::vec4(n[i], 0.0f);
}

}  // namespace

// The context has to be current here and also while the members are destroyed after this body,
// because the cached meshes delete their own buffers then.
SceneRenderer::~SceneRenderer() {
    if (frame_ubo_) glDeleteBuffers(1, &frame_ubo_);
    if (billboard_vbo_) glDeleteBuffers(1, &billboard_vbo_);
    if (billboard_vao_) glDeleteVertexArrays(1, &billboard_vao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_rb_) glDeleteRenderbuffers(1, &color_rb_);
    if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
}

// Keeps a pointer to the cache, so the cache must outlive its use here. A program that fails to
// build makes the result false, but the remaining programs and buffers are still made.
bool SceneRenderer::init(TextureCache& textures) {
    textures_ = &textures;
    const std::string vs = std::string(kFrameBlock) + kMeshVertex;
    const std::string fs = std::string(kFrameBlock) + kMeshFragment;
    const std::string bvs = std::string(kFrameBlock) + kBillboardVertex;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        MeshProgram& m = mesh_programs_[static_cast<size_t>(k)];
        // Bit 0 of the index is the texture and bit 1 the fog at the corners, so program 3 has
        // both. submit() computes the same index from an item; change the two together.
        const bool textured = k & 1, vertex_fog = k & 2;
        const std::string defines = std::string(textured ? "#define TEXTURED 1\n" : "") +
                                    (vertex_fog ? "#define VERTEX_FOG 1\n" : "");
        // build() stands before ok in the condition: the other way round, one failure would skip
        // the programs after it.
        ok = m.program.build(textured ? "mesh textured" : "mesh", vs.c_str(), fs.c_str(), defines.c_str()) &&
             ok;
        m.program.bind_block("Frame", kFrameBinding);
        m.draw = m.program.uniform("u_draw");
        if (textured && m.program.valid()) {
            m.program.use();
            // glUniform acts on the program in use, hence the use() before it. The sampler stays
            // on unit 0 from then on, and the passes select that unit before they bind textures.
            glUniform1i(m.program.uniform("u_tex"), 0);
        }
    }
    ok = billboard_program_.build("billboard", bvs.c_str(), kBillboardFragment) && ok;
    ok = sky_program_.build("sky", (std::string(kFrameBlock) + kSkyVertex).c_str(), kSkyFragment) && ok;
    for (const GlProgram* p : {&billboard_program_, &sky_program_}) p->bind_block("Frame", kFrameBinding);
    sky_placement_ = sky_program_.uniform("u_sky");
    billboard_additive_ = billboard_program_.uniform("u_additive");
    glGenBuffers(1, &frame_ubo_);
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo_);
    // Reserves the size only; set_up_view writes the values at the start of each frame.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame_ubo_);

    glGenVertexArrays(1, &billboard_vao_);
    glBindVertexArray(billboard_vao_);
    glGenBuffers(1, &billboard_vbo_);
    // The buffer must be bound before the attribute pointers are set, because the vertex array
    // records it with them. draw_billboard_list can then refill the same buffer without describing
    // the layout again.
    glBindBuffer(GL_ARRAY_BUFFER, billboard_vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(BillboardVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BillboardVertex, color)));
    glBindVertexArray(0);
    return ok;
}

// The GL copy of a mesh, made the first time it is asked for; null for a mesh without vertices or
// indices. end_frame deletes the copies of meshes that are gone, so do not keep the pointer beyond
// the frame.
const GpuMesh* SceneRenderer::upload(const std::shared_ptr<const Mesh>& mesh) {
    if (mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
    CachedMesh& c = meshes_[mesh.get()];
    // The key is an address, and a new mesh may be allocated where a freed one lay. The weak
    // pointer tells them apart, and the new mesh is uploaded into the old entry's buffers.
    // Identity is compared, not content: a mesh edited in place keeps its earlier upload.
    if (c.gpu.vao && !c.source.expired() && c.source.lock() == mesh) return &c.gpu;
    c.source = mesh;
    c.gpu.upload(gpu_vertices(*mesh), mesh->indices);
    return &c.gpu;
}

// The GL names are made once and their storage is replaced when the size changes; colour and depth
// change together, as they are drawn to as one. Framebuffer 0 is bound on return after a change,
// so the caller has to bind fbo_ itself.
void SceneRenderer::ensure_target(int width, int height) {
    if (fbo_ && width == target_w_ && height == target_h_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_rb_);
        glGenRenderbuffers(1, &depth_rb_);
    }
    target_w_ = width;
    target_h_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, color_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Rebuilds the frame's lists from nothing. They hold raw pointers into the scenes and are good
// only while those objects live, that is, for the frame being drawn.
void SceneRenderer::collect(Engine& engine) {
    frame_ = {};
    std::vector<Component*> components;
    components.reserve(2048);
    engine.scenes().for_each_scene([&](Scene& s) {
        for (auto& root : s.roots()) collect_object(*root, components);
    });
    for (Component* p : components) {
        if (auto* m = dynamic_cast<MeshRenderer*>(p)) {
            const Pass pass = pass_of(*m);
            if (pass != Pass::none)
                (pass == Pass::transparent ? frame_.transparent
                 : pass == Pass::statics   ? frame_.statics
                                           : frame_.opaque)
                    .push_back(m);
        } else if (auto* f = dynamic_cast<LightFlare*>(p)) {
            frame_.flares.push_back(f);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(p)) {
            frame_.particles.push_back(ps);
        } else if (auto* b = dynamic_cast<BlobShadow*>(p)) {
            frame_.shadows.push_back(b);
        } else if (auto* o = dynamic_cast<Occluder*>(p)) {
            frame_.occluders.push_back(o);
        } else if (auto* cam = dynamic_cast<Camera*>(p)) {
            // The camera with the greatest depth wins; at equal depth the one found first stays.
            if (!frame_.camera || cam->depth > frame_.camera->depth) frame_.camera = cam;
        } else if (auto* l = dynamic_cast<Light*>(p)) {
            // One light serves the frame, the first found in scene order; further ones have no
            // effect.
            if (!frame_.light) frame_.light = l;
        }
    }
}

// Meant to be called repeatedly while a scene loads, since the batches start building only on the
// second call in a row with the same statics. The next draw with exactly those statics then takes
// the batches over instead of building them at once.
void SceneRenderer::prepare(Engine& engine, Scene& coming, double budget_ms) {
    // The deadline is set before the walk over the scenes, so the walk counts against the budget.
    // It can be overrun by one step, because the clock is read after a renderer or batch is done.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long>(budget_ms * 1000.0));
    // In the order collect() will find them once the scene is live: the persistent scene first.
    std::vector<Component*> components;
    for (Scene* s : {&engine.scenes().persistent(), &coming})
        for (auto& root : s->roots()) collect_object(*root, components);
    std::vector<MeshRenderer*> statics;
    for (Component* p : components)
        if (auto* m = dynamic_cast<MeshRenderer*>(p); m && pass_of(*m) == Pass::statics) statics.push_back(m);
    batches_.prepare(statics, until);
}

// Needs a camera: draw() returns before this call when there is none. The uniform block is written
// here, so it has to run before the passes that draw with it.
SceneRenderer::View SceneRenderer::set_up_view(const QualitySettings& quality, int w, int h) {
    View v;
    Camera* cam = frame_.camera;
    const Transform& ct = cam->transform();
    v.eye = ct.position();
    v.right = ct.right();
    v.up = ct.up();
    v.near_clip = std::max(0.01f, cam->near_clip);
    // The quality setting can shorten the view but not lengthen it: a far clip of 1000 with a draw
    // distance of 400 gives 400. It stays at least a metre beyond the near plane.
    v.far_clip = std::max(cam->near_clip + 1.0f, std::min(cam->far_clip, quality.draw_distance));
    v.size = {w, h};
    v.view_proj = camera_view_projection(*cam, {w, h}, quality.draw_distance);
    v.planes = frustum_planes(v.view_proj);
    v.fog_color = {cam->clear_color.r, cam->clear_color.g, cam->clear_color.b};

    glm::vec3 light_color{1.0f};
    float ambient = 0.45f, fog_density = 0.0f;
    v.light_dir = {-0.4f, -1.0f, -0.3f};
    if (Light* l = frame_.light) {
        // A direction close to zero has no meaning and would become NaN when normalised, so the
        // default stays in place.
        if (glm::length(l->direction) > 1e-4f) v.light_dir = l->direction;
        light_color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        ambient = std::clamp(l->ambient, 0.0f, 1.0f);
        fog_density = l->fog_density;
        v.sky = l->sky;
    }
    v.light_dir = glm::normalize(v.light_dir);
    // Fog reaches its full weight near the far clip, so the draw distance does not show as a wall.
    fog_density = quality.fog ? std::max(fog_density, 1.6f / v.far_clip) : 0.0f;
    // The shader computes exp2(-d*d*w), so the squared density is multiplied by log2(e) to give
    // exp(-(d * density)^2). With a far clip of 400 the density is at least 0.004; at 400 metres
    // the exponent is then -2.56, which leaves about 8% of the surface colour.
    FrameBlock block{v.view_proj, glm::vec4(v.light_dir, 0.0f), glm::vec4(light_color, ambient),
                     glm::vec4(v.eye, fog_density * fog_density * std::numbers::log2e_v<float>),
                     glm::vec4(v.fog_color, 1.0f)};
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frame_ubo_);
    return v;
}

void SceneRenderer::draw_sky(const View& view) {
    if (!view.sky) return;
    // The dome has radius 1 and the shader places and scales it, so moving the camera costs
    // nothing here; only a new fog colour rebuilds it.
    if (!sky_.vao || sky_built_for_ != view.fog_color) {
        std::vector<GpuVertex> v;
        std::vector<uint32_t> idx;
        sky_dome(view.fog_color, v, idx);
        sky_.upload(v, idx);
        sky_built_for_ = view.fog_color;
    }
    // After the opaque meshes, tested against their depth: only the sky left uncovered is shaded.
    glEnable(GL_DEPTH_TEST);
    // The dome and the sun must leave no depth behind, or they would hide transparent surfaces and
    // billboards farther out than themselves.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky_program_.use();
    // At 0.9 of the far distance the dome stays inside the far plane.
    glUniform4f(sky_placement_, view.eye.x, view.eye.y, view.eye.z, view.far_clip * 0.9f);
    glBindVertexArray(sky_.vao);
    // The dome covers the view above the horizon, and every pixel of it costs a depth test though
    // the buildings hide most: it is drawn only over the columns' parts that the occlusion buffer
    // does not know to be covered. Only occluders surely nearer than the dome count (a building
    // past it is painted over by the sky, as where there is no buffer).
    const float within = view.far_clip * 0.6f;
    const int columns = occlusion_.width() > 0 ? std::min(16, occlusion_.width()) : 1;
    const glm::mat4 inverse_view_proj = glm::inverse(view.view_proj);
    // The dome stops 2 degrees under the horizon; rows under 3 degrees below it hold none of it.
    auto first_row = [&](int x) {
        const float share =
            rise_above(inverse_view_proj, view.eye,
                       -1.0f + 2.0f * static_cast<float>(x) / static_cast<float>(occlusion_.width()),
                       glm::radians(-3.0f));
        // Rounded down and two rows lower still, as slack for the coarse buffer: a share of 0.5 in
        // 144 rows gives row 70.
        return static_cast<int>(std::floor(share * static_cast<float>(occlusion_.height()))) - 2;
    };
    glEnable(GL_SCISSOR_TEST);
    int start = 0, start_row = 0;
    for (int c = 0; c <= columns; ++c) {
        const int x0 = c * occlusion_.width() / columns, x1 = (c + 1) * occlusion_.width() / columns;
        // The turn after the last column yields -2. A run worth drawing has a row of 0 or more, so
        // it always differs from this and is closed and drawn.
        const int row = c >= columns             ? -2
                        : occlusion_.width() > 0 ? occlusion_.lowest_open_row(
                                                       x0, x1, std::min(first_row(x0), first_row(x1)), within)
                                                 : 0;
        // With three columns whose rows are 5, 5 and 7, the first two are drawn together from row
        // 5 when c is 2, and the third from row 7 when c is 3.
        if (c > 0 && row == start_row) continue;
        // The run of columns start..c-1 shares one lowest open row: one scissored draw.
        if (c > 0 && start_row >= 0) {
            // Every pixel touching the run's buffer pixels, and one row below.
            const int w = std::max(occlusion_.width(), 1), h = std::max(occlusion_.height(), 1);
            const int lo_x = start * occlusion_.width() / columns, hi_x = c * occlusion_.width() / columns;
            const int left = lo_x * view.size.x / w;
            // The left edge rounds down and the right edge up, so no gap opens between runs.
            // Column 16 of 256 in a view 1000 wide lies at 62.5: one run ends at 63, the next
            // begins at 62, and the shared strip gets the same opaque colour twice.
            const int right = occlusion_.width() > 0 ? (hi_x * view.size.x + w - 1) / w : view.size.x;
            const int bottom = std::max(0, start_row * view.size.y / h - 1);
            glScissor(left, bottom, right - left, view.size.y - bottom);
            glDrawElements(GL_TRIANGLES, sky_.count, sky_.index_type, nullptr);
            ++stats_.draw_calls;
        }
        start = c;
        start_row = row;
    }
    glDisable(GL_SCISSOR_TEST);

    // The sun: a glow where the light comes from.
    std::vector<BillboardVertex> sun;
    // Both discs grow with the distance, so the sun looks equally large at any draw distance:
    // about 9 degrees for the halo and 3 for the core.
    const float d = view.far_clip * 0.8f;
    billboard(sun, view, view.eye - view.light_dir * d, d * 0.16f, {1.0f, 0.95f, 0.8f, 0.9f});
    billboard(sun, view, view.eye - view.light_dir * d, d * 0.05f, {1.0f, 1.0f, 0.95f, 1.0f});
    billboard_program_.use();
    glBindVertexArray(billboard_vao_);
    glEnable(GL_BLEND);
    draw_billboard_list(sun, true);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Later passes expect depth writes to be on, and so does the next frame's glClear, which obeys
    // the depth mask.
    glDepthMask(GL_TRUE);
}

// Decides whether a renderer is drawn and fills its item. The cheap tests come first and the
// upload last, so a mesh that has never been in view takes no GL memory. On false the item is
// incomplete and must not be submitted.
bool SceneRenderer::make_item(MeshRenderer& r, const View& view, DrawItem& out, bool occlusion) {
    const Mesh& mesh = *r.mesh;
    const glm::mat4 model = r.transform().world_matrix();
    const glm::vec3 centre = glm::vec3(model * glm::vec4((mesh.bounds_min + mesh.bounds_max) * 0.5f, 1.0f));
    // The longest axis scales the radius, so that the sphere still encloses a mesh stretched one
    // way: a scale of (1, 3, 1) counts as 3.
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float radius = glm::length((mesh.bounds_max - mesh.bounds_min) * 0.5f) * scale;
    out.distance = glm::length(centre - view.eye);
    const float reach = r.max_distance > 0.0f ? std::min(r.max_distance, view.far_clip) : view.far_clip;
    // Measured to the near side of the sphere: with a reach of 100, a mesh of radius 10 centred at
    // 105 is still drawn.
    if (out.distance - radius > reach || !sphere_visible(view.planes, centre, radius)) {
        ++stats_.meshes_culled;
        return false;
    }
    if (occlusion) {
        glm::vec3 lo{1e30f}, hi{-1e30f};
        // The bits of k choose the low or high side on x, y and z, so 5 is high x, low y, high z.
        // All eight corners are needed because a turned box can have its extremes at any of them.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner{k & 1 ? mesh.bounds_max.x : mesh.bounds_min.x,
                                   k & 2 ? mesh.bounds_max.y : mesh.bounds_min.y,
                                   k & 4 ? mesh.bounds_max.z : mesh.bounds_min.z};
            const glm::vec3 p = glm::vec3(model * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        if (occlusion_.hidden(lo, hi)) {
            ++stats_.meshes_occluded;
            stats_.triangles_occluded += static_cast<int>(mesh.indices.size() / 3);
            return false;
        }
    }
    // The far mesh replaces the near one by distance, but the tests above used the near mesh's
    // bounds. A far mesh that reaches outside them could vanish while still in view.
    out.mesh = upload(r.far_mesh && out.distance > r.far_from ? r.far_mesh : r.mesh);
    if (!out.mesh) return false;
    // longest_edge is in the mesh's own units: an edge of 20 scaled by 4 is 80 metres, beyond the
    // limit, so that mesh is fogged per pixel.
    out.vertex_fog = out.mesh->longest_edge * scale <= kVertexFogEdge;
    const Material& m = r.material;
    out.texture = textures_ ? textures_->get(m.texture) : 0;
    // A negative determinant means an odd number of flipped axes, as with a scale of (-1, 1, 1).
    // Static batches need no such flag, as their mirrored triangles are reordered while they are
    // built.
    out.mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    set_params_model(out.params, model);
    out.params[7] = {m.color.r, m.color.g, m.color.b, m.color.a};
    out.params[8] = {m.texture_scale.x, m.texture_scale.y, m.texture_offset.x, m.texture_offset.y};
    out.params[9] = {m.emission, m.unlit ? 1.0f : 0.0f, 1.0f, 0.0f};
    ++stats_.meshes_drawn;
    return true;
}

// Draws the items in their order, switching program, texture and winding only when they change.
void SceneRenderer::submit(std::vector<DrawItem>& items) {
    const MeshProgram* current = nullptr;
    // No item has this value, so the first textured one binds its texture. What is bound is not
    // remembered from one call to the next, because other code changes GL state in between.
    GLuint bound_texture = ~0u;
    int winding = -1;
    for (const DrawItem& d : items) {
        // The same two bits by which init() laid out the programs.
        const MeshProgram* program = &mesh_programs_[(d.texture ? 1u : 0u) + (d.vertex_fog ? 2u : 0u)];
        if (program != current) {
            program->program.use();
            current = program;
        }
        // An item without a texture leaves the last one bound; its program samples nothing.
        if (d.texture && d.texture != bound_texture) {
            glBindTexture(GL_TEXTURE_2D, d.texture);
            bound_texture = d.texture;
        }
        // The x mirror turns the meshes' counter-clockwise faces clockwise on screen; a mirrored
        // object (negative scale) turns them back.
        if (winding != (d.mirrored ? 1 : 0)) {
            winding = d.mirrored ? 1 : 0;
            glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        }
        // Uniform values belong to the program in use, so this has to follow the switch above. The
        // ten slots go over in one call.
        glUniform4fv(current->draw, 10, glm::value_ptr(d.params[0]));
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, d.mesh->index_type, nullptr);
        ++stats_.draw_calls;
    }
    glBindVertexArray(0);
}

// The buildings in view into the occlusion buffer, at a few hundred pixels across whatever the
// window's shape.
void SceneRenderer::fill_occlusion(const View& view) {
    constexpr float kPixels = 256.0f * 144.0f;
    const float aspect = static_cast<float>(view.size.x) / static_cast<float>(view.size.y);
    // The pixel count stays about the same and only the shape follows the window: 16:9 gives 256 x
    // 144, a square 192 x 192. The clamp matters for extreme strips.
    const int w = std::clamp(static_cast<int>(std::lround(std::sqrt(kPixels * aspect))), 16, 1024);
    const int h = std::clamp(static_cast<int>(std::lround(std::sqrt(kPixels / aspect))), 16, 1024);
    // Begun even when occlusion is switched off: the mesh tests and the sky still query the
    // buffer, which then describes this view and holds no boxes.
    occlusion_.begin(view.view_proj, view.eye, view.near_clip, view.far_clip, w, h, view.size);
    if (!occlusion_on_) return;
    for (const Occluder* o : frame_.occluders) {
        const glm::mat4 model = o->transform().world_matrix();
        const glm::vec3 centre = glm::vec3(model * glm::vec4(o->centre, 1.0f));
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        // Half the box's diagonal is the radius of the sphere round it.
        if (!sphere_visible(view.planes, centre, glm::length(o->size) * 0.5f * scale)) continue;
        occlusion_.add_box(model, o->centre, o->size, o->gaps);
    }
    stats_.occluders = occlusion_.occluders();
}

void SceneRenderer::draw_opaque(const View& view) {
    // The batches must be current before they are tested below. When the statics have changed and
    // nothing was prepared for them, the whole rebuild happens here, within the frame.
    batches_.update(frame_.statics);
    fill_occlusion(view);
    std::vector<DrawItem> items;
    items.reserve(batches_.batches().size() + frame_.opaque.size());
    for (const auto& b : batches_.batches()) {
        const float distance = glm::length(b.centre - view.eye);
        const float reach = b.max_distance > 0.0f ? std::min(b.max_distance, view.far_clip) : view.far_clip;
        if (distance - b.radius > reach || !sphere_visible(view.planes, b.centre, b.radius)) {
            ++stats_.meshes_culled;
            continue;
        }
        if (occlusion_.hidden(b.lo, b.hi)) {
            ++stats_.meshes_occluded;
            stats_.triangles_occluded += b.mesh.count / 3;
            continue;
        }
        DrawItem d;
        d.mesh = &b.mesh;
        d.vertex_fog = b.mesh.longest_edge <= kVertexFogEdge;
        d.texture = textures_ ? textures_->get(b.texture) : 0;
        // By the centre: the wide ground batch, under everything, comes after what lies on it.
        d.distance = distance;
        // Batch vertices are already in world space, with tint, uv scale and emission worked into
        // them. Identity, white, unit uv scale and zero emission keep them from being applied
        // twice.
        set_params_model(d.params, glm::mat4(1.0f));
        d.params[7] = glm::vec4(1.0f);
        d.params[8] = {1, 1, 0, 0};
        d.params[9] = {0, b.unlit ? 1.0f : 0.0f, 1.0f, 0.0f};
        items.push_back(d);
        ++stats_.batches_drawn;
    }
    for (MeshRenderer* r : frame_.opaque) {
        DrawItem d;
        if (make_item(*r, view, d, true)) items.push_back(d);
    }
    // Near to far in coarse steps, so the depth test rejects hidden pixels before they are shaded,
    // and within a step by program and texture, so state changes little. Stable: ties (batches of
    // one block share a centre) keep their order whatever was left out, so where two draws meet at
    // one depth the same one wins.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // Items at 41 and 79 metres are both in step 1 and may be ordered by state; one at 81
        // comes after them whatever its texture.
        const int sa = static_cast<int>(a.distance / 40.0f), sb = static_cast<int>(b.distance / 40.0f);
        if (sa != sb) return sa < sb;
        if ((a.texture != 0) != (b.texture != 0)) return a.texture == 0;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.vertex_fog != b.vertex_fog) return a.vertex_fog;
        return a.distance < b.distance;
    });
    // Depth testing stays on, with this comparison, for the passes that follow; draw() turns it
    // off at the end.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE0);
    submit(items);
}

// Lays a dark quad on the ground under each object, rounded by the billboard shader. It runs after
// the opaque meshes, so the depth test hides shadows behind them, and before the transparent ones,
// which blend over it.
void SceneRenderer::draw_shadows(const View& view) {
    if (frame_.shadows.empty()) return;
    std::vector<BillboardVertex> quads;
    for (BlobShadow* s : frame_.shadows) {
        const Transform& t = s->transform();
        const glm::vec3 p = t.position();
        const float height = p.y - s->ground_y;
        // Full strength up to 1 metre above the ground, half at 6 metres, gone at 11.
        const float fade = std::clamp(1.0f - (height - 1.0f) / 10.0f, 0.0f, 1.0f);
        if (fade <= 0.0f || height < -0.5f) continue;
        glm::vec3 fwd = t.forward();
        fwd.y = 0;
        // Only the heading turns the shadow. An object pointing straight up or down has none, and
        // normalising a zero vector would give NaN, so +z stands in.
        fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
        // The heading turned a quarter round the vertical: forward (0, 0, 1) gives side (1, 0, 0).
        const glm::vec3 side{fwd.z, 0, -fwd.x};
        // Six centimetres above the ground, so that the two do not fight over the same depth.
        const glm::vec3 c{p.x, s->ground_y + 0.06f, p.z};
        const glm::vec3 a = side * (s->size.x * 0.5f), b = fwd * (s->size.y * 0.5f);
        const glm::vec4 color{0, 0, 0, s->strength * fade};
        const BillboardVertex v0{c - a - b, {0, 0}, color}, v1{c + a - b, {1, 0}, color},
            v2{c + a + b, {1, 1}, color}, v3{c - a + b, {0, 1}, color};
        quads.insert(quads.end(), {v0, v1, v2, v0, v2, v3});
    }
    if (quads.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    billboard_program_.use();
    glBindVertexArray(billboard_vao_);
    draw_billboard_list(quads, false);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    (void)view;
}

void SceneRenderer::draw_transparent(const View& view) {
    std::vector<DrawItem> items;
    for (MeshRenderer* r : frame_.transparent) {
        DrawItem d;
        if (make_item(*r, view, d)) items.push_back(d);
    }
    // Blending depends on order, so the farthest goes first. The distance is to the centre of the
    // bounds, one value for a whole mesh, so surfaces that pass through each other are not sorted
    // piece by piece.
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glDisable(GL_CULL_FACE);  // water and glass are seen from both sides
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A pane that wrote depth would hide the billboards behind it, which are drawn afterwards.
    glDepthMask(GL_FALSE);
    submit(items);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::billboard(std::vector<BillboardVertex>& out, const View& view, glm::vec3 centre,
                              float size, glm::vec4 color) const {
    // size is the full side of the square, hence the halves. The camera's own right and up keep it
    // facing the view.
    const glm::vec3 r = view.right * (size * 0.5f), u = view.up * (size * 0.5f);
    const BillboardVertex a{centre - r - u, {0, 0}, color}, b{centre + r - u, {1, 0}, color},
        c{centre + r + u, {1, 1}, color}, d{centre - r + u, {0, 1}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// The caller must have the billboard program in use, its vertex array bound and blending enabled;
// the blend function is chosen here for each list.
void SceneRenderer::draw_billboard_list(const std::vector<BillboardVertex>& vertices, bool additive) {
    if (vertices.empty()) return;
    glUniform1i(billboard_additive_, additive ? 1 : 0);
    if (additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, billboard_vbo_);
    // New storage for each list lets the driver keep the old data for draws still queued, rather
    // than wait for them before overwriting it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BillboardVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    stats_.billboards += static_cast<int>(vertices.size() / 6);
    ++stats_.draw_calls;
}

// Billboards face the camera; they test depth but do not write it.
void SceneRenderer::draw_billboards(const View& view, float dt, float particle_share) {
    // Smoke is drawn first and glow added on top, so smoke never dims a glow. Adding gives the
    // same sum in any order, so the glows need no sorting.
    std::vector<BillboardVertex> smoke, glow;
    for (ParticleSystem* ps : frame_.particles) {
        Particles& entry = particles_[ps];
        // Marks the simulation as still in use; end_frame drops those without the mark and clears
        // it on the rest.
        entry.seen = true;
        entry.sim.step(*ps, dt, particle_share, random_);
        for (const auto& p : entry.sim.particles()) {
            // Over its life a particle fades out and grows to 2.5 times its size: halfway it has
            // half its alpha and 1.75 times its size.
            const float k = p.age / p.life;
            glm::vec4 c = p.color;
            c.a *= 1.0f - k;
            if (c.a > 0.002f)
                billboard(ps->glow ? glow : smoke, view, p.position, p.size * (1.0f + 1.5f * k), c);
        }
    }
    for (LightFlare* f : frame_.flares) {
        if (f->brightness <= 0.0f) continue;
        const glm::vec3 p = f->transform().position();
        const float b = std::min(f->brightness, 2.0f);
        // At brightness 0.5 a flare has its nominal size and half alpha; from 1 upwards it stays
        // at 1.4 times the size and full alpha.
        billboard(glow, view, p, f->size * (0.6f + 0.8f * std::min(b, 1.0f)),
                  {f->color.r, f->color.g, f->color.b, std::min(b, 1.0f)});
    }
    // The simulations have been stepped by now, so leaving early skips drawing but no time.
    if (smoke.empty() && glow.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    billboard_program_.use();
    glBindVertexArray(billboard_vao_);
    draw_billboard_list(smoke, false);
    draw_billboard_list(glow, true);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::draw(Engine& engine, int width, int height, bool advance) {
    stats_ = {};
    collect(engine);
    const QualitySettings quality = current_quality(engine);
    Camera* cam = frame_.camera;
    const Color clear = cam ? cam->clear_color : Color{0.08f, 0.09f, 0.12f, 1.0f};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The window has been cleared by this point, so a frame without a camera shows the plain
    // colour rather than the last picture.
    if (!cam || width <= 0 || height <= 0) return;
    stats_.had_camera = true;

    const float scale = std::clamp(quality.resolution_scale, 0.25f, 1.0f);
    stats_.render_scale = scale;
    const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    // Compared after rounding: a scale so near 1 that the size comes out the same draws straight
    // to the window and saves the copy.
    const bool offscreen = w != width || h != height;
    if (offscreen) {
        ensure_target(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w, h);
        // Uses the clear colour set above, which is context state and not tied to a framebuffer.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const View view = set_up_view(quality, w, h);
    draw_opaque(view);
    draw_sky(view);
    draw_shadows(view);
    draw_transparent(view);
    // A redraw that must not advance the world passes zero time to the particles.
    draw_billboards(view, advance ? engine.time().delta_time : 0.0f, quality.particle_share);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // submit() switches the winding per item, so GL's default is put back for whatever draws next.
    glFrontFace(GL_CCW);

    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // At a whole multiple each view pixel becomes a clean block; blending them would cost a
        // software renderer several milliseconds a frame.
        const bool whole = width % w == 0 && height % h == 0;
        // 640 x 360 into 1280 x 720 is a whole multiple and copies blocks; 960 x 540 is not and
        // gets blended. Depth is not copied, so the window's depth buffer stays as cleared.
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          whole ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
}

// Queues one tiny draw for each program under the blend and depth state of its pass, so that work
// a driver puts off until first use is done before real frames. Call it after init() with the
// context current; the queued steps hold this pointer, so the renderer must outlive them.
void SceneRenderer::add_warm_up(WarmUp& warm) {
    const GpuVertex corner{{0, 0, 0.5f}, {0, 1, 0}, {0, 0}, {1, 1, 1, 1}, 0};
    // Three equal corners make a triangle without area: the draw call is real, but it covers no
    // pixel.
    warm_mesh_.upload({corner, corner, corner}, {0, 1, 2});
    const TexturePtr texture = warm.texture();
    for (const bool transparent : {false, true})
        for (int k = 0; k < 4; ++k)
            warm.add([this, transparent, k, texture] {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(transparent ? GL_FALSE : GL_TRUE);
                if (transparent) {
                    glDisable(GL_CULL_FACE);
                    glEnable(GL_BLEND);
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    glEnable(GL_CULL_FACE);
                    glCullFace(GL_BACK);
                    glDisable(GL_BLEND);
                }
                DrawItem d;
                d.mesh = &warm_mesh_;
                // Without a texture cache the textured variants fall back to the plain program.
                d.texture = (k & 1) && textures_ ? textures_->get(texture) : 0;
                d.vertex_fog = (k & 2) != 0;
                std::vector<DrawItem> items{d};
                glActiveTexture(GL_TEXTURE0);
                submit(items);
            });
    warm.add([this] {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        sky_program_.use();
        // The warm-up mesh can stand in for the dome, as both use the GpuMesh layout in which the
        // sky shader finds position and colour.
        glBindVertexArray(warm_mesh_.vao);
        glDrawElements(GL_TRIANGLES, warm_mesh_.count, warm_mesh_.index_type, nullptr);
    });
    for (const bool additive : {false, true})
        warm.add([this, additive] {
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            billboard_program_.use();
            glBindVertexArray(billboard_vao_);
            const BillboardVertex v{{0, 0, 0.5f}, {0, 0}, {1, 1, 1, 1}};
            draw_billboard_list({v, v, v, v, v, v}, additive);
        });
}

// Call once a frame after draw(). A particle system that was not drawn since the last call loses
// its simulation, and meshes that no longer exist give back their GL buffers, so the context must
// be current.
void SceneRenderer::end_frame() {
    std::erase_if(meshes_, [](const auto& kv) { return kv.second.source.expired(); });
    for (auto it = particles_.begin(); it != particles_.end();) {
        if (!it->second.seen) {
            // erase() returns the next entry; the old iterator is invalid after it.
            it = particles_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

}  // namespace tp
