#include <gtest/gtest.h>

#include "platform/render/MeshBuilder.h"

namespace {

struct Faces {
    int total = 0, up = 0, down = 0;
};

// Triangles of the mesh, and how many of them look straight up or down.
Faces faces(const tp::Mesh& m) {
    Faces f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 n = m.vertices[m.indices[i]].normal;  // flat: each triangle has its own
        ++f.total;
        if (n.y > 0.99f) ++f.up;
        if (n.y < -0.99f) ++f.down;
    }
    return f;
}

struct OpenCase {
    const char* name;
    bool open_bottom, open_top;
    int box_up, box_down, post_up, post_down;
};

// Parts standing on something or covered from above leave out only those faces; a wheel (a cylinder
// lying along x) keeps all of its own.
TEST(MeshBuilder, open_ends_leave_out_only_the_faces_looking_down_or_up) {
    const OpenCase cases[] = {
        {"closed", false, false, 2, 2, 6, 6},
        {"open bottom", true, false, 2, 0, 6, 0},
        {"open top", false, true, 0, 2, 0, 6},
        {"open both", true, true, 0, 0, 0, 0},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        tp::MeshBuilder box, post, wheel;
        for (tp::MeshBuilder* b : {&box, &post, &wheel}) {
            b->open_bottom = c.open_bottom;
            b->open_top = c.open_top;
        }
        box.box({0, 1, 0}, {1, 2, 1});
        post.cylinder({0, 1, 0}, 0.5f, 2.0f, 1, 6);
        wheel.cylinder({0, 1, 0}, 0.5f, 0.3f, 0, 6);
        const Faces fb = faces(*box.build()), fp = faces(*post.build()), fw = faces(*wheel.build());
        EXPECT_EQ(fb.up, c.box_up);
        EXPECT_EQ(fb.down, c.box_down);
        EXPECT_EQ(fb.total, 8 + c.box_up + c.box_down);  // the four sides always
        EXPECT_EQ(fp.up, c.post_up);
        EXPECT_EQ(fp.down, c.post_down);
        EXPECT_EQ(fp.total, 12 + c.post_up + c.post_down);
        EXPECT_EQ(fw.total, 24);
    }
}

}  // namespace
