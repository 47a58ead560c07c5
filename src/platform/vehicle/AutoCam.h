// AutoCam: the follow camera rig. Every frame (late_update, after the vehicles moved) the rig's
// object glides to its target's position and turns towards the direction the target faces (or
// travels, when moving fast), smoothed by move_speed and turn_speed, looking a little ahead into
// a turn; it never trails by more than max_lag. Its `camera` child (the camera itself, behind and
// above) pulls back a little and widens its view with speed, rolls a little with an aeroplane's bank, rises
// and looks down on the city while the target flies, and shakes briefly when the car hits something.
// set_target(nullptr) stops it where it is.
// Depends on core, physics Rigidbody (travel direction), render Camera (field of view),
// CarController (hits), AeroplaneController (flying, bank). Limits: the target must outlive
// its use: call set_target(nullptr) before destroying it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class AeroplaneController;
class Camera;
class CarController;
class Rigidbody;
class Transform;

class AutoCam : public Component {
public:
    float move_speed = 3.0f;             // share of the gap closed per second (exponential)
    float max_lag = 1.2f;                // units the rig may trail its target, so speed never shrinks it
    float turn_speed = 1.0f;             // the same for the heading
    float spin_turn_limit = 90.0f;       // degrees/s of target spin above which the rig stops turning
    float follow_velocity_above = 4.0f;  // units/s: faster than this, look along the travel
    bool follow_tilt = true;             // also follow the target's pitch
    Transform* camera = nullptr;         // the camera child; none: the rig alone follows
    float look_into_turn = 0.35f;        // seconds of the target's turn rate looked ahead
    float pull_back_per_speed = 0.03f;   // units farther back per unit/s of speed
    float wider_view_at_top = 5.0f;      // degrees wider at 50 units/s
    float bank_roll_share = 0.3f;        // of the aeroplane's bank shown as camera roll
    glm::vec3 flight_offset{0.0f, 6.5f, -13.0f};  // the camera's place while flying
    float flight_pitch = 22.0f;                   // degrees down while flying
    float shake_per_hit = 0.02f;                  // units of shake per unit/s of a hit's closing speed

    void set_target(Transform* target);
    Transform* target() const { return target_; }
    float shake() const { return shake_; }  // units, now

    void late_update() override;

private:
    void place_camera(float dt, float speed);

    Transform* target_ = nullptr;
    ComponentLookup<Rigidbody> body_;
    ComponentLookup<Camera> lens_;
    ComponentLookup<AeroplaneController> plane_;
    ComponentLookup<CarController> car_;
    float last_yaw_ = 0.0f;
    bool have_last_yaw_ = false;
    float allowed_gap_ = 1e9f;  // units the rig may trail now (shrinks to max_lag)
    bool have_rest_ = false;
    glm::vec3 rest_offset_{0.0f};
    float rest_pitch_ = 0.0f;  // degrees, of the camera's rotation at rest
    float rest_fov_ = 60.0f;
    float flying_ = 0.0f;  // 0 driving .. 1 flying, eased
    float shake_ = 0.0f;
    float roll_ = 0.0f;
    float fov_extra_ = 0.0f;
    float clock_ = 0.0f;
    unsigned hits_seen_ = 0;
    bool have_hits_ = false;
};

}  // namespace tp
