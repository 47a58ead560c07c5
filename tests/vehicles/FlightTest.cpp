// Real physics in the real scene: a car driven at a ramp with its wings out becomes an aeroplane
// and climbs; without wings it stays a car.
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game::test {
namespace {

// Long enough for the car to be just below take-off speed at the ramp's foot, so it passes 25 on the slope.
constexpr float kRunUp = 60.0f;

class Flight : public GameplayFixture {
public:
    // The car at a standstill on the avenue, `metres` before the first ramp, facing it.
    void line_up(float metres) {
        tp::GameObject& ramp = object("Ramp0");
        const glm::vec3 r = ramp.transform().position();
        const float half_length = 7.0f;
        cs().Player->transform().set_position({r.x, 0.8f, r.z - half_length - metres});
        cs().Player->transform().set_euler_angles({0, 0, 0});
        body().set_velocity({0, 0, 0});
        ramp_z_ = r.z;
    }
    float ramp_z_ = 0.0f;
};

TEST_F(Flight, wings_out_on_the_way_up_a_ramp_the_car_becomes_an_aeroplane_and_climbs) {
    tp::LogCapture log;
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    line_up(kRunUp);
    run(0.5);
    press("Fly");
    EXPECT_EQ(switcher().currentControl, Control::Car) << "standing still it stays a car";
    engine().input().set_axis("Vertical", 1.0f);
    float max_speed_as_car = 0.0f;
    for (int f = 0; f < 60 * 8 && switcher().currentControl == Control::Car; ++f) {
        max_speed_as_car = std::max(max_speed_as_car, switcher().speed());
        app_->step();
    }
    ASSERT_EQ(switcher().currentControl, Control::Aeroplane);
    EXPECT_TRUE(log.contains("Car Changing To Aeroplane!"));
    const glm::vec3 at = cs().Player->transform().position();
    EXPECT_GT(at.z, ramp_z_ - 7.0f) << "it took off from the ramp";
    EXPECT_GT(at.y, 0.2f) << "up on the slope (a car on the road rides at about 0.05)";
    EXPECT_LE(max_speed_as_car, ControlsSwitcher::kTakeOffSpeed + 1.0f) << "it took off as soon as it could";

    const float y0 = cs().Player->transform().position().y;
    run(4);
    const float y1 = cs().Player->transform().position().y;
    run(4);
    const float y2 = cs().Player->transform().position().y;
    EXPECT_GT(cs().Player->transform().position().z, ramp_z_) << "it went past the ramp";
    EXPECT_GT(y1, y0 + 10.0f);
    EXPECT_GT(y2, y1 + 10.0f) << "and keeps climbing";
    EXPECT_EQ(switcher().currentControl, Control::Aeroplane);
}

TEST_F(Flight, without_wings_the_car_jumps_the_ramp_and_lands_a_car) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    line_up(120.0f);
    engine().input().set_axis("Vertical", 1.0f);
    float top = 0.0f;
    for (int f = 0; f < 60 * 9; ++f) {
        app_->step();
        top = std::max(top, cs().Player->transform().position().y);
    }
    EXPECT_GT(top, 2.0f) << "the ramp lifted it";
    EXPECT_EQ(switcher().currentControl, Control::Car);
    EXPECT_LT(cs().Player->transform().position().y, 2.0f) << "back on the road";
}

}  // namespace
}  // namespace game::test
