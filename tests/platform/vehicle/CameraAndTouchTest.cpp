/*
 * Runs the follow camera and the on-screen steering controls in a physics fixture and checks what
 * they do as simulated time passes. The camera tests move or bank a target, let frames run, and
 * then read the rig's position and the pose of the camera beneath it. The control tests hold
 * buttons or push the stick and read the resulting axis back from the engine's input. A change
 * needs at least one frame before its effect can be read, except that switching the steering
 * object off clears its axis at once.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AutoCam.h"
#include "platform/vehicle/TouchInput.h"

namespace tp::testing {
namespace {

TEST(AutoCam, glides_to_its_target_and_turns_to_its_heading_until_the_target_is_cleared) {
    PhysicsFixture f;
    GameObject& car = f.scene().create_object("Player");
    car.transform().local_position = {10, 0, 20};
    car.transform().set_euler_angles({0, 90, 0});  // facing +X
    GameObject& rig = f.scene().create_object("MainCamera");
    auto& cam = rig.add_component<AutoCam>();
    f.seconds(1);
    EXPECT_EQ(rig.transform().position(), glm::vec3(0.0f));  // no target, no move

    cam.set_target(&car.transform());
    f.seconds(0.2);
    // The rig starts at the origin, about 22 units from the car, so a jump would already have
    // brought this close to 0.
    const float early = glm::length(rig.transform().position() - car.transform().position());
    EXPECT_GT(early, 1.0f);  // glides, does not jump
    f.seconds(5);
    EXPECT_LT(glm::length(rig.transform().position() - car.transform().position()), 0.01f);
    EXPECT_GT(rig.transform().forward().x, 0.95f);

    // The target is cleared before the car moves away. The rig had settled near x = 10, so staying
    // below 11 shows that it no longer follows.
    cam.set_target(nullptr);
    car.transform().local_position = {100, 0, 0};
    f.seconds(1);
    EXPECT_LT(rig.transform().position().x, 11.0f);
}

TEST(AutoCam, pulls_back_with_speed_and_over_a_flying_target_rises_looks_down_and_rolls_with_the_bank) {
    PhysicsFixture f;
    // Without gravity the body stays at height 50 with no ground under it.
    f.world().set_gravity({0, 0, 0});
    GameObject& car = f.body("Player", {0, 50, 0}, {2, 1, 4}, 1000.0f);
    auto& plane = car.add_component<AeroplaneController>();
    // Switched off, the aeroplane part must not count as flying: the first half of the test
    // expects the camera's behaviour for a car on the road.
    plane.set_enabled(false);
    GameObject& rig = f.scene().create_object("MainCamera");
    auto& follow = rig.add_component<AutoCam>();
    GameObject& cam = rig.add_child("FollowCamera");
    cam.transform().local_position = {0, 3.6f, -9.5f};
    cam.transform().set_local_euler_angles({12, 0, 0});
    cam.add_component<Camera>();
    follow.camera = &cam.transform();
    follow.set_target(&car.transform());
    f.seconds(1);
    EXPECT_NEAR(cam.transform().local_position.z, -9.5f, 0.01f) << "standing: where the scene put it";

    car.get_component<Rigidbody>()->set_velocity({0, 0, 40});
    f.seconds(1);
    // The scene's distance is 9.5, so at 40 units/s the camera may fall back by 1 to 2 units more.
    EXPECT_LT(cam.transform().local_position.z, -10.5f) << "a little farther back at speed";
    EXPECT_GT(cam.transform().local_position.z, -11.5f) << "and not so far that the car shrinks";
    EXPECT_GT(cam.get_component<Camera>()->field_of_view, 63.0f);
    EXPECT_LE(glm::length(rig.transform().position() - car.transform().position()), follow.max_lag + 0.01f)
        << "the rig keeps up with the car";

    plane.set_enabled(true);
    car.transform().set_rotation(
        glm::angleAxis(glm::radians(-40.0f), glm::vec3(0, 0, 1)));  // right wing down
    car.get_component<Rigidbody>()->set_angular_velocity({0, 0, 0});
    // With no spin and no roll rate, the 40 degree bank lasts through the 3 seconds the camera is
    // given to settle.
    plane.roll_rate = 0.0f;  // hold the bank
    f.seconds(3);
    // The scene put the camera 3.6 up and tilted 12 degrees down, so both bounds lie well beyond
    // that pose.
    EXPECT_GT(cam.transform().local_position.y, 7.0f) << "up over the city";
    EXPECT_GT(glm::degrees(glm::pitch(cam.transform().local_rotation)), 18.0f) << "looking down on it";
    EXPECT_GT(std::abs(glm::degrees(glm::roll(cam.transform().local_rotation))), 5.0f)
        << "rolling with the bank";
}

TEST(VirtualAxis, held_hud_buttons_drive_the_axis_and_an_idle_axis_is_left_alone) {
    PhysicsFixture f;
    Input& in = f.engine.input();
    GameObject& hud = f.scene().create_object("Steer");
    auto& axis = hud.add_component<VirtualAxis>();
    axis.positive_button = "Right";
    axis.negative_button = "Left";
    f.frames(1);

    // No button is held, so the component must not write the axis. If it wrote 0 each frame, it
    // would wipe out the host's value.
    in.set_axis("Horizontal", 0.7f);  // the host's keyboard mapping
    f.frames(3);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.7f);

    in.set_button_held("Left", true);
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f);
    // Opposite buttons held together cancel out: 1 - 1 = 0.
    in.set_button_held("Right", true);
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
    in.set_button_held("Left", false);
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    // Letting go of the last button writes 0. The 0.7 from before does not come back.
    in.set_button_held("Right", false);
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);

    axis.sensitivity = 3.0f;  // ramps over a third of a second
    in.set_button_held("Right", true);
    // Six frames at 60 a second are 0.1 s, and 0.1 * 3 = 0.3. Twenty more would pass 1, where the
    // ramp stops.
    f.frames(6);
    EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-4f);
    f.frames(20);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    // Right is still held and no frame runs before the check, so switching off must itself reset
    // the axis, or the car would go on steering.
    hud.set_active(false);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
}

TEST(VirtualJoystick, stick_offset_becomes_the_axis_clamped_to_the_rim) {
    PhysicsFixture f;
    Input& in = f.engine.input();
    GameObject& hud = f.scene().create_object("Joystick");
    auto& stick = hud.add_component<VirtualJoystick>();
    stick.radius = 100.0f;
    f.frames(1);
    // 50 of a radius of 100 gives 0.5. The -300 below would give -3 and is clamped to -1.
    stick.set_offset({50, 0});
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);  // the car's stick only steers
    stick.set_offset({-300, 0});
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f);
    stick.release();
    f.frames(1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace tp::testing
