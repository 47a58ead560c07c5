/*
 * Wraps one Bullet rigid body as a component: settings such as mass, drag, freezes and gravity are
 * kept in plain fields and translated into Bullet's own values when they change. The Bullet body
 * is built with the component and outlives each stay in a world, so setters and forces work on it
 * even while it is not simulated. Enabling adds it to the scene's world and disabling takes it
 * out. Mass, kinematic state and wheels all meet in apply_mass, which ends by renewing the freeze
 * factors. Calls that change motion also wake the body, since Bullet skips sleeping ones.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelVehicle.h"

namespace tp {

// Bullet needs a shape from the start but does not own it, so the empty shape is made first and
// must outlive its use by the body.
BodyState::BodyState() : empty_shape(std::make_unique<btEmptyShape>()) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, empty_shape.get(),
                                                  btVector3(0.1f, 0.1f, 0.1f));
    info.m_friction = 0.8f;
    body = std::make_unique<btRigidBody>(info);
}

BodyState::~BodyState() = default;

Rigidbody::Rigidbody() : state_(std::make_unique<BodyState>()) {
    state_->serial = ++made_;
    // The pointer and the kind tag go together: code that holds only a Bullet object reads the tag
    // before casting the pointer back.
    state_->body->setUserPointer(this);
    state_->body->setUserIndex(static_cast<int>(OwnerKind::Body));
    apply_mass();
}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove_body(*this);
}

// A disabled body keeps its world_ pointer, so the pointer alone does not tell whether it is being
// stepped.
bool Rigidbody::simulated() const {
    return world_ && state_->in_world;
}

void Rigidbody::on_enable() {
    world_ = &PhysicsWorld::of(scene());
    world_->add_body(*this);
}

void Rigidbody::on_disable() {
    if (world_) world_->remove_body(*this);
}

// Reached after on_disable or with the body still in the world, so remove_body has to accept a
// body already taken out. The wheels' back pointers are cleared so that none is left pointing at a
// dead body.
void Rigidbody::on_destroy() {
    if (world_) world_->remove_body(*this);
    for (WheelCollider* w : state_->wheels) w->body_ = nullptr;
    state_->wheels.clear();
    state_->vehicle.reset();
    world_ = nullptr;
}

void Rigidbody::detach_world() {
    if (!world_) return;
    world_->remove_body(*this);
    state_->vehicle.reset();
    state_->raycaster.reset();
    // The wheels stay attached although their vehicle is gone; the flag records that one has to be
    // built again.
    state_->wheels_dirty = !state_->wheels.empty();
    world_ = nullptr;
}

void Rigidbody::apply_mass() {
    BodyState& s = *state_;
    btRigidBody& rb = *s.body;
    if (kinematic_) {
        // Zero mass gives Bullet an infinitely heavy body that no force or contact can move.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
        // Fallback inertia while no collider shape is in place: 1500 kg gives 150 on each axis.
        // The compound shape replaces it only once it is the body's current shape.
        btVector3 inertia(0.1f * mass_, 0.1f * mass_, 0.1f * mass_);
        if (!s.colliders.empty() && rb.getCollisionShape() == s.compound.get())
            s.compound->calculateLocalInertia(mass_, inertia);
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(mass_, inertia);
        // A body with a vehicle must not fall asleep. Otherwise the no-sleep state is lifted by
        // force, because Bullet's plain setActivationState refuses to leave it.
        if (s.vehicle)
            rb.setActivationState(DISABLE_DEACTIVATION);
        else if (rb.getActivationState() == DISABLE_DEACTIVATION)
            rb.forceActivationState(ACTIVE_TAG);
    }
    // setMassProps changes only the local inertia; the world-space tensor used for torques has to
    // be recomputed from it.
    rb.updateInertiaTensor();
    apply_factors();
}

void Rigidbody::apply_factors() {
    using C = RigidbodyConstraints;
    // Gives 0 for a frozen axis and 1 for a free one. With Y frozen, a velocity of (3, -2, 0)
    // becomes (3, 0, 0). The axes are the world's, not the body's.
    auto free = [this](C flag) { return has_all(constraints_, flag) ? 0.0f : 1.0f; };
    const btVector3 lin(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ));
    const btVector3 ang(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ));
    btRigidBody& rb = *state_->body;
    rb.setLinearFactor(lin);
    rb.setAngularFactor(ang);
    // Bullet moves a body by its stored velocity whatever the factors: zero what is frozen.
    if (!kinematic_) {
        rb.setLinearVelocity(rb.getLinearVelocity() * lin);
        rb.setAngularVelocity(rb.getAngularVelocity() * ang);
    }
}

void Rigidbody::set_mass(float kg) {
    // Written as a negated test so that NaN is refused along with zero and negatives; infinity
    // needs the second check.
    if (!(kg > 0.0f) || !std::isfinite(kg)) {
        log("Rigidbody on " + game_object().name + ": mass must be above 0, kept " + std::to_string(mass_));
        return;
    }
    mass_ = kg;
    apply_mass();
}

// Bullet takes both dampings in one call, so set_angular_drag comes through here too. They depend
// on the step length, so without a world both are set to 0 and only the fields keep the drag.
void Rigidbody::set_drag(float drag) {
    drag_ = std::max(0.0f, drag);
    state_->body->setDamping(world_ ? world_->damping_for(drag_) : 0.0f,
                             world_ ? world_->damping_for(angular_drag_) : 0.0f);
}

void Rigidbody::set_angular_drag(float drag) {
    angular_drag_ = std::max(0.0f, drag);
    set_drag(drag_);
}

void Rigidbody::set_kinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    // Bullet sorts a body as static or moving when it is added, so one in the world is taken out
    // before the switch and put back after it.
    PhysicsWorld* w = simulated() ? world_ : nullptr;
    if (w) w->remove_body(*this);
    kinematic_ = kinematic;
    if (!kinematic) {
        state_->body->setLinearVelocity(btVector3(0, 0, 0));
        state_->body->setAngularVelocity(btVector3(0, 0, 0));
    }
    apply_mass();
    if (w) w->add_body(*this);
}

void Rigidbody::set_use_gravity(bool use) {
    use_gravity_ = use;
    btRigidBody& rb = *state_->body;
    if (use) {
        // While the flag is set, Bullet leaves the body's own gravity alone; without it, adding
        // the body to a world would overwrite the zero set below.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world_ ? to_bt(world_->gravity()) : btVector3(0, -9.81f, 0));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.activate(true);
}

void Rigidbody::set_constraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    apply_factors();
    state_->body->activate(true);
}

void Rigidbody::set_center_of_mass(glm::vec3 local) {
    center_of_mass_ = local;
    // Nothing moves yet: the shape is only marked stale, and the old centre of mass stays in force
    // until the world rebuilds it.
    state_->shape_stale = true;
    if (world_) world_->mark_topology_dirty();
}

glm::vec3 Rigidbody::velocity() const {
    return to_glm(state_->body->getLinearVelocity());
}

void Rigidbody::set_velocity(glm::vec3 v) {
    if (kinematic_) return;
    btRigidBody& rb = *state_->body;
    rb.setLinearVelocity(to_bt(v) * rb.getLinearFactor());
    rb.activate(true);
}

float Rigidbody::speed() const {
    return glm::length(velocity());
}

glm::vec3 Rigidbody::local_velocity() const {
    return glm::inverse(transform().rotation()) * velocity();
}

glm::vec3 Rigidbody::angular_velocity() const {
    return to_glm(state_->body->getAngularVelocity());
}

void Rigidbody::set_angular_velocity(glm::vec3 w) {
    if (kinematic_) return;
    btRigidBody& rb = *state_->body;
    rb.setAngularVelocity(to_bt(w) * rb.getAngularFactor());
    rb.activate(true);
}

// Adds the spin's share at that point to the linear velocity. Moving at (5, 0, 0) and turning at
// (0, 2, 0), a point 1 m along +X from the centre of mass moves at (5, 0, -2).
glm::vec3 Rigidbody::point_velocity(glm::vec3 world_point) const {
    const btRigidBody& rb = *state_->body;
    return to_glm(rb.getVelocityInLocalPoint(to_bt(world_point) - rb.getCenterOfMassPosition()));
}

// Force and Acceleration add up until the next step integrates them, so a steady push must be
// repeated each step; Impulse and VelocityChange alter the velocity at once.
void Rigidbody::add_force(glm::vec3 force, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& rb = *state_->body;
    const btVector3 f = to_bt(force);
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division by it: 2 on a 1000 kg body becomes
            // a force of 2000 and still accelerates it by 2.
            rb.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::add_relative_force(glm::vec3 local_force, ForceMode mode) {
    add_force(transform().rotation() * local_force, mode);
}

void Rigidbody::add_force_at_position(glm::vec3 force, glm::vec3 world_point, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& rb = *state_->body;
    // Bullet wants the lever arm from the centre of mass, in world axes; a push through that
    // centre causes no spin.
    const btVector3 rel = to_bt(world_point) - rb.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            rb.applyForce(to_bt(force), rel);
            break;
        case ForceMode::Acceleration:
            rb.applyForce(to_bt(force) * mass_, rel);
            break;
        case ForceMode::Impulse:
            rb.applyImpulse(to_bt(force), rel);
            break;
        case ForceMode::VelocityChange:
            // Only the linear change is free of mass; the spin still depends on the inertia. With
            // 4 kg, (0, 3, 0) applied 1 m along +X is an impulse of 12: it adds 3 to the Y
            // velocity and a turning impulse of 12 about Z.
            rb.applyImpulse(to_bt(force) * mass_, rel);
            break;
    }
    rb.activate(true);
}

void Rigidbody::add_torque(glm::vec3 torque, ForceMode mode) {
    if (kinematic_) return;
    btRigidBody& rb = *state_->body;
    const btVector3 t = to_bt(torque);
    switch (mode) {
        case ForceMode::Force:
            rb.applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse tensor gives the world-space inertia, so the resulting angular
            // acceleration equals t whatever the shape. A kinematic body's inverse tensor is all
            // zero and cannot be inverted, which the early return keeps out.
            rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            rb.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::add_relative_torque(glm::vec3 local_torque, ForceMode mode) {
    add_torque(transform().rotation() * local_torque, mode);
}

}  // namespace tp
