/*
 * Turns the radius and scale into a Bullet ball, or null when no positive size results.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/physics/BulletState.h"

namespace tp {

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(glm::vec3 scale) const {
    const float r = radius * std::max({scale.x, scale.y, scale.z});
    // The negated test sends NaN to null as well.
    if (!(r > 0.0f)) return nullptr;
    return std::make_unique<btSphereShape>(r);
}

}  // namespace tp
