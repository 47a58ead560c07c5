#include "platform/vehicle/CarController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace tp {

namespace {
constexpr float kG = 9.81f;
constexpr float kShiftUpRevs = 0.97f;
constexpr float kShiftDownRevs = 0.78f;     // in the gear below: that low, it shifts down
constexpr float kSlideStartsBelow = 0.95f;  // skid share: the tyre gave less than this of its force
constexpr float kSlideEndsBelow = 1.2f;     // units/s of sideways slip at which a slide ends
constexpr float kHitSpeed = 2.0f;           // units/s of closing speed that counts as a hit
constexpr float kGlancePushOff = 1.0f;      // units/s away from a wall the car glanced off
constexpr float kGlanceTurnSeconds = 0.3f;  // the nose comes round along the wall in about this

float finite_in(float v, float lo, float hi) {
    return std::clamp(std::isfinite(v) ? v : 0.0f, lo, hi);
}
float ease(float from, float to, float dt, float seconds) {
    return from + (to - from) * std::clamp(seconds > 0.0f ? dt / seconds : 1.0f, 0.0f, 1.0f);
}
}  // namespace

// A body removed later is then simply missing.
Rigidbody* CarController::body() const {
    return body_.on(game_object());
}

float CarController::current_speed() const {
    if (Rigidbody* rb = body()) return rb->speed();
    if (!missing_body_logged_) {
        missing_body_logged_ = true;
        log("CarController on " + game_object().name + " has no Rigidbody: speed taken as 0");
    }
    return 0.0f;
}

// Gears spread so the low ones are short: the top speed of gear g. The spread's powers are worked
// out once for each number of gears (they are asked for several times a step).
float CarController::gear_top(int gear) const {
    const int n = std::max(1, gears);
    auto spread = [n](int g) { return std::pow(static_cast<float>(g + 1) / static_cast<float>(n), 0.85f); };
    if (static_cast<int>(gear_spread_.size()) != n) {
        gear_spread_.resize(static_cast<size_t>(n));
        for (int g = 0; g < n; ++g) gear_spread_[static_cast<size_t>(g)] = spread(g);
    }
    return top_speed * (gear >= 0 && gear < n ? gear_spread_[static_cast<size_t>(gear)] : spread(gear));
}

float CarController::torque_curve(float revs) const {
    return 0.75f + 0.25f * std::sin(std::numbers::pi_v<float> * std::clamp(revs, 0.0f, 1.0f));
}

void CarController::move(float steering, float accel, float footbrake, float handbrake) {
    if (!is_active_and_enabled()) return;
    steering = finite_in(steering, -1.0f, 1.0f);
    accel = finite_in(accel, 0.0f, 1.0f);
    footbrake = finite_in(footbrake, -1.0f, 0.0f);
    handbrake = finite_in(handbrake, 0.0f, 1.0f);
    const float dt = time().fixed_delta_time > 0.0f ? time().fixed_delta_time : 0.02f;

    // Steering eases in, and narrows as the speed rises so a flick at speed is not a spin.
    const float speed = body() ? body()->speed() : 0.0f;
    const float share = top_speed > 0.0f ? std::clamp(speed / top_speed, 0.0f, 1.0f) : 0.0f;
    const float lock = max_steer_angle * (1.0f + (steer_at_top_speed - 1.0f) * share);
    steer_input_ = steering;
    const float wanted = steering * lock;
    const float rate = steer_time > 0.0f ? max_steer_angle / steer_time * dt : 1e9f;
    steer_angle_ += std::clamp(wanted - steer_angle_, -rate, rate);
    for (size_t i = 0; i < 2; ++i)
        if (wheel_colliders[i]) wheel_colliders[i]->set_steer_angle(steer_angle_);
    accel_input_ = accel;
    brake_input_ = -footbrake;

    update_gearbox(accel, dt);
    apply_drive(accel, footbrake, handbrake, dt);
    apply_grip(handbrake, dt);
    apply_steering_help(handbrake, lock, dt);

    if (Rigidbody* rb = body()) {
        int grounded = 0;
        for (WheelCollider* w : wheel_colliders) grounded += w && w->is_grounded() ? 1 : 0;
        if (grounded >= 2)
            rb->add_force(-transform().up() * (downforce * rb->speed()), ForceMode::Acceleration);
    }
    cap_speed();
}

