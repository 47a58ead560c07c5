/*
 * Compares two ways to the same world transform: the positions and rotations a transform reads and
 * writes, and the world matrix of the same object. A chain of three objects with turned and
 * unevenly scaled parents makes a wrong order of scale, rotation and translation show up in the
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

using tp::GameObject;

void expect_near(glm::vec3 a, glm::vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Three levels with rotations and uneven scales: world position and its inverse agree with the
// world matrix, and a world position written comes back as written.
TEST(Transform, world_position_agrees_with_the_world_matrix_under_rotated_scaled_parents) {
    tp::Engine engine;
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr;
    engine.scenes().register_scene({1, "Test", {[&](tp::Scene& s) {
                                        root = &s.create_object("root");
                                        mid = &root->add_child("mid");
                                        leaf = &mid->add_child("leaf");
                                    }}});
    engine.scenes().load_now(1);
    root->transform().local_position = {3, -1, 2};
    root->transform().set_local_euler_angles({10, 40, -5});
    // Uneven scale above a rotated child shears the world matrix, so one accumulated scale and one
    // rotation could not reproduce the position that the matrix gives.
    root->transform().local_scale = {2, 1, 0.5f};
    mid->transform().local_position = {0.5f, 4, -3};
    mid->transform().set_local_euler_angles({-30, 15, 70});
    mid->transform().local_scale = {1, 3, 1.5f};
    leaf->transform().local_position = {1, 2, 3};

    const glm::vec3 from_matrix = glm::vec3(leaf->transform().world_matrix() * glm::vec4(0, 0, 0, 1));
    expect_near(leaf->transform().position(), from_matrix, "position()");

    const glm::vec3 target{-7, 5, 11};
    leaf->transform().set_position(target);
    expect_near(leaf->transform().position(), target, "set_position then position");
    // The parent's inverse matrix takes the world target into the parent's space, which is where
    // local_position is measured.
    const glm::vec3 local = glm::vec3(glm::inverse(mid->transform().world_matrix()) * glm::vec4(target, 1));
    expect_near(leaf->transform().local_position, local, "local part of set_position");

    // A sibling of the leaf under the same parent, so equal world poses must give equal local
    // values and can be compared directly.
    GameObject& other = mid->add_child("other");
    const glm::quat turn = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, -1)));
    other.transform().set_pose(target, turn);
    expect_near(other.transform().local_position, leaf->transform().local_position, "set_pose's position");
    leaf->transform().set_rotation(turn);
    const glm::quat a = other.transform().local_rotation, b = leaf->transform().local_rotation;
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
    // its absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "set_pose's rotation is set_rotation's";

    // The scale is a plain field, written after positions and matrices have already been read, so
    // an answer remembered from before this write would show here.
    root->transform().local_scale = {1, 1, 1};
    expect_near(mid->transform().position(), glm::vec3(mid->transform().world_matrix()[3]),
                "after a parent's scale changes");
}

}  // namespace
