#include "platform/vehicle/AutoCam.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace tp {

void AutoCam::set_target(Transform* target) {
    target_ = target;
    have_last_yaw_ = false;
}

void AutoCam::late_update() {
    if (!target_) return;
    const float dt = time().delta_time;
    if (dt <= 0.0f) return;
    Transform& t = transform();
    const float move = 1.0f - std::exp(-move_speed * dt);
    t.set_position(glm::mix(t.position(), target_->position(), move));

    glm::vec3 look = target_->forward();
    const Rigidbody* body = target_->game_object().get_component<Rigidbody>();
    if (body && body->speed() > follow_velocity_above) look = glm::normalize(body->velocity());
    if (!follow_tilt) look.y = 0.0f;
    if (glm::length(look) < 1e-4f) return;
    look = glm::normalize(look);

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

    const glm::quat wanted = glm::quatLookAtLH(look, glm::vec3(0, 1, 0));
    const float turn = 1.0f - std::exp(-turn_speed * dt);
    t.set_rotation(glm::normalize(glm::slerp(t.rotation(), wanted, turn)));
}

}  // namespace tp
