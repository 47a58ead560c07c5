// MeshBuilder: low-poly meshes made in code from flat-shaded parts (boxes, side profiles extruded
// across, cylinders, single quads), each part with its own colour and a texture mapping chosen by the
// caller. Faces of a closed part point away from its centre, so parts can be given in any order.
// Depends on Mesh only. Limits: flat shading only (each triangle has its own normal).
#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace tp {

class MeshBuilder {
public:
    // A side profile point: (z, y) in the part's plane and the half width across x at that point.
    struct ProfilePoint {
        float z = 0, y = 0, half_width = 0.5f;
    };
    using UvMapping = std::function<glm::vec2(glm::vec3 position, glm::vec3 normal)>;

    glm::mat4 transform{1.0f};  // applied to every part added next
    glm::vec4 color{1.0f};      // vertex colour of the parts added next
    UvMapping uv;               // empty: uv from the part's own box mapping
    bool open_bottom = false;   // boxes and upright cylinders leave out the face looking down
                                // (parts standing on the ground, where no camera sees it)
    bool open_top = false;      // the same for the face looking up (covered by what sits on it)

    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outside);
    // Four corners in order round the edge; `outside` is a point on the side the face looks at.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outside);
    void box(glm::vec3 centre, glm::vec3 size);
    // A flat rectangle lying at `centre`, facing up: paint on a road.
    void decal(glm::vec3 centre, glm::vec2 size);
    // A convex side profile (points in order round it) extruded across x, each point at its own
    // half width: a car body, a cabin narrowing to its roof, a bonnet sloping down.
    void profile(const std::vector<ProfilePoint>& points, float x_offset = 0.0f);
    // A cylinder along x (a wheel), y (a post) or z.
    void cylinder(glm::vec3 centre, float radius, float length, int axis, int segments = 12);

    size_t vertex_count() const { return mesh_.vertices.size(); }
    std::shared_ptr<Mesh> build();

private:
    Mesh mesh_;
    // The normal matrix of `transform`, made again only when the transform changes (parts are
    // added in runs under one transform; an inverse per triangle cost more than the rest).
    glm::mat4 normals_for_{1.0f};
    glm::mat3 normal_matrix_{1.0f};
};

}  // namespace tp
