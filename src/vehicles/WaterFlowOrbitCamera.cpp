/*
 * Circles a target by turning input into a yaw, a pitch and a distance, then easing the camera
 * towards the point they give. late_update() runs three steps whose order matters: input sets the
 * angles and the wanted distance, the distance is eased and the goal point computed, then the
 * position is eased and the camera turned. The velocity fields carry the easing from one frame to
 * the next.
 */
#include "vehicles/WaterFlowOrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {
namespace {

constexpr float kDragScale = 0.02f;
constexpr float kIdleDegreesPerSecond = 5.0f;
constexpr float kScrollDeadZone = 0.01f;

// Turns +Z towards `forward`, keeping `up` above.
glm::quat look_rotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 r = glm::cross(up, f);
    // Normalizing a near-zero cross product would give NaN, so the X axis serves as the right-hand
    // side.
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);  // straight up or down
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
    if (dt <= 0.0f) return current;
    smooth_time = std::max(0.0001f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * dt;
    // Approximates exp(-x). With smooth_time 0.05, dt 0.02 and no velocity, x is 0.8 and decay
    // about 0.449, so a value of 10 heading for 5 becomes about 9.04 and its velocity about -72.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the goal.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

void WaterFlowOrbitCamera::start() {
    position = transform().position();
    if (!TargetLookAt) return;
    const float d = glm::length(TargetLookAt->position() - position);
    // Widening the limit keeps a camera placed further out from being pulled in at the first
    // scroll.
    if (d > DistanceMax) DistanceMax = d;
    mouseX = mouseY = 0.0f;
    Distance = startingDistance = desiredDistance = d;
}

void WaterFlowOrbitCamera::late_update() {
    if (!TargetLookAt) return;
    HandlePlayerInput();
    CalculateDesiredPosition();
    UpdatePosition();
}

void WaterFlowOrbitCamera::HandlePlayerInput() {
    tp::Input& input = engine().input();
    if (!scroll_axis_) scroll_axis_ = input.id("Mouse ScrollWheel");
    const glm::vec2 drag = input.drag();
    if (drag.x != 0.0f || drag.y != 0.0f) {
        // At the default sensitivity a drag of 10 turns the camera 10 * 10 * 0.02 = 2 degrees.
        mouseX += drag.x * TouchSensitivity * kDragScale;
        mouseY -= drag.y * TouchSensitivity * kDragScale;
        MultiPlier = drag.x > 0.0f ? 1.0f : -1.0f;
    } else {
        mouseX += MultiPlier * kIdleDegreesPerSecond * time().delta_time;
    }
    while (mouseY < -360.0f || mouseY > 360.0f) mouseY += mouseY < -360.0f ? 360.0f : -360.0f;
    mouseY = std::clamp(mouseY, Y_MinLimit, Y_MaxLimit);

    const float s = input.scroll() + input.axis(scroll_axis_);
    // Steps from the eased Distance, not from the last goal: a scroll of 0.1 at the default
    // sensitivity aims 0.5 nearer.
    if (s < -kScrollDeadZone || s > kScrollDeadZone)
        desiredDistance = std::clamp(Distance - s * MouseWheelSensitivity, DistanceMin, DistanceMax);
}

void WaterFlowOrbitCamera::CalculateDesiredPosition() {
    const float dt = time().delta_time;
    Distance = smooth_damp(Distance, desiredDistance, velocityDistance, DistanceSmooth, dt);
    const glm::quat turn = tp::quat_from_euler({mouseY, mouseX, 0.0f});
    desiredPosition = TargetLookAt->position() + turn * glm::vec3(0.0f, 0.0f, -Distance);
}

void WaterFlowOrbitCamera::UpdatePosition() {
    const float dt = time().delta_time;
    // Eases from the camera's own record of its position, so a move made through the transform
    // elsewhere is overwritten.
    position.x = smooth_damp(position.x, desiredPosition.x, velX, X_Smooth, dt);
    position.y = smooth_damp(position.y, desiredPosition.y, velY, Y_Smooth, dt);
    position.z = smooth_damp(position.z, desiredPosition.z, velZ, X_Smooth, dt);
    transform().set_position(position);
    const glm::vec3 to_target = TargetLookAt->position() - position;
    // With the camera on top of the target there is no direction to normalize, so the old rotation
    // stays.
    if (glm::length(to_target) > 1e-5f) transform().set_rotation(look_rotation(to_target, {0, 1, 0}));
}

// Leaves position and the velocities alone, so the camera glides back instead of jumping. The next
// input step clamps the pitch of 0 to the limits, 15 by default.
void WaterFlowOrbitCamera::Reset() {
    mouseX = mouseY = 0.0f;
    desiredDistance = Distance = startingDistance;
}

void WaterFlowOrbitCamera::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"orbit", tp::format_number(mouseX) + "," + tp::format_number(mouseY) + "," +
                                tp::format_number(Distance)});
}

}  // namespace game
