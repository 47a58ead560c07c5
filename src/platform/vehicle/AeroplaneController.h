// AeroplaneController: the flight model of a vehicle in the air. Each physics step, while enabled:
//   throttle  follows the throttle input at throttle_change_speed per second (0..1);
//   thrust    along the nose, throttle · max_engine_power, as an acceleration (units/s²) so the
//             model flies the same whatever mass the mode switch gives the body;
//   lift      along the wings' up, lift · forward_speed², at most max_lift (units/s²): above
//             about 22 units/s a level aeroplane with the defaults outclimbs gravity;
//   drag      air resistance drag_coefficient · speed² against the motion (on top of the body's
//             own linear drag), more with the air brakes;
//   turning   the roll input asks for a bank (full input: max_bank), held and levelled by the
//             ailerons; pitch and yaw inputs set the rates the body turns at; a banked aeroplane
//             turns (yaws) towards its low wing, with the lift raised to hold its height, and the
//             velocity swings round to where the nose points.
//   stall     below stall_speed the wings lose their lift and the nose drops.
//   edge      past edge_radius from edge_centre (horizontally) the aeroplane banks round towards
//             the centre, overriding the player more the farther out it is; above ceiling the
//             lift fades, so it comes back down.
// Depends on physics (Rigidbody, PhysicsWorld raycast), core. Angles in degrees, speeds units/s.
// Limits: no ground effect; the wheels stay the WheelColliders' business.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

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
    float max_bank = 60.0f;              // degrees of bank at full roll input
    float bank_gain = 1.0f / 15.0f;      // aileron input per degree away from the wanted bank
    float max_bank_lift = 2.0f;          // lift raised by up to this in a bank, to hold the height
    float stall_speed = 18.0f;           // units/s along the nose; slower, the lift goes
    float stall_nose_drop = 35.0f;       // degrees per second of nose-down pitch in a full stall
    glm::vec3 edge_centre{0.0f};         // the world's middle, for the edge
    float edge_radius = 0.0f;            // units from edge_centre where the edge begins; 0: none
    float edge_width = 250.0f;           // units over which the edge takes full control
    float ceiling = 0.0f;                // height above which the lift fades; 0: none
    float ceiling_width = 80.0f;         // units over which it fades to nothing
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
    bool stalled() const { return stalled_; }
    float edge_share() const { return edge_share_; }  // 0 inside the edge .. 1 fully turned back
    float throttle_input() const { return throttle_input_; }

    void fixed_update() override;
    void on_enable() override;
    void on_disable() override;

private:
    Rigidbody* body() const;

    mutable bool missing_body_logged_ = false;
    ComponentLookup<Rigidbody> body_;
    float throttle_ = 0.0f;
    bool air_brakes_ = false;
    float roll_input_ = 0.0f;
    float pitch_input_ = 0.0f;
    float yaw_input_ = 0.0f;
    float throttle_input_ = 0.0f;
    bool stalled_ = false;
    bool fresh_ = true;  // just enabled: the throttle starts where the input is
    float edge_share_ = 0.0f;
};

}  // namespace tp
