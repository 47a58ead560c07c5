// MeshCollider: a triangle mesh for static ground, bridges and ramps of any form. On a body (a
// moving object) it stands in as the convex hull of its vertices. Depends on Collider.
// Limits: indices must come in threes and name existing vertices; a bad mesh is logged and the
// collider takes no part in the simulation.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider.h"

namespace tp {

class MeshCollider : public Collider {
public:
    std::vector<glm::vec3> vertices;  // object space, before the object's scale
    std::vector<uint32_t> indices;    // three per triangle

    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale) const override;
    std::unique_ptr<btCollisionShape> make_body_shape(glm::vec3 scale) const override;
};

}  // namespace tp
