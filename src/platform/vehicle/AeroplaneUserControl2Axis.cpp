/*
 * Feeds the controller's move() each physics step: one signed throttle splits into gas and brake,
 * and pitch chases a wanted angle.
 */
#include "platform/vehicle/AeroplaneUserControl2Axis.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/AeroplaneController.h"

namespace tp {

void AeroplaneUserControl2Axis::fixed_update() {
    AeroplaneController* plane = plane_.on(game_object());
    if (!plane) return;
    Input& in = engine().input();
    // Resolved once, so later changes to the names are not picked up.
    if (!ids_) {
        ids_ = vehicle_input_ids(in, names);
        pitch_ = in.id(pitch_axis);
    }
    const VehicleControls c = read_vehicle_controls(in, *ids_);
    const float gas = std::max(0.0f, c.throttle);
    const float brake = std::max(0.0f, -c.throttle);
    // Gas climbs, the brake dives, neither flies level.
    const float wanted_pitch = climb_angle * gas - dive_angle * brake;
    // Level flight at full gas gives (15 - 0) / 20 = 0.75 nose-up, fading as the nose nears 15
    // degrees.
    const float pitch =
        std::clamp((wanted_pitch - plane->pitch_angle()) * pitch_gain + in.axis(pitch_), -1.0f, 1.0f);
    plane->move(c.steer, pitch, c.steer * yaw_share, gas, brake > 0.5f);
}

}  // namespace tp
