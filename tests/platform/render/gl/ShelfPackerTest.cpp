// The text atlas's packer: every place it gives lies inside the page and clear of every other,
// it says no once the page is full, and a reset gives the whole page back.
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

}  // namespace
