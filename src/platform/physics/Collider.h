// Collider: a shape on an object. Under a Rigidbody (on the same object or an ancestor, nearest
// wins) a solid collider becomes part of that body; otherwise it is static (ground, buildings,
// ramps, bridges) and stays where it was when enabled unless `moves` is set. A trigger never
// blocks anything: it reports the objects that overlap it through on_trigger_enter/exit, to the
// components of both objects. The object reported for a collider on a body is the body's object.
// Depends on core, PhysicsWorld. Limits: the shape takes the scale of its object (product of the
// local scales up the tree, no shear); fields changed while enabled apply after refresh().
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "platform/core/Component.h"

class btCollisionShape;

namespace tp {

class PhysicsWorld;
class Rigidbody;
struct ColliderState;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool is_trigger = false;
    glm::vec3 center{0.0f};    // shape offset in the object's local space
    bool moves = false;        // static collider that follows its transform every step; a moving
                               // solid pushes and wakes the bodies it meets
    float friction = 0.8f;     // Coulomb coefficient against other colliders
    float restitution = 0.0f;  // bounciness, 0 to 1

    void refresh();  // re-reads the fields above and the shape's own

    Rigidbody* attached_rigidbody() const;  // null for a static collider
    // The object that contacts and triggers name: the body's object, or this collider's object.
    GameObject& owner_object() const;

    // A new Bullet shape for the given world scale.
    virtual std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale) const = 0;
    // The shape when it is part of a moving body (must be convex or a compound of convex parts).
    virtual std::unique_ptr<btCollisionShape> make_body_shape(glm::vec3 scale) const;

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    ColliderState& state() { return *state_; }

private:
    friend class PhysicsWorld;
    void detach_world();
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<ColliderState> state_;
};

}  // namespace tp
