// Small value types shared by the physics components: how a force is applied, which axes a body
// keeps still, and what a ray hit. Depends on glm only.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace tp {

class Collider;
class GameObject;
class Rigidbody;

enum class ForceMode {
    Force,           // newtons, over the step, divided by mass
    Acceleration,    // units/s², over the step, whatever the mass
    Impulse,         // newton-seconds, at once, divided by mass
    VelocityChange,  // units/s, at once, whatever the mass
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool has_all(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    GameObject* object = nullptr;    // the body's object for a collider on a body, else the collider's
    Collider* collider = nullptr;    // null when the hit is a body without colliders
    Rigidbody* rigidbody = nullptr;  // null for static colliders
};

// A solid contact of a body as of the last step.
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // from the other object towards the body
    float depth = 0.0f;                  // penetration, >= 0
    GameObject* other = nullptr;
};

}  // namespace tp
