#include "platform/render/OcclusionBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr float kNear = 0.3f, kFar = 600.0f;

struct Box {
    glm::vec3 lo, hi;
};

// A street-level eye looking down -Z, as a 1280x720 frame sees it, on a 256x144 buffer.
struct View {
    glm::vec3 eye{0.0f, 2.0f, 0.0f};
    glm::mat4 view_proj = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, kNear, kFar) *
                          glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, 2, -1), glm::vec3(0, 1, 0));
    tp::OcclusionBuffer buffer;

    View() { buffer.begin(view_proj, eye, kNear, kFar, 256, 144); }
    void occluder(Box b) { buffer.add_box(glm::mat4(1.0f), (b.lo + b.hi) * 0.5f, b.hi - b.lo); }
    bool hidden(Box b) const { return buffer.hidden(b.lo, b.hi); }
};

struct Case {
    const char* what;
    Box box;
    bool hidden;
};

// A wall 20 m wide and 10 m tall, 20 m ahead.
TEST(OcclusionBuffer, a_wall_hides_only_what_lies_wholly_behind_it) {
    View v;
    v.occluder({{-10, 0, -20.5f}, {10, 10, -19.5f}});
    const Case cases[] = {
        {"behind the wall", {{-2, 0, -40}, {2, 4, -36}}, true},
        {"just behind its face", {{-2, 1, -21}, {2, 4, -20.6f}}, true},
        {"peeking over the top", {{-2, 0, -40}, {2, 30, -36}}, false},
        {"peeking round the edge", {{14, 0, -40}, {24, 4, -36}}, false},
        {"in front of it", {{-1, 0, -12}, {1, 2, -10}}, false},
        {"reaching in front of its face", {{-1, 1, -25}, {1, 3, -19}}, false},
        {"crossing the near plane", {{-1, 0, -1}, {1, 3, 1}}, false},
        {"behind the eye", {{-1, 0, 5}, {1, 3, 8}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(v.hidden(c.box), c.hidden) << c.what;
}

// A slot in the wall's face: what may be seen through it stays, the rest goes; a slot that opens
// away from the eye changes nothing. With the view's pixels known, a slot a hair wide that no pixel
// centre looks through hides as the wall does.
TEST(OcclusionBuffer, a_gap_in_an_occluder_keeps_what_shows_through_it) {
    const Box through{{-2, 0, -40}, {2, 4, -36}}, aside{{4, 0, -40}, {7, 4, -36}};
    struct {
        float width, facing;
        glm::ivec2 pixels;
        bool through_hidden;
    } const cases[] = {
        {1.0f, 1.0f, {0, 0}, false},   {1.0f, -1.0f, {0, 0}, true},        {1.0f, 1.0f, {1280, 720}, false},
        {0.001f, 1.0f, {0, 0}, false}, {0.0001f, 1.0f, {1280, 720}, true},
    };
    for (const auto& c : cases) {
        View v;
        v.buffer.begin(v.view_proj, v.eye, kNear, kFar, 256, 144, c.pixels);
        // Up the middle of the view, on the edge between two pixel columns at 1280 across.
        const tp::OccluderGap slot{{-c.width / 2, 0.5f, 0.5f}, {c.width / 2, 5.0f, 0.5f}, 2, c.facing};
        v.buffer.add_box(glm::translate(glm::mat4(1.0f), {0, 0, -20}), {0, 5, 0}, {20, 10, 1}, {&slot, 1});
        SCOPED_TRACE(testing::Message()
                     << "width " << c.width << " facing " << c.facing << " pixels " << c.pixels.x);
        EXPECT_EQ(v.hidden(through), c.through_hidden);
        EXPECT_TRUE(v.hidden(aside));
    }
}

TEST(OcclusionBuffer, an_empty_buffer_hides_nothing) {
    View v;
    EXPECT_FALSE(v.hidden({{-2, 0, -40}, {2, 4, -36}}));
    EXPECT_EQ(v.buffer.occluders(), 0);
}

// Where the sky may still show: the lowest row, from a given one up, that the wall 20 m ahead (its
// top about row 122 of 144, its foot about row 60) leaves open in a run of columns.
TEST(OcclusionBuffer, the_lowest_open_row_is_the_first_one_no_near_occluder_covers) {
    View v;
    v.occluder({{-10, 0, -20.5f}, {10, 10, -19.5f}});
    View tall;
    tall.occluder({{-10, 0, -20.5f}, {10, 400, -19.5f}});
    const struct {
        const char* what;
        const View& view;
        int x0, x1, from;
        float within;
        int lo, hi;  // the row expected, within these
    } cases[] = {
        {"under the wall's foot", v, 100, 140, 0, 600, 0, 0},
        {"above its top", v, 100, 140, 70, 600, 121, 124},
        {"beside it", v, 0, 20, 70, 600, 70, 70},
        {"a run reaching past its edge", v, 100, 250, 70, 600, 70, 70},
        {"with only nearer occluders counted", v, 100, 140, 70, 15, 70, 70},
        {"covered to the top", tall, 100, 140, 70, 600, -1, -1},
        {"no columns", v, 50, 50, 70, 600, 70, 70},
    };
    for (const auto& c : cases) {
        const int row = c.view.buffer.lowest_open_row(c.x0, c.x1, c.from, c.within);
        EXPECT_GE(row, c.lo) << c.what;
        EXPECT_LE(row, c.hi) << c.what;
    }
}

// Two overlapping walls hide what lies behind where they meet; with a gap between them they do not.
TEST(OcclusionBuffer, neighbouring_occluders_hide_together_but_not_across_a_gap) {
    const Box behind{{-3, 0, -60}, {3, 4, -50}};
    for (const float gap : {-1.0f, 1.0f}) {
        View v;
        v.occluder({{-10, 0, -20.5f}, {-gap / 2, 10, -19.5f}});
        v.occluder({{gap / 2, 0, -20.5f}, {10, 10, -19.5f}});
        EXPECT_EQ(v.hidden(behind), gap < 0.0f) << "gap " << gap;
    }
}

// A building along the street beside the car reaches past the eye: the part beyond the near plane
// still hides what stands behind it, and the box round the eye hides nothing.
TEST(OcclusionBuffer, occluders_through_the_near_plane_hide_beyond_it_but_not_from_inside) {
    View v;
    v.occluder({{-30, 0, -60}, {-6, 20, 20}});
    EXPECT_GT(v.buffer.occluders(), 0);
    EXPECT_TRUE(v.hidden({{-20, 0, -40}, {-15, 5, -30}}));
    EXPECT_FALSE(v.hidden({{-5, 0, -30}, {-3, 5, -20}})) << "on the street beside it";

    View inside;
    inside.occluder({{-5, 0, -5}, {5, 10, 5}});
    EXPECT_EQ(inside.buffer.occluders(), 0);
    EXPECT_FALSE(inside.hidden({{-1, 0, -40}, {1, 2, -38}}));
}

// Ray casting as GL would draw closed one-sided boxes: a point shows unless the segment from the eye
// enters an occluder beyond the near plane before reaching it.
struct Occluder {
    glm::mat4 model;
    glm::vec3 centre, size;
};

bool blocked(const std::vector<Occluder>& occluders, const glm::mat4& view_proj, glm::vec3 eye, glm::vec3 p) {
    for (const Occluder& o : occluders) {
        const glm::mat4 to_local = glm::inverse(o.model);
        const glm::vec3 a = glm::vec3(to_local * glm::vec4(eye, 1)),
                        b = glm::vec3(to_local * glm::vec4(p, 1));
        const glm::vec3 lo = o.centre - o.size * 0.5f, hi = o.centre + o.size * 0.5f;
        if (glm::all(glm::greaterThan(a, lo)) && glm::all(glm::lessThan(a, hi))) continue;
        float enter = 0.0f, leave = 1.0f;
        for (int i = 0; i < 3 && enter <= leave; ++i) {
            const float d = b[i] - a[i];
            if (std::abs(d) < 1e-9f) {
                if (a[i] < lo[i] || a[i] > hi[i]) leave = -1.0f;
                continue;
            }
            float t0 = (lo[i] - a[i]) / d, t1 = (hi[i] - a[i]) / d;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        if (enter > leave || enter >= 0.999f) continue;
        const glm::vec4 at = view_proj * glm::vec4(eye + (p - eye) * enter, 1.0f);
        if (at.w >= kNear) return true;
    }
    return false;
}

bool in_view(const glm::mat4& view_proj, glm::vec3 p) {
    const glm::vec4 c = view_proj * glm::vec4(p, 1.0f);
    return c.w >= kNear && c.w <= kFar && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w;
}

// Random cities of turned boxes seen from random eyes (the x-mirrored view the game uses included):
// whatever the buffer hides, no point of its surface is in sight.
TEST(OcclusionBuffer, never_hides_a_box_that_any_ray_reaches) {
    std::mt19937 rng(11);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int hidden = 0, tested = 0;
    for (int scene = 0; scene < 300; ++scene) {
        const glm::vec3 eye{uniform(-20, 20), uniform(1, 40), uniform(-20, 20)};
        const glm::vec3 ahead = eye + glm::vec3(uniform(-1, 1), uniform(-0.6f, 0.2f), uniform(-1, 1));
        glm::mat4 view = glm::lookAt(eye, ahead, glm::vec3(0, 1, 0));
        if (scene % 2) view = glm::scale(glm::mat4(1.0f), {-1, 1, 1}) * view;
        const float aspect = scene % 3 ? 16.0f / 9.0f : 9.0f / 16.0f;
        const glm::mat4 view_proj = glm::perspective(glm::radians(60.0f), aspect, kNear, kFar) * view;
        tp::OcclusionBuffer buffer;
        buffer.begin(view_proj, eye, kNear, kFar, aspect > 1 ? 256 : 144, aspect > 1 ? 144 : 256);
        std::vector<Occluder> occluders;
        for (int i = 0; i < 14; ++i) {
            glm::mat4 model = glm::translate(glm::mat4(1.0f), {uniform(-60, 60), 0, uniform(-60, 60)});
            model =
                glm::rotate(model, uniform(0, 6.3f), glm::normalize(glm::vec3(uniform(-0.3f, 0.3f), 1, 0)));
            const glm::vec3 size{uniform(3, 30), uniform(3, 50), uniform(3, 30)};
            occluders.push_back({model, {0, size.y / 2, 0}, size});
            buffer.add_box(model, occluders.back().centre, size);
        }
        for (int i = 0; i < 40; ++i) {
            const glm::vec3 lo{uniform(-90, 90), uniform(-2, 20), uniform(-90, 90)};
            const glm::vec3 hi = lo + glm::vec3(uniform(0.5f, 15), uniform(0.5f, 15), uniform(0.5f, 15));
            ++tested;
            if (!buffer.hidden(lo, hi)) continue;
            ++hidden;
            constexpr int kSteps = 6;
            for (int u = 0; u <= kSteps; ++u)
                for (int w = 0; w <= kSteps; ++w)
                    for (int face = 0; face < 6; ++face) {
                        glm::vec3 t;
                        const float fu = static_cast<float>(u) / kSteps, fw = static_cast<float>(w) / kSteps;
                        const float side = face % 2 ? 1.0f : 0.0f;
                        if (face < 2) {
                            t = {side, fu, fw};
                        } else if (face < 4) {
                            t = {fu, side, fw};
                        } else {
                            t = {fu, fw, side};
                        }
                        const glm::vec3 p = lo + (hi - lo) * t;
                        if (!in_view(view_proj, p)) continue;
                        ASSERT_TRUE(blocked(occluders, view_proj, eye, p))
                            << "scene " << scene << " box " << i << " point " << p.x << "," << p.y << ","
                            << p.z;
                    }
        }
    }
    // The check above means something only if the buffer hides a fair share.
    EXPECT_GT(hidden, tested / 20) << hidden << " of " << tested;
}

}  // namespace
