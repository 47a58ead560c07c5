// AeroplaneController: the flight model of a vehicle in the air. Each physics step, while enabled:
//   throttle  follows the throttle input at throttle_change_speed per second (0..1);
//   thrust    along the nose, throttle · max_engine_power, as an acceleration (units/s²) so the
//             model flies the same whatever mass the mode switch gives the body;
//   lift      along the wings' up, lift · forward_speed², at most max_lift (units/s²): above
//             about 22 units/s a level aeroplane with the defaults outclimbs gravity;
//   drag      air resistance drag_coefficient · speed² against the motion (on top of the body's
//             own linear drag), more with the air brakes;
//   turning   roll, pitch and yaw inputs set the rates the body turns at, a banked aeroplane turns
//             (yaws) towards its low wing, and the velocity swings round to where the nose points.
// Depends on physics (Rigidbody, PhysicsWorld raycast), core. Angles in degrees, speeds units/s.
// Limits: no stall or ground effect; the wheels stay the WheelColliders' business.
#pragma once

#include "platform/core/Component.h"

namespace tp {

class Rigidbody;

class AeroplaneController : public Component {
public:
    float max_engine_power = 20.0f;      // units/s² of thrust at full throttle
    float lift = 0.02f;                  // units/s² per (unit/s)² of forward speed
    float max_lift = 15.0f;              // units/s²
    float drag_coefficient = 0.004f;     // units/s² per (unit/s)²
    float air_brakes_effect = 3.0f;      // drag multiplier with the air brakes on
    float throttle_change_speed = 1.0f;  // throttle per second
    float roll_rate = 90.0f;             // degrees per second at full roll input
    float pitch_rate = 45.0f;            // degrees per second at full pitch input
    float yaw_rate = 30.0f;              // degrees per second at full yaw input
    float banked_turn_effect = 40.0f;    // degrees per second of turn at 90 degrees of bank
    float turn_response = 4.0f;          // how fast the turn rates follow the inputs, per second
    float aerodynamic_effect = 0.05f;    // how fast the velocity swings to the nose, per unit/s
    float auto_roll_level = 0.5f;        // roll input towards level per radian of bank, no input
    float altitude_probe = 1000.0f;      // how far down Altitude() looks for ground

    // roll -1 (left wing down) .. 1 (right wing down); pitch -1 (nose down) .. 1 (nose up);
    // yaw -1 .. 1 (nose right); throttle 0..1 wanted (negative counts as 0); air_brakes on/off.
    void move(float roll, float pitch, float yaw, float throttle, bool air_brakes);

    float throttle() const { return throttle_; }
    float engine_power() const { return throttle_ * max_engine_power; }
    bool air_brakes() const { return air_brakes_; }
    float forward_speed() const;  // along the nose, units/s
    float speed() const;          // of the body; 0 (and one log line) without a body
    float roll_angle() const;     // degrees, positive right wing down
    float pitch_angle() const;    // degrees, positive nose up
    float altitude() const;       // height above the ground below (or above y = 0 when none)
    float roll_input() const { return roll_input_; }
    float pitch_input() const { return pitch_input_; }
    float yaw_input() const { return yaw_input_; }
    float throttle_input() const { return throttle_input_; }

    void fixed_update() override;
    void on_disable() override;

private:
    Rigidbody* body() const;

    mutable bool missing_body_logged_ = false;
    float throttle_ = 0.0f;
    bool air_brakes_ = false;
    float roll_input_ = 0.0f;
    float pitch_input_ = 0.0f;
    float yaw_input_ = 0.0f;
    float throttle_input_ = 0.0f;
};

}  // namespace tp
