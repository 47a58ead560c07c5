/*
 * Tests a car from the player's input to its sound, on a simulated road. The first part checks how
 * axes, keys and buttons add up to one set of controls. The driving tests then hold inputs in the
 * fixture's engine, where the user control passes them to the car controller and the controller
 * works the wheels; they step frames and read speed, steering, slip and hits. The audio tests need
 * no road: they move a camera near or far and look at which sound sources exist. Each test builds
 * its own fixture, so no state passes between them.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/audio/AudioSource.h"
#include "platform/core/Input.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/vehicle/CarAudio.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarUserControl.h"
#include "platform/vehicle/VehicleInput.h"

namespace tp::testing {
namespace {

// One row of the input table: what is held, and the controls that must come of it. The expected
// values are in the order steer, throttle, hand brake.
struct InputCase {
    const char* what;
    float horizontal, vertical;
    std::vector<const char*> keys, buttons;
    VehicleControls expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InputCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.what;
}

class ReadVehicleControls : public ::testing::TestWithParam<InputCase> {};

TEST_P(ReadVehicleControls, sums_hud_axes_keys_and_buttons_clamped) {
    const InputCase& c = GetParam();
    Input in;
    in.set_axis("Horizontal", c.horizontal);
    in.set_axis("Vertical", c.vertical);
    for (const char* k : c.keys) in.set_key_held(k, true);
    for (const char* b : c.buttons) in.set_button_held(b, true);
    // The default names are used, so the keys and buttons in the table must match those defaults.
    const VehicleControls got = read_vehicle_controls(in, VehicleInputNames{});
    EXPECT_FLOAT_EQ(got.steer, c.expected.steer) << c.what;
    EXPECT_FLOAT_EQ(got.throttle, c.expected.throttle) << c.what;
    EXPECT_FLOAT_EQ(got.handbrake, c.expected.handbrake) << c.what;
}

// The sources are added and then clamped to -1..1: W with the axis up is 1 + 1, held to 1, while
// the gas axis against the brake button is 1 - 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadVehicleControls,
    ::testing::Values(InputCase{"nothing", 0, 0, {}, {}, {0, 0, 0}},
                      InputCase{"half stick right", 0.5f, 0, {}, {}, {0.5f, 0, 0}},
                      InputCase{"arrow left", 0, 0, {"Left"}, {}, {-1, 0, 0}},
                      InputCase{"D and right button", 0, 0, {"D"}, {"Right"}, {1, 0, 0}},
                      InputCase{"gas button", 0, 0, {}, {"Gas"}, {0, 1, 0}},
                      InputCase{"W and axis up", 0, 1, {"W"}, {}, {0, 1, 0}},
                      InputCase{"S", 0, 0, {"S"}, {}, {0, -1, 0}},
                      InputCase{"gas axis against brake button", 0, 1, {}, {"Brake"}, {0, 0, 0}},
                      InputCase{"space", 0, 0, {"Space"}, {}, {0, 0, 1}}));

// Plain pointers to objects in the fixture's scene, good only while that fixture lives.
struct DrivenCar {
    PhysicsFixture::Car car;
    CarController* drive = nullptr;
    CarUserControl* driver = nullptr;
};

// Puts a car just above fresh ground with its controller and user control, so that a test can
// drive it by setting the engine's input alone.
DrivenCar driven_car(PhysicsFixture& f) {
    f.ground();
    DrivenCar d;
    d.car = f.car({0, 0.3f, 0});
    d.drive = &d.car.root->add_component<CarController>();
    // The controller is handed its wheels here, in the same order as the fixture's.
    for (size_t i = 0; i < 4; ++i) d.drive->wheel_colliders[i] = d.car.wheels[i];
    d.driver = &d.car.root->add_component<CarUserControl>();
    return d;
}

TEST(CarController, gas_drives_forward_up_to_top_speed_and_the_brake_stops_then_reverses) {
    PhysicsFixture f;
    DrivenCar d = driven_car(f);
    // A low top speed, so that 8 seconds of gas are enough to reach it and hold it.
    d.drive->top_speed = 15.0f;
    d.drive->reverse_top_speed = 4.0f;
    f.engine.input().set_key_held("Up", true);
    f.seconds(8);
    EXPECT_NEAR(d.drive->current_speed(), 15.0f, 0.3f);
    EXPECT_GT(d.car.root->transform().position().z, 40.0f);
    EXPECT_GT(d.drive->revs(), 0.0f);

    f.engine.input().set_key_held("Up", false);
    f.engine.input().set_key_held("Down", true);
    float z_when_stopped = 0.0f;
    // Brakes for at most 4 seconds of 60 frames and stops looking once the car is nearly still.
    // The last z is where reversing starts from; if the car never slows, the check after the loop
    // fails.
    for (int i = 0; i < 60 * 4 && d.drive->current_speed() > 0.3f; ++i) {
        f.frames(1);
        z_when_stopped = d.car.root->transform().position().z;
    }
    EXPECT_LT(d.drive->current_speed(), 0.5f);
    // Down is still held: the key that braked the moving car now drives the stopped one backwards.
    f.seconds(5);
    EXPECT_LT(d.car.root->transform().position().z, z_when_stopped - 3.0f);  // reversing
    EXPECT_LE(d.drive->current_speed(), 4.0f + 0.2f);
}

TEST(CarController, the_hand_brake_stops_the_car_sooner_than_coasting) {
    // Each run has its own fixture and the same 3 seconds of gas, so the hand brake is the only
    // difference between the two speeds.
    auto speed_after_letting_go = [](bool handbrake) {
        PhysicsFixture f;
        DrivenCar d = driven_car(f);
        f.engine.input().set_key_held("Up", true);
        f.seconds(3);
        f.engine.input().set_key_held("Up", false);
        f.engine.input().set_key_held("Space", handbrake);
        f.seconds(1.5);
        return d.drive->current_speed();
    };
    const float coasting = speed_after_letting_go(false);
    // The coasting car must still be moving well, or there would be no 4 units/s for the hand
    // brake to take off.
    EXPECT_GT(coasting, 5.0f);
    EXPECT_LT(speed_after_letting_go(true), coasting - 4.0f);
}

TEST(CarController, steering_eases_in_narrows_with_speed_and_turns_the_car_right) {
    PhysicsFixture f;
    DrivenCar d = driven_car(f);
    f.frames(5);
    f.engine.input().set_axis("Horizontal", 1.0f);
    f.seconds(0.1);
    // Halfway through an ease of 0.2 s the angle should be near half, so the bounds of a quarter
    // and three quarters catch both a jump and a lag.
    const float early = d.drive->current_steer_angle();
    EXPECT_GT(early, 0.25f * d.drive->max_steer_angle);
    EXPECT_LT(early, 0.75f * d.drive->max_steer_angle) << "eases in over about 0.2 s";
    f.seconds(0.2);
    EXPECT_NEAR(d.drive->current_steer_angle(), d.drive->max_steer_angle, 0.5f) << "full lock standing";

    // The steering is centred while the car gains speed, so the second reading is taken at speed
    // on a straight run.
    f.engine.input().set_axis("Horizontal", 0.0f);
    f.engine.input().set_key_held("Up", true);
    f.seconds(4);
    // An assertion, because the narrower angle below means nothing if the car is slow.
    ASSERT_GT(d.drive->current_speed(), 20.0f);
    f.engine.input().set_axis("Horizontal", 1.0f);
    f.seconds(1);
    EXPECT_GT(d.drive->current_steer_angle(), 0.3f * d.drive->max_steer_angle);
    EXPECT_LT(d.drive->current_steer_angle(), 0.75f * d.drive->max_steer_angle) << "narrower at speed";
    // The car set off facing +Z, so a forward x above 0.3 is a turn of more than about 17 degrees
    // to the right.
    EXPECT_GT(d.car.root->transform().forward().x, 0.3f);
}

TEST(CarController, disabled_it_lets_go_of_the_wheels_and_ignores_input) {
    PhysicsFixture f;
    DrivenCar d = driven_car(f);
    f.engine.input().set_key_held("Up", true);
    f.engine.input().set_axis("Horizontal", -1.0f);
    f.seconds(1);
    // The wheels must be under torque first, or finding 0 afterwards would prove nothing.
    ASSERT_GT(d.car.wheels[0]->motor_torque(), 0.0f);
    d.drive->set_enabled(false);
    // No frame has run since the controller was switched off, so switching it off must itself
    // clear the wheels. They hold their own torque and steering, and would otherwise keep the last
    // values.
    for (WheelCollider* w : d.car.wheels) {
        EXPECT_EQ(w->motor_torque(), 0.0f);
        EXPECT_EQ(w->steer_angle(), 0.0f);
    }
    const float speed = d.drive->current_speed();
    f.seconds(2);  // the user control still runs, the controller does not
    for (WheelCollider* w : d.car.wheels) EXPECT_EQ(w->motor_torque(), 0.0f);
    EXPECT_LT(d.drive->current_speed(), speed);
}

TEST(CarController, without_a_rigid_body_or_after_it_is_gone_speed_is_zero_and_logged_once) {
    PhysicsFixture f;
    LogCapture log;
    GameObject& o = f.scene().create_object("Shell");
    auto& drive = o.add_component<CarController>();
    // Both reads, the move and the two frames meet the missing body, yet together they may log
    // only one line.
    EXPECT_EQ(drive.current_speed(), 0.0f);
    EXPECT_EQ(drive.current_speed(), 0.0f);
    drive.move(1, 1, 0, 0);
    f.frames(2);
    EXPECT_EQ(log.count("CarController on Shell has no Rigidbody: speed taken as 0"), 1);

    DrivenCar d = driven_car(f);  // a body that goes away later
    f.engine.input().set_key_held("Up", true);
    f.seconds(1);
    ASSERT_GT(d.drive->current_speed(), 1.0f);
    // The body goes while the gas is held. The speed must drop to 0 rather than stay at its last
    // value, and this car logs its own single line although Shell has already logged one.
    d.car.body->destroy();
    f.seconds(0.5);
    EXPECT_EQ(d.drive->current_speed(), 0.0f);
    EXPECT_EQ(log.count("CarController on Car has no Rigidbody: speed taken as 0"), 1);
}

TEST(CarController, hard_cornering_at_speed_slides_leans_the_body_and_the_hand_brake_swings_the_tail_out) {
    // The tail's angle 0.6 s into a full-lock turn at about 25 units/s, and the most slip seen.
    auto corner = [](bool handbrake) {
        PhysicsFixture f;
        DrivenCar d = driven_car(f);
        GameObject& shell = d.car.root->add_child("Shell");
        // The controller leans the parts listed here and not the root, so the roll is read from
        // the shell's local rotation.
        d.drive->body_parts = {&shell};
        f.engine.input().set_key_held("Up", true);
        // Goes by speed rather than time, so both runs enter the turn at about 25 units/s; ten
        // seconds is the limit.
        for (int i = 0; i < 60 * 10 && d.drive->current_speed() < 25.0f; ++i) f.frames(1);
        f.engine.input().set_key_held("Up", false);
        f.engine.input().set_axis("Horizontal", 1.0f);
        f.engine.input().set_key_held("Space", handbrake);
        float slip = 0.0f, roll = 0.0f;
        // 36 frames at 60 a second are the 0.6 s of the turn. Slip and roll keep their peaks,
        // while the tail's angle is taken at the end.
        for (int i = 0; i < 36; ++i) {
            f.frames(1);
            slip = std::max(slip, d.drive->slip());
            roll = std::max(roll, std::abs(glm::degrees(glm::angle(shell.transform().local_rotation))));
        }
        // The tail out: degrees between where the car points and where it travels.
        const glm::vec3 v = d.car.body->velocity(), nose = d.car.root->transform().forward();
        // Height is dropped, so only the heading on the ground counts. Rounding can push the dot
        // product of two unit vectors just past 1, where acos gives NaN, hence the clamp.
        const float tail = glm::degrees(std::acos(std::clamp(
            glm::dot(glm::normalize(glm::vec2(v.x, v.z)), glm::normalize(glm::vec2(nose.x, nose.z))), -1.0f,
            1.0f)));
        return std::array<float, 3>{tail, slip, roll};
    };
    const auto plain = corner(false);
    const auto drift = corner(true);
    EXPECT_GT(plain[1], 1.0f) << "full lock at speed slides";
    EXPECT_GT(plain[2], 2.0f) << "visible body roll";
    EXPECT_LT(plain[2], 8.0f);
    EXPECT_GT(drift[1], plain[1]) << "the hand brake breaks the rear loose";
    // Index 0 is the tail's angle: the hand brake must add more than 10 degrees to it.
    EXPECT_GT(drift[0], plain[0] + 10.0f) << "and the tail swings out";
}

TEST(CarController, scraping_a_wall_costs_speed_and_a_head_on_hit_bounces_back_a_little) {
    // Gas held, steering gently into a wall along the road; a car that lost nothing on a wall
    // before (scrape_loss 0) against ours.
    auto speed_along_the_wall = [](float scrape_loss) {
        PhysicsFixture f;
        DrivenCar d = driven_car(f);
        d.drive->scrape_loss = scrape_loss;
        // The wall's near face is at x = -1.4 + 0.2 = -1.2, close beside the car, and it runs from
        // z = -10 to 210, far enough for 2 seconds of driving.
        f.box("Wall", {-1.4f, 1.0f, 100.0f}, {0.4f, 2.0f, 220.0f});
        // The car is set down slightly above the road, so it gets a few frames to settle before it
        // is given its speed.
        f.frames(10);
        d.car.body->set_velocity({0.0f, 0.0f, 20.0f});
        f.engine.input().set_key_held("Up", true);
        f.engine.input().set_axis("Horizontal", -0.3f);
        int scraping = 0;
        for (int i = 0; i < 120; ++i) {
            f.frames(1);
            scraping += d.drive->scraping() ? 1 : 0;
        }
        // More than half of the 120 frames must touch the wall, or the two speeds would not
        // compare scraping. ASSERT cannot be used in a lambda that returns a value.
        EXPECT_GT(scraping, 60) << "it stays on the wall";
        return d.car.body->velocity().z;
    };
    EXPECT_LT(speed_along_the_wall(0.6f), speed_along_the_wall(0.0f) - 5.0f);

    PhysicsFixture f;
    DrivenCar d = driven_car(f);
    // Now head on: the wall's face is at z = 11.75, which a car at 15 units/s reaches within the
    // 60 frames. No gas is held, so the speed backwards can only come from the bounce.
    f.box("Wall", {0.0f, 1.0f, 12.0f}, {10.0f, 2.0f, 0.5f});
    f.frames(10);
    d.car.body->set_velocity({0.0f, 0.0f, 15.0f});
    float hit = 0.0f, back = 0.0f;
    for (int i = 0; i < 60; ++i) {
        f.frames(1);
        hit = std::max(hit, d.drive->impact());
        // The most negative z speed seen is the rebound. It must lie between 1.5 and 7, less than
        // half the speed of the approach.
        back = std::min(back, d.car.body->velocity().z);
    }
    EXPECT_GT(hit, 10.0f);
    EXPECT_LT(back, -1.5f) << "bounced off";
    EXPECT_GT(back, -7.0f) << "a little";
}

TEST(CarController, a_glancing_hit_on_a_wall_keeps_two_thirds_of_the_speed_and_turns_the_car_along_it) {
    struct Case {
        float angle;  // degrees between the travel and the wall
        float speed;  // units/s
    };
    for (const Case c : {Case{8, 17}, Case{15, 17}, Case{19, 17}, Case{15, 28}}) {
        SCOPED_TRACE(::testing::Message() << c.angle << " degrees at " << c.speed);
        PhysicsFixture f;
        DrivenCar d = driven_car(f);
        // The near face is at x = 3.8. The wall runs along Z, so a car lined up with it has a
        // heading of 0.
        f.box("Wall", {4.0f, 1.0f, 100.0f}, {0.4f, 2.0f, 260.0f});  // along the road, on the right
        d.car.root->transform().set_euler_angles({0.0f, c.angle, 0.0f});
        f.frames(10);
        const float a = glm::radians(c.angle);
        // The speed points where the nose does: 15 degrees at 17 units/s is about 4.4 towards the
        // wall and 16.4 along it.
        d.car.body->set_velocity(glm::vec3(std::sin(a), 0.0f, std::cos(a)) * c.speed);
        // Counted after settling, so a contact from the car being set down cannot pass for the
        // wall.
        const unsigned hits = d.drive->hits();
        for (int i = 0; i < 120 && d.drive->hits() == hits; ++i) f.frames(1);
        ASSERT_GT(d.drive->hits(), hits) << "it reached the wall";
        // Half a second for the car to swing round. No gas is held, so the engine cannot win back
        // what the hit cost.
        f.frames(30);
        const glm::vec3 v = d.car.body->velocity();
        // At 17 units/s at least 11.3 must be left, measured over the ground without the height.
        EXPECT_GE(glm::length(glm::vec2(v.x, v.z)), c.speed * 2.0f / 3.0f) << "at most a third lost";
        const glm::vec3 nose = d.car.root->transform().forward();
        EXPECT_LT(std::abs(glm::degrees(std::atan2(nose.x, nose.z))), 4.0f) << "nose along the wall";
        // The wall is on the +X side, so a positive x speed would be pressing into it.
        EXPECT_LE(v.x, 0.5f) << "not pressed into it";
    }
}

struct AudibleCar {
    GameObject* car = nullptr;
    GameObject* camera = nullptr;
    CarAudio* audio = nullptr;
};

// The car has a controller but no body, so it stands idle. The four clips are the ones the sources
// are made for, and the camera's distance is judged against the roll-off of 100.
AudibleCar audible_car(PhysicsFixture& f) {
    AudibleCar a;
    a.car = &f.scene().create_object("Car");
    a.car->add_component<CarController>();
    a.audio = &a.car->add_component<CarAudio>();
    a.audio->low_accel_clip = clips::engine("low_accel");
    a.audio->high_accel_clip = clips::engine("high_accel", 110.0f);
    a.audio->low_decel_clip = clips::engine("low_decel");
    a.audio->high_decel_clip = clips::engine("high_decel", 110.0f);
    a.audio->max_rolloff_distance = 100.0f;
    a.camera = &f.scene().create_object("Camera");
    a.audio->camera = a.camera;
    return a;
}

// Looked up afresh on each call, because the sources come and go with the camera's distance.
std::vector<AudioSource*> sources(const GameObject& o) {
    std::vector<AudioSource*> out;
    o.get_components_in_children(out);
    return out;
}

TEST(CarAudio, sources_exist_only_while_the_camera_is_within_roll_off) {
    PhysicsFixture f;
    AudibleCar a = audible_car(f);
    // The car is at the origin, so the camera's z is its distance: 150 is outside the roll-off, 50
    // inside, and 101 just past it.
    a.camera->transform().local_position = {0, 0, 150};
    f.frames(3);
    EXPECT_FALSE(a.audio->sounds_running());
    EXPECT_TRUE(sources(*a.car).empty());

    a.camera->transform().local_position = {0, 0, 50};
    f.frames(2);
    ASSERT_TRUE(a.audio->sounds_running());
    // One source for each of the four clips, all looping together; the mix is made by their
    // volumes.
    ASSERT_EQ(sources(*a.car).size(), 4u);
    for (AudioSource* s : sources(*a.car)) {
        EXPECT_TRUE(s->is_playing());
        EXPECT_TRUE(s->loop);
    }
    EXPECT_GT(a.audio->low_decel_source()->volume, 0.0f);  // idle: low revs, off throttle

    a.camera->transform().local_position = {0, 0, 101};
    f.frames(2);
    EXPECT_FALSE(a.audio->sounds_running());
    // Out of range, the sources are removed and not merely stopped.
    EXPECT_TRUE(sources(*a.car).empty());
}

TEST(CarAudio, mute_silences_every_source_until_the_component_runs_again) {
    PhysicsFixture f;
    AudibleCar a = audible_car(f);
    // Called before any source exists, it must do no harm, and it must not keep the sound from
    // starting in the frames that follow.
    a.audio->MuteSound();  // nothing to mute yet
    f.frames(2);
    ASSERT_TRUE(a.audio->sounds_running());
    a.audio->MuteSound();
    // Muting sets the volumes only once. The component is switched off as well, since its next
    // update would raise them again.
    a.audio->set_enabled(false);
    f.frames(5);
    for (AudioSource* s : sources(*a.car)) {
        EXPECT_EQ(s->volume, 0.0f);
        EXPECT_TRUE(s->is_playing());  // silent, still playing
    }
    a.audio->set_enabled(true);
    f.frames(2);
    EXPECT_GT(a.audio->low_decel_source()->volume, 0.0f);
}

TEST(CarAudio, without_a_camera_it_stays_silent_and_says_so_once) {
    PhysicsFixture f;
    LogCapture log;
    AudibleCar a = audible_car(f);
    a.audio->camera = nullptr;
    // Five frames without a camera must give one log line between them, not one a frame.
    f.frames(5);
    EXPECT_FALSE(a.audio->sounds_running());
    EXPECT_EQ(log.count("CarAudio on Car has no camera: engine sound off"), 1);
}

}  // namespace
}  // namespace tp::testing
