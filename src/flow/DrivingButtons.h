// DrivingButtons: the gameplay session's reset, boost, fly and siren buttons, on the driven car.
// Reset turns the car upright (kResetTurnDegrees further round) and lifts it kResetLift metres;
// boost shows or hides the car's boost flame and sets the aeroplane's engine power to match.
// It sits on the gameplay controller's object, which keeps the button operations and hands them on.
// Depends on: platform core and vehicle, the session (GameplaySession), the driven car's
// ControlsSwitcher and policeSirens. Limits: without a car (or its parts) a button does nothing.
#pragma once

#include "platform/core/Component.h"

namespace game {

class GameplaySession;

class DrivingButtons : public tp::Component {
public:
    static constexpr float kResetTurnDegrees = 10.0f;
    static constexpr float kResetLift = 1.0f;     // metres
    static constexpr float kBoostPower = 20.0f;   // the aeroplane's engine power with the boost on
    static constexpr float kCruisePower = 17.0f;  // and off

    GameplaySession* session = nullptr;

    void ResetPlayer();
    void Booster();
    void Fly();
    void SirenSet();
};

}  // namespace game
