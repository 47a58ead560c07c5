/*
 * Plays a whole take-off: a car accelerates under its own controller until it is fast enough on
 * the chosen road, then its body values and controllers are swapped in place and it must climb as
 * an aeroplane. Both sets of components sit on the same object from the start, and enabling
 * decides which one drives. The gas key goes down once and is never released, so the flight has to
 * work from the input that the drive ended with.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "platform/physics/PhysicsFixture.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AeroplaneUserControl2Axis.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarUserControl.h"

namespace tp::testing {
namespace {

// A ten-degree ramp whose top face meets the road at z = start and rises along +Z.
GameObject& ramp(PhysicsFixture& f, float start) {
    // Turning by a negative angle about +X lifts the +Z end. low_end is the middle of the top
    // face's lower edge, (0, 0.5, -30) in the box's own axes, after that turn: about (0, -4.72,
    // -29.63). Subtracting it from the wanted point gives the box's centre, for start = 35 about
    // (0, 4.72, 64.63). The top then rises 60 sin 10° = 10.4 over its length.
    const float angle = glm::radians(-10.0f);
    const glm::vec3 low_end(0.0f, 0.5f * std::cos(angle) + 30.0f * std::sin(angle),
                            0.5f * std::sin(angle) - 30.0f * std::cos(angle));
    GameObject& r = f.box("Ramp", glm::vec3(0.0f, 0.0f, start) - low_end, {10.0f, 1.0f, 60.0f});
    r.transform().local_rotation = glm::angleAxis(angle, glm::vec3(1, 0, 0));
    return r;
}

// One wheel touching is enough; wheels in the air have no hit and are passed over.
bool on(const PhysicsFixture::Car& car, const GameObject& what) {
    for (WheelCollider* w : car.wheels)
        if (auto hit = w->ground_hit(); hit && hit->object == &what) return true;
    return false;
}

// The road to take off from, and the values the body and wheels get at the switch. They do not
// affect the run-up.
struct FlightBody {
    bool ramp;  // else the flat start road
    float mass, drag, angular_drag;
    JointSpring wheels;
    float wheel_travel;
};
void PrintTo(const FlightBody& b, std::ostream* os) {
    *os << (b.ramp ? "ramp" : "flat road") << ", " << b.mass << " kg, drag " << b.drag << ", wheel travel "
        << b.wheel_travel;
}

class TakeOff : public ::testing::TestWithParam<FlightBody> {};

TEST_P(TakeOff, car_with_gas_held_passes_25_then_flies_up_as_an_aeroplane) {
    const FlightBody& air = GetParam();
    PhysicsFixture f;
    GameObject& road = f.ground();
    // The object the car must be touching when it switches. In the flat case that is the road it
    // already stands on, so speed alone decides.
    GameObject& r = air.ramp ? ramp(f, 35.0f) : road;
    auto car = f.car({0, 0.3f, 0});
    auto& drive = car.root->add_component<CarController>();
    for (int i = 0; i < 4; ++i) drive.wheel_colliders[static_cast<size_t>(i)] = car.wheels[i];
    auto& driver = car.root->add_component<CarUserControl>();
    auto& plane = car.root->add_component<AeroplaneController>();
    auto& pilot = car.root->add_component<AeroplaneUserControl2Axis>();
    // Off until the switch, so that car and aeroplane controls do not act on the body together.
    plane.set_enabled(false);
    pilot.set_enabled(false);
    f.engine.input().set_key_held("Up", true);  // the player holds gas all the way

    bool switched = false;
    float ramp_speed = 0.0f;
    // Up to 1800 frames, thirty seconds at 60 a second, and the loop ends at the switch.
    for (int frame = 0; frame < 60 * 30 && !switched; ++frame) {
        f.frames(1);
        if (on(car, r) && car.body->speed() > 25.0f) {
            ramp_speed = car.body->speed();
            // What the mode switch does: other body values, aeroplane components on, car off.
            car.body->set_mass(air.mass);
            // The whole swap happens between two frames, so no frame runs with only part of it
            // done.
            car.body->set_drag(air.drag);
            car.body->set_angular_drag(air.angular_drag);
            for (WheelCollider* w : car.wheels) {
                w->set_suspension_distance(air.wheel_travel);
                w->set_suspension_spring(air.wheels);
            }
            drive.set_enabled(false);
            driver.set_enabled(false);
            plane.set_enabled(true);
            pilot.set_enabled(true);
            switched = true;
        }
    }
    ASSERT_TRUE(switched) << "the car never passed 25 units/s on its road";
    EXPECT_GT(ramp_speed, 25.0f);
    const float y0 = car.root->transform().position().y;
    if (air.ramp) {
        // A car already past 25 at the foot of the ramp would switch there, near height 0. Height
        // 1 is reached about 5.7 units further along, since 1 / tan 10° = 5.67.
        EXPECT_GT(y0, 1.0f) << "switched before it was up the ramp";
    }

    // Followed on every frame, because a dip after the switch would not show in the height at the
    // end.
    float lowest = y0;
    for (int frame = 0; frame < 60 * 6; ++frame) {
        f.frames(1);
        lowest = std::min(lowest, car.root->transform().position().y);
    }
    const float y1 = car.root->transform().position().y;
    // Twenty units in six seconds, an average climb of more than 3.3 units/s. The checks below ask
    // for a steady climb too: nose up but under 45 degrees, and speed not traded away for height.
    EXPECT_GT(y1, y0 + 20.0f) << "climbed from " << y0 << " to " << y1;
    EXPECT_GT(lowest, y0 - 1.0f) << "dived after take-off";
    EXPECT_GT(plane.altitude(), 20.0f);
    EXPECT_GT(plane.throttle(), 0.9f);
    EXPECT_GT(plane.pitch_angle(), 0.0f);
    EXPECT_LT(plane.pitch_angle(), 45.0f);
    EXPECT_GT(car.body->speed(), 20.0f);
}

// The aeroplane values of a new settings record, and heavy ones with strong angular drag; on the
// ramp and straight off the start road.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TakeOff,
    ::testing::Values(FlightBody{true, 1.0f, 0.1f, 0.05f, {0.0f, 0.0f, 0.0f}, 0.2f},
                      FlightBody{true, 1200.0f, 0.02f, 2.5f, {30000.0f, 4000.0f, 0.5f}, 0.15f},
                      FlightBody{false, 1200.0f, 0.02f, 2.5f, {30000.0f, 4000.0f, 0.5f}, 0.15f}));

}  // namespace
}  // namespace tp::testing
