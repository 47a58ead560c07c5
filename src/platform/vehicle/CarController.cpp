#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace tp {

// Looked up at each use: a body removed later is then simply missing.
Rigidbody* CarController::body() const {
    return game_object().get_component<Rigidbody>();
}

float CarController::current_speed() const {
    if (Rigidbody* rb = body()) return rb->speed();
    if (!missing_body_logged_) {
        missing_body_logged_ = true;
        log("CarController on " + game_object().name + " has no Rigidbody: speed taken as 0");
    }
    return 0.0f;
}

void CarController::move(float steering, float accel, float footbrake, float handbrake) {
    if (!is_active_and_enabled()) return;
    steering = std::clamp(std::isfinite(steering) ? steering : 0.0f, -1.0f, 1.0f);
    accel = std::clamp(std::isfinite(accel) ? accel : 0.0f, 0.0f, 1.0f);
    footbrake = std::clamp(std::isfinite(footbrake) ? footbrake : 0.0f, -1.0f, 0.0f);
    handbrake = std::clamp(std::isfinite(handbrake) ? handbrake : 0.0f, 0.0f, 1.0f);

    steer_angle_ = steering * max_steer_angle;
    for (size_t i = 0; i < 2; ++i)
        if (wheel_colliders[i]) wheel_colliders[i]->set_steer_angle(steer_angle_);
    accel_input_ = accel;
    brake_input_ = -footbrake;

    apply_drive(accel, footbrake);
    if (handbrake > 0.0f)
        for (size_t i = 2; i < 4; ++i)
            if (WheelCollider* w = wheel_colliders[i]) {
                w->set_motor_torque(0.0f);
                w->set_brake_torque(std::max(w->brake_torque(), handbrake * max_handbrake_torque));
            }

    if (Rigidbody* rb = body()) {
        int grounded = 0;
        for (WheelCollider* w : wheel_colliders) grounded += w && w->is_grounded() ? 1 : 0;
        if (grounded >= 2)
            rb->add_force(-transform().up() * (downforce * rb->speed()), ForceMode::Acceleration);
    }
    cap_speed();
    update_gear_and_revs();
}

void CarController::apply_drive(float accel, float footbrake) {
    const Rigidbody* rb = body();
    const float forward_speed = rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
    const bool front = drive_type != CarDriveType::RearWheelDrive;
    const bool rear = drive_type != CarDriveType::FrontWheelDrive;
    const float driven = (front ? 2.0f : 0.0f) + (rear ? 2.0f : 0.0f);
    auto is_driven = [&](size_t i) { return i < 2 ? front : rear; };

    float motor = accel * full_torque / driven;
    float brake = 0.0f;
    if (footbrake < 0.0f) {
        if (forward_speed > 0.5f) {
            brake = -footbrake * brake_torque / 4.0f;  // still rolling forward: brake first
            motor = 0.0f;
        } else {
            motor = footbrake * reverse_torque / driven;  // stopped: the brake pedal reverses
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheel_colliders[i];
        if (!w) continue;
        w->set_motor_torque(is_driven(i) ? motor : 0.0f);
        w->set_brake_torque(brake);
    }
}

void CarController::cap_speed() {
    Rigidbody* rb = body();
    if (!rb) return;
    const glm::vec3 v = rb->velocity();
    const float speed = glm::length(v);
    const bool reversing = glm::dot(v, transform().forward()) < 0.0f;
    const float cap = reversing ? reverse_top_speed : top_speed;
    if (speed > cap && cap > 0.0f) rb->set_velocity(v * (cap / speed));
}

void CarController::update_gear_and_revs() {
    const Rigidbody* rb = body();
    const float speed = rb ? std::abs(glm::dot(rb->velocity(), transform().forward())) : 0.0f;
    const int n = std::max(1, gears);
    const float share = top_speed > 0.0f ? std::clamp(speed / top_speed, 0.0f, 1.0f) : 0.0f;
    gear_ = std::min(n - 1, static_cast<int>(share * static_cast<float>(n)));
    const float low = static_cast<float>(gear_) / static_cast<float>(n);
    const float high = static_cast<float>(gear_ + 1) / static_cast<float>(n);
    const float in_gear = std::clamp((share - low) / (high - low), 0.0f, 1.0f) * rev_range_boundary;
    // Revs ease towards the gear's value, so a gear change is heard as a drop, not a jump.
    gear_factor_ += (in_gear - gear_factor_) * 0.2f;
    const float base = 0.5f * static_cast<float>(gear_) / static_cast<float>(n);
    revs_ = std::clamp(base + (1.0f - base) * gear_factor_, 0.0f, 1.0f);
}

void CarController::update() {
    for (size_t i = 0; i < 4; ++i) {
        if (!wheel_colliders[i] || !wheel_meshes[i]) continue;
        glm::vec3 p;
        glm::quat r;
        wheel_colliders[i]->get_world_pose(p, r);
        wheel_meshes[i]->transform().set_position(p);
        wheel_meshes[i]->transform().set_rotation(r);
    }
}

void CarController::on_disable() {
    for (WheelCollider* w : wheel_colliders) {
        if (!w) continue;
        w->set_motor_torque(0.0f);
        w->set_brake_torque(0.0f);
        w->set_steer_angle(0.0f);
    }
    steer_angle_ = 0.0f;
    accel_input_ = 0.0f;
    brake_input_ = 0.0f;
}

}  // namespace tp
