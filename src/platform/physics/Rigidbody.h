// Rigidbody: makes its object a simulated body. The body's shape is the union of the non-trigger
// colliders on its object and on children that have no Rigidbody of their own; a body with no
// collider still falls and carries wheels. Dynamic bodies write their world pose back into the
// object's transform after each step; moving the transform from code teleports the body and keeps
// its velocity. Kinematic bodies follow their transform and push dynamic ones.
// Depends on core, PhysicsWorld. Units: metres (world units), kilograms, seconds, radians for
// angular velocity. Limits: inertia comes from the shape's bounding box; the centre of mass is the
// object's origin unless set.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

namespace tp {

class PhysicsWorld;
struct BodyState;

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void set_mass(float kg);  // must be > 0: other values are logged and ignored

    // Linear drag: each second the velocity loses a share, v *= 1 / (1 + dt * drag) per step.
    float drag() const { return drag_; }
    void set_drag(float drag);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float drag);

    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool kinematic);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool use);

    // Freezing an axis also zeroes the velocity along it.
    RigidbodyConstraints constraints() const { return constraints_; }
    void set_constraints(RigidbodyConstraints constraints);

    glm::vec3 center_of_mass() const { return center_of_mass_; }  // in the object's local space
    void set_center_of_mass(glm::vec3 local);

    // World-space velocity in units per second; speed() is its length, 0 for a body at rest.
    glm::vec3 velocity() const;
    void set_velocity(glm::vec3 v);  // ignored while kinematic
    float speed() const;
    glm::vec3 local_velocity() const;    // velocity in the object's own axes
    glm::vec3 angular_velocity() const;  // world axes, radians per second
    void set_angular_velocity(glm::vec3 w);
    glm::vec3 point_velocity(glm::vec3 world_point) const;

    // Forces last until the end of the next step; impulses and velocity changes act at once.
    void add_force(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void add_relative_force(glm::vec3 local_force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(glm::vec3 force, glm::vec3 world_point, ForceMode mode = ForceMode::Force);
    void add_torque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(glm::vec3 local_torque, ForceMode mode = ForceMode::Force);

    bool simulated() const;  // in its scene's world now (active, enabled, not destroyed)
    PhysicsWorld* world() const { return world_; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    BodyState& state() { return *state_; }
    static uint64_t made() { return made_; }  // bodies made in the process so far

private:
    friend class PhysicsWorld;
    void detach_world();   // the world goes away first (the object moved to another scene)
    void apply_mass();     // mass, inertia and kinematic flags into Bullet
    void apply_factors();  // constraints into Bullet

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    bool kinematic_ = false;
    bool use_gravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    glm::vec3 center_of_mass_{0.0f};
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<BodyState> state_;
    static inline uint64_t made_ = 0;
};

}  // namespace tp
