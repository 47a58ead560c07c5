/*
 * Turns vertices and indices into Bullet shapes: the exact triangles for a static collider, a
 * convex hull for one on a body. Both scale the vertices themselves, and both log and return null
 * when the data cannot give a shape.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletState.h"

namespace tp {
namespace {

// A static triangle mesh shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The base is initialised before mesh_, so mesh still holds the triangles when get() is
    // called.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

private:
    // The Bullet base keeps only a plain pointer to the triangles, so they must live as long as
    // the shape.
    std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(glm::vec3 scale) const {
    if (indices.empty() || indices.size() % 3 != 0) {
        log("MeshCollider on " + game_object().name + ": indices must come in threes");
        return nullptr;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i < indices.size(); i += 3) {
        // With 4 vertices the valid indices are 0 to 3.
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size()) {
            log("MeshCollider on " + game_object().name + ": an index names no vertex");
            return nullptr;
        }
        mesh->addTriangle(to_bt(vertices[indices[i]] * scale), to_bt(vertices[indices[i + 1]] * scale),
                          to_bt(vertices[indices[i + 2]] * scale));
    }
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

std::unique_ptr<btCollisionShape> MeshCollider::make_body_shape(glm::vec3 scale) const {
    if (vertices.size() < 4) {
        log("MeshCollider on " + game_object().name + ": a moving mesh needs at least 4 vertices");
        return nullptr;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // The hull ignores the indices and fills hollows. Passing false puts off the bounding box,
    // which is then computed once for all the points.
    for (const glm::vec3& v : vertices) hull->addPoint(to_bt(v * scale), false);
    hull->recalcLocalAabb();
    return hull;
}

}  // namespace tp
