// AeroplanePropellerAnimator: spins the propeller with the throttle every frame while enabled.
// Depends on AeroplaneController.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class AeroplaneController;
class GameObject;

class AeroplanePropellerAnimator : public Component {
public:
    GameObject* propeller = nullptr;
    float max_rpm = 2000.0f;
    float idle_rpm = 200.0f;

    float current_rpm() const { return rpm_; }

    void update() override;

private:
    float rpm_ = 0.0f;
    ComponentLookup<AeroplaneController> plane_;
};

}  // namespace tp
