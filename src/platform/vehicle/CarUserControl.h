// CarUserControl: the car's user input. Each physics step it reads the player's controls
// (VehicleInput: HUD axes and buttons, arrow keys/WASD, Space for the hand brake) and hands them
// to the CarController on the same object. Depends on CarController, VehicleInput.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"
#include "platform/vehicle/VehicleInput.h"

namespace tp {

class CarController;

class CarUserControl : public Component {
public:
    VehicleInputNames names;

    VehicleControls last_controls() const { return last_; }

    void fixed_update() override;

private:
    VehicleControls last_;
    ComponentLookup<CarController> car_;
    std::optional<VehicleInputIds> ids_;  // the names' ids, found on the first step
};

}  // namespace tp
