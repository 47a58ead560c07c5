#include "platform/render/CameraView.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Rendering.h"

namespace tp {

glm::mat4 camera_view_projection(const Camera& camera, glm::ivec2 size, float draw_distance) {
    const Transform& ct = camera.transform();
    const glm::vec3 eye = ct.position();
    // The game's world is left-handed (+X right when looking along +Z); mirror x for GL.
    const glm::mat4 view =
        glm::scale(glm::mat4(1.0f), {-1, 1, 1}) * glm::lookAt(eye, eye + ct.forward(), ct.up());
    const float near_clip = std::max(0.01f, camera.near_clip);
    const float far_clip = std::max(camera.near_clip + 1.0f, std::min(camera.far_clip, draw_distance));
    const float aspect = static_cast<float>(std::max(1, size.x)) / static_cast<float>(std::max(1, size.y));
    float fov = glm::radians(std::clamp(camera.field_of_view, 5.0f, 170.0f));
    // A portrait window (a phone held upright) keeps the field of view across at least the one
    // upwards, so what the camera frames still fits from side to side.
    if (aspect < 1.0f) fov = std::min(glm::radians(120.0f), 2.0f * std::atan(std::tan(fov * 0.5f) / aspect));
    glm::mat4 proj = glm::perspective(fov, aspect, near_clip, far_clip);
    // A lens shift: every point's height on the screen drops by the same share (two NDC units a screen).
    if (aspect < 1.0f) proj[2][1] += 2.0f * std::clamp(camera.portrait_lift, -0.5f, 0.5f);
    return proj * view;
}

glm::vec3 camera_to_screen(const glm::mat4& view_projection, glm::ivec2 size, glm::vec3 world) {
    const glm::vec4 clip = view_projection * glm::vec4(world, 1.0f);
    if (clip.w <= 1e-6f) return {0.0f, 0.0f, -1.0f};
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(size.x),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(size.y), clip.w};
}

}  // namespace tp
