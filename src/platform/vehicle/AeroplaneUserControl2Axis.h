// AeroplaneUserControl2Axis: the aeroplane's user input with the same two controls the player
// just drove with. Gas (the vertical axis up, the HUD's gas button, Up/W) gives thrust and holds a
// gentle climb; brake (down, the brake button, Down/S) closes the throttle, pushes the nose down
// into a dive and, held fully, opens the air brakes; steering (the horizontal axis, the left/right buttons,
// Left/Right/A/D) banks and yaws the aeroplane into the turn. With neither gas nor brake the throttle closes
// and the aeroplane levels its nose and glides. An optional "Pitch" axis adds manual pitch (positive nose
// up). Depends on AeroplaneController, VehicleInput.
#pragma once

#include <optional>

#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"
#include "platform/vehicle/VehicleInput.h"

namespace tp {

class AeroplaneController;

class AeroplaneUserControl2Axis : public Component {
public:
    VehicleInputNames names;
    std::string pitch_axis = "Pitch";
    float climb_angle = 15.0f;        // degrees of nose-up held while gas is held
    float dive_angle = 20.0f;         // degrees of nose-down held while the brake is held
    float pitch_gain = 1.0f / 20.0f;  // pitch input per degree away from the wanted angle
    float yaw_share = 0.5f;           // yaw input per unit of steering

    void fixed_update() override;

private:
    std::optional<VehicleInputIds> ids_;  // the names' ids, found on the first step
    InputId pitch_;
    ComponentLookup<AeroplaneController> plane_;
};

}  // namespace tp
