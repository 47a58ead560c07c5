// AutoCam: the follow camera rig. Every frame (late_update, after the vehicles moved) the rig's
// object glides to its target's position and turns towards the direction the target faces (or
// travels, when moving fast), smoothed by move_speed and turn_speed. Its children (the camera
// itself, at an offset behind and above) come along. set_target(nullptr) stops it where it is.
// Depends on core, physics Rigidbody (travel direction). Limits: the target must outlive its use:
// call set_target(nullptr) before destroying it.
#pragma once

#include "platform/core/Component.h"

namespace tp {

class Rigidbody;
class Transform;

class AutoCam : public Component {
public:
    float move_speed = 3.0f;             // share of the gap closed per second (exponential)
    float turn_speed = 1.0f;             // the same for the heading
    float spin_turn_limit = 90.0f;       // degrees/s of target spin above which the rig stops turning
    float follow_velocity_above = 4.0f;  // units/s: faster than this, look along the travel
    bool follow_tilt = true;             // also follow the target's pitch

    void set_target(Transform* target);
    Transform* target() const { return target_; }

    void late_update() override;

private:
    Transform* target_ = nullptr;
    float last_yaw_ = 0.0f;
    bool have_last_yaw_ = false;
};

}  // namespace tp
