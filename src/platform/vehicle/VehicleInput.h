// VehicleInput: the controls a player drives and flies with, read from the engine's Input: the
// virtual axes "Horizontal"/"Vertical" (the HUD's touch controls and the host's keyboard mapping),
// the arrow keys and WASD on the desktop, and the HUD's held buttons by name. Each value is the sum
// of its sources, clamped to -1..1, so touch and keys work side by side. Depends on core Input.
#pragma once

#include <string>

#include "platform/core/Input.h"

namespace tp {

struct VehicleInputNames {
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    std::string gas_button = "Gas";
    std::string brake_button = "Brake";
    std::string left_button = "Left";
    std::string right_button = "Right";
    std::string handbrake_button = "Handbrake";
};

struct VehicleControls {
    float steer = 0.0f;      // -1 left .. 1 right
    float throttle = 0.0f;   // -1 brake / reverse .. 1 gas
    float handbrake = 0.0f;  // 0..1
};

// The names' ids, and the desktop keys', looked up once (reading by id costs no string compare).
struct VehicleInputIds {
    InputId horizontal_axis, vertical_axis, gas_button, brake_button, left_button, right_button,
        handbrake_button;
    InputId left, a, right, d, up, w, down, s, space;
};
VehicleInputIds vehicle_input_ids(Input& input, const VehicleInputNames& names);

VehicleControls read_vehicle_controls(const Input& input, const VehicleInputIds& ids);
VehicleControls read_vehicle_controls(Input& input, const VehicleInputNames& names);

}  // namespace tp
