/*
 * Drives the car at full throttle and compares the HUD read-out with the body's speed times 3.6,
 * the factor from m/s to km/h.
 */
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"

namespace game::test {
namespace {

class SpeedometerHud : public GameplayFixture {};

TEST_F(SpeedometerHud, reads_the_driven_cars_speed_in_whole_km_h) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    ASSERT_TRUE(shown("Speedometer"));
    EXPECT_EQ(text("Speedometer"), "0 km/h");
    engine().input().set_axis("Vertical", 1.0f);
    run(3);
    const float speed = body().speed();
    ASSERT_GT(speed, 10.0f);
    app_->step();  // the read-out follows one frame behind at most
    const int kmh = std::stoi(text("Speedometer"));
    // The slack of 3 covers rounding to a whole number and the one extra step.
    EXPECT_NEAR(kmh, speed * 3.6f, 3.0f);
    EXPECT_EQ(text("Speedometer"), std::to_string(kmh) + " km/h");
}

}  // namespace
}  // namespace game::test
