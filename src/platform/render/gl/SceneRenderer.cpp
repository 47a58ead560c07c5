#include "platform/render/gl/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Rendering.h"

namespace tp {
namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_mat;
uniform vec4 u_uv;  // scale xy, offset zw
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_mat * a_normal;
    v_uv = a_uv * u_uv.xy + u_uv.zw;
    gl_Position = u_view_proj * world;
}
)";

const char* kMeshFragment = R"(
precision mediump float;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world;
out vec4 frag;
uniform vec4 u_color;
uniform float u_emission;
uniform int u_unlit;
uniform int u_has_tex;
uniform sampler2D u_tex;
uniform vec3 u_light_dir;    // the way the light travels
uniform vec3 u_light_color;  // colour times intensity
uniform float u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform float u_fog_density;
void main() {
    vec4 base = u_color;
    if (u_has_tex == 1) base *= texture(u_tex, v_uv);
    vec3 color = base.rgb;
    if (u_unlit == 0) {
        vec3 n = normalize(v_normal);
        float diffuse = max(dot(n, -u_light_dir), 0.0);
        float sky = 0.85 + 0.15 * n.y;  // a little more light from above than from below
        vec3 lit = base.rgb * (u_ambient * sky + u_light_color * diffuse * (1.0 - u_ambient));
        color = mix(lit, base.rgb * 1.25, clamp(u_emission, 0.0, 1.0));
    }
    if (u_fog_density > 0.0) {
        float d = length(v_world - u_camera) * u_fog_density;
        color = mix(u_fog_color, color, exp(-d * d));
    }
    frag = vec4(color, base.a);
}
)";

const char* kBillboardVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_position, 1.0);
}
)";

const char* kBillboardFragment = R"(
precision mediump float;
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

struct Drawable {
    MeshRenderer* renderer;
    glm::mat4 model;
    float distance;
};

struct Collected {
    std::vector<Drawable> opaque, transparent;
    std::vector<LightFlare*> flares;
    std::vector<ParticleSystem*> particles;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

void collect(GameObject& o, Collected& out) {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        Component* p = c.get();
        if (auto* m = dynamic_cast<MeshRenderer*>(p)) {
            if (m->mesh) (m->material.color.a < 0.999f ? out.transparent : out.opaque).push_back({m, {}, 0});
        } else if (auto* f = dynamic_cast<LightFlare*>(p)) {
            out.flares.push_back(f);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(p)) {
            out.particles.push_back(ps);
        } else if (auto* cam = dynamic_cast<Camera*>(p)) {
            if (!out.camera || cam->depth > out.camera->depth) out.camera = cam;
        } else if (auto* l = dynamic_cast<Light*>(p)) {
            if (!out.light) out.light = l;
        }
    }
    for (auto& ch : o.children()) collect(*ch, out);
}

// Frustum planes from a view-projection matrix (each plane: normal xyz, distance w).
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

bool sphere_visible(const std::array<glm::vec4, 6>& planes, glm::vec3 centre, float radius) {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (billboard_vbo_) glDeleteBuffers(1, &billboard_vbo_);
    if (billboard_vao_) glDeleteVertexArrays(1, &billboard_vao_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_rb_) glDeleteRenderbuffers(1, &color_rb_);
    if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
}

