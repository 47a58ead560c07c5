#include "platform/vehicle/AeroplaneController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tp {

namespace {
float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
}  // namespace

// Looked up at each use: a body removed later is then simply missing.
Rigidbody* AeroplaneController::body() const {
    return game_object().get_component<Rigidbody>();
}

void AeroplaneController::move(float roll, float pitch, float yaw, float throttle, bool air_brakes) {
    roll_input_ = std::clamp(finite_or_zero(roll), -1.0f, 1.0f);
    pitch_input_ = std::clamp(finite_or_zero(pitch), -1.0f, 1.0f);
    yaw_input_ = std::clamp(finite_or_zero(yaw), -1.0f, 1.0f);
    throttle_input_ = std::clamp(finite_or_zero(throttle), 0.0f, 1.0f);
    air_brakes_ = air_brakes;
}

float AeroplaneController::speed() const {
    if (Rigidbody* rb = body()) return rb->speed();
    if (!missing_body_logged_) {
        missing_body_logged_ = true;
        log("AeroplaneController on " + game_object().name + " has no Rigidbody: speed taken as 0");
    }
    return 0.0f;
}

float AeroplaneController::forward_speed() const {
    const Rigidbody* rb = body();
    return rb ? std::max(0.0f, glm::dot(rb->velocity(), transform().forward())) : 0.0f;
}

float AeroplaneController::roll_angle() const {
    return glm::degrees(std::asin(std::clamp(-transform().right().y, -1.0f, 1.0f)));
}

float AeroplaneController::pitch_angle() const {
    return glm::degrees(std::asin(std::clamp(transform().forward().y, -1.0f, 1.0f)));
}

float AeroplaneController::altitude() const {
    const glm::vec3 p = transform().position();
    if (auto hit = PhysicsWorld::of(scene()).raycast(p, glm::vec3(0, -1, 0), altitude_probe, body()))
        return hit->distance;
    return p.y;
}

void AeroplaneController::fixed_update() {
    Rigidbody* rb = body();
    if (!rb) {
        speed();  // writes the one log line
        return;
    }
    const float dt = time().fixed_delta_time;
    if (dt <= 0.0f) return;
    const float step = throttle_change_speed * dt;
    throttle_ = std::clamp(throttle_ + std::clamp(throttle_input_ - throttle_, -step, step), 0.0f, 1.0f);

    const glm::vec3 fwd = transform().forward();
    const glm::vec3 up = transform().up();
    const glm::vec3 right = transform().right();
    const glm::vec3 v = rb->velocity();
    const float speed = glm::length(v);
    const float fs = std::max(0.0f, glm::dot(v, fwd));

    rb->add_force(fwd * engine_power(), ForceMode::Acceleration);

    if (speed > 0.01f) {
        glm::vec3 lift_dir = glm::cross(v, right);
        if (glm::length(lift_dir) > 1e-4f) {
            lift_dir = glm::normalize(lift_dir);
            if (glm::dot(lift_dir, up) < 0.0f) lift_dir = -lift_dir;
            rb->add_force(lift_dir * std::min(lift * fs * fs, max_lift), ForceMode::Acceleration);
        }
        // Air resistance never reverses the motion within one step.
        const float drag =
            std::min(drag_coefficient * speed * speed * (air_brakes_ ? air_brakes_effect : 1.0f), speed / dt);
        rb->add_force(-v / speed * drag, ForceMode::Acceleration);
    }

    // The airflow swings the velocity round to where the nose points.
    if (fs > 0.1f && speed > 0.01f) {
        const float share = std::clamp(aerodynamic_effect * fs * dt, 0.0f, 1.0f);
        const glm::vec3 dir = glm::normalize(glm::mix(v / speed, fwd, share));
        rb->set_velocity(dir * speed);
    }

    // Turn rates: the controls need airflow; with no roll input the wings come back level.
    const float bank = glm::radians(roll_angle());
    float roll_cmd = roll_input_;
    if (std::abs(roll_cmd) < 0.05f) roll_cmd = std::clamp(-bank * auto_roll_level, -1.0f, 1.0f);
    const float authority = std::clamp(fs / 20.0f, 0.0f, 1.0f);
    const glm::vec3 local_rates(-pitch_input_ * glm::radians(pitch_rate), yaw_input_ * glm::radians(yaw_rate),
                                -roll_cmd * glm::radians(roll_rate));
    const glm::vec3 wanted = (transform().rotation() * local_rates +
                              glm::vec3(0, 1, 0) * (glm::radians(banked_turn_effect) * std::sin(bank))) *
                             authority;
    const glm::vec3 w = rb->angular_velocity();
    const float follow = std::clamp(turn_response * dt, 0.0f, 1.0f);
    rb->set_angular_velocity(w + (wanted - w) * follow);
}

void AeroplaneController::on_disable() {
    roll_input_ = pitch_input_ = yaw_input_ = throttle_input_ = 0.0f;
    air_brakes_ = false;
}

}  // namespace tp
