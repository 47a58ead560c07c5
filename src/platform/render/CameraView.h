// CameraView: where a camera puts the world on a screen of a given size, as the renderer draws it
// (its left-handed world mirrored for GL, the upright widening of the view and the lens shift).
// The renderer draws with it; tests and the layout of what the camera frames measure with it.
// Depends on core Transform and render Camera. Limits: no clip-space culling, only the matrix.
#pragma once

#include <glm/glm.hpp>

namespace tp {

class Camera;

// The camera's view times its projection for a `size`-pixel screen, its far clip at most `draw_distance`.
glm::mat4 camera_view_projection(const Camera& camera, glm::ivec2 size, float draw_distance = 1e9f);

// Pixels (top-left origin) where the world point lands; z is its depth, negative behind the camera.
glm::vec3 camera_to_screen(const glm::mat4& view_projection, glm::ivec2 size, glm::vec3 world);

}  // namespace tp
