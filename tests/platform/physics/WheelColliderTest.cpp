/*
 * Puts the fixture's car on flat ground and checks what its wheels do to the body: where the
 * suspension settles, how torque, steering and braking move the car, and how wheel mass and the
 * force point change that. Driving tests first give the car a second to settle, so that the drop
 * onto the road does not disturb the measurement. Two tests run the same lambda with different
 * values and compare the results as a ratio, so they do not depend on absolute speeds or angles.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "platform/physics/PhysicsFixture.h"

namespace tp::testing {
namespace {

// The expected compression follows from the target alone, not from mass or spring rate: target
// 0.25 gives 0.75 * 0.3 = 0.225, and the 1 kg body rests at the same 0.15 as the 1200 kg one.
struct RestCase {
    float mass;
    JointSpring spring;
    float compression;  // expected at rest: (1 - target) of the 0.3 travel
};
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.mass << " kg, spring " << c.spring.spring << ", rests at " << c.spring.target_position;
}

class WheelRest : public ::testing::TestWithParam<RestCase> {};

// A wheel's centre hangs 0.3 - compression below its top, which puts it at the origin's height
// plus the compression. With the radius of 0.35 under it, the origin rests at 0.35 - compression,
// so 0.20 for a compression of 0.15.
TEST_P(WheelRest, loaded_wheels_rest_at_the_target_position_and_the_car_is_still) {
    PhysicsFixture f;
    f.ground();
    auto car = f.car({0, 0.5f, 0}, GetParam().mass, GetParam().spring);
    f.seconds(3);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->is_grounded());
        EXPECT_NEAR(w->compression(), GetParam().compression, 0.01f);
    }
    EXPECT_LT(car.body->speed(), 0.01f);  // no leftover g·dt from the wheels
    // The wheel tops sit 0.3 above the origin and the wheels have a radius of 0.35.
    EXPECT_NEAR(car.root->transform().position().y, 0.35f - GetParam().compression, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelRest,
                         ::testing::Values(RestCase{1200.0f, {35000.0f, 4500.0f, 0.5f}, 0.15f},  // a car
                                           RestCase{1200.0f, {35000.0f, 4500.0f, 1.0f}, 0.0f},   // fully out
                                           RestCase{1200.0f, {20000.0f, 3000.0f, 0.25f}, 0.225f},
                                           RestCase{1.0f,
                                                    {35000.0f, 4500.0f, 0.5f},
                                                    0.15f}));  // stiff springs on a 1 kg body stay stable

TEST(WheelCollider, motor_drives_forward_positive_steer_turns_right_and_brake_stops) {
    PhysicsFixture f;
    f.ground();
    auto car = f.car({0, 0.3f, 0});
    f.seconds(1);
    for (WheelCollider* w : car.wheels) w->set_motor_torque(500.0f);
    f.seconds(2);
    EXPECT_GT(car.root->transform().position().z, 5.0f);
    // Equal torque on the wheels must not pull the car sideways; otherwise the drift to the right
    // below would prove nothing about steering.
    EXPECT_NEAR(car.root->transform().position().x, 0.0f, 0.1f);
    EXPECT_GT(car.wheels[0]->rpm(), 100.0f);

    car.wheels[0]->set_steer_angle(15.0f);
    car.wheels[1]->set_steer_angle(15.0f);
    f.seconds(1);
    EXPECT_GT(car.root->transform().position().x, 1.0f);
    EXPECT_GT(car.root->transform().forward().x, 0.2f);

    // Torque and steering go back to zero as the brake comes on, so the brake works against
    // rolling alone.
    for (WheelCollider* w : car.wheels) {
        w->set_motor_torque(0.0f);
        w->set_steer_angle(0.0f);
        w->set_brake_torque(3000.0f);
    }
    f.seconds(3);
    EXPECT_LT(car.body->speed(), 0.1f);
}

// A wheel turning as a solid disc resists like 0.5 m of extra mass, whatever its radius. Four
// wheels of 250 add 500 to the body's 1000, four of 1 add 2, and the same torque from rest for the
// same time gives speeds in the ratio 1002 / 1500 = 0.668.
TEST(WheelCollider, wheel_mass_takes_its_share_of_the_motor_torque) {
    auto speed_after_2s = [](float wheel_mass) {
        PhysicsFixture f;
        f.ground();
        auto car = f.car({0, 0.3f, 0}, 1000.0f);
        f.seconds(1);
        for (WheelCollider* w : car.wheels) {
            w->set_mass(wheel_mass);
            w->set_motor_torque(300.0f);
        }
        f.seconds(2);
        return car.body->speed();
    };
    const float light = speed_after_2s(1.0f);
    const float heavy = speed_after_2s(250.0f);
    // M / (M + 0.5 m n): 1000/1002 against 1000/1500.
    EXPECT_NEAR(heavy / light, (1000.0f / 1500.0f) / (1000.0f / 1002.0f), 0.03f);
}

TEST(WheelCollider, a_higher_force_point_leans_the_car_less_in_a_turn) {
    auto lean_in_turn = [](float force_point) {
        PhysicsFixture f;
        f.ground();
        auto car = f.car({0, 0.3f, 0});
        for (WheelCollider* w : car.wheels) w->set_force_app_point_distance(force_point);
        // A raised centre of mass makes the car lean enough to measure.
        car.body->set_center_of_mass({0.0f, 0.5f, 0.0f});
        f.seconds(1);
        // Set directly instead of driven up to, so both runs enter the turn at the same 15
        // units/s.
        car.body->set_velocity(car.root->transform().forward() * 15.0f);
        car.wheels[0]->set_steer_angle(12.0f);
        car.wheels[1]->set_steer_angle(12.0f);
        f.seconds(1);
        // The height of the unit right vector's tip is the sine of the lean; the sign only tells
        // the side.
        return std::abs(car.root->transform().right().y);
    };
    const float low = lean_in_turn(0.0f);
    const float high = lean_in_turn(0.6f);
    // Without some lean in the first run, comparing the two would say nothing.
    EXPECT_GT(low, 0.01f);
    EXPECT_LT(high, low * 0.5f);
}

TEST(WheelCollider, without_a_body_above_it_the_wheel_logs_and_stays_out) {
    PhysicsFixture f;
    LogCapture log;
    GameObject& o = f.scene().create_object("Loose");
    auto& w = o.add_component<WheelCollider>();
    f.frames(3);
    EXPECT_TRUE(log.contains("WheelCollider on Loose has no Rigidbody above it"));
    // The reference stays usable: a wheel left out of the simulation reports no ground and no
    // turning.
    EXPECT_FALSE(w.is_grounded());
    EXPECT_EQ(w.rpm(), 0.0f);
}

}  // namespace
}  // namespace tp::testing