bool SceneRenderer::init(TextureCache& textures) {
    textures_ = &textures;
    bool ok = mesh_program_.build("mesh", kMeshVertex, kMeshFragment);
    ok = billboard_program_.build("billboard", kBillboardVertex, kBillboardFragment) && ok;
    const auto& mp = mesh_program_;
    u_ = {mp.uniform("u_model"),     mp.uniform("u_view_proj"),   mp.uniform("u_normal_mat"),
          mp.uniform("u_uv"),        mp.uniform("u_color"),       mp.uniform("u_emission"),
          mp.uniform("u_unlit"),     mp.uniform("u_has_tex"),     mp.uniform("u_tex"),
          mp.uniform("u_light_dir"), mp.uniform("u_light_color"), mp.uniform("u_ambient"),
          mp.uniform("u_camera"),    mp.uniform("u_fog_color"),   mp.uniform("u_fog_density")};
    ub_view_proj_ = billboard_program_.uniform("u_view_proj");
    ub_additive_ = billboard_program_.uniform("u_additive");
    glGenVertexArrays(1, &billboard_vao_);
    glBindVertexArray(billboard_vao_);
    glGenBuffers(1, &billboard_vbo_);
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

const SceneRenderer::GpuMesh* SceneRenderer::upload(const std::shared_ptr<const Mesh>& mesh) {
    if (mesh->vertices.empty() || mesh->indices.empty()) return nullptr;
    GpuMesh& g = meshes_[mesh.get()];
    if (g.vao && !g.source.expired()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    g.count = static_cast<GLsizei>(mesh->indices.size());
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    return &g;
}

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

void SceneRenderer::simulate(ParticleSystem& ps, ParticleSim& sim, float dt, float share) {
    for (auto& p : sim.particles) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(sim.particles, [](const Particle& p) { return p.age >= p.life; });
    if (!ps.is_playing() || dt <= 0) return;
    sim.to_emit += ps.emission_rate * share * dt;
    const Transform& t = ps.transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 back = -t.forward();
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    const int cap = std::max(0, ps.max_particles);
    while (sim.to_emit >= 1.0f) {
        sim.to_emit -= 1.0f;
        if (static_cast<int>(sim.particles.size()) >= cap) continue;
        Particle p;
        const glm::vec3 spread{jitter(random_), jitter(random_), jitter(random_)};
        p.position = origin;
        p.velocity = back * ps.speed + spread * (0.12f * ps.speed);
        p.life = std::max(0.05f, ps.lifetime * (0.8f + 0.2f * jitter(random_)));
        p.size = ps.start_size;
        const Color c = ps.start_color;
        p.color = {c.r, c.g, c.b, c.a};
        sim.particles.push_back(p);
    }
}

void SceneRenderer::draw_billboards(const std::vector<BillboardVertex>& vertices, bool additive) {
    if (vertices.empty()) return;
    glUniform1i(ub_additive_, additive ? 1 : 0);
    if (additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, billboard_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BillboardVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    stats_.billboards += static_cast<int>(vertices.size() / 6);
}

void SceneRenderer::draw(Engine& engine, int width, int height, bool advance) {
    stats_ = {};
    Collected found;
    engine.scenes().for_each_scene([&](Scene& s) {
        for (auto& root : s.roots()) collect(*root, found);
    });
    const QualitySettings quality = current_quality(engine);

    Camera* cam = found.camera;
    const Color clear = cam ? cam->clear_color : Color{0.08f, 0.09f, 0.12f, 1.0f};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam || width <= 0 || height <= 0) return;
    stats_.had_camera = true;

    const float scale = std::clamp(quality.resolution_scale, 0.25f, 1.0f);
    const int w = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(height * scale)));
    const bool offscreen = w != width || h != height;
    if (offscreen) {
        ensure_target(w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, w, h);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const Transform& ct = cam->transform();
    const glm::vec3 eye = ct.position();
    const glm::vec3 forward = ct.forward();
    // The game's world is left-handed (+X right when looking along +Z); mirror x for GL.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), {-1, 1, 1}) * glm::lookAt(eye, eye + forward, ct.up());
    const float far_clip = std::max(cam->near_clip + 1.0f, std::min(cam->far_clip, quality.draw_distance));
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    float fov = glm::radians(std::clamp(cam->field_of_view, 5.0f, 170.0f));
    // A portrait window (a phone held upright) keeps the field of view across at least the one
    // upwards, so what the camera frames still fits from side to side.
    if (aspect < 1.0f) fov = std::min(glm::radians(120.0f), 2.0f * std::atan(std::tan(fov * 0.5f) / aspect));
    glm::mat4 proj = glm::perspective(fov, aspect, std::max(0.01f, cam->near_clip), far_clip);
    // A lens shift: every point's height on the screen drops by the same share (two NDC units a screen).
    if (aspect < 1.0f) proj[2][1] += 2.0f * std::clamp(cam->portrait_lift, -0.5f, 0.5f);
    const glm::mat4 view_proj = proj * view;
    const auto planes = frustum_planes(view_proj);

    glm::vec3 light_dir{-0.4f, -1.0f, -0.3f};
    glm::vec3 light_color{1.0f};
    float ambient = 0.45f, fog_density = 0.0f;
    if (Light* l = found.light) {
        if (glm::length(l->direction) > 1e-4f) light_dir = l->direction;
        light_color = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        ambient = std::clamp(l->ambient, 0.0f, 1.0f);
        fog_density = l->fog_density;
    }
    light_dir = glm::normalize(light_dir);
    // Fog reaches its full weight near the far clip, so the draw distance does not show as a wall.
    if (quality.fog)
        fog_density = std::max(fog_density, 1.6f / far_clip);
    else
        fog_density = 0.0f;

    auto prepare = [&](std::vector<Drawable>& list) {
        std::vector<Drawable> kept;
        kept.reserve(list.size());
        for (auto& d : list) {
            const Mesh& mesh = *d.renderer->mesh;
            d.model = d.renderer->transform().world_matrix();
            const glm::vec3 centre =
                glm::vec3(d.model * glm::vec4((mesh.bounds_min + mesh.bounds_max) * 0.5f, 1.0f));
            const float sx = glm::length(glm::vec3(d.model[0])), sy = glm::length(glm::vec3(d.model[1])),
                        sz = glm::length(glm::vec3(d.model[2]));
            const float radius =
                glm::length((mesh.bounds_max - mesh.bounds_min) * 0.5f) * std::max({sx, sy, sz});
            d.distance = glm::length(centre - eye);
            if (d.distance - radius > far_clip || !sphere_visible(planes, centre, radius)) {
                ++stats_.meshes_culled;
                continue;
            }
            kept.push_back(d);
        }
        list.swap(kept);
    };
    prepare(found.opaque);
    prepare(found.transparent);
    // Near to far, so the depth test rejects hidden fragments before they are shaded.
    std::sort(found.opaque.begin(), found.opaque.end(),
              [](const Drawable& a, const Drawable& b) { return a.distance < b.distance; });
    std::sort(found.transparent.begin(), found.transparent.end(),
              [](const Drawable& a, const Drawable& b) { return a.distance > b.distance; });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Closed meshes show only their outer faces. The x mirror turns the meshes' counter-clockwise
    // faces clockwise on screen; a mirrored object (negative scale) turns them back.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    mesh_program_.use();
    glUniformMatrix4fv(u_.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(u_.light_dir, 1, glm::value_ptr(light_dir));
    glUniform3fv(u_.light_color, 1, glm::value_ptr(light_color));
    glUniform1f(u_.ambient, ambient);
    glUniform3fv(u_.camera, 1, glm::value_ptr(eye));
    glUniform3f(u_.fog_color, clear.r, clear.g, clear.b);
    glUniform1f(u_.fog_density, fog_density);
    glUniform1i(u_.tex, 0);
    glActiveTexture(GL_TEXTURE0);

    auto draw_list = [&](const std::vector<Drawable>& list) {
        for (const auto& d : list) {
            const GpuMesh* g = upload(d.renderer->mesh);
            if (!g) continue;
            const Material& m = d.renderer->material;
            const glm::mat3 normal_mat = glm::transpose(glm::inverse(glm::mat3(d.model)));
            glFrontFace(glm::determinant(glm::mat3(d.model)) < 0.0f ? GL_CCW : GL_CW);
            glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(d.model));
            glUniformMatrix3fv(u_.normal_mat, 1, GL_FALSE, glm::value_ptr(normal_mat));
            glUniform4f(u_.uv, m.texture_scale.x, m.texture_scale.y, m.texture_offset.x, m.texture_offset.y);
            glUniform4f(u_.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform1f(u_.emission, m.emission);
            glUniform1i(u_.unlit, m.unlit ? 1 : 0);
            const GLuint tex = textures_ ? textures_->get(m.texture) : 0;
            glUniform1i(u_.has_tex, tex ? 1 : 0);
            if (tex) glBindTexture(GL_TEXTURE_2D, tex);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
            ++stats_.meshes_drawn;
        }
    };
    draw_list(found.opaque);
    glDisable(GL_CULL_FACE);  // water and glass are seen from both sides
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    draw_list(found.transparent);

    // Billboards face the camera; they test depth but do not write it.
    const glm::vec3 right = ct.right(), up = ct.up();
    auto billboard = [&](std::vector<BillboardVertex>& out, glm::vec3 centre, float size, glm::vec4 color) {
        const glm::vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
        const BillboardVertex a{centre - r - u, {0, 0}, color}, b{centre + r - u, {1, 0}, color},
            c{centre + r + u, {1, 1}, color}, d{centre - r + u, {0, 1}, color};
        out.insert(out.end(), {a, b, c, a, c, d});
    };
    const float dt = advance ? engine.time().delta_time : 0.0f;
    std::vector<BillboardVertex> smoke, glow;
    for (ParticleSystem* ps : found.particles) {
        ParticleSim& sim = particles_[ps];
        sim.seen = true;
        simulate(*ps, sim, dt, quality.particle_share);
        for (const auto& p : sim.particles) {
            const float k = p.age / p.life;
            glm::vec4 c = p.color;
            c.a *= 1.0f - k;
            if (c.a > 0.002f) billboard(smoke, p.position, p.size * (1.0f + 1.5f * k), c);
        }
    }
    for (LightFlare* f : found.flares) {
        if (f->brightness <= 0.0f) continue;
        const glm::vec3 p = f->transform().position();
        const float b = std::min(f->brightness, 2.0f);
        billboard(glow, p, f->size * (0.6f + 0.8f * std::min(b, 1.0f)),
                  {f->color.r, f->color.g, f->color.b, std::min(b, 1.0f)});
    }
    billboard_program_.use();
    glUniformMatrix4fv(ub_view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glBindVertexArray(billboard_vao_);
    draw_billboards(smoke, false);
    draw_billboards(glow, true);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);

    if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }
}

void SceneRenderer::end_frame() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = particles_.begin(); it != particles_.end();) {
        if (!it->second.seen) {
            it = particles_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

}  // namespace tp
