// The city plan: whatever the seed, the start faces a clear straight, the respawn points stand on
// land beside the river, and no coin sits inside a building or over water.
#include <gtest/gtest.h>

#include "city/CityPlan.h"
#include "scenes/GameplayBuild.h"

namespace game::test {
namespace {

bool inside(const CityPlan::Building& b, glm::vec3 p, float margin) {
    return std::abs(p.x - b.centre.x) < b.size.x / 2 + margin && std::abs(p.z - b.centre.z) < b.size.z / 2 + margin &&
           p.y < b.size.y;
}

class CityPlanSeeds : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CityPlanSeeds, start_straight_respawn_points_and_coins_are_where_a_player_can_use_them) {
    const CityPlan p = plan_city(GetParam());
    // From a standstill a car passes 25 units/s in well under 100 m; the straight is far longer.
    EXPECT_GT(p.start_straight, 250.0f);
    for (const auto& b : p.buildings) {
        for (float z = p.start.position.z; z < p.start.position.z + p.start_straight; z += 2.0f)
            ASSERT_FALSE(inside(b, {p.start.position.x, 1.0f, z}, 2.0f)) << "a building on the start road at z " << z;
        for (const auto& c : p.coins) EXPECT_FALSE(inside(b, c, 1.0f)) << "coin at " << c.x << "," << c.z;
    }
    ASSERT_FALSE(p.respawn_points.empty());
    EXPECT_LE(p.respawn_points.size(), 6u);
    for (const auto& r : p.respawn_points) {
        EXPECT_TRUE(p.on_land({r.position.x, r.position.z}));
        EXPECT_LT(std::min(std::abs(r.position.z - p.river_south), std::abs(r.position.z - p.river_north)), 15.0f)
            << "on a bank";
        for (float x : p.bridge_x) EXPECT_GT(std::abs(r.position.x - x), CityPlan::kStreet) << "not on a bridge";
    }
    for (const auto& c : p.coins) EXPECT_TRUE(p.on_land({c.x, c.z}));
    EXPECT_GT(p.coins.size(), 20u);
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