void CarController::update_gearbox(float accel, float dt) {
    const Rigidbody* rb = body();
    const float speed = rb ? std::abs(glm::dot(rb->velocity(), transform().forward())) : 0.0f;
    const int n = std::max(1, gears);
    gear_ = std::clamp(gear_, 0, n - 1);
    shift_left_ = std::max(0.0f, shift_left_ - dt);
    if (shift_left_ <= 0.0f) {
        if (gear_ < n - 1 && speed >= kShiftUpRevs * gear_top(gear_)) {
            ++gear_;
            shift_left_ = shift_time;
        } else if (gear_ > 0 && speed < kShiftDownRevs * gear_top(gear_ - 1)) {
            --gear_;
            shift_left_ = shift_time * 0.5f;
        }
    }
    const float raw = speed / std::max(0.1f, gear_top(gear_));
    // Standing on the gas the engine runs up a little before the clutch bites.
    const float floor = idle_revs + (gear_ == 0 ? 0.15f * accel : 0.0f);
    const float target = std::clamp(std::max(floor, raw), 0.0f, 1.0f);
    revs_ = ease(revs_, target, dt, 0.05f);
}

void CarController::apply_drive(float accel, float footbrake, float handbrake, float dt) {
    const Rigidbody* rb = body();
    const float mass = rb ? rb->mass() : 1.0f;
    const float forward_speed = rb ? glm::dot(rb->velocity(), transform().forward()) : 0.0f;
    const bool front = drive_type != CarDriveType::RearWheelDrive;
    const bool rear = drive_type != CarDriveType::FrontWheelDrive;
    const float driven = (front ? 2.0f : 0.0f) + (rear ? 2.0f : 0.0f);
    auto is_driven = [&](size_t i) { return i < 2 ? front : rear; };

    // Less drive in the tall gears, though not quite constant power: the car still pulls near the top.
    const float gear_share = std::pow(gear_top(0) / std::max(0.1f, gear_top(gear_)), 0.8f);
    const float limit = top_speed;
    const float limiter = std::clamp((limit - forward_speed) / (0.03f * std::max(limit, 1.0f)), 0.0f, 1.0f);
    float motor = accel * full_torque * torque_curve(revs_) * gear_share * limiter / driven;
    if (shifting()) motor = 0.0f;
    float brake_decel = 0.0f;
    if (footbrake < 0.0f) {
        if (forward_speed > 0.5f) {
            brake_decel = -footbrake * brake_deceleration;  // still rolling forward: brake first
            motor = 0.0f;
            stopped_braking_ = 0.0f;
        } else {
            stopped_braking_ += dt;
            // Stopped: held a moment longer, the brake pedal reverses.
            const bool reverse = stopped_braking_ >= reverse_delay || forward_speed < -0.5f;
            motor = reverse ? footbrake * reverse_torque / driven : 0.0f;
            if (!reverse) brake_decel = -footbrake * brake_deceleration;
        }
    } else {
        stopped_braking_ = 0.0f;
    }
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheel_colliders[i];
        if (!w) continue;
        const float r = w->radius();
        w->set_motor_torque(is_driven(i) ? motor : 0.0f);
        float brake = brake_decel * mass * r / 4.0f;
        if (i >= 2 && handbrake > 0.0f) {
            w->set_motor_torque(0.0f);
            brake = std::max(brake, handbrake * handbrake_deceleration * mass * r / 2.0f);
        }
        w->set_brake_torque(brake);
    }
}

void CarController::apply_grip(float handbrake, float dt) {
    const Rigidbody* rb = body();
    slip_ = 0.0f;
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheel_colliders[i];
        wheel_slip_[i] = 0.0f;
        if (!w) continue;
        float base = grip;
        if (i >= 2) base *= 1.0f + (handbrake_grip_share - 1.0f) * handbrake;
        const auto contact = w->contact_point();
        if (contact && rb) {
            const glm::vec3 v = rb->point_velocity(*contact);
            const glm::quat steer = glm::angleAxis(glm::radians(w->steer_angle()), glm::vec3(0, 1, 0));
            const glm::quat turn = transform().rotation() * steer;
            const float sideways = std::abs(glm::dot(v, turn * glm::vec3(1, 0, 0)));
            const float along = std::abs(glm::dot(v, turn * glm::vec3(0, 0, 1)));
            float slip = sideways;
            if (i >= 2 && handbrake > 0.5f) slip = std::max(slip, along * 0.5f);  // locked wheels drag
            wheel_slip_[i] = w->skid() < kSlideStartsBelow || sliding_[i] > 0.5f ? slip : 0.0f;
            // The slip curve: a sliding tyre holds less than a gripping one, until it nearly stops
            // sliding, so a slide carries on as a drift instead of snapping back.
            float target = sliding_[i];
            if (w->skid() < kSlideStartsBelow)
                target = 1.0f;
            else if (sideways < kSlideEndsBelow)
                target = 0.0f;
            sliding_[i] = ease(sliding_[i], target, dt, 0.08f);
        } else {
            sliding_[i] = ease(sliding_[i], 0.0f, dt, 0.08f);
        }
        slip_ = std::max(slip_, wheel_slip_[i]);
        w->set_friction_slip(base * (1.0f + (slide_grip_share - 1.0f) * sliding_[i]));
    }
}

