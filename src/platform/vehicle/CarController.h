// CarController: drives a car on its wheel colliders: motor torque from the throttle, brake torque
// from the foot brake and from throttle against the direction of travel (that is how the car
// reverses once stopped), a hand brake on the rear wheels, steering on the front wheels, and a top
// speed. The wheel meshes, when given, follow their wheels each frame. Wheels 0 and 1 are the
// front pair, 2 and 3 the rear.
// Input comes through move(), normally from CarUserControl each physics step. Disabling the
// controller releases the wheels (no torque, no steering), so a car that becomes an aeroplane
// coasts. Depends on physics (Rigidbody, WheelCollider), core.
// Limits: no gearbox physics; gears exist only to give revs() for the engine sound.
#pragma once

#include <array>

#include "platform/core/Component.h"

namespace tp {

class GameObject;
class Rigidbody;
class WheelCollider;

enum class CarDriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };

class CarController : public Component {
public:
    std::array<WheelCollider*, 4> wheel_colliders{};  // front left, front right, rear left, rear right
    std::array<GameObject*, 4> wheel_meshes{};        // optional, posed from their wheels
    CarDriveType drive_type = CarDriveType::FourWheelDrive;
    float max_steer_angle = 25.0f;      // degrees at the front wheels
    float full_torque = 2500.0f;        // N·m over all driven wheels at full throttle
    float reverse_torque = 1500.0f;     // N·m over all driven wheels when reversing
    float brake_torque = 20000.0f;      // N·m over all wheels at full brake
    float max_handbrake_torque = 1e8f;  // N·m on each rear wheel
    float downforce = 0.05f;            // units/s² per unit/s of speed, pressing a grounded car down
    float top_speed = 40.0f;            // units per second
    float reverse_top_speed = 10.0f;    // units per second
    int gears = 5;
    float rev_range_boundary = 1.0f;  // top of the rev range within a gear, 0..1

    // steering -1 (left) .. 1 (right); accel 0..1; footbrake -1..0 (negative brakes, then reverses);
    // handbrake 0..1. Values outside are clamped.
    void move(float steering, float accel, float footbrake, float handbrake);

    // Speed of the body in units per second; 0 (and one log line) when there is no body.
    float current_speed() const;
    float max_speed() const { return top_speed; }
    float current_steer_angle() const { return steer_angle_; }
    float accel_input() const { return accel_input_; }
    float brake_input() const { return brake_input_; }
    int current_gear() const { return gear_; }
    float revs() const { return revs_; }  // 0..1 within the current gear, for the engine sound

    void update() override;  // wheel meshes
    void on_disable() override;

private:
    Rigidbody* body() const;
    void apply_drive(float accel, float footbrake);
    void cap_speed();
    void update_gear_and_revs();

    mutable bool missing_body_logged_ = false;
    float steer_angle_ = 0.0f;
    float accel_input_ = 0.0f;
    float brake_input_ = 0.0f;
    int gear_ = 0;
    float revs_ = 0.0f;
    float gear_factor_ = 0.0f;
};

}  // namespace tp
