#include "platform/vehicle/VehicleInput.h"

#include <algorithm>

#include "platform/core/Input.h"

namespace tp {

VehicleControls read_vehicle_controls(const Input& in, const VehicleInputNames& n) {
    auto held = [&in](const char* a, const char* b) { return in.key_held(a) || in.key_held(b); };
    float steer = in.axis(n.horizontal_axis);
    if (held("Left", "A") || in.button_held(n.left_button)) steer -= 1.0f;
    if (held("Right", "D") || in.button_held(n.right_button)) steer += 1.0f;
    float throttle = in.axis(n.vertical_axis);
    if (held("Up", "W") || in.button_held(n.gas_button)) throttle += 1.0f;
    if (held("Down", "S") || in.button_held(n.brake_button)) throttle -= 1.0f;
    VehicleControls c;
    c.steer = std::clamp(steer, -1.0f, 1.0f);
    c.throttle = std::clamp(throttle, -1.0f, 1.0f);
    c.handbrake = in.key_held("Space") || in.button_held(n.handbrake_button) ? 1.0f : 0.0f;
    return c;
}

}  // namespace tp
