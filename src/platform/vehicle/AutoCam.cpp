#include "platform/vehicle/AutoCam.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/AeroplaneController.h"
#include "platform/vehicle/CarController.h"

namespace tp {

namespace {
constexpr float kMaxTilt = 0.6f;  // sine of the steepest the rig looks up or down (about 37 degrees)

float approach(float from, float to, float rate, float dt) {
    return from + (to - from) * (1.0f - std::exp(-rate * dt));
}
}  // namespace

void AutoCam::set_target(Transform* target) {
    target_ = target;
    have_last_yaw_ = false;
    allowed_gap_ = 1e9f;
    have_hits_ = false;  // a new car's earlier hits shake nothing
}

void AutoCam::late_update() {
    if (!target_) return;
    const float dt = time().delta_time;
    if (dt <= 0.0f) return;
    Transform& t = transform();
    const float move = 1.0f - std::exp(-move_speed * dt);
    // The rig glides, but its lag behind a fast target never grows past max_lag: a gap left from
    // a new target closes at the glide's rate whatever the target's speed.
    glm::vec3 at = glm::mix(t.position(), target_->position(), move);
    const glm::vec3 gap = at - target_->position();
    const float allowed = std::max(max_lag, allowed_gap_ * (1.0f - move));
    if (const float lag = glm::length(gap); lag > allowed) at = target_->position() + gap * (allowed / lag);
    allowed_gap_ = std::min(glm::length(at - target_->position()), allowed);
    t.set_position(at);

    glm::vec3 look = target_->forward();
    const Rigidbody* body = body_.on(target_->game_object());
    const float speed = body ? body->speed() : 0.0f;
    if (body && speed > follow_velocity_above) look = glm::normalize(body->velocity());
    if (!follow_tilt) look.y = 0.0f;
    place_camera(dt, speed);
    if (glm::length(look) < 1e-4f) return;
    look = glm::normalize(look);
    // A steep dive or fall would point the view at the ground under the car: keep a horizon.
    if (std::abs(look.y) > kMaxTilt && glm::length(glm::vec2(look.x, look.z)) > 1e-3f) {
        const glm::vec2 flat =
            glm::normalize(glm::vec2(look.x, look.z)) * std::sqrt(1.0f - kMaxTilt * kMaxTilt);
        look = {flat.x, look.y > 0.0f ? kMaxTilt : -kMaxTilt, flat.y};
    }

    // A target spinning on the spot (a crash, a flip) would whirl the view round: hold it.
    const float yaw = glm::degrees(std::atan2(look.x, look.z));
    float spin = 0.0f;
    if (have_last_yaw_) {
        float d = std::fmod(yaw - last_yaw_ + 540.0f, 360.0f) - 180.0f;
        spin = std::abs(d) / dt;
    }
    last_yaw_ = yaw;
    have_last_yaw_ = true;
    if (spin > spin_turn_limit) return;

    // Into a turn the view leads the car a little, so the road ahead stays in sight.
    if (body && speed > follow_velocity_above) {
        const float lead = std::clamp(body->angular_velocity().y * look_into_turn, -0.6f, 0.6f);
        look = glm::angleAxis(lead, glm::vec3(0, 1, 0)) * look;
    }
    const glm::quat wanted = glm::quatLookAtLH(look, glm::vec3(0, 1, 0));
    const float turn = 1.0f - std::exp(-turn_speed * dt);
    t.set_rotation(glm::normalize(glm::slerp(t.rotation(), wanted, turn)));
}

void AutoCam::place_camera(float dt, float speed) {
    if (!camera) return;
    GameObject& target = target_->game_object();
    Camera* lens = lens_.on(camera->game_object());
    if (!have_rest_) {
        rest_offset_ = camera->local_position;
        rest_pitch_ = glm::degrees(glm::pitch(camera->local_rotation));
        rest_fov_ = lens ? lens->field_of_view : 60.0f;
        have_rest_ = true;
    }
    clock_ += dt;
    const auto* plane = plane_.on(target);
    const bool flying = plane && plane->is_active_and_enabled();
    flying_ = approach(flying_, flying ? 1.0f : 0.0f, 1.5f, dt);
    const auto* car = car_.on(target);
    if (car && !have_hits_) hits_seen_ = car->hits();
    have_hits_ = car != nullptr;
    if (car && car->hits() != hits_seen_ && car->is_active_and_enabled())
        shake_ = std::max(shake_, std::min(car->last_hit_speed() * shake_per_hit, 0.6f));
    hits_seen_ = car ? car->hits() : 0;
    shake_ = approach(shake_, 0.0f, 6.0f, dt);
    const float bank = flying ? plane->roll_angle() : 0.0f;
    roll_ = approach(roll_, bank * bank_roll_share, 4.0f, dt);
    const float share = std::clamp(speed / 50.0f, 0.0f, 1.3f);
    fov_extra_ = approach(fov_extra_, wider_view_at_top * share, 3.0f, dt);

    glm::vec3 offset = glm::mix(rest_offset_, flight_offset, flying_);
    offset.z -= pull_back_per_speed * std::min(speed, 60.0f) * (1.0f - 0.5f * flying_);
    offset.y += 0.02f * std::min(speed, 60.0f);
    // A shake: two unrelated wobbles, quick enough to read as a jolt.
    if (shake_ > 0.0f)
        offset += glm::vec3(std::sin(clock_ * 57.0f), std::sin(clock_ * 43.0f + 1.3f), 0.0f) * shake_;
    camera->local_position = offset;
    const float pitch = rest_pitch_ + (flight_pitch - rest_pitch_) * flying_;
    camera->local_rotation = glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
                             glm::angleAxis(glm::radians(-roll_), glm::vec3(0, 0, 1));
    if (lens) lens->field_of_view = rest_fov_ + fov_extra_;
}

}  // namespace tp
