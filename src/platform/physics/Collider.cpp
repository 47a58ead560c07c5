/*
 * Ties a collider to the physics world of its scene. Enabling registers it there; disabling,
 * destroying or detaching takes it out again. The world pointer is borrowed, stays set after a
 * disable, and is cleared once the tie ends for good. refresh() only marks the state stale and
 * tells the world.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/physics/BulletState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace tp {

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
    if (world_) world_->remove_collider(*this);
}

std::unique_ptr<btCollisionShape> Collider::make_body_shape(glm::vec3 scale) const {
    return make_shape(scale);
}

void Collider::refresh() {
    state_->stale = true;
    if (world_) world_->mark_topology_dirty();
}

Rigidbody* Collider::attached_rigidbody() const {
    // Starts at the collider's own object and climbs, so the nearest body wins.
    for (const GameObject* o = &game_object(); o; o = o->parent())
        if (auto* rb = o->get_component<Rigidbody>()) return rb;
    return nullptr;
}

GameObject& Collider::owner_object() const {
    Rigidbody* rb = attached_rigidbody();
    return rb ? rb->game_object() : game_object();
}

void Collider::on_enable() {
    world_ = &PhysicsWorld::of(scene());
    world_->add_collider(*this);
}

void Collider::on_disable() {
    if (world_) world_->remove_collider(*this);
}

void Collider::on_destroy() {
    if (world_) world_->remove_collider(*this);
    // Cleared so that the destructor does not call the world again.
    world_ = nullptr;
}

void Collider::detach_world() {
    if (!world_) return;
    world_->remove_collider(*this);
    world_ = nullptr;
}

}  // namespace tp
