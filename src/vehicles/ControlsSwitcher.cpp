/*
 * Turns one vehicle between car and aeroplane by writing that mode's wheel and body settings and
 * enabling its components while disabling the other's. start() finds the components first, since
 * the switches work on the cached pointers. After that update() chooses the mode from the flight
 * request, the speed and the ground flag, which the trigger callbacks keep. The same callbacks
 * report coins and water to the drive and start the coin count-up.
 */
#include "vehicles/ControlsSwitcher.h"

#include <memory>

#include "game/Coins.h"
#include "game/DriveEvents.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Animation.h"
#include "platform/vehicle/AeroplaneAudio.h"
#include "platform/vehicle/AeroplaneControlSurfaceAnimator.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/AeroplanePropellerAnimator.h"
#include "platform/vehicle/AeroplaneUserControl2Axis.h"
#include "platform/vehicle/CarAudio.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/CarUserControl.h"

namespace game {

namespace {

constexpr double kCoinEffectSeconds = 0.3;  // between the coin images of a pickup
constexpr double kFirstCoinDelay = 0.01;
constexpr double kCoinTick = 0.05;
constexpr double kCoinEffectsOffAfter = 2.0;

// Overwrites the live values, so each mode's settings must be complete; nothing is carried back
// from the mode before.
void apply(tp::WheelCollider& wheel, const WheelSettings& s) {
    wheel.set_mass(s.mass);
    wheel.set_suspension_distance(s.suspensionDistance);
    wheel.set_force_app_point_distance(s.forceApplyDistance);
    wheel.set_suspension_spring({s.spring, s.damper, s.targetPos});
}

void apply(tp::Rigidbody& body, const RigidbodySettings& s) {
    body.set_mass(s.mass);
    body.set_drag(s.drag);
    body.set_angular_drag(s.angularDrag);
}

}  // namespace

// A component the vehicle lacks is null and is skipped, so the switches need no checks of their
// own.
template <class T>
void ControlsSwitcher::enable(T* component, bool on) {
    if (component) component->set_enabled(on);
}

void ControlsSwitcher::start() {
    tp::GameObject& self = game_object();
    _rgbd = self.get_component<tp::Rigidbody>();
    _carAudio = self.get_component<tp::CarAudio>();
    _carController = self.get_component<tp::CarController>();
    _carUserControl = self.get_component<tp::CarUserControl>();
    _apPA.clear();
    // Walks all components because a vehicle may have several propeller animators, where
    // get_component() returns a single one.
    for (auto& c : self.components())
        if (auto* pa = dynamic_cast<tp::AeroplanePropellerAnimator*>(c.get())) _apPA.push_back(pa);
    _ap2axis = self.get_component<tp::AeroplaneUserControl2Axis>();
    _apAudio = self.get_component<tp::AeroplaneAudio>();
    _apCSA = self.get_component<tp::AeroplaneControlSurfaceAnimator>();
    _apController = self.get_component<tp::AeroplaneController>();
    // Applies the starting mode in full, so that settings, enabled components and flags agree
    // before update() relies on them.
    if (currentControl == Control::Aeroplane)
        SwitchToAeroplaneController();
    else
        SwitchToCarController();
}

void ControlsSwitcher::SwitchToAeroplaneController() {
    tp::log("Car Changing To Aeroplane!");
    // Without a wheel list nothing changes, the mode and flags included.
    if (!wheelColliders) return;
    for (tp::WheelCollider* wheel : *wheelColliders)
        if (wheel) apply(*wheel, aeroplaneWheelSetting);
    if (_rgbd) apply(*_rgbd, aeroplaneRigidbodySettings);
    enable(_ap2axis, true);
    enable(_apAudio, true);
    enable(_apController, true);
    enable(_apCSA, true);
    if (_carAudio) {
        _carAudio->MuteSound();
        _carAudio->set_enabled(false);
    }
    enable(_carController, false);
    enable(_carUserControl, false);
    // Mode and flags change together at the end, leaving one flag true. update() tests the flags
    // so that it doesn't apply the settings again each frame.
    currentControl = Control::Aeroplane;
    AlreadySwitchedToCar = false;
    AlreadySwitchedToPlane = true;
}

void ControlsSwitcher::SwitchToCarController() {
    tp::log("Aeroplane Changing To Car!");
    if (!wheelColliders) return;
    for (tp::WheelCollider* wheel : *wheelColliders)
        if (wheel) apply(*wheel, carWheelSetting);
    if (_rgbd) apply(*_rgbd, carRigidbodySettings);
    enable(_ap2axis, false);
    if (_apAudio) {
        _apAudio->MuteSound();
        _apAudio->set_enabled(false);
    }
    enable(_apController, false);
    enable(_apCSA, false);
    enable(_carAudio, true);
    enable(_carController, true);
    enable(_carUserControl, true);
    currentControl = Control::Car;
    AlreadySwitchedToCar = true;
    AlreadySwitchedToPlane = false;
}

// Without a body the speed is 0, logged once per component because update() asks for it
// repeatedly.
float ControlsSwitcher::speed() const {
    if (_rgbd) return _rgbd->speed();
    if (!missing_body_logged_) {
        missing_body_logged_ = true;
        tp::log("ControlsSwitcher: " + game_object().name + " has no rigid body; its speed counts as 0");
    }
    return 0.0f;
}

void ControlsSwitcher::update() {
    const Control read = currentControl;
    // The key's id is looked up once and kept, so a later change of switchControlsKey has no
    // effect.
    if (!switch_key_) switch_key_ = engine().input().id(switchControlsKey);
    // The key asks for the opposite of the mode in force, not of the last request: pressed again
    // in a car still below take-off speed, it leaves IsFly true, where Fly() would cancel it.
    if (engine().input().key_down(switch_key_)) IsFly = read == Control::Car;
    // With flight requested and a takeOffSpeed of 30, a speed of 31 switches to aeroplane, while
    // 30 or less switches to car only on the ground. Slow but airborne, the vehicle keeps its
    // mode. Without the request it becomes a car at once, even in the air.
    if (IsFly) {
        const float v = speed();
        if (v > takeOffSpeed) {
            if (!AlreadySwitchedToPlane) SwitchToAeroplaneController();
        } else if (OnGround) {
            if (!AlreadySwitchedToCar) SwitchToCarController();
        }
    } else if (!AlreadySwitchedToCar) {
        SwitchToCarController();
    }
}

// Flips the request and plays the wings; the switch itself waits for update().
void ControlsSwitcher::Fly() {
    IsFly = !IsFly;
    if (anim) anim->play(IsFly ? "WingsOn" : "WingsOff");
}

void ControlsSwitcher::on_trigger_enter(tp::GameObject& other) {
    DriveEvents* drive = DriveEvents::of(engine());
    if (other.tag == "Coin") {
        if (drive) drive->on_coin_taken();
        other.set_active(false);
        // The whole pickup is owed at once and paid coin by coin after the glow, so on_destroy()
        // can settle the rest if the scene ends midway.
        Coins::of(*this).owe(kCoinsPerPickup);
        start_routine(OnTheCoin());
        invoke("off", kCoinEffectsOffAfter, [this] { off(); });
    } else if (other.tag == "Respawn") {
        if (drive) drive->on_fell_into_water();
    } else {
        // Any trigger tagged neither Coin nor Respawn counts as ground.
        OnGround = true;
    }
}

void ControlsSwitcher::on_trigger_exit(tp::GameObject& /*other*/) { OnGround = false; }

tp::Routine ControlsSwitcher::OnTheCoin() {
    co_await tp::wait_seconds(kCoinEffectSeconds);
    // The drive is looked up again after each wait, not held across it, and may be null.
    if (DriveEvents* drive = DriveEvents::of(engine())) drive->on_coin_glow(2);
    co_await tp::wait_seconds(kCoinEffectSeconds);
    if (DriveEvents* drive = DriveEvents::of(engine())) drive->on_coin_glow(3);
    a = 0;
    // Each pickup counts with a counter of its own, so two coins close together add 25 each.
    auto added = std::make_shared<int>(0);
    // The callback shares ownership of the counter, which must outlive this routine: the routine
    // ends as soon as the count-up has started.
    Coins::of(*this).start_count_up(*this, "CoinsAnim", kCoinsPerPickup, kFirstCoinDelay, kCoinTick, [this, added] {
        CoinsAnim();
        a = ++*added;
    });
}

void ControlsSwitcher::CoinsAnim() { Coins::of(*this).add_one(); }

// Coins of a pickup still counting up are added at once when the scene goes.
void ControlsSwitcher::on_destroy() { Coins::of(*this).settle(); }

void ControlsSwitcher::off() {
    if (DriveEvents* drive = DriveEvents::of(engine())) drive->on_coin_glow_over();
}

// "fly" is the request and "mode" what is in force; they differ while a car gathers take-off
// speed.
void ControlsSwitcher::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"mode", currentControl == Control::Aeroplane ? "Aeroplane" : "Car"});
    out.push_back({"fly", IsFly ? "1" : "0"});
    out.push_back({"ground", OnGround ? "1" : "0"});
    out.push_back({"speed", tp::format_number(speed())});
}

}  // namespace game
