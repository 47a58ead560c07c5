// The text atlas's packer: every place it gives lies inside the page and clear of every other,
// it says no once the page is full, a reset gives the whole page back, and a place given back is
// used again, so counters that change for ever beside texts that stay never fill a page.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/render/gl/ShelfPacker.h"

namespace {

struct Placed {
    glm::ivec2 at, size;
    bool overlaps(const Placed& o) const {
        return at.x < o.at.x + o.size.x && o.at.x < at.x + size.x && at.y < o.at.y + o.size.y &&
               o.at.y < at.y + size.y;
    }
};

TEST(ShelfPacker, places_lie_inside_the_page_and_never_overlap_until_it_says_no) {
    constexpr int kPage = 256;
    tp::ShelfPacker packer(kPage);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 60);
    for (int round = 0; round < 2; ++round) {
        std::vector<Placed> placed;
        int refused = 0;
        for (int i = 0; i < 400; ++i) {
            const glm::ivec2 size{side(random), side(random)};
            const auto at = packer.place(size.x, size.y);
            if (!at) {
                ++refused;
                continue;
            }
            const Placed p{*at, size};
            ASSERT_GE(p.at.x, 0);
            ASSERT_GE(p.at.y, 0);
            ASSERT_LE(p.at.x + size.x, kPage);
            ASSERT_LE(p.at.y + size.y, kPage);
            for (const Placed& q : placed)
                ASSERT_FALSE(p.overlaps(q)) << "round " << round << ", place " << i;
            placed.push_back(p);
        }
        EXPECT_GT(placed.size(), 20u);
        EXPECT_GT(refused, 0) << "400 places of up to 60 x 60 do not fit in 256 x 256";
        packer.reset();  // the second round has the whole page again
        ASSERT_EQ(packer.place(kPage, kPage), glm::ivec2(0, 0));
        packer.reset();
    }
}

TEST(ShelfPacker, refuses_empty_and_oversized_places_and_shares_a_shelf_among_like_heights) {
    tp::ShelfPacker packer(64);
    for (glm::ivec2 bad :
         {glm::ivec2{0, 4}, glm::ivec2{4, 0}, glm::ivec2{-1, 4}, glm::ivec2{65, 4}, glm::ivec2{4, 65}})
        EXPECT_FALSE(packer.place(bad.x, bad.y)) << bad.x << "x" << bad.y;
    EXPECT_EQ(packer.place(10, 16), glm::ivec2(0, 0));
    EXPECT_EQ(packer.place(10, 14), glm::ivec2(10, 0)) << "a little lower: same shelf";
    EXPECT_EQ(packer.place(10, 8), glm::ivec2(0, 16)) << "much lower: a shelf of its own";
    EXPECT_EQ(packer.place(10, 17), glm::ivec2(0, 24)) << "taller than every shelf: a new one";
}

TEST(ShelfPacker, places_given_back_are_used_again_so_changing_counters_never_fill_the_page) {
    constexpr int kPage = 256;
    tp::ShelfPacker packer(kPage);
    // Texts that stay (labels) on the shelves the counters use, and counters' values that live a
    // while each, thousands of them: many pages' worth in all.
    std::vector<Placed> kept;
    for (int h : {20, 34})
        for (int i = 0; i < 3; ++i) {
            const auto at = packer.place(50, h);
            ASSERT_TRUE(at);
            kept.push_back({*at, {50, h}});
        }
    // Values at a few text sizes (their ink a pixel or two taller or lower), each dropped a while
    // after it was last shown, so the oldest go first.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> width(20, 70), size(0, 2), ink(-2, 1);
    std::vector<Placed> live;
    for (int i = 0; i < 5000; ++i) {
        const glm::ivec2 size_of{width(random), 18 + 8 * size(random) + ink(random)};
        const auto at = packer.place(size_of.x, size_of.y);
        ASSERT_TRUE(at) << "value " << i << " finds no room with " << live.size() << " in use";
        const Placed p{*at, size_of};
        ASSERT_LE(p.at.x + size_of.x, kPage);
        ASSERT_LE(p.at.y + size_of.y, kPage);
        for (const Placed& q : kept) ASSERT_FALSE(p.overlaps(q)) << "value " << i;
        for (const Placed& q : live) ASSERT_FALSE(p.overlaps(q)) << "value " << i;
        live.push_back(p);
        if (live.size() > 12) {
            packer.release(live.front().at);
            live.erase(live.begin());
        }
    }
    // Shelves emptied at the bottom give their height back to any height.
    for (const Placed& q : live) packer.release(q.at);
    for (const Placed& q : kept) packer.release(q.at);
    EXPECT_EQ(packer.place(kPage, kPage), glm::ivec2(0, 0));
}

}  // namespace
