/*
 * Builds small scenes with PhysicsFixture, lets them run for some simulated time and checks where
 * bodies rest, what a downward ray hits and what was logged. Between them the tests cover a
 * collider's ways of taking part: standing alone as a static shape, joining the Rigidbody above
 * it, acting as a trigger, or being left out because its mesh is unusable. Bodies need time to
 * settle before their heights mean anything, so nearly every check follows a run of seconds or
 * frames.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/SphereCollider.h"

namespace tp::testing {
namespace {

// A flat 20 x 20 square at the object's own height, made of two triangles that share the diagonal
// x = z. Both are wound so that their normals point up: for 0, 2, 1 the cross product of the edges
// is (0, 400, 0). The reference returned lets a test move the object or spoil the indices.
MeshCollider& floor_mesh(PhysicsFixture& f, const std::string& name) {
    GameObject& o = f.scene().create_object(name);
    auto& m = o.add_component<MeshCollider>();
    m.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// The crate comes down on the diagonal shared by the two triangles, the ball on the first triangle
// and the ray on the second, so a hole in either one shows. Both bodies reach 0.5 below their
// centres and so rest at 2 + 0.5. The floor has no body, hence the null rigidbody in the hit.
TEST(Collider, mesh_floor_holds_bodies_and_answers_rays) {
    PhysicsFixture f;
    floor_mesh(f, "Bridge").game_object().transform().local_position = {0, 2, 0};
    GameObject& crate = f.body("Crate", {0, 5, 0});
    GameObject& ball = f.scene().create_object("Ball");
    ball.transform().local_position = {4, 5, 0};
    ball.add_component<SphereCollider>().radius = 0.5f;
    ball.add_component<Rigidbody>();
    f.seconds(3);
    EXPECT_NEAR(crate.transform().position().y, 2.5f, 0.05f);
    EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.05f);
    auto hit = f.world().raycast({-5, 10, 3}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, "Bridge");
    EXPECT_NEAR(hit->point.y, 2.0f, 1e-4f);
    EXPECT_EQ(hit->rigidbody, nullptr);
}

// One way to spoil the indices of floor_mesh, with the exact log line it must produce.
struct BadMesh {
    const char* what;
    std::vector<uint32_t> indices;
    const char* line;
};
// GoogleTest finds this by argument-dependent lookup and prints it for the parameter, so it has to
// stay in the namespace of BadMesh.
void PrintTo(const BadMesh& m, std::ostream* os) {
    *os << m.what;
}

class BadMeshCollider : public ::testing::TestWithParam<BadMesh> {};

// Two lines are expected once each: the reason from the mesh, and the statement that the collider
// has no usable shape. A working floor would have stopped the crate at 0.5, so ending below -1
// proves that nothing was there.
TEST_P(BadMeshCollider, is_logged_and_takes_no_part) {
    PhysicsFixture f;
    LogCapture log;
    MeshCollider& m = floor_mesh(f, "Broken");
    m.indices = GetParam().indices;
    m.refresh();
    GameObject& crate = f.body("Crate", {0, 3, 0});
    f.seconds(1);
    f.body("Other", {30, 3, 0});  // re-sorting the world does not repeat the complaint
    f.frames(2);
    EXPECT_EQ(log.count(GetParam().line), 1) << GetParam().what;
    EXPECT_EQ(log.count("Collider on Broken has no usable shape"), 1) << GetParam().what;
    EXPECT_LT(crate.transform().position().y, -1.0f);  // fell through
}

// Four indices are not a multiple of three. An empty list is, yet it is refused with the same
// line. Index 9 is out of range because the floor has only vertices 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshCollider,
    ::testing::Values(
        BadMesh{"not threes", {0, 1, 2, 3}, "MeshCollider on Broken: indices must come in threes"},
        BadMesh{"no triangles", {}, "MeshCollider on Broken: indices must come in threes"},
        BadMesh{"index past the end", {0, 1, 9}, "MeshCollider on Broken: an index names no vertex"}));

// The cart has no collider of its own, so it can only stand on the road through its children.
TEST(Collider, colliders_on_children_join_their_body_and_move_with_it) {
    PhysicsFixture f;
    f.ground();
    GameObject& cart = f.scene().create_object("Cart");
    cart.transform().local_position = {0, 3, 0};
    cart.add_component<Rigidbody>();
    GameObject& leg = cart.add_child("Leg");
    leg.transform().local_position = {0, -1, 0};
    leg.add_component<BoxCollider>().size = {2, 0.5f, 2};
    f.seconds(3);
    // Resting on the child's box: origin 1 above the box centre, which sits 0.25 over the road.
    EXPECT_NEAR(cart.transform().position().y, 1.25f, 0.05f);
    EXPECT_NEAR(leg.transform().position().y, 0.25f, 0.05f);
    EXPECT_EQ(f.world().static_count(), 1u);  // only the road stands on its own

    // Added once the cart has come to rest, so a collider must also be able to join a body that
    // already exists.
    GameObject& flag = cart.add_child("Flag");
    flag.transform().local_position = {3, 0, 0};
    flag.add_component<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    f.frames(2);
    for (auto [x, name] : {std::pair{0.0f, "Leg"}, std::pair{3.0f, "Flag"}}) {
        auto hit = f.world().raycast({x, 10, 0}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit.has_value());
        // For a collider under a body the hit's object is the one with the Rigidbody, while the
        // hit's collider still tells which child was struck.
        EXPECT_EQ(hit->object, &cart);
        ASSERT_NE(hit->collider, nullptr);
        EXPECT_EQ(hit->collider->game_object().name, name);
    }
}

// After 0.3 s the cart is still falling from 3, so it is left hanging in the air. Its height is
// read half a second after the removal and must then stay exactly the same. The static count of 2
// is the road and the leg, and with no body above it the leg itself is now the hit's object.
TEST(Collider, removing_only_the_rigid_body_leaves_its_colliders_standing_static) {
    PhysicsFixture f;
    f.ground();
    GameObject& cart = f.scene().create_object("Cart");
    cart.transform().local_position = {0, 3, 0};
    auto& rb = cart.add_component<Rigidbody>();
    cart.add_child("Leg").add_component<BoxCollider>();
    f.seconds(0.3);
    rb.destroy();
    f.seconds(0.5);
    const float y = cart.transform().position().y;
    f.seconds(1);
    EXPECT_EQ(cart.transform().position().y, y);
    EXPECT_EQ(f.world().body_count(), 0u);
    EXPECT_EQ(f.world().static_count(), 2u);
    auto hit = f.world().raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name, "Leg");
}

TEST(Collider, a_moving_static_trigger_follows_its_transform) {
    PhysicsFixture f;
    std::vector<std::string> seen;
    struct Watch : Component {
        // A local class cannot use the test's local variables, so the list is handed in by
        // pointer.
        std::vector<std::string>* seen = nullptr;
        void on_trigger_enter(GameObject& other) override { seen->push_back(other.name); }
    };
    f.ground();
    f.body("Crate", {0, 0.5f, 0});
    GameObject& gate = f.box("Gate", {20, 0.5f, 0}, {2, 2, 2}, /*trigger=*/true);
    gate.get_component<BoxCollider>()->moves = true;
    gate.add_component<Watch>().seen = &seen;
    f.seconds(3);  // the crate is asleep by now
    EXPECT_TRUE(seen.empty());
    // The gate is 2 wide and the crate 1, so they meet once the gate's centre is within 1.5 of the
    // crate: (20 - 1.5) / 0.5 = 37 moves, well inside the 60 allowed. The gate's underside lies at
    // -0.5, below the road's top, yet only the crate may be reported.
    for (int i = 0; i < 60 && seen.empty(); ++i) {
        gate.transform().translate({-0.5f, 0, 0});
        f.frames(1);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"Crate"});
}

TEST(Collider, a_moving_static_solid_pushes_a_sleeping_body) {
    PhysicsFixture f;
    f.ground();
    GameObject& crate = f.body("Crate", {0, 0.5f, 0});
    GameObject& wall = f.box("Wall", {-3, 1, 0}, {1, 2, 4});
    wall.get_component<BoxCollider>()->moves = true;
    f.seconds(3);  // asleep
    // The wall's face starts at -2.5 and the crate's at -0.5, so they touch after 40 moves of
    // 0.05. The whole push is 6 units and ends with the wall's face at 3.5, so a crate that was
    // woken and shoved is well past 2.
    for (int i = 0; i < 120; ++i) {
        wall.transform().translate({0.05f, 0, 0});
        f.frames(1);
    }
    EXPECT_GT(crate.transform().position().x, 2.0f);
}

}  // namespace
}  // namespace tp::testing
