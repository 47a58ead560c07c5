// The city plan: whatever the seed, the start faces a clear straight, the respawn points stand on
// land by the water with one near every stretch of coast, and the coins are on land, in no
// building, and spread over the streets, the roofs and the air.
#include <gtest/gtest.h>

#include "city/CityPlan.h"
#include "scenes/GameplayBuild.h"

namespace game::test {
namespace {

bool inside(const CityPlan::Building& b, glm::vec3 p, float margin) {
    return std::abs(p.x - b.centre.x) < b.size.x / 2 + margin &&
           std::abs(p.z - b.centre.z) < b.size.z / 2 + margin && p.y < b.size.y;
}

class CityPlanSeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CityPlanSeeds, start_straight_respawn_points_and_coins_are_where_a_player_can_use_them) {
    const CityPlan p = plan_city(GetParam());
    // From a standstill a car passes 25 units/s in well under 100 m; the straight is far longer.
    EXPECT_GT(p.start_straight, 250.0f);
    for (const auto& b : p.buildings) {
        for (float z = p.start.position.z; z < p.start.position.z + p.start_straight; z += 2.0f)
            ASSERT_FALSE(inside(b, {p.start.position.x, 1.0f, z}, 2.0f))
                << "a building on the start road at z " << z;
        for (const auto& c : p.coins) EXPECT_FALSE(inside(b, c, 1.0f)) << "coin at " << c.x << "," << c.z;
    }
    ASSERT_EQ(p.respawn_points.size(), 6u);
    auto water_near = [&](glm::vec2 at, float r) {
        for (float a = 0.0f; a < 6.3f; a += 0.2f)
            if (!p.on_land(at + r * glm::vec2{std::cos(a), std::sin(a)})) return true;
        return false;
    };
    for (const auto& r : p.respawn_points) {
        const glm::vec2 at{r.position.x, r.position.z};
        EXPECT_TRUE(p.on_land(at));
        EXPECT_TRUE(water_near(at, 80.0f)) << "by the water: " << at.x << "," << at.y;
        for (const auto& e : p.roads.edges) {
            const glm::vec2 a = e.points.front(), ab = e.points.back() - a;
            const float off =
                glm::distance(at, a + ab * std::clamp(glm::dot(at - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f));
            if (e.bridge) {
                EXPECT_GT(off, e.width) << "on a bridge";
            }
        }
    }
    // Wherever a car goes into the sea, a point is near.
    for (float s = -CityPlan::kLandHalf; s <= CityPlan::kLandHalf; s += 40.0f)
        for (const glm::vec2 coast :
             {glm::vec2{s, CityPlan::kLandHalf}, glm::vec2{s, -CityPlan::kLandHalf},
              glm::vec2{CityPlan::kLandHalf, s}, glm::vec2{-CityPlan::kLandHalf, s}}) {
            float nearest = 1e9f;
            for (const auto& r : p.respawn_points)
                nearest = std::min(nearest, glm::distance(coast, glm::vec2{r.position.x, r.position.z}));
            EXPECT_LT(nearest, 620.0f) << "coast at " << coast.x << "," << coast.y;
        }
    // Coins on land, in no building or home, and on the streets, on roofs and in the air.
    int on_roofs = 0, in_air = 0;
    for (const auto& c : p.coins) {
        EXPECT_TRUE(p.on_land({c.x, c.z}));
        for (const auto& h : p.houses)
            EXPECT_FALSE(std::abs(c.x - h.centre.x) < h.size.x / 2 + 1 &&
                         std::abs(c.z - h.centre.z) < h.size.z / 2 + 1 && c.y < h.size.y + h.roof)
                << "coin in a home at " << c.x << "," << c.z;
        bool over_a_roof = false;
        for (const auto& b : p.buildings) over_a_roof |= inside(b, {c.x, 0.0f, c.z}, 0.0f) && c.y > b.size.y;
        on_roofs += over_a_roof ? 1 : 0;
        in_air += !over_a_roof && c.y > 20.0f ? 1 : 0;
    }
    EXPECT_GE(p.coins.size(), 150u);
    EXPECT_GE(on_roofs, 20);
    EXPECT_GE(in_air, 15);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CityPlanSeeds, ::testing::Values(kCitySeed, 1u, 2u, 12345u));

TEST(CityPlan, the_same_seed_gives_the_same_city) {
    const CityPlan a = plan_city(kCitySeed), b = plan_city(kCitySeed);
    ASSERT_EQ(a.buildings.size(), b.buildings.size());
    for (size_t i = 0; i < a.buildings.size(); ++i) EXPECT_EQ(a.buildings[i].size, b.buildings[i].size);
    EXPECT_EQ(a.coins, b.coins);
}

}  // namespace
}  // namespace game::test
