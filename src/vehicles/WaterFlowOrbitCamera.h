// WaterFlowOrbitCamera: a camera that circles a target (the garage's car on show). A one-finger drag
// (or a mouse drag) turns it around the target; untouched it keeps turning at 5 degrees a second
// in the direction of the last horizontal drag; the scroll wheel zooms between DistanceMin and
// DistanceMax. Zoom and position are smoothed (critically damped, no speed limit), and the camera
// always looks at the target. Runs after the other components' per-frame work (late_update).
// Depends on: platform core Input and Transform.
// Limits: without a target it does nothing. A held mouse button that does not move counts as no
// drag (the idle turn goes on), as a finger resting on the screen does.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Inspect.h"

namespace tp {
class Transform;
}

namespace game {

class WaterFlowOrbitCamera : public tp::Component, public tp::Inspectable {
public:
    tp::Transform* TargetLookAt = nullptr;
    float Distance = 10.0f;
    float DistanceMin = 5.0f;
    float DistanceMax = 15.0f;
    float startingDistance = 0.0f;
    float desiredDistance = 0.0f;
    float mouseX = 0.0f;  // degrees of yaw about the vertical axis
    float mouseY = 0.0f;  // degrees of pitch about the horizontal axis
    float TouchSensitivity = 10.0f;
    float MouseWheelSensitivity = 5.0f;
    float Y_MinLimit = 15.0f;
    float Y_MaxLimit = 70.0f;
    float DistanceSmooth = 0.025f;  // seconds
    float velocityDistance = 0.0f;
    glm::vec3 desiredPosition{0.0f};
    float X_Smooth = 0.05f;  // seconds, x and z
    float Y_Smooth = 0.1f;   // seconds
    float velX = 0.0f, velY = 0.0f, velZ = 0.0f;
    glm::vec3 position{0.0f};
    float MultiPlier = 1.0f;  // idle turn direction, 1 or -1

    void start() override;
    void late_update() override;
    void Reset();

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    tp::InputId scroll_axis_;  // the axis's id, found on first use
    void HandlePlayerInput();
    void CalculateDesiredPosition();
    void UpdatePosition();
};

// The critically damped approach towards a goal over a smoothing time, with no speed limit.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt);

}  // namespace game
