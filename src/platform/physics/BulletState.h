// The Bullet side of the physics components: what each component keeps in the Bullet world, and
// the conversions between glm and Bullet. Private to src/platform/physics (game code sees only the
// component headers). Depends on Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"

namespace tp {

class Collider;
class GameObject;
class Rigidbody;
class WheelCollider;
class SolidRaycaster;
class WheelVehicle;

inline btVector3 to_bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat to_glm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Collision groups: who may touch whom (checked both ways by the broadphase).
namespace group {
inline constexpr int kDynamic = 1;
inline constexpr int kStatic = 2;
inline constexpr int kKinematic = 4;
inline constexpr int kBodySensor = 8;     // trigger carried by a body
inline constexpr int kStaticSensor = 16;  // trigger standing in the world
inline constexpr int kSolidRay = kDynamic | kStatic | kKinematic;
int mask_of(int g);
}  // namespace group

// What a Bullet object's user pointer stands for.
enum class OwnerKind : int { None = 0, Body = 1, Collider = 2 };

struct ColliderState {
    Rigidbody* owner = nullptr;                 // the body it belongs to, if any
    Handle<Rigidbody> owner_alive;              // the same, turning invalid once it is destroyed
    bool recheck = false;                       // its owner may have changed: look it up again
    std::unique_ptr<btCollisionShape> shape;    // static solids and triggers only
    std::unique_ptr<btCollisionObject> object;  // static solids (a btRigidBody) and triggers
    int group = 0;
    bool in_world = false;
    bool stale = true;      // fields changed: rebuild its Bullet side
    bool unusable = false;  // its fields give no shape (logged)
};

struct WheelState {
    int index = -1;                    // in its body's vehicle, -1 before the vehicle takes it
    glm::vec3 connection_local{0.0f};  // top of the travel, in the body's frame (centre of mass)
    bool placed = false;
};

struct BodyState {
    BodyState();
    ~BodyState();
    std::unique_ptr<btEmptyShape> empty_shape;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> child_shapes;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> colliders;        // solid colliders making the shape
    std::vector<Collider*> child_colliders;  // the collider of each compound child, in order
    std::vector<WheelCollider*> wheels;
    std::unique_ptr<SolidRaycaster> raycaster;
    std::unique_ptr<WheelVehicle> vehicle;
    bool wheels_dirty = false;
    bool shape_stale = true;
    uint64_t serial = 0;  // made as the serial-th body of the process
    bool placed = false;  // a sort of the colliders has seen where it is
    bool in_world = false;
    int group = 0;
    glm::vec3 written_position{0.0f};  // the pose last written into the transform
    glm::quat written_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Product of the local scales up the tree (no shear).
glm::vec3 world_scale(const GameObject& object);
// The object that a Bullet object of ours stands for (a body's object, or a static collider's).
GameObject* object_of(const btCollisionObject* o);

}  // namespace tp
