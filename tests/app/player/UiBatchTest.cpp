// The UI's quads go to the GPU in a few runs: what the runs draw must be what drawing each quad in
// the given order draws (the last quad over a pixel wins), and a rounded box cut into a flat
// interior and its rims must cover each of its pixels once, flat only where nothing shows through.
// Texts share atlas pages: no two places in a page overlap. Built where the player is.
#ifdef TARPETH_TEST_PLAYER_BACKEND
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/render/gl/ShelfPacker.h"
#include "platform/render/gl/UiBatch.h"

namespace {

using tp::Rect;
using tp::UiBatch;
using tp::UiDrawKey;
using tp::UiShape;

// The id is the given shape's number in one test and the place in the vertex list in another; flat
// stays false unless a test works it out from a run's key.
struct Quad {
    Rect rect;
    int id = 0;
    bool flat = false;
};

// The quads as the runs lay them out, each with the id kept in its colour's red channel.
std::vector<Quad> drawn(const UiBatch& batch) {
    std::vector<Quad> quads;
    const auto& v = batch.vertices();
    // Four vertices make a quad, and the first and fourth are opposite corners, so their
    // difference is the width and height.
    for (size_t i = 0; i + 3 < v.size(); i += 4)
        quads.push_back({{v[i].pos.x, v[i].pos.y, v[i + 3].pos.x - v[i].pos.x, v[i + 3].pos.y - v[i].pos.y},
                         static_cast<int>(v[i].color.r),
                         false});
    return quads;
}

bool covers(const Rect& r, float x, float y) {
    // The left and top edges count and the right and bottom do not, so two quads that share an
    // edge never both claim a pixel centre.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The distance to a rounded box centred on the origin, as the UI shader computes it.
float box_distance(float px, float py, float w, float h, float r) {
    // Past the centre of a corner's arc both terms are positive and the hypotenuse counts;
    // elsewhere the nearest side decides. The middle of a 40 by 20 box with radius 5 gives -15 and
    // -5, so the distance is -5 - 5 = -10, half the height.
    const float qx = std::abs(px) - (w * 0.5f - r), qy = std::abs(py) - (h * 0.5f - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float coverage(float d) {
    // The edge is one pixel wide: 1 from half a pixel inside, 0.5 on the outline, 0 from half a
    // pixel outside.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

TEST(UiBatch, runs_draw_overlapping_quads_in_the_order_given_and_merge_the_rest) {
    std::mt19937 random(7);
    // The furthest edge is 56.25 + 20 = 76.25, so the 80 by 80 scan below sees each quad whole.
    std::uniform_int_distribution<int> pos(0, 56), size(1, 20), kind(0, 2);
    UiBatch batch;
    std::vector<Rect> given;
    for (int id = 0; id < 60; ++id) {
        UiShape s;
        // About a third of the quads are textured, with texture 1 or 2 by turns of the id, so
        // three different keys compete for runs.
        s.key.mode = kind(random) == 0 ? 2 : 0;
        s.key.texture = static_cast<uint32_t>(s.key.mode == 2 ? 1 + id % 2 : 0);
        // With x edges at a quarter and y edges on whole numbers, no pixel centre, which lies at a
        // half, falls on an edge.
        s.rect = {static_cast<float>(pos(random)) + 0.25f, static_cast<float>(pos(random)),
                  static_cast<float>(size(random)), static_cast<float>(size(random))};
        s.color = {static_cast<float>(id), 0, 0, 1};
        batch.add(s);
        given.push_back(s.rect);
    }
    batch.finish();
    const std::vector<Quad> quads = drawn(batch);
    // Equal counts show that no quad was lost, split or doubled before the pixels are compared.
    ASSERT_EQ(quads.size(), given.size());
    EXPECT_LT(batch.runs().size(), given.size() / 2) << "quads of a kind that overlap nothing between join";
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            int painted = -1, batched = -1;
            // A later id overwrites an earlier one, as painting in order does; -1 stays where
            // nothing covers the pixel.
            for (int id = 0; id < static_cast<int>(given.size()); ++id)
                if (covers(given[static_cast<size_t>(id)], cx, cy)) painted = id;
            for (const Quad& q : quads)
                if (covers(q.rect, cx, cy)) batched = q.id;
            ASSERT_EQ(batched, painted) << "pixel " << x << "," << y;
        }
}

TEST(UiBatch, a_rounded_box_and_its_shadow_cover_each_pixel_once_and_are_flat_only_where_fully_covered) {
    struct Case {
        Rect rect;
        float radius;
        float shadow_dy;  // 0: no shadow
    };
    // The sizes include radii too large for their box: 8 on a 12 by 12 box becomes 6, and 30 on a
    // height of 20.5 becomes 10.25. The 30 by 28 box with radius 14 has no straight part left on
    // its sides.
    const Case cases[] = {
        {{10, 10, 140, 96}, 14, 3},
        {{10.4f, 9.7f, 130.3f, 95.6f}, 13.2f, 2.7f},
        {{3.5f, 4.5f, 60, 40}, 10, 0},
        {{0, 0, 1280, 100}, 10, 0},
        {{5.2f, 5.9f, 30, 28}, 14, 3},
        {{2, 2, 12, 12}, 8, 0},
        {{7.75f, 3.25f, 61.5f, 20.5f}, 30, 1.5f},
    };
    for (const Case& c : cases) {
        UiShape s;
        s.key.shape = 1;
        s.key.shadow = c.shadow_dy > 0;
        s.rect = c.rect;
        s.radius = c.radius;
        s.color = {0.2f, 0.3f, 0.4f, 0.85f};
        s.shadow_alpha = 0.24f;
        s.shadow_offset = {0, c.shadow_dy};
        UiBatch batch;
        batch.add_rounded(s);
        batch.finish();
        const float r = std::min({c.radius, c.rect.w * 0.5f, c.rect.h * 0.5f});
        std::vector<Quad> quads;
        for (const tp::UiRun& run : batch.runs())
            for (int q = run.first; q < run.first + run.count; ++q) {
                const tp::UiVertex& a = batch.vertices()[static_cast<size_t>(q) * 4];
                const tp::UiVertex& b = batch.vertices()[static_cast<size_t>(q) * 4 + 3];
                // A run with the default key has neither the rounded shape nor the shadow set, so
                // its quads are plain fills and count as flat.
                quads.push_back(
                    {{a.pos.x, a.pos.y, b.pos.x - a.pos.x, b.pos.y - a.pos.y}, q, run.key == UiDrawKey{}});
                if (quads.back().flat) continue;
                // A rim piece places the whole shape as the shape itself would.
                for (const tp::UiVertex* v : {&a, &b}) {
                    // Local coordinates are fractions of the shape's size, not of the piece's. In
                    // the first case the shadow's bottom is at 109, so local.y times size.y must
                    // be 99 there, beyond the box's own 96.
                    EXPECT_NEAR(c.rect.x + v->local.x * v->size.x, v->pos.x, 1e-3f);
                    EXPECT_NEAR(c.rect.y + v->local.y * v->size.y, v->pos.y, 1e-3f);
                }
            }
        // The shadow is the box moved straight down, so the two together reach only shadow_dy
        // further at the bottom.
        const Rect whole{c.rect.x, c.rect.y, c.rect.w, c.rect.h + c.shadow_dy};
        for (int y = -1; y < static_cast<int>(whole.y + whole.h) + 2; ++y)
            for (int x = -1; x < static_cast<int>(whole.x + whole.w) + 2; ++x) {
                const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                int n = 0;
                bool flat = false;
                for (const Quad& q : quads)
                    if (covers(q.rect, cx, cy)) {
                        ++n;
                        flat = q.flat;
                    }
                // The colour is translucent, so a pixel covered twice would blend twice and show a
                // seam, and one covered by nothing would be a hole. A count of one also makes the
                // flat flag above unambiguous.
                ASSERT_EQ(n, covers(whole, cx, cy) ? 1 : 0)
                    << "pixel " << x << "," << y << " of a box at " << c.rect.x << "," << c.rect.y;
                if (!flat) continue;
                const float px = cx - (c.rect.x + c.rect.w * 0.5f), py = cy - (c.rect.y + c.rect.h * 0.5f);
                // A flat quad has no soft edge, so its pixels must lie at least half a pixel
                // inside the outline. The clamp returns exactly 1 there, which makes the exact
                // comparison sound.
                ASSERT_EQ(coverage(box_distance(px, py, c.rect.w, c.rect.h, r)), 1.0f);
                if (s.key.shadow) {
                    // The shadow must be complete there too: with the box's top at 10 and an
                    // offset of 3, no flat pixel may have its centre above 13.5.
                    ASSERT_EQ(coverage(box_distance(px, py - c.shadow_dy, c.rect.w, c.rect.h, r)), 1.0f);
                }
            }
    }
}

TEST(ShelfPacker, places_never_overlap_or_leave_the_page_and_a_reset_page_takes_them_again) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> width(1, 300), height(4, 60);
    tp::ShelfPacker packer(512);
    std::vector<Rect> placed;
    int refused = 0;
    // One refusal does not mean a full page, as a smaller place may still fit, so the loop goes on
    // until twenty have been refused.
    while (refused < 20) {
        const int w = width(random), h = height(random);
        const auto at = packer.place(w, h);
        if (!at) {
            ++refused;
            continue;
        }
        const Rect r{static_cast<float>(at->x), static_cast<float>(at->y), static_cast<float>(w),
                     static_cast<float>(h)};
        ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 512 && r.y + r.h <= 512);
        // The comparisons are strict, so places may touch: one ending at x 100 and the next
        // starting there do not overlap.
        for (const Rect& o : placed)
            ASSERT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h);
        placed.push_back(r);
    }
    // An average place is about 150 by 32, of which a 512 by 512 page could hold about 54, so a
    // packer that wastes much of the page fails here.
    EXPECT_GT(placed.size(), 40u);
    // Refused while places are taken, so the same request succeeding below is due to the reset.
    EXPECT_FALSE(packer.place(512, 512));
    packer.reset();
    EXPECT_TRUE(packer.place(512, 512));
    EXPECT_FALSE(packer.place(513, 1)) << "wider than the page";
}

// A fill is drawn where the UI shader's half-planes say: the same pixels as a bar from the left,
// from the bottom, or a sweep clockwise from the top by the fill amount, at every amount.
TEST(UiBatch, a_fills_half_planes_show_the_bar_or_the_sweep_of_its_amount) {
    const float kTurn = 6.2831853f;
    struct Case {
        int fill;
        const char* name;
    };
    for (const Case c : {Case{1, "horizontal"}, Case{2, "vertical"}, Case{3, "radial"}})
        for (const float amount : {0.05f, 0.3f, 0.5f, 0.62f, 0.9f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(amount));
            UiBatch batch;
            UiShape s{.rect = {0, 0, 40, 40}, .color = {1, 1, 1, 1}, .amount = amount};
            s.key.fill = c.fill;
            batch.add(s);
            batch.finish();
            ASSERT_EQ(batch.vertices().size(), 4u);
            const tp::UiVertex& v = batch.vertices()[0];
            int differ = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const glm::vec2 local{(x + 0.5f) / 40.0f, (y + 0.5f) / 40.0f};
                    const float a = glm::dot(local, glm::vec2(v.fill_a)) + v.fill_a.z - v.fill_a.w;
                    const float b = glm::dot(local, glm::vec2(v.fill_b)) + v.fill_b.z - v.fill_b.w;
                    // A point is inside a half-plane at zero or below. The minimum shows what lies
                    // in either one, as a sweep of 0.62 needs; the maximum shows only what lies in
                    // both.
                    const bool shown = (v.params.w > 0.5f ? std::min(a, b) : std::max(a, b)) <= 0.0f;
                    bool expected = false;
                    if (c.fill == 1) expected = local.x <= amount;
                    // y grows downwards, so the bar rises from 1: at 0.3 it shows the rows from 28
                    // to 39.
                    if (c.fill == 2) expected = 1.0f - local.y <= amount;
                    if (c.fill == 3) {
                        // With the arguments in this order the angle is zero at the top and grows
                        // clockwise. The left half comes out negative, so a turn is added:
                        // straight left goes from -0.25 to 0.75 of a turn.
                        float turn = std::atan2(local.x - 0.5f, 0.5f - local.y);
                        if (turn < 0) turn += kTurn;
                        expected = turn / kTurn <= amount;
                    }
                    differ += shown != expected;
                }
            EXPECT_EQ(differ, 0);
        }
}

}  // namespace
#endif
