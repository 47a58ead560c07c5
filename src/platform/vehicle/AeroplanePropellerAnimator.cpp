/*
 * Blends rpm from idle to maximum by throttle and turns the propeller by that frame's angle.
 */
#include "platform/vehicle/AeroplanePropellerAnimator.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/vehicle/AeroplaneController.h"

namespace tp {

void AeroplanePropellerAnimator::update() {
    const AeroplaneController* plane = plane_.on(game_object());
    const float throttle = plane ? plane->throttle() : 0.0f;
    rpm_ = idle_rpm + (max_rpm - idle_rpm) * throttle;
    if (!propeller) return;
    const float turn =
        std::fmod(rpm_ / 60.0f * 2.0f * glm::pi<float>() * time().delta_time, 2.0f * glm::pi<float>());
    Transform& t = propeller->transform();
    // Each frame multiplies onto the last rotation, so normalizing keeps rounding error from
    // building up.
    t.local_rotation = glm::normalize(t.local_rotation * glm::angleAxis(turn, glm::vec3(0, 0, 1)));
}

}  // namespace tp
