// SphereCollider: a ball around the collider's centre. Depends on Collider.
// Limits: a non-uniform scale uses its largest component.
#pragma once

#include "platform/physics/Collider.h"

namespace tp {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale) const override;
};

}  // namespace tp
