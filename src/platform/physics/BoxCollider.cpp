/*
 * Builds a Bullet box from half the scaled edge lengths; a mirrored scale counts as positive.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/BulletState.h"

namespace tp {

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(glm::vec3 scale) const {
    const glm::vec3 half = glm::abs(size * scale) * 0.5f;
    // A box flat along any axis gives no shape.
    if (half.x <= 0.0f || half.y <= 0.0f || half.z <= 0.0f) return nullptr;
    return std::make_unique<btBoxShape>(to_bt(half));
}

}  // namespace tp