void CarController::apply_steering_help(float handbrake, float lock, float dt) {
    Rigidbody* rb = body();
    if (!rb || steer_help <= 0.0f || handbrake > 0.0f || glance_left_ > 0.0f) return;
    int grounded = 0;
    for (WheelCollider* w : wheel_colliders) grounded += w && w->is_grounded() ? 1 : 0;
    if (grounded < 3) return;
    const glm::vec3 v = rb->velocity();
    glm::vec3 nose = transform().forward();
    nose.y = 0.0f;
    if (glm::length(nose) < 1e-3f) return;
    nose = glm::normalize(nose);
    const glm::vec3 flat{v.x, 0.0f, v.z};
    const float ahead = glm::dot(flat, nose);
    if (ahead < 3.0f) return;  // slow or reversing: the tyres alone
    const float help = std::min(steer_help, 1.0f);

    // The turn: the yaw rate of a car on the help's radius at this speed, at the share of lock.
    const float share = lock > 1e-3f ? std::clamp(steer_angle_ / lock, -1.0f, 1.0f) : 0.0f;
    const float radius = help_turn_radius + help_radius_per_speed2 * ahead * ahead;
    glm::vec3 w = rb->angular_velocity();
    const float wanted = share * ahead / std::max(radius, 1.0f);
    w.y += (wanted - w.y) * help * std::clamp(dt * 10.0f, 0.0f, 1.0f);
    rb->set_angular_velocity(w);

    // The grip: the travel swings round to the nose, keeping its speed.
    const float flat_speed = glm::length(flat);
    const float swing = help * (1.0f - std::exp(-help_grip_rate * dt));
    const glm::vec3 along = glm::normalize(glm::mix(flat / flat_speed, nose, swing)) * flat_speed;
    rb->set_velocity({along.x, v.y, along.z});
}

void CarController::cap_speed() {
    Rigidbody* rb = body();
    if (!rb) return;
    // Only on the road: in the air (a jump, wings just folded) the car keeps its momentum.
    int grounded = 0;
    for (WheelCollider* w : wheel_colliders) grounded += w && w->is_grounded() ? 1 : 0;
    if (grounded < 2) return;
    const glm::vec3 v = rb->velocity();
    const float speed = glm::length(v);
    const bool reversing = glm::dot(v, transform().forward()) < 0.0f;
    const float cap = reversing ? reverse_top_speed : top_speed * 1.1f;
    if (speed <= cap || cap <= 0.0f) return;
    // Forward, a car pushed past its top speed (downhill, off a ramp) is reined in gently.
    rb->set_velocity(v * ((reversing ? cap : speed - (speed - cap) * 0.2f) / speed));
}

void CarController::apply_contacts(float dt) {
    Rigidbody* rb = body();
    impact_ = 0.0f;
    scraping_ = false;
    if (!rb || !rb->simulated() || !rb->world()) return;
    glm::vec3 v = rb->velocity();
    bool changed = false;
    for (const ContactPoint& c : rb->world()->contacts_of(*rb)) {
        if (std::abs(c.normal.y) > 0.6f) continue;  // the road or a ramp under the hull, not a wall
        const glm::vec3 n = glm::normalize(glm::vec3(c.normal.x, 0.0f, c.normal.z));
        contact_point_ = c.point;
        contact_normal_ = n;
        // A hit: the closing speed before the step, a share of it given back.
        const float closing = have_last_velocity_ ? -glm::dot(last_velocity_, n) : 0.0f;
        if (closing > kHitSpeed && closing > impact_) {
            const glm::vec3 before{last_velocity_.x, 0.0f, last_velocity_.z};
            const glm::vec3 slide = before - n * glm::dot(before, n);
            const float incidence =
                glm::degrees(std::asin(std::clamp(closing / glm::length(before), 0.0f, 1.0f)));
            if (incidence < glance_below && glm::length(slide) > 1.0f) {
                // A glance: on along the wall at most of the speed, nose turned to follow it.
                glance_dir_ = glm::normalize(slide);
                v = glance_dir_ * (glance_keep * glm::length(before)) + n * kGlancePushOff +
                    glm::vec3(0.0f, v.y, 0.0f);
                glance_left_ = kGlanceTurnSeconds;
            } else {
                const float out = glm::dot(v, n);
                const float wanted = bounce * closing;
                if (out < wanted) v += n * (wanted - out);
            }
            impact_ = closing;
            changed = true;
        }
        // A scrape: the speed along the wall wears away.
        const glm::vec3 along = v - n * glm::dot(v, n);
        if (glm::length(glm::vec2(along.x, along.z)) > 1.0f) {
            scraping_ = true;
            const float keep = std::clamp(1.0f - scrape_loss * dt, 0.0f, 1.0f);
            v = n * glm::dot(v, n) + glm::vec3(along.x * keep, along.y, along.z * keep);
            changed = true;
        }
    }
    if (impact_ > 0.0f) {
        ++hits_;
        last_hit_speed_ = impact_;
    }
    if (changed) rb->set_velocity(v);
}

