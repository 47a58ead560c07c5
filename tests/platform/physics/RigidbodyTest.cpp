/*
 * Drives single bodies through PhysicsFixture and checks how Rigidbody settings act on motion:
 * gravity, drag, constraints, mass, kinematic mode, hiding and destroying. The usual pattern is to
 * change a setting, run some simulated time and compare the pose or velocity with a value worked
 * out by hand. Some checks come straight after a setter, before any step, because the setter
 * itself has to leave the velocity right. The last tests look at a whole scene: a world that ends
 * under a body which outlives it, and two identical runs compared exactly.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsFixture.h"

namespace tp::testing {
namespace {

TEST(Rigidbody, falls_onto_static_ground_and_rests_there_with_its_transform) {
    PhysicsFixture f;
    f.ground();
    GameObject& crate = f.body("Crate", {0, 5, 0});
    // Looks at the crate once in mid-air, so that a body which jumped straight to its resting
    // place would not pass. The final 0.5 is half the crate's height above a road whose top is at
    // 0.
    f.seconds(0.5);
    const float mid_fall = crate.transform().position().y;
    EXPECT_LT(mid_fall, 4.0f);
    EXPECT_GT(mid_fall, 0.5f);
    f.seconds(3);
    auto& rb = *crate.get_component<Rigidbody>();
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(rb.speed(), 0.05f);
}

// One pair of linear and angular drag. They differ in all but the first case, so mixing up the two
// would show.
struct DragCase {
    float drag;
    float angular_drag;
};
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << "drag " << c.drag << ", angular " << c.angular_drag;
}

class RigidbodyDrag : public ::testing::TestWithParam<DragCase> {};

// With a step of 0.02 and drag 1, each step divides the velocity by 1.02, which leaves 10 /
// 1.02^50 = 3.715 after one second. Multiplying by 1 - 0.02 each step instead would give 3.642,
// which is outside the tolerance of 0.01. The factor stays between 0 and 1 for any drag that is
// not negative, so strong drag cannot turn the motion around.
TEST_P(RigidbodyDrag, each_step_keeps_one_over_one_plus_dt_times_drag_of_the_velocity) {
    PhysicsFixture f;
    GameObject& o = f.body("Puck", {0, 10, 0});
    auto& rb = *o.get_component<Rigidbody>();
    // Drag must be the only thing that changes the velocity, and without a fall the puck also
    // meets nothing.
    rb.set_use_gravity(false);
    rb.set_drag(GetParam().drag);
    rb.set_angular_drag(GetParam().angular_drag);
    rb.set_velocity({10, 0, 0});
    rb.set_angular_velocity({0, 2, 0});
    f.seconds(1);  // 50 steps
    const double keep = std::pow(1.0 / (1.0 + 0.02 * GetParam().drag), 50.0);
    const double keep_angular = std::pow(1.0 / (1.0 + 0.02 * GetParam().angular_drag), 50.0);
    EXPECT_NEAR(rb.velocity().x, 10.0 * keep, 1e-3 * 10.0);
    EXPECT_NEAR(rb.angular_velocity().y, 2.0 * keep_angular, 1e-3 * 2.0);
}

INSTANTIATE_TEST_SUITE_P(Values, RigidbodyDrag,
                         ::testing::Values(DragCase{0.0f, 0.0f}, DragCase{0.1f, 0.05f}, DragCase{1.0f, 2.0f},
                                           DragCase{5.0f, 10.0f}));

TEST(Rigidbody, constraints_freeze_axes_and_releasing_starts_from_rest) {
    PhysicsFixture f;
    GameObject& o = f.body("Car", {0, 50, 0});
    auto& rb = *o.get_component<Rigidbody>();
    rb.set_velocity({3, 0, 0});
    f.seconds(0.5);
    rb.set_constraints(RigidbodyConstraints::FreezeAll);
    // Read before any step: freezing clears the velocity at once.
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    const glm::vec3 held = o.transform().position();
    rb.add_force({100, 100, 100});
    f.seconds(1);
    // Compared exactly, so even a tiny drift caused by the force or by gravity fails.
    EXPECT_EQ(o.transform().position(), held);

    rb.set_constraints(RigidbodyConstraints::FreezePositionY);
    // Only the 2 along x may take effect: one second moves the body 2 units while its height stays
    // put.
    rb.set_velocity({2, 5, 0});
    f.seconds(1);
    EXPECT_FLOAT_EQ(o.transform().position().y, held.y);
    EXPECT_NEAR(o.transform().position().x, held.x + 2.0f, 0.05f);

    rb.set_constraints(RigidbodyConstraints::None);
    f.seconds(1);
    // Had the blocked upward 5 been kept until now, it would roughly cancel one second of falling.
    // A drop of more than 3 shows that the fall began from rest.
    EXPECT_LT(o.transform().position().y, held.y - 3.0f);  // falls again
}

TEST(Rigidbody, moving_the_transform_from_code_teleports_and_keeps_the_velocity) {
    PhysicsFixture f;
    GameObject& o = f.body("Car", {0, 10, 0});
    auto& rb = *o.get_component<Rigidbody>();
    rb.set_use_gravity(false);
    rb.set_velocity({0, 0, 5});
    f.seconds(1);
    // Sets z back to 0 after the body has already travelled 5. One more second at 5 units/s brings
    // z to 5 again, where a body that ignored the move would be at 10.
    o.transform().set_position({100, 20, 0});
    f.seconds(1);
    EXPECT_NEAR(o.transform().position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(o.transform().position().z, 5.0f, 0.05f);
    EXPECT_NEAR(rb.velocity().z, 5.0f, 1e-3f);
}

TEST(Rigidbody, kinematic_body_follows_its_transform_and_pushes_dynamic_ones) {
    PhysicsFixture f;
    f.ground();
    GameObject& pusher = f.body("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 10.0f);
    auto& k = *pusher.get_component<Rigidbody>();
    k.set_kinematic(true);
    GameObject& crate = f.body("Crate", {0, 0.5f, 0});
    f.seconds(0.5);
    // The pusher goes 6 units in small moves with a frame after each, so it meets the crate on the
    // way instead of landing beyond it. The faces are 2 apart at first and touch after 40 moves.
    // The pusher ends at x = 3 with the crate ahead of it.
    for (int i = 0; i < 120; ++i) {
        pusher.transform().translate({0.05f, 0, 0});
        f.frames(1);
    }
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f);  // no gravity on a kinematic body
    EXPECT_GT(crate.transform().position().x, 2.0f);
    k.set_kinematic(false);
    pusher.transform().set_position({-10, 5, 0});
    f.seconds(2);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 0.05f);  // dynamic again: it fell
}

// The velocity is kept, not the momentum: going from 1200 to 1 with the momentum preserved would
// give 36000 units/s. It is checked right after the call and again after some frames, in case the
// next step brings the old momentum back.
TEST(Rigidbody, mass_change_in_motion_keeps_the_velocity) {
    PhysicsFixture f;
    GameObject& o = f.body("Car", {0, 100, 0}, {1, 1, 1}, 1200.0f);
    auto& rb = *o.get_component<Rigidbody>();
    rb.set_use_gravity(false);
    rb.set_velocity({0, 0, 30});
    f.frames(3);
    rb.set_mass(1.0f);
    EXPECT_NEAR(rb.velocity().z, 30.0f, 1e-4f);
    f.frames(3);
    EXPECT_NEAR(rb.speed(), 30.0f, 1e-3f);
}

TEST(Rigidbody, a_mass_of_zero_or_less_is_logged_and_ignored) {
    PhysicsFixture f;
    LogCapture log;
    GameObject& o = f.body("Car", {0, 0, 0}, {1, 1, 1}, 5.0f);
    auto& rb = *o.get_component<Rigidbody>();
    rb.set_mass(0.0f);
    rb.set_mass(-3.0f);
    // NaN compares false with everything, so a test for mass <= 0 would let it through. The check
    // has to ask whether the mass is above 0.
    rb.set_mass(NAN);
    EXPECT_EQ(rb.mass(), 5.0f);
    // One line for each refused value, and nothing else logged.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains_part("mass must be above 0"));
}

TEST(Rigidbody, hidden_body_stops_and_destroyed_body_leaves_the_world) {
    PhysicsFixture f;
    GameObject& a = f.body("A", {0, 50, 0});
    GameObject& b = f.body("B", {5, 50, 0});
    f.frames(1);
    EXPECT_EQ(f.world().body_count(), 2u);
    a.set_active(false);
    const float hidden_y = a.transform().position().y;
    f.seconds(1);
    EXPECT_EQ(a.transform().position().y, hidden_y);
    // A hidden body is not counted, although its object still exists and comes back below.
    EXPECT_EQ(f.world().body_count(), 1u);
    a.set_active(true);
    f.seconds(0.5);
    EXPECT_LT(a.transform().position().y, hidden_y - 0.5f);

    b.destroy();
    // The count is read after a frame has run, and b is not touched again once it is destroyed.
    f.frames(1);
    EXPECT_EQ(f.world().body_count(), 1u);
    f.seconds(0.5);  // steps on without it
}

// Uses an Engine of its own because the scene change is the subject. Keeper and Ground are given
// no positions, so they start in the same place, and the keeper is in contact with an object that
// goes away with scene a.
TEST(Rigidbody, world_dies_with_its_scene_even_under_a_surviving_body) {
    Engine engine;
    engine.scenes().register_scene({0, "a", {[](Scene& s) {
                                        GameObject& keep = s.create_object("Keeper");
                                        keep.add_component<BoxCollider>();
                                        keep.add_component<Rigidbody>();
                                        GameObject& ground = s.create_object("Ground");
                                        ground.add_component<BoxCollider>().size = {50, 1, 50};
                                    }}});
    engine.scenes().register_scene({1, "b", {}});
    engine.scenes().load_now(0);
    engine.step(1.0 / 60.0);
    GameObject* keeper = engine.scenes().active()->find("Keeper");
    ASSERT_NE(keeper, nullptr);
    keeper->dont_destroy_on_load();
    engine.scenes().load_scene(1);
    // The steps carry out the load and then go on with the keeper's Rigidbody still alive after
    // its world has gone. Scene b builds nothing, and the keeper must not bring a PhysicsWorld
    // into it.
    for (int i = 0; i < 30; ++i) engine.step(1.0 / 60.0);
    EXPECT_EQ(engine.scenes().active()->name(), "b");
    EXPECT_EQ(engine.scenes().active()->system<PhysicsWorld>(), nullptr);
}

// Each run builds a fixture of its own, so nothing carries over from the first to the second. The
// poses are compared without a tolerance, since any difference at all means that the result
// depends on something other than the inputs.
TEST(Rigidbody, same_inputs_give_the_same_poses) {
    auto run = [] {
        PhysicsFixture f;
        f.ground();
        auto car = f.car({0, 0.5f, 0});
        for (auto* w : car.wheels) w->set_motor_torque(400.0f);
        car.wheels[0]->set_steer_angle(12.0f);
        car.wheels[1]->set_steer_angle(12.0f);
        for (int i = 0; i < 5; ++i) f.body("Crate" + std::to_string(i), {2.0f * static_cast<float>(i), 3, 8});
        f.seconds(4);
        return std::pair(car.root->transform().position(), car.root->transform().rotation());
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

}  // namespace
}  // namespace tp::testing
