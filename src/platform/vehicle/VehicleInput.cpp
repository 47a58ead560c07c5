/*
 * Separates the name lookup, which needs a mutable Input, from the per-step read, which takes a
 * const one. The overload taking names does both and repeats the lookup on each call.
 */
#include "platform/vehicle/VehicleInput.h"

#include <algorithm>

#include "platform/core/Input.h"

namespace tp {

VehicleInputIds vehicle_input_ids(Input& in, const VehicleInputNames& n) {
    // The order must match the member declarations of VehicleInputIds: two swapped ids would still
    // compile.
    return {in.id(n.horizontal_axis),
            in.id(n.vertical_axis),
            in.id(n.gas_button),
            in.id(n.brake_button),
            in.id(n.left_button),
            in.id(n.right_button),
            in.id(n.handbrake_button),
            in.id("Left"),
            in.id("A"),
            in.id("Right"),
            in.id("D"),
            in.id("Up"),
            in.id("W"),
            in.id("Down"),
            in.id("S"),
            in.id("Space")};
}

VehicleControls read_vehicle_controls(const Input& in, const VehicleInputIds& n) {
    auto held = [&in](InputId a, InputId b) { return in.key_held(a) || in.key_held(b); };
    float steer = in.axis(n.horizontal_axis);
    // A key and a HUD button for the same side count once; left and right together cancel out.
    if (held(n.left, n.a) || in.button_held(n.left_button)) steer -= 1.0f;
    if (held(n.right, n.d) || in.button_held(n.right_button)) steer += 1.0f;
    float throttle = in.axis(n.vertical_axis);
    if (held(n.up, n.w) || in.button_held(n.gas_button)) throttle += 1.0f;
    if (held(n.down, n.s) || in.button_held(n.brake_button)) throttle -= 1.0f;
    VehicleControls c;
    // An axis at 0.5 plus a held right key makes 1.5, cut to 1.
    c.steer = std::clamp(steer, -1.0f, 1.0f);
    c.throttle = std::clamp(throttle, -1.0f, 1.0f);
    c.handbrake = in.key_held(n.space) || in.button_held(n.handbrake_button) ? 1.0f : 0.0f;
    return c;
}

VehicleControls read_vehicle_controls(Input& in, const VehicleInputNames& names) {
    return read_vehicle_controls(in, vehicle_input_ids(in, names));
}

}  // namespace tp
