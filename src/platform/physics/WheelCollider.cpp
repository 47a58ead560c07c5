/*
 * Holds one wheel's settings and reads its results back from the body's WheelVehicle. The setters
 * only clean and store values, which the vehicle picks up at its next update. on_enable joins the
 * nearest Rigidbody's wheel list and marks it dirty; on_disable undoes this. state_->index ties
 * the wheel to its slot in the vehicle, and the getters look that slot up through wheel_info,
 * falling back to neutral values when there is none.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelVehicle.h"

namespace tp {

WheelCollider::WheelCollider() : state_(std::make_unique<WheelState>()) {}

WheelCollider::~WheelCollider() {
    // Harmless after an earlier on_destroy, since on_disable returns once body_ is null.
    on_destroy();
}

namespace {

// Radius needs this because the vehicle divides torque and rolling distance by it.
float positive_or(float value, float keep, std::string_view what, const GameObject& o) {
    if (value > 0.0f && std::isfinite(value)) return value;
    log("WheelCollider on " + o.name + ": " + std::string(what) + " must be above 0, kept " +
        std::to_string(keep));
    return keep;
}

float at_least_zero(float value) {
    // NaN and infinity become 0 rather than reaching the suspension and friction sums.
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

}  // namespace

void WheelCollider::set_radius(float r) {
    radius_ = positive_or(r, radius_, "radius", game_object());
}
void WheelCollider::set_mass(float kg) {
    mass_ = positive_or(kg, mass_, "mass", game_object());
}
void WheelCollider::set_suspension_distance(float units) {
    suspension_distance_ = at_least_zero(units);
}
void WheelCollider::set_force_app_point_distance(float units) {
    // Negative distances are kept; they put the force below the contact point.
    force_app_point_distance_ = std::isfinite(units) ? units : 0.0f;
}
void WheelCollider::set_suspension_spring(JointSpring spring) {
    spring_.spring = at_least_zero(spring.spring);
    spring_.damper = at_least_zero(spring.damper);
    spring_.target_position =
        std::isfinite(spring.target_position) ? std::clamp(spring.target_position, 0.0f, 1.0f) : 0.0f;
}
void WheelCollider::set_friction_slip(float slip) {
    friction_slip_ = at_least_zero(slip);
}
void WheelCollider::set_motor_torque(float nm) {
    motor_torque_ = std::isfinite(nm) ? nm : 0.0f;
}
void WheelCollider::set_brake_torque(float nm) {
    brake_torque_ = at_least_zero(nm);
}
void WheelCollider::set_steer_angle(float degrees) {
    steer_angle_ = std::isfinite(degrees) ? degrees : 0.0f;
}

namespace {

// Gives null until the wheel has a slot in a built vehicle. The pointer belongs to that vehicle,
// so it must not be kept beyond the vehicle's life. The const_cast is there because state() has no
// const form.
const btWheelInfo* wheel_info(const Rigidbody* body, const WheelState& ws) {
    if (!body || ws.index < 0) return nullptr;
    const BodyState& bs = const_cast<Rigidbody*>(body)->state();
    if (!bs.vehicle || ws.index >= bs.vehicle->getNumWheels()) return nullptr;
    return &bs.vehicle->getWheelInfo(ws.index);
}

}  // namespace

bool WheelCollider::is_grounded() const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    return w && w->m_raycastInfo.m_isInContact;
}

std::optional<WheelHit> WheelCollider::ground_hit() const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    if (!w || !w->m_raycastInfo.m_isInContact) return std::nullopt;
    WheelHit hit;
    hit.point = to_glm(w->m_raycastInfo.m_contactPointWS);
    hit.normal = to_glm(w->m_raycastInfo.m_contactNormalWS);
    hit.force = w->m_wheelsSuspensionForce;
    const auto& vehicle = *body_->state().vehicle;
    // Without a recorded ground object the hit is still returned, with object left null.
    if (const btCollisionObject* g = vehicle.ground[static_cast<size_t>(state_->index)])
        hit.object = object_of(g);
    return hit;
}

std::optional<glm::vec3> WheelCollider::contact_point() const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    if (!w || !w->m_raycastInfo.m_isInContact) return std::nullopt;
    return to_glm(w->m_raycastInfo.m_contactPointWS);
}

float WheelCollider::rpm() const {
    if (!wheel_info(body_, *state_)) return 0.0f;
    const float w = body_->state().vehicle->spin_speed[static_cast<size_t>(state_->index)];
    // Radians per second to turns per minute: 10 becomes about 95.5.
    return w * 60.0f / (2.0f * glm::pi<float>());
}

float WheelCollider::compression() const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    if (!w || !w->m_raycastInfo.m_isInContact) return 0.0f;
    // The ray reaches slightly past full travel, so the raw value can dip below 0. With travel
    // 0.2, length 0.15 gives 0.05, while 0.21 gives -0.01 and is held to 0.
    return std::clamp(suspension_distance_ - w->m_raycastInfo.m_suspensionLength, 0.0f, suspension_distance_);
}

float WheelCollider::skid() const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    return w && w->m_raycastInfo.m_isInContact ? std::clamp(w->m_skidInfo, 0.0f, 1.0f) : 1.0f;
}

void WheelCollider::get_world_pose(glm::vec3& position, glm::quat& rotation) const {
    const btWheelInfo* w = wheel_info(body_, *state_);
    // With no vehicle slot the wheel's own transform stands in, so a mesh still gets a usable
    // pose.
    if (!w) {
        position = transform().position();
        rotation = transform().rotation();
        return;
    }
    const btTransform& chassis = body_->state().body->getWorldTransform();
    const glm::quat body_rot = to_glm(chassis.getRotation());
    // In the air the wheel hangs at full travel.
    const float length =
        w->m_raycastInfo.m_isInContact ? w->m_raycastInfo.m_suspensionLength : suspension_distance_;
    const glm::vec3 local = state_->connection_local + glm::vec3(0.0f, -length, 0.0f);
    position = to_glm(chassis.getOrigin()) + body_rot * local;
    // Applied right to left: spin about the axle, then steer, then the body's turn. Spinning after
    // steering would roll the wheel about the body's axis instead of its own.
    rotation = body_rot * glm::angleAxis(glm::radians(steer_angle_), glm::vec3(0, 1, 0)) *
               glm::angleAxis(w->m_rotation, glm::vec3(1, 0, 0));
}

void WheelCollider::refresh() {
    if (body_) body_->state().wheels_dirty = true;
}

void WheelCollider::on_enable() {
    // The search starts at the wheel's own object and stops at the first Rigidbody going up. A
    // body already set is kept.
    for (GameObject* o = &game_object(); o && !body_; o = o->parent()) body_ = o->get_component<Rigidbody>();
    if (!body_) {
        log("WheelCollider on " + game_object().name + " has no Rigidbody above it");
        return;
    }
    auto& wheels = body_->state().wheels;
    // Enabling twice must not list the wheel twice, as each entry counts towards the weight share.
    if (std::find(wheels.begin(), wheels.end(), this) == wheels.end()) wheels.push_back(this);
    body_->state().wheels_dirty = true;
}

void WheelCollider::on_disable() {
    if (!body_) return;
    BodyState& bs = body_->state();
    std::erase(bs.wheels, this);
    // The old vehicle may still be stepped before it is rebuilt, so its raw pointer is cleared;
    // sync_wheel then gives that slot no drive or brake. Clearing instead of erasing keeps the
    // other wheels' indices valid. This must come before index is reset.
    if (bs.vehicle && state_->index >= 0 && static_cast<size_t>(state_->index) < bs.vehicle->wheels.size())
        bs.vehicle->wheels[static_cast<size_t>(state_->index)] = nullptr;
    bs.wheels_dirty = true;
    state_->index = -1;
    body_ = nullptr;
}

void WheelCollider::on_destroy() {
    on_disable();
}

}  // namespace tp
