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

// A body removed later is then simply missing.
Rigidbody* AeroplaneController::body() const {
    return body_.on(game_object());
}

void AeroplaneController::move(float roll, float pitch, float yaw, float throttle, bool air_brakes) {
    roll_input_ = std::clamp(finite_or_zero(roll), -1.0f, 1.0f);
    pitch_input_ = std::clamp(finite_or_zero(pitch), -1.0f, 1.0f);
    yaw_input_ = std::clamp(finite_or_zero(yaw), -1.0f, 1.0f);
    throttle_input_ = std::clamp(finite_or_zero(throttle), 0.0f, 1.0f);
    air_brakes_ = air_brakes;
    // Taking over from a car at flying speed, the engine runs as the gas pedal was: a take-off
    // keeps its power instead of sinking back onto the road while the throttle winds up.
    if (fresh_ && is_active_and_enabled()) {
        if (const Rigidbody* rb = body(); rb && rb->speed() > stall_speed) throttle_ = throttle_input_;
        fresh_ = false;
    }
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
    const glm::vec3 pos = transform().position();
    const glm::vec3 v = rb->velocity();
    const float speed = glm::length(v);
    const float fs = std::max(0.0f, glm::dot(v, fwd));
    const float bank_deg = roll_angle();
    const float bank = glm::radians(bank_deg);

    rb->add_force(fwd * engine_power(), ForceMode::Acceleration);

    // Below the stall speed the wings give ever less; above the ceiling the air thins.
    const float stall = stall_speed > 0.0f ? std::clamp(fs / stall_speed, 0.0f, 1.0f) : 1.0f;
    stalled_ = stall < 1.0f;
    const float thin = ceiling > 0.0f && ceiling_width > 0.0f
                           ? std::clamp(1.0f - (pos.y - ceiling) / ceiling_width, 0.0f, 1.0f)
                           : 1.0f;
    if (speed > 0.01f) {
        glm::vec3 lift_dir = glm::cross(v, right);
        if (glm::length(lift_dir) > 1e-4f) {
            lift_dir = glm::normalize(lift_dir);
            if (glm::dot(lift_dir, up) < 0.0f) lift_dir = -lift_dir;
            // In a bank the wings pull harder, so a held turn keeps its height.
            const float hold = std::clamp(1.0f / std::max(std::cos(bank), 1e-3f), 1.0f, max_bank_lift);
            const float l = std::min(lift * fs * fs, max_lift) * hold * stall * stall * thin;
            rb->add_force(lift_dir * l, ForceMode::Acceleration);
        }
        // Air resistance never reverses the motion within one step.
        const float drag =
            std::min(drag_coefficient * speed * speed * (air_brakes_ ? air_brakes_effect : 1.0f), speed / dt);
        rb->add_force(-v / speed * drag, ForceMode::Acceleration);
    }

    // The airflow swings the velocity round to where the nose points.
    if (fs > 0.1f && speed > 0.01f) {
        const float share = std::clamp(aerodynamic_effect * fs * dt * stall, 0.0f, 1.0f);
        const glm::vec3 dir = glm::normalize(glm::mix(v / speed, fwd, share));
        rb->set_velocity(dir * speed);
    }

    // The edge of the world: bank round towards the middle, harder the farther out.
    float wanted_bank = roll_input_ * max_bank;
    float pitch_cmd = pitch_input_;
    edge_share_ = 0.0f;
    const glm::vec2 out(pos.x - edge_centre.x, pos.z - edge_centre.z);
    if (edge_radius > 0.0f && glm::length(out) > edge_radius) {
        edge_share_ = std::clamp((glm::length(out) - edge_radius) / std::max(edge_width, 1.0f), 0.0f, 1.0f);
        const glm::vec2 home = -glm::normalize(out);
        const glm::vec2 heading =
            glm::length(glm::vec2(fwd.x, fwd.z)) > 1e-3f ? glm::normalize(glm::vec2(fwd.x, fwd.z)) : home;
        // Positive: the middle lies to the right of the nose (x right, z forward).
        const float side = heading.y * home.x - heading.x * home.y;
        const float away = std::acos(std::clamp(glm::dot(heading, home), -1.0f, 1.0f));
        const float turn_bank = (side >= 0.0f ? 1.0f : -1.0f) * max_bank * 0.75f *
                                std::clamp(away / glm::radians(40.0f), 0.0f, 1.0f);
        const float push = std::max(edge_share_, away > glm::radians(90.0f) ? 0.35f : 0.0f);
        wanted_bank += (turn_bank - wanted_bank) * push;
        pitch_cmd = std::max(pitch_cmd, 0.3f * push);  // pull round, do not spiral down
    }
    // Above the ceiling the nose is eased down, whatever the stick says.
    if (ceiling > 0.0f && pos.y > ceiling) {
        const float over = std::clamp((pos.y - ceiling) / std::max(ceiling_width, 1.0f), 0.0f, 1.0f);
        const float level = std::clamp((-10.0f - pitch_angle()) / 20.0f, -1.0f, 1.0f);
        pitch_cmd += (level - pitch_cmd) * over;
    }

    // Turn rates: the controls need airflow. The ailerons fly the wanted bank, so a held roll
    // stops at max_bank and a released one levels out.
    const float roll_cmd = std::clamp((wanted_bank - bank_deg) * bank_gain, -1.0f, 1.0f);
    const float authority = std::clamp(fs / 20.0f, 0.0f, 1.0f);
    const glm::vec3 local_rates(-pitch_cmd * glm::radians(pitch_rate), yaw_input_ * glm::radians(yaw_rate),
                                -roll_cmd * glm::radians(roll_rate));
    glm::vec3 wanted = (transform().rotation() * local_rates +
                        glm::vec3(0, 1, 0) * (glm::radians(banked_turn_effect) * std::sin(bank))) *
                       authority;
    // A stalled aeroplane drops its nose: a pitch-down turn about the wings' axis.
    if (stalled_ && glm::length(v) > 0.0f)
        wanted += right * (glm::radians(stall_nose_drop) * (1.0f - stall) * (1.0f - authority * 0.5f));
    const glm::vec3 w = rb->angular_velocity();
    const float follow = std::clamp(turn_response * dt, 0.0f, 1.0f);
    rb->set_angular_velocity(w + (wanted - w) * follow);
}

void AeroplaneController::on_enable() {
    fresh_ = true;
}

void AeroplaneController::on_disable() {
    roll_input_ = pitch_input_ = yaw_input_ = throttle_input_ = 0.0f;
    air_brakes_ = false;
}

}  // namespace tp
