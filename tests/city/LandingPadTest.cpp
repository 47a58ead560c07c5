// The rooftop landing pads: a few, on the tallest towers, apart from each other; a car set down
// on one stands on the roof and is on the ground there, as on a street.
#include "support/GameplayFixture.h"

#include "city/CityPlan.h"
#include "game/PersistentKeys.h"

namespace game::test {
namespace {

class LandingPads : public GameplayFixture {};

TEST_F(LandingPads, stand_on_tall_roofs_apart_and_a_car_set_down_on_one_is_on_the_ground) {
    const CityPlan plan = plan_city(kCitySeed);
    ASSERT_GE(plan.landing_pads.size(), 3u);
    for (size_t i = 0; i < plan.landing_pads.size(); ++i) {
        EXPECT_GT(plan.landing_pads[i].y, 40.0f) << "on a tower";
        for (size_t j = i + 1; j < plan.landing_pads.size(); ++j)
            EXPECT_GT(glm::distance(plan.landing_pads[i], plan.landing_pads[j]), 100.0f);
    }
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    const glm::vec3 pad = plan.landing_pads.front();
    cs().Player->transform().set_position(pad + glm::vec3{0, 2.0f, 0});
    body().set_velocity({0, 0, 0});
    run(2.0);
    const glm::vec3 at = cs().Player->transform().position();
    EXPECT_NEAR(at.y, pad.y + CityPlan::kCarHeight, 1.0f) << "stands on the roof";
    EXPECT_TRUE(switcher().OnGround) << "the pad counts as ground";
}

}  // namespace
}  // namespace game::test
