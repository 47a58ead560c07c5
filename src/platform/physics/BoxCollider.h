// BoxCollider: an axis-aligned box in its object's space (rotate the object for ramps).
// Depends on Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace tp {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};  // full edge lengths, before the object's scale

    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale) const override;
};

}  // namespace tp
