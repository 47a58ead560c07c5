// Static batches built beforehand, a slice at a time, are the batches a build in one go makes, and
// are taken (finished if need be) by the frame whose renderers they were built for; other
// renderers get their own. Needs
// a GL context (the offscreen video driver); skipped without one. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_BACKEND
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Rendering.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/GpuMesh.h"
#include "support/GlContext.h"

namespace {

// What a batch draws: its GL vertices and indices (as the buffers hold them), and its bounds.
struct Drawn {
    std::vector<uint8_t> vertices;
    std::vector<uint8_t> indices;
    glm::vec3 lo, hi;
    const tp::Texture* texture;
};

std::vector<Drawn> drawn(const tp::StaticBatches& batches) {
    std::vector<Drawn> out;
    for (const auto& b : batches.batches()) {
        Drawn d{{}, {}, b.lo, b.hi, b.texture.get()};
        // An element buffer needs a vertex array to bind to: both are read as array buffers.
        for (auto [buffer, into] : {std::pair{b.mesh.vbo, &d.vertices}, std::pair{b.mesh.ibo, &d.indices}}) {
            GLint bytes = 0;
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
            into->resize(static_cast<size_t>(bytes));
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, into->data());
        }
        out.push_back(std::move(d));
    }
    return out;
}

void expect_same(const std::vector<Drawn>& a, const std::vector<Drawn>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("batch " + std::to_string(i));
        EXPECT_EQ(a[i].texture, b[i].texture);
        EXPECT_EQ(a[i].lo, b[i].lo);
        EXPECT_EQ(a[i].hi, b[i].hi);
        EXPECT_EQ(a[i].indices, b[i].indices);
        EXPECT_EQ(a[i].vertices, b[i].vertices);
    }
}

TEST(StaticBatches, batches_prepared_in_slices_are_the_ones_built_at_once_and_are_taken_for_their_renderers) {
    test::GlContext gl("static batches");
    if (!gl.context) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    tp::Engine engine;
    tp::Scene& scene = engine.scenes().persistent();
    const auto texture = std::make_shared<tp::Texture>();
    std::vector<tp::MeshRenderer*> renderers;
    auto add = [&](tp::MeshPtr mesh, glm::vec3 at, glm::vec3 scale, bool textured) {
        tp::GameObject& o = scene.create_object("part");
        o.transform().local_position = at;
        o.transform().local_scale = scale;
        auto& r = o.add_component<tp::MeshRenderer>();
        r.mesh = std::move(mesh);
        r.is_static = true;
        if (textured) r.material.texture = texture;
        renderers.push_back(&r);
    };
    // Blocks in several patches, a mirrored one, and ground wider than a patch (cut by triangle).
    for (int i = 0; i < 12; ++i)
        add(tp::Mesh::box({4, 6, 4}),
            {static_cast<float>(i % 4) * 70.0f, 3, static_cast<float>(i / 4) * 50.0f}, {1, 1, 1}, i % 3 == 0);
    add(tp::Mesh::wedge({3, 2, 5}), {10, 0, 10}, {-1, 1, 1}, false);
    add(tp::Mesh::plane({400, 300}, {8, 8}), {100, 0, 50}, {1, 1, 1}, true);

    tp::StaticBatches at_once;
    ASSERT_TRUE(at_once.update(renderers));
    const std::vector<Drawn> expected = drawn(at_once);
    ASSERT_GT(expected.size(), 4u);

    // Always late: one step a call.
    tp::StaticBatches sliced;
    int calls = 1;
    while (!sliced.prepare(renderers, std::chrono::steady_clock::now())) ASSERT_LT(++calls, 100);
    EXPECT_GT(calls, static_cast<int>(renderers.size()));
    EXPECT_TRUE(sliced.batches().empty()) << "not drawn before their renderers are";
    // Buffers made from here on have higher names: the taken batches' are all lower.
    GLuint mark = 0;
    glGenBuffers(1, &mark);
    glDeleteBuffers(1, &mark);
    ASSERT_TRUE(sliced.update(renderers));
    for (const auto& b : sliced.batches()) EXPECT_LT(b.mesh.vbo, mark) << "built again, not taken";
    expect_same(drawn(sliced), expected);
    EXPECT_FALSE(sliced.update(renderers));

    // Cut short (the scene went live first): finished by the frame that draws them.
    tp::StaticBatches partial;
    std::vector<tp::MeshRenderer*> first_stage(renderers.begin(), renderers.begin() + 5);
    while (!partial.prepare(first_stage, std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
    // More renderers: it starts over once they stop changing, and is cut short after one step.
    for (int call = 0; call < 2; ++call)
        EXPECT_FALSE(partial.prepare(renderers, std::chrono::steady_clock::now()));
    ASSERT_TRUE(partial.update(renderers));
    expect_same(drawn(partial), expected);

    // Prepared for renderers that are not the ones drawn after all: built for those.
    tp::StaticBatches other;
    while (!other.prepare(renderers, std::chrono::steady_clock::now() + std::chrono::seconds(1))) {
    }
    renderers.pop_back();
    ASSERT_TRUE(other.update(renderers));
    ASSERT_TRUE(at_once.update(renderers));
    expect_same(drawn(other), drawn(at_once));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
#endif
