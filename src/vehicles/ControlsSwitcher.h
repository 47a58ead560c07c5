// ControlsSwitcher: decides each frame whether a player vehicle is driven as a car on its wheels or
// flown as an aeroplane, and on each change switches the matching vehicle-package components on and
// off and swaps the rigid body's and the wheels' physics values. The wings (IsFly) are a request:
// the vehicle takes off only above takeOffSpeed, lands back into a car when slow and on ground,
// and turns into a car at once when the wings go in. It also handles the vehicle's trigger
// contacts: coins (25 each, counted up one by one on the HUD), respawn zones, and the on-ground flag.
// Depends on: platform physics (Rigidbody, WheelCollider), the vehicle package, render Animation,
// the drive's DriveEvents (a coin taken and its glow, a fall into water), tested before use.
// Limits: the sibling components are looked up once, when the component first runs; a missing one
// is skipped by every switch. A vehicle without a rigid body counts as standing still.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Inspect.h"

namespace tp {
class AeroplaneAudio;
class AeroplaneControlSurfaceAnimator;
class AeroplaneController;
class AeroplanePropellerAnimator;
class AeroplaneUserControl2Axis;
class Animation;
class CarAudio;
class CarController;
class CarUserControl;
class GameObject;
class Rigidbody;
class WheelCollider;
}  // namespace tp

namespace game {

class policeSirens;

enum class Control { Car = 0, Aeroplane = 1 };

// Rigid-body values of one mode (set per vehicle in the scene).
struct RigidbodySettings {
    float mass = 1.0f;           // kg
    float drag = 0.1f;           // linear drag, per second
    float angularDrag = 0.05f;   // angular drag, per second
};

// Wheel values of one mode, applied to every wheel collider (see WheelCollider.h for how each
// lands on the simulated wheel).
struct WheelSettings {
    float mass = 1.0f;                // kg
    float suspensionDistance = 0.2f;  // units of travel
    float forceApplyDistance = 0.0f;  // units above the contact point
    float spring = 0.0f;              // N per unit of compression
    float damper = 0.0f;              // N per unit/s
    float targetPos = 0.0f;           // 0 pressed in .. 1 fully out
};

class ControlsSwitcher : public tp::Component, public tp::Inspectable {
public:
    static constexpr float kTakeOffSpeed = 25.0f;  // units/s; only faster than this flies
    float takeOffSpeed = kTakeOffSpeed;            // this vehicle's (the car table's)
    static constexpr int kCoinsPerPickup = 25;

    std::string switchControlsKey = "F";
    tp::Rigidbody* _rgbd = nullptr;
    // No list at all (nullopt): a switch writes its log line and changes nothing.
    std::optional<std::vector<tp::WheelCollider*>> wheelColliders = std::vector<tp::WheelCollider*>(4, nullptr);
    WheelSettings carWheelSetting;
    WheelSettings aeroplaneWheelSetting;
    RigidbodySettings carRigidbodySettings;
    RigidbodySettings aeroplaneRigidbodySettings;
    tp::CarAudio* _carAudio = nullptr;
    tp::CarUserControl* _carUserControl = nullptr;
    tp::CarController* _carController = nullptr;
    tp::AeroplaneAudio* _apAudio = nullptr;
    tp::AeroplaneController* _apController = nullptr;
    tp::AeroplaneUserControl2Axis* _ap2axis = nullptr;
    tp::AeroplaneControlSurfaceAnimator* _apCSA = nullptr;
    std::vector<tp::AeroplanePropellerAnimator*> _apPA = std::vector<tp::AeroplanePropellerAnimator*>(2, nullptr);
    Control currentControl = Control::Car;
    tp::GameObject* Boost = nullptr;
    tp::Animation* anim = nullptr;
    std::vector<tp::GameObject*> Cams;
    game::policeSirens* policeSirens = nullptr;
    bool IsFly = false;
    bool OnGround = false;
    bool AlreadySwitchedToCar = false;
    bool AlreadySwitchedToPlane = false;
    int a = 0;  // coins the latest pickup's count-up has added so far

    void start() override;
    void on_destroy() override;
    void update() override;
    void on_trigger_enter(tp::GameObject& other) override;
    void on_trigger_exit(tp::GameObject& other) override;

    void Fly();
    void SwitchToAeroplaneController();
    void SwitchToCarController();
    tp::Routine OnTheCoin();
    void CoinsAnim();
    void off();

    // Speed of the rigid body in units per second; 0 (and one log line) without one.
    float speed() const;

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    tp::InputId switch_key_;  // switchControlsKey's id, found on first use
    template <class T>
    static void enable(T* component, bool on);

    mutable bool missing_body_logged_ = false;
};

}  // namespace game
