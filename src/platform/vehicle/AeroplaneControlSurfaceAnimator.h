// AeroplaneControlSurfaceAnimator: turns the control surfaces (ailerons, elevators, rudder) from
// their resting pose by the controller's inputs, smoothed, every frame while enabled.
// Depends on AeroplaneController.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class AeroplaneController;
class GameObject;

enum class ControlSurfaceType { Aileron, Elevator, Rudder, RuddervatorNegative, RuddervatorPositive };

struct ControlSurface {
    GameObject* object = nullptr;
    ControlSurfaceType type = ControlSurfaceType::Aileron;
    float amount = 30.0f;  // degrees at full input (negative for the mirrored side)
};

class AeroplaneControlSurfaceAnimator : public Component {
public:
    std::vector<ControlSurface> surfaces;
    float smoothing = 5.0f;  // per second

    void update() override;

private:
    std::vector<glm::quat> rest_;
    ComponentLookup<AeroplaneController> plane_;
    std::vector<float> angle_;
};

}  // namespace tp
