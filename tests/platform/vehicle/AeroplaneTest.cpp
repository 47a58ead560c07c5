/*
 * Flies a box-shaped rigid body through a physics fixture and checks the flight controller, the
 * two-axis user control, the sounds and the animators by their effect on the aeroplane. Inputs
 * reach the controller in one of two ways: Stick passes fixed values to move() in each physics
 * step, or the user control turns held buttons and axes into them. The test then lets frames or
 * seconds pass and reads the outcome from the controller, the body or the component concerned.
 * Each test builds its own fixture, so no flight state carries over, and most bounds are loose
 * because the values come out of a simulation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/vehicle/AeroplaneAudio.h"
#include "platform/vehicle/AeroplaneControlSurfaceAnimator.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AeroplanePropellerAnimator.h"
#include "platform/vehicle/AeroplaneUserControl2Axis.h"

namespace tp::testing {
namespace {

// Plain pointers to what the fixture's scene owns, valid only while that fixture lives.
struct Plane {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    AeroplaneController* controller = nullptr;
};

// Starts the body along +Z at the given speed, with a mass of 1. The controller is added last,
// once the body it works on is there and moving.
Plane plane(PhysicsFixture& f, glm::vec3 at, float speed) {
    Plane p;
    p.root = &f.body("Plane", at, {2, 0.5f, 3}, 1.0f);
    p.body = p.root->get_component<Rigidbody>();
    p.body->set_velocity({0, 0, speed});
    p.controller = &p.root->add_component<AeroplaneController>();
    return p;
}

// Holds the wanted inputs every step, as a user control would.
struct Stick : Component {
    float roll = 0, pitch = 0, yaw = 0, throttle = 0;
    void fixed_update() override {
        // Looks the controller up in each step and sends the current values, so a test can change
        // a field in mid-flight and the next step picks it up. The air brake is never asked for.
        game_object().get_component<AeroplaneController>()->move(roll, pitch, yaw, throttle, false);
    }
};

TEST(AeroplaneController, thrust_follows_the_maximum_engine_power_whatever_the_mass) {
    auto speed_gain = [](float power, float mass) {
        PhysicsFixture f;
        // Gravity, drag and lift are all set to zero, so engine thrust is the only thing left to
        // change the speed.
        f.world().set_gravity({0, 0, 0});
        Plane p = plane(f, {0, 100, 0}, 0.0f);
        p.body->set_mass(mass);
        p.controller->max_engine_power = power;
        p.controller->drag_coefficient = 0.0f;
        p.controller->lift = 0.0f;
        p.controller->throttle_change_speed = 100.0f;
        p.root->add_component<Stick>().throttle = 1.0f;
        // With the quick throttle change set above, two frames bring the engine to full power, so
        // the measured second does not include the run-up.
        f.frames(2);
        const float before = p.body->speed();
        f.seconds(1);
        return p.body->speed() - before;
    };
    EXPECT_NEAR(speed_gain(20.0f, 1.0f), 20.0f, 0.5f);
    EXPECT_NEAR(speed_gain(17.0f, 1.0f), 17.0f, 0.5f);
    // 1500 times the mass gives the same gain of about 20 in one second, so the engine power acts
    // as an acceleration, not as a force.
    EXPECT_NEAR(speed_gain(20.0f, 1500.0f), 20.0f, 0.5f);
}

TEST(AeroplaneController, level_flight_climbs_fast_and_sinks_slow) {
    // Both flights use full throttle and neutral controls, so the starting speed alone decides
    // between climbing and sinking.
    auto climb_rate = [](float speed) {
        PhysicsFixture f;
        Plane p = plane(f, {0, 200, 0}, speed);
        p.root->add_component<Stick>().throttle = 1.0f;
        f.seconds(1);
        return p.body->velocity().y;
    };
    EXPECT_GT(climb_rate(30.0f), 1.0f);
    EXPECT_LT(climb_rate(10.0f), -3.0f);
}

TEST(AeroplaneController, disabled_it_does_no_step_work_and_without_a_body_speed_is_zero) {
    PhysicsFixture f;
    f.world().set_gravity({0, 0, 0});
    Plane p = plane(f, {0, 100, 0}, 0.0f);
    p.root->add_component<Stick>().throttle = 1.0f;
    p.controller->set_enabled(false);
    f.seconds(1);
    EXPECT_EQ(p.body->speed(), 0.0f);
    // The stick still calls move() with full throttle in each step, yet the throttle stays at zero
    // because the disabled controller does not take it up.
    EXPECT_EQ(p.controller->throttle(), 0.0f);

    LogCapture log;
    GameObject& bare = f.scene().create_object("Bare");
    auto& c = bare.add_component<AeroplaneController>();
    f.frames(3);
    EXPECT_EQ(c.speed(), 0.0f);
    // Three frames but one message: the missing body is reported once, not in each step.
    EXPECT_EQ(log.count("AeroplaneController on Bare has no Rigidbody: speed taken as 0"), 1);
}

TEST(AeroplaneUserControl2Axis, gas_climbs_steering_banks_and_turns_right_release_levels) {
    PhysicsFixture f;
    f.ground();
    Plane p = plane(f, {0, 50, 0}, 30.0f);
    p.root->add_component<AeroplaneUserControl2Axis>();
    Input& in = f.engine.input();
    in.set_button_held("Gas", true);
    f.seconds(3);
    EXPECT_GT(p.controller->throttle(), 0.95f);
    // Holding the gas alone raises the nose to a steady climb of about 15 degrees; no pitch input
    // is given.
    EXPECT_NEAR(p.controller->pitch_angle(), 15.0f, 3.0f);
    EXPECT_GT(p.controller->altitude(), 55.0f);

    in.set_axis("Horizontal", 1.0f);
    f.seconds(1.5);
    EXPECT_GT(p.controller->roll_angle(), 20.0f);
    // The flight began along +Z, so a positive x in the forward direction means the bank has
    // turned the aeroplane to the right.
    EXPECT_GT(p.root->transform().forward().x, 0.2f);

    in.set_axis("Horizontal", 0.0f);
    f.seconds(6);
    EXPECT_LT(std::abs(p.controller->roll_angle()), 5.0f);
    EXPECT_GT(p.controller->altitude(), 55.0f);

    in.set_button_held("Gas", false);
    f.seconds(2);
    EXPECT_LT(p.controller->throttle(), 0.05f);
    EXPECT_NEAR(p.controller->pitch_angle(), 0.0f, 5.0f);
    // Releasing the gas lowers the throttle and levels the nose but is not braking: the air brakes
    // come on only with the brake button below.
    EXPECT_FALSE(p.controller->air_brakes());

    in.set_button_held("Brake", true);
    f.frames(2);
    EXPECT_TRUE(p.controller->air_brakes());
}

TEST(AeroplaneUserControl2Axis, the_brake_dives_and_a_slow_aeroplane_stalls_nose_first) {
    PhysicsFixture f;
    Plane p = plane(f, {0, 300, 0}, 35.0f);
    p.root->add_component<AeroplaneUserControl2Axis>();
    f.engine.input().set_button_held("Brake", true);
    f.seconds(2);
    EXPECT_LT(p.controller->pitch_angle(), -12.0f);
    EXPECT_LT(p.body->velocity().y, -3.0f);

    // A second world for the slow aeroplane, so the first one and its held brake cannot affect it.
    PhysicsFixture g;
    Plane slow = plane(g, {0, 300, 0}, 8.0f);
    // All inputs stay at zero, so the dropping nose is the work of the stall and not of a pitch
    // command.
    slow.root->add_component<Stick>();
    g.seconds(1);
    EXPECT_TRUE(slow.controller->stalled());
    EXPECT_LT(slow.controller->pitch_angle(), -5.0f) << "the nose drops";
}

TEST(AeroplaneAudio, mute_silences_engine_and_wind_until_the_component_runs_again) {
    PhysicsFixture f;
    Plane p = plane(f, {0, 100, 0}, 30.0f);
    auto& audio = p.root->add_component<AeroplaneAudio>();
    audio.engine_sound = clips::engine("prop");
    audio.wind_sound = clips::wind("wind");
    // Called before the first frame, when there are no sources to silence yet; it must simply do
    // nothing.
    audio.MuteSound();  // no sources yet
    f.frames(3);
    ASSERT_NE(audio.engine_source(), nullptr);
    ASSERT_NE(audio.wind_source(), nullptr);
    EXPECT_GT(audio.wind_source()->volume, 0.0f);
    audio.MuteSound();
    // Muting sets the volumes once. The component is switched off straight after, since while
    // running it would set them again in the next frame.
    audio.set_enabled(false);
    f.frames(3);
    EXPECT_EQ(audio.engine_source()->volume, 0.0f);
    EXPECT_EQ(audio.wind_source()->volume, 0.0f);
    audio.set_enabled(true);
    f.frames(1);
    EXPECT_GT(audio.engine_source()->volume, 0.0f);
    EXPECT_GT(audio.wind_source()->volume, 0.0f);
}

TEST(AeroplaneAnimators, propeller_spins_with_the_throttle_and_ailerons_follow_the_roll) {
    PhysicsFixture f;
    f.world().set_gravity({0, 0, 0});
    Plane p = plane(f, {0, 100, 0}, 30.0f);
    GameObject& prop = p.root->add_child("Propeller");
    GameObject& aileron = p.root->add_child("Aileron");
    auto& spinner = p.root->add_component<AeroplanePropellerAnimator>();
    spinner.propeller = &prop;
    auto& surfaces = p.root->add_component<AeroplaneControlSurfaceAnimator>();
    surfaces.surfaces.push_back({&aileron, ControlSurfaceType::Aileron, 30.0f});
    auto& stick = p.root->add_component<Stick>();
    f.frames(2);
    // Taken with the throttle still at zero, as the base for the comparison at full throttle.
    const float idle = spinner.current_rpm();
    stick.throttle = 1.0f;
    stick.roll = 1.0f;
    f.seconds(2);
    EXPECT_GT(spinner.current_rpm(), idle * 5.0f);
    EXPECT_NE(prop.transform().local_rotation, glm::quat(1, 0, 0, 0));
    // The aileron starts unrotated, so the angle of its local rotation is the deflection itself.
    // Full roll must reach the 30 degrees given for the surface; the direction is not checked.
    const float deflection = glm::degrees(glm::angle(aileron.transform().local_rotation));
    EXPECT_NEAR(deflection, 30.0f, 1.0f);
}

}  // namespace
}  // namespace tp::testing
