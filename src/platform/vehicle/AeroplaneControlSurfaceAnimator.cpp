/*
 * Poses each surface as its rest rotation times a smoothed deflection taken from the controller's
 * inputs. Rest poses and angles sit in arrays parallel to the surfaces list, filled before the
 * first turn is applied.
 */
#include "platform/vehicle/AeroplaneControlSurfaceAnimator.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/vehicle/AeroplaneController.h"

namespace tp {

void AeroplaneControlSurfaceAnimator::update() {
    const AeroplaneController* plane = plane_.on(game_object());
    if (!plane) return;
    if (rest_.size() != surfaces.size()) {  // surfaces set or changed: take their poses as rest
        rest_.clear();
        for (const ControlSurface& s : surfaces)
            rest_.push_back(s.object ? s.object->transform().local_rotation : glm::quat(1, 0, 0, 0));
        angle_.assign(surfaces.size(), 0.0f);
    }
    // At 5 per second a 0.02 s frame closes 10% of the gap; the clamp keeps a long frame from
    // overshooting.
    const float follow = std::clamp(smoothing * time().delta_time, 0.0f, 1.0f);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        const ControlSurface& s = surfaces[i];
        if (!s.object) continue;
        float input = 0.0f;
        glm::vec3 axis(1, 0, 0);
        switch (s.type) {
            case ControlSurfaceType::Aileron:
                input = plane->roll_input();
                break;
            case ControlSurfaceType::Elevator:
                input = plane->pitch_input();
                break;
            case ControlSurfaceType::Rudder:
                input = plane->yaw_input();
                axis = glm::vec3(0, 1, 0);
                break;
            case ControlSurfaceType::RuddervatorNegative:
                // Halving keeps the mix within -1..1: pitch 1 with yaw 1 gives 0 here and 1 on the
                // positive one.
                input = 0.5f * (plane->pitch_input() - plane->yaw_input());
                break;
            case ControlSurfaceType::RuddervatorPositive:
                input = 0.5f * (plane->pitch_input() + plane->yaw_input());
                break;
        }
        angle_[i] += (input * s.amount - angle_[i]) * follow;
        // Built from the rest pose every frame, so deflections never accumulate; multiplying on
        // the right turns about the surface's own resting axis.
        s.object->transform().local_rotation = rest_[i] * glm::angleAxis(glm::radians(angle_[i]), axis);
    }
}

}  // namespace tp
