// VehicleInput: the controls a player drives and flies with, read from the engine's Input: the
// virtual axes "Horizontal"/"Vertical" (the HUD's touch controls and the host's keyboard mapping),
// the arrow keys and WASD on the desktop, and the HUD's held buttons by name. Each value is the sum
// of its sources, clamped to -1..1, so touch and keys work side by side. Depends on core Input.
#pragma once

#include <string>

namespace tp {

class Input;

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

VehicleControls read_vehicle_controls(const Input& input, const VehicleInputNames& names);

}  // namespace tp
