/*
 * Converts between an object's local position, rotation and scale and world space by walking the
 * chain of parents on each call. Nothing is cached, so local fields can be written directly, and
 * the cost grows with depth. Reading applies parents from the object outward, while writing undoes
 * them from the root inward.
 */
#include "platform/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace tp {
namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // -90 becomes 270. A tiny negative angle such as -0.00005 would land just under 360, so it is
    // snapped to 0.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

glm::quat quat_from_euler(glm::vec3 d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 euler_from_quat(glm::quat q) {
    // Inverse of Y * X * Z.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes the column first. In Y * X * Z the third column is (sin y cos x, -sin x, cos y
    // cos x), which yields x here and y below.
    const float sx = -m[2][1];
    float x, y, z;
    // Past about 89.2 degrees of pitch cos x nearly vanishes, and yaw and roll turn about the same
    // axis. The other branch snaps x to 90 or -90, sets z to 0 and puts the whole turn into y.
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::local_euler_angles() const { return euler_from_quat(local_rotation); }
void Transform::set_local_euler_angles(glm::vec3 degrees) { local_rotation = quat_from_euler(degrees); }

glm::mat4 Transform::local_matrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), local_position);
    m *= glm::mat4_cast(local_rotation);
    return glm::scale(m, local_scale);
}

// The parent's matrix stands on the left, so a point goes through the local matrix first.
glm::mat4 Transform::world_matrix() const {
    const Transform* p = parent();
    return p ? p->world_matrix() * local_matrix() : local_matrix();
}

namespace {
// A world point in t's local space: each level's translation, rotation and scale undone from the
// root down, as the inverse world matrix would, without building and inverting matrices.
glm::vec3 into_local(const Transform& t, glm::vec3 world) {
    const Transform* p = t.parent();
    const glm::vec3 in_parent = p ? into_local(*p, world) : world;
    // For a parent at x = 10 with scale 2 and no rotation, world x = 14 becomes (14 - 10) / 2 = 2.
    // Scale components must not be zero, as they are divisors.
    return (glm::inverse(t.local_rotation) * (in_parent - t.local_position)) / t.local_scale;
}

// The same for a point and a rotation together; rotations, as rotation() has them, ignore scale.
void into_local(const Transform& t, glm::vec3& position, glm::quat& rotation) {
    // Both values are overwritten in place, so the parents must be undone before this level.
    if (const Transform* p = t.parent()) into_local(*p, position, rotation);
    const glm::quat undo = glm::inverse(t.local_rotation);
    position = (undo * (position - t.local_position)) / t.local_scale;
    rotation = undo * rotation;
}
}  // namespace

// Scale, rotation, then translation of each parent in turn: what the world matrix does to a point.
glm::vec3 Transform::position() const {
    glm::vec3 p = local_position;
    for (const Transform* t = parent(); t; t = t->parent())
        p = t->local_position + t->local_rotation * (t->local_scale * p);
    return p;
}

void Transform::set_position(glm::vec3 world) {
    const Transform* p = parent();
    local_position = p ? into_local(*p, world) : world;
}

void Transform::set_pose(glm::vec3 world_position, glm::quat world_rotation) {
    // The parameters are copies; they hold local values after this call, or stay as given for a
    // root.
    if (const Transform* p = parent()) into_local(*p, world_position, world_rotation);
    local_position = world_position;
    local_rotation = world_rotation;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * local_rotation : local_rotation;
}

void Transform::set_rotation(glm::quat world) {
    const Transform* p = parent();
    // Solves parent * local = world, the reverse of the product in rotation().
    local_rotation = p ? glm::inverse(p->rotation()) * world : world;
}

glm::vec3 Transform::euler_angles() const { return euler_from_quat(rotation()); }
void Transform::set_euler_angles(glm::vec3 degrees) { set_rotation(quat_from_euler(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

void Transform::rotate(glm::vec3 euler_degrees) {
    // Multiplying on the right turns about the object's own axes; normalizing keeps rounding
    // errors from building up over repeated calls.
    local_rotation = glm::normalize(local_rotation * quat_from_euler(euler_degrees));
}

}  // namespace tp
