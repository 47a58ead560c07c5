// Transform: position, rotation and scale of a GameObject relative to its parent, with world-space
// accessors. Rotation is kept as a quaternion; Euler angles (degrees, pitch X, yaw Y, roll Z) are
// derived. Parent/child links mirror the GameObject tree.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tp {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& game_object() const { return owner_; }
    Transform* parent() const;

    glm::vec3 local_position{0.0f};
    glm::quat local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale{1.0f};

    glm::vec3 local_euler_angles() const;
    void set_local_euler_angles(glm::vec3 degrees);

    glm::vec3 position() const;
    void set_position(glm::vec3 world);
    glm::quat rotation() const;
    void set_rotation(glm::quat world);
    glm::vec3 euler_angles() const;
    void set_euler_angles(glm::vec3 degrees);
    // set_position and set_rotation in one walk up the parents (what a per-frame pose wants).
    void set_pose(glm::vec3 world_position, glm::quat world_rotation);

    glm::mat4 local_matrix() const;
    glm::mat4 world_matrix() const;

    glm::vec3 forward() const;  // +Z in world space
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y

    void rotate(glm::vec3 euler_degrees);  // local-space rotation, applied after the current one
    void translate(glm::vec3 world_delta) { set_position(position() + world_delta); }

private:
    GameObject& owner_;
};

glm::vec3 euler_from_quat(glm::quat q);      // degrees, each in [0, 360)
glm::quat quat_from_euler(glm::vec3 degrees);  // Z, then X, then Y

}  // namespace tp