void CarController::turn_along_wall(float dt) {
    Rigidbody* rb = body();
    if (glance_left_ <= 0.0f || !rb) return;
    glance_left_ -= dt;
    const glm::vec3 nose = transform().forward();
    const float error = std::remainder(std::atan2(glance_dir_.x, glance_dir_.z) - std::atan2(nose.x, nose.z),
                                       2.0f * std::numbers::pi_v<float>);
    glm::vec3 w = rb->angular_velocity();
    w.y = std::clamp(error / 0.08f, -8.0f, 8.0f);
    if (glance_left_ <= 0.0f || std::abs(error) < 0.01f) {
        w.y = 0.0f;
        glance_left_ = 0.0f;
    }
    rb->set_angular_velocity(w);
}

void CarController::fixed_update() {
    Rigidbody* rb = body();
    if (!rb) return;
    const float dt = time().fixed_delta_time;
    if (dt <= 0.0f) return;
    apply_contacts(dt);
    turn_along_wall(dt);
    const glm::vec3 v = rb->velocity();
    if (have_last_velocity_ && impact_ == 0.0f) {
        const glm::vec3 a = glm::inverse(transform().rotation()) * ((v - last_velocity_) / dt);
        const glm::vec3 wanted = glm::clamp(a, glm::vec3(-2 * kG), glm::vec3(2 * kG));
        accel_local_ += (wanted - accel_local_) * std::clamp(dt / 0.15f, 0.0f, 1.0f);
    }
    last_velocity_ = v;
    have_last_velocity_ = true;
}

void CarController::update() {
    for (size_t i = 0; i < 4; ++i) {
        if (!wheel_colliders[i] || !wheel_meshes[i]) continue;
        glm::vec3 p;
        glm::quat r;
        wheel_colliders[i]->get_world_pose(p, r);
        wheel_meshes[i]->transform().set_pose(p, r);
    }
    if (body_parts.empty()) return;
    if (rest_.size() != body_parts.size()) {
        rest_.clear();
        for (GameObject* o : body_parts)
            rest_.push_back(o ? Rest{o->transform().local_position, o->transform().local_rotation} : Rest{});
    }
    // Body roll leans out of a turn, pitch squats under power and dives under the brakes.
    roll_ = std::clamp(accel_local_.x / kG * roll_per_g, -7.0f, 7.0f);
    pitch_ = std::clamp(-accel_local_.z / kG * pitch_per_g, -5.0f, 5.0f);
    const glm::quat lean = glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0)) *
                           glm::angleAxis(glm::radians(roll_), glm::vec3(0, 0, 1));
    for (size_t i = 0; i < body_parts.size(); ++i) {
        if (!body_parts[i]) continue;
        body_parts[i]->transform().local_position = lean * rest_[i].position;
        body_parts[i]->transform().local_rotation = lean * rest_[i].rotation;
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
    slip_ = 0.0f;
    wheel_slip_ = {};
    sliding_ = {};
    impact_ = 0.0f;
    glance_left_ = 0.0f;
    scraping_ = false;
    have_last_velocity_ = false;
    accel_local_ = glm::vec3(0.0f);
    for (size_t i = 0; i < body_parts.size() && i < rest_.size(); ++i) {
        if (!body_parts[i]) continue;
        body_parts[i]->transform().local_position = rest_[i].position;
        body_parts[i]->transform().local_rotation = rest_[i].rotation;
    }
}

}  // namespace tp
