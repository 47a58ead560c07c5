/*
 * Runs the Bullet simulation behind the physics components: bodies and colliders register here,
 * and fixed_step carries them through a step. A step first settles which collider belongs to which
 * body and rebuilds what changed, then writes game poses into Bullet, simulates, reads the poses
 * of active bodies back and turns contact manifolds into trigger enter and exit calls. Registering
 * a collider or marking the topology dirty builds nothing at once; the shapes are made at the
 * start of the next step. One PhysicsWorldState holds it all, and its body and collider lists keep
 * the order of registration, which the results depend on.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelVehicle.h"

namespace tp {

namespace group {
// Bullet pairs two objects when each one's mask holds the other's group, so the table has to stay
// symmetric: kStatic names kBodySensor and kBodySensor names kStatic. g is a single group; a
// combination such as kSolidRay falls to the default and meets nothing.
int mask_of(int g) {
    switch (g) {
        case kDynamic:
            return kDynamic | kStatic | kKinematic | kBodySensor | kStaticSensor;
        case kStatic:
            return kDynamic | kBodySensor;
        case kKinematic:
            return kDynamic | kBodySensor | kStaticSensor;
        case kBodySensor:
            return kDynamic | kStatic | kKinematic | kStaticSensor;
        case kStaticSensor:
            return kDynamic | kKinematic | kBodySensor;
        default:
            return 0;
    }
}
}  // namespace group

// Walks from the object to the root and drops the signs at the end, so a mirrored object still
// gives its shape positive lengths: a local scale of (1, -3, 1) under a parent of 2 gives (2, 6,
// 2).
glm::vec3 world_scale(const GameObject& object) {
    glm::vec3 s(1.0f);
    for (const GameObject* o = &object; o; o = o->parent()) s *= o->transform().local_scale;
    return glm::abs(s);
}

// The user index tells which type the untyped user pointer holds, so the two must be set together.
// An object with neither kind gives null, which callers have to expect.
GameObject* object_of(const btCollisionObject* o) {
    switch (static_cast<OwnerKind>(o->getUserIndex())) {
        case OwnerKind::Body:
            return &static_cast<Rigidbody*>(o->getUserPointer())->game_object();
        case OwnerKind::Collider:
            return &static_cast<Collider*>(o->getUserPointer())->owner_object();
        default:
            return nullptr;
    }
}

// Equality compares all three pointers: if a trigger passes to another object, find_overlaps sees
// the old overlap end and a new one begin.
struct PhysicsOverlap {
    Collider* trigger = nullptr;
    GameObject* trigger_object = nullptr;
    GameObject* other = nullptr;
    bool operator==(const PhysicsOverlap&) const = default;
};

// a is the trigger's object and b the one it met; dispatch_triggers tells both.
struct PhysicsTriggerEvent {
    bool enter = true;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

// A set of (trigger, other) pairs for one step's overlaps, so a pair seen through several
// manifolds (a compound's children) counts once: open addressing, emptied each step.
class PairSet {
public:
    // The slot count stays a power of two because find masks with size - 1. It is at least twice
    // the expected count: 20 pairs give 64 slots, as 32 is still below 40.
    void clear(size_t expected) {
        size_t n = 16;
        while (n < expected * 2) n *= 2;
        slots_.assign(n, {nullptr, nullptr});
        count_ = 0;
    }
    // True when the pair was not in the set yet.
    bool insert(const void* a, const void* b) {
        // Keeps the table at most half full, so find's loop always meets an empty slot and ends.
        // With 16 slots the ninth pair makes it grow (18 > 16); a table that was never cleared has
        // none and grows to 16 here.
        if ((count_ + 1) * 2 > slots_.size()) grow();
        auto& slot = find(a, b);
        // A null first pointer marks an empty slot, so a must not be null.
        if (slot.first) return false;
        slot = {a, b};
        ++count_;
        return true;
    }

private:
    using Slot = std::pair<const void*, const void*>;
    // Linear probing: returns the slot that holds the pair, or the empty one where it belongs. The
    // reference is good until the table grows. Both pointers are shifted because alignment leaves
    // their low bits alike.
    Slot& find(const void* a, const void* b) {
        const size_t mask = slots_.size() - 1;
        const uint64_t h = (reinterpret_cast<uintptr_t>(a) >> 3) * 0x9E3779B97F4A7C15ull ^
                           (reinterpret_cast<uintptr_t>(b) >> 3) * 0xC2B2AE3D27D4EB4Full;
        size_t i = static_cast<size_t>(h ^ (h >> 29)) & mask;
        while (slots_[i].first && (slots_[i].first != a || slots_[i].second != b)) i = (i + 1) & mask;
        return slots_[i];
    }
    void grow() {
        // After the swap old holds the previous slots. They are placed anew because a pair's
        // position depends on the mask, which has changed; count_ stays as it was.
        std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2), Slot{nullptr, nullptr});
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.first) find(s.first, s.second) = s;
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// Bullet keeps a pool of contact manifolds and one of collision algorithms, 4096 each by default
// (about 4 MB a world, the menu's too); a drive has a few hundred at most, and past the pool they
// come from the heap the same way.
btDefaultCollisionConstructionInfo collision_pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// The world is built on pointers to the four members before it. They must stay declared above it,
// so that they are made earlier and destroyed later.
struct PhysicsWorldState {
    btDefaultCollisionConfiguration config{collision_pools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<Rigidbody*> bodies;             // in the world, in the order they came
    std::vector<Collider*> colliders;           // enabled colliders, in the order they came
    std::vector<Collider*> followers;           // own-object colliders that follow their transform each step
    std::vector<std::vector<Collider*>> owned;  // scratch of rebuild_topology: bodies[i]'s solids
    // What rebuild_topology knows of the colliders' owners since its last run: the tree's moves
    // and the bodies made as they were then, the bodies come since, the colliders that had one.
    bool owners_known = false;
    uint64_t moves_seen = 0, made_seen = 0;
    std::vector<Rigidbody*> fresh_bodies;
    std::vector<Collider*> with_owner;
    bool topology_dirty = false;
    long steps = 0;
    // The step length that the bodies' damping is worked out for; fixed_step redoes the damping
    // when it changes.
    float dt = 0.02f;
    std::vector<PhysicsOverlap> overlaps;  // as of the last step
    // This step's overlaps while they are gathered, then swapped with the list above so that both
    // keep their capacity.
    std::vector<PhysicsOverlap> scratch;
    PairSet seen;
    std::vector<PhysicsTriggerEvent> events;
};

namespace {

// Starts at the collider's own object, so the nearest body wins. That body may not be simulated at
// the moment; rebuild_topology checks this itself.
Rigidbody* find_owner(const Collider& c) {
    for (const GameObject* o = &c.game_object(); o; o = o->parent())
        if (auto* rb = o->get_component<Rigidbody>()) return rb;
    return nullptr;
}

// The scale is built into the shape, not into this pose, so the centre is scaled here: a centre of
// (0, 1, 0) on an unrotated object of scale 2 lies 2 units above it.
btTransform collider_pose(const Collider& c) {
    const Transform& t = c.game_object().transform();
    const glm::quat r = t.rotation();
    const glm::vec3 p = t.position() + r * (c.center * world_scale(c.game_object()));
    return btTransform(to_bt(r), to_bt(p));
}

// Bullet keeps v *= (1 - d)^dt; the drag we offer keeps v *= 1 / (1 + dt * drag) per step.
float bullet_damping(float drag, float dt) {
    // Also keeps the division by dt below away from zero.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    // With drag 1 and dt 0.02 a step keeps 1 / 1.02 = 0.980 of the speed, and 50 such steps keep
    // 0.372, so the damping is 0.628. Bullet's (1 - 0.628)^0.02 gives 0.980 a step again.
    const double keep = std::pow(1.0 / (1.0 + static_cast<double>(dt) * drag), 1.0 / dt);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Finds the closest solid along a ray, for the wheels and for raycast, passing through triggers
// and one chosen object.
class SolidRayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), ignore_(ignore) {
        // The filter is checked both ways. The masks of static, dynamic and kinematic solids all
        // hold kDynamic, so a ray in that group can meet each of them.
        m_collisionFilterGroup = group::kDynamic;
        m_collisionFilterMask = group::kSolidRay;
        // The default sub-simplex cast is off by centimetres on large boxes (the ground).
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A null ignore_ matches no proxy, so nothing is left out.
        if (proxy->m_clientObject == ignore_) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        // For a compound Bullet passes the child's index as the triangle index.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // The base class shortens the ray to this hit, so a later call means a hit at least as
        // near, and child ends up belonging to the closest one.
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
    int child = -1;  // of the closest hit so far

private:
    const btCollisionObject* ignore_;
};

}  // namespace

// Gives the vehicle the ground under a wheel; null means the wheel hangs in the air. last_hit is
// cleared before the test so that a miss does not leave the object of the ray before it.
void* SolidRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidRayCallback cb(from, to, ignore_);
    world_.rayTest(from, to, cb);
    last_hit = nullptr;
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    last_hit = cb.m_collisionObject;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

namespace {

// Wheels push before Bullet integrates gravity, not after (as an action would): a car at rest
// then has no leftover upward velocity of g·dt.
void drive_wheels(btDynamicsWorld* world, btScalar dt) {
    // The user info is the state pointer that the constructor hands to setInternalTickCallback;
    // the cast relies on that type.
    auto* s = static_cast<PhysicsWorldState*>(world->getWorldUserInfo());
    for (Rigidbody* b : s->bodies)
        if (WheelVehicle* v = b->state().vehicle.get()) v->updateVehicle(dt);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<PhysicsWorldState>()) {
    state_->world.setGravity(btVector3(0, -9.81f, 0));
    state_->world.setInternalTickCallback(drive_wheels, state_.get(), /*isPreTick=*/true);
    // Bullet then refreshes the bounds of active objects alone, so whatever is moved from outside
    // has to be awake for its bounds to follow.
    state_->world.setForceUpdateAllAabbs(false);  // the city's static colliders do not move
}

PhysicsWorld::~PhysicsWorld() {
    // Normally everything left with its scene's on_disable; what is left moved to another scene.
    auto bodies = state_->bodies;
    // The loop walks a copy because remove_body erases from the original list, which would upset
    // the iteration.
    for (Rigidbody* b : bodies) b->detach_world();
    auto colliders = state_->colliders;
    // Copied after the bodies have been detached, so it holds what is registered by then.
    for (Collider* c : colliders) c->detach_world();
}

// Makes the scene's world on first use; later calls find the same one.
PhysicsWorld& PhysicsWorld::of(Scene& scene) {
    if (auto* w = scene.system<PhysicsWorld>()) return *w;
    return scene.add_system<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() {
    return state_->world;
}
glm::vec3 PhysicsWorld::gravity() const {
    return to_glm(state_->world.getGravity());
}

void PhysicsWorld::set_gravity(glm::vec3 g) {
    state_->world.setGravity(to_bt(g));
    for (Rigidbody* b : state_->bodies) {
        btRigidBody& rb = *b->state().body;
        if (b->use_gravity()) rb.setGravity(to_bt(g));
        // The vehicle holds the strength of gravity as a number of its own, which would stay at
        // the old value without this.
        if (b->state().vehicle) b->state().vehicle->gravity = glm::length(g);
    }
}

// Reads the manifolds left by the last step, in Bullet's order rather than by depth, so a small
// max_points does not pick the deepest contacts. A body that is not simulated gives an empty list.
std::vector<ContactPoint> PhysicsWorld::contacts_of(const Rigidbody& body, size_t max_points) const {
    std::vector<ContactPoint> out;
    const btCollisionObject* me = const_cast<Rigidbody&>(body).state().body.get();
    if (!me || !body.simulated()) return out;
    const int n = state_->dispatcher.getNumManifolds();
    for (int i = 0; i < n && out.size() < max_points; ++i) {
        const btPersistentManifold* m = state_->dispatcher.getManifoldByIndexInternal(i);
        const bool first = m->getBody0() == me;
        if (!first && m->getBody1() != me) continue;
        const btCollisionObject* other = first ? m->getBody1() : m->getBody0();
        // Triggers have manifolds too, but they do not hold the body up.
        if (!other->hasContactResponse()) continue;
        for (int k = 0; k < m->getNumContacts() && out.size() < max_points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // A manifold also keeps points that are near without touching; those have a distance
            // of zero or more.
            if (p.getDistance() >= 0.0f) continue;
            ContactPoint c;
            // Bullet's normal points from the second object towards the first.
            c.normal = to_glm(first ? p.m_normalWorldOnB : -p.m_normalWorldOnB);
            // Takes the point on the other object's surface, whichever side of the manifold the
            // body is on.
            c.point = to_glm(first ? p.getPositionWorldOnB() : p.getPositionWorldOnA());
            c.depth = -p.getDistance();
            c.other = object_of(other);
            out.push_back(c);
        }
    }
    return out;
}

long PhysicsWorld::steps() const {
    return state_->steps;
}
// Hashes the exact bytes of each body's pose and velocities, in the order the bodies were added.
// Two worlds agree when their bodies came in the same order and their values match bit for bit;
// even 0.0 and -0.0 differ.
uint64_t PhysicsWorld::state_digest() const {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](btScalar f) {
        unsigned char bytes[sizeof f];
        std::memcpy(bytes, &f, sizeof f);
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    };
    auto mix3 = [&mix](const btVector3& v) {
        // Takes x, y and z alone: a btVector3 also stores a fourth number that means nothing here.
        for (int i = 0; i < 3; ++i) mix(v[i]);
    };
    for (const Rigidbody* rb : state_->bodies) {
        const btRigidBody* b = rb->state_->body.get();
        if (!b) continue;
        const btTransform& t = b->getWorldTransform();
        mix3(t.getOrigin());
        for (int r = 0; r < 3; ++r) mix3(t.getBasis()[r]);
        mix3(b->getLinearVelocity());
        mix3(b->getAngularVelocity());
    }
    return h;
}
size_t PhysicsWorld::body_count() const {
    return state_->bodies.size();
}
// Counts colliders whose own Bullet object is in the world, triggers and moving ones included.
// Solids merged into a body have no such object and are not counted.
size_t PhysicsWorld::static_count() const {
    return static_cast<size_t>(std::count_if(state_->colliders.begin(), state_->colliders.end(),
                                             [](Collider* c) { return c->state().in_world; }));
}
// Cheap to call often: the work is done once, at the start of the next fixed_step.
void PhysicsWorld::mark_topology_dirty() {
    state_->topology_dirty = true;
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const Rigidbody* ignore) const {
    const float len = glm::length(direction);
    // A direction without length cannot be normalised, so it counts as no hit, as does a range of
    // zero or less.
    if (len <= 0.0f || max_distance <= 0.0f) return std::nullopt;
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + direction / len * max_distance);
    const btCollisionObject* skip = ignore ? ignore->state_->body.get() : nullptr;
    SolidRayCallback cb(from, to, skip);
    state_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.point = to_glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
    // The ray is max_distance long whatever the length of direction: with a range of 10, a hit at
    // fraction 0.25 is 2.5 units away.
    hit.distance = cb.m_closestHitFraction * max_distance;
    const btCollisionObject* o = cb.m_collisionObject;
    hit.object = object_of(o);
    if (static_cast<OwnerKind>(o->getUserIndex()) == OwnerKind::Body) {
        hit.rigidbody = static_cast<Rigidbody*>(o->getUserPointer());
        const auto& cols = hit.rigidbody->state().child_colliders;
        // child is an index into child_colliders when the body has a compound shape. A body on its
        // empty shape has no children, and the collider stays null.
        if (o->getCollisionShape()->isCompound() && cb.child >= 0 &&
            static_cast<size_t>(cb.child) < cols.size())
            hit.collider = cols[static_cast<size_t>(cb.child)];
    } else if (static_cast<OwnerKind>(o->getUserIndex()) == OwnerKind::Collider) {
        hit.collider = static_cast<Collider*>(o->getUserPointer());
    }
    return hit;
}

// ---- bodies -----------------------------------------------------------------------------------

namespace {

// Bullet places a body by its centre of mass, the game by the object's origin. An unrotated object
// at height 2 with its centre at (0, -0.5, 0) gives a Bullet body at 1.5; pull_poses undoes the
// shift.
btTransform body_pose(const Rigidbody& b) {
    const Transform& t = b.game_object().transform();
    const glm::quat r = t.rotation();
    return btTransform(to_bt(r), to_bt(t.position() + r * b.center_of_mass()));
}

// push_poses compares the transform with this copy to notice a move made by code. It has to follow
// each write of the pose in either direction, or the simulation's own movement would be taken for
// such a move.
void remember_written(Rigidbody& b) {
    const Transform& t = b.game_object().transform();
    b.state().written_position = t.position();
    b.state().written_rotation = t.rotation();
}

}  // namespace

void PhysicsWorld::add_body(Rigidbody& b) {
    auto& s = *state_;
    if (std::find(s.bodies.begin(), s.bodies.end(), &b) != s.bodies.end()) return;
    BodyState& bs = b.state();
    btRigidBody& rb = *bs.body;
    // Set before the body is added, so that Bullet works out its first bounds in the right place.
    rb.setWorldTransform(body_pose(b));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    remember_written(b);
    bs.group = b.is_kinematic() ? group::kKinematic : group::kDynamic;
    s.world.addRigidBody(&rb, bs.group, group::mask_of(bs.group));
    // Has to come after addRigidBody, which gives the body the world's gravity.
    if (!b.use_gravity()) rb.setGravity(btVector3(0, 0, 0));
    rb.setDamping(bullet_damping(b.drag(), s.dt), bullet_damping(b.angular_drag(), s.dt));
    bs.in_world = true;
    s.bodies.push_back(&b);
    // A body that has been through a sort is already known as an owner; a new one makes
    // owners_still_known look again at the colliders under it.
    if (!bs.placed) s.fresh_bodies.push_back(&b);
    s.topology_dirty = true;
}

void PhysicsWorld::remove_body(Rigidbody& b) {
    auto& s = *state_;
    auto it = std::find(s.bodies.begin(), s.bodies.end(), &b);
    if (it == s.bodies.end()) return;
    BodyState& bs = b.state();
    s.world.removeRigidBody(bs.body.get());
    bs.in_world = false;
    s.bodies.erase(it);
    std::erase(s.fresh_bodies, &b);
    GameObject* obj = &b.game_object();
    // Overlaps that name the object go without an exit event, and no pointer to an object that may
    // soon be destroyed stays in the list.
    std::erase_if(s.overlaps,
                  [obj](const PhysicsOverlap& o) { return o.trigger_object == obj || o.other == obj; });
    s.topology_dirty = true;
}

// ---- colliders --------------------------------------------------------------------------------

namespace {

// Does nothing for an object that is absent or already out, so callers need not check. Call it
// before the object is reset, as the world keeps a plain pointer to it.
void take_out(btDiscreteDynamicsWorld& world, ColliderState& cs) {
    if (!cs.in_world || !cs.object) return;
    if (auto* rb = btRigidBody::upcast(cs.object.get()))
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(cs.object.get());
    cs.in_world = false;
}

// A collider without a usable shape has no object and is passed over here, which rebuild_topology
// relies on.
void put_in(btDiscreteDynamicsWorld& world, ColliderState& cs) {
    if (cs.in_world || !cs.object) return;
    if (auto* rb = btRigidBody::upcast(cs.object.get()))
        world.addRigidBody(rb, cs.group, group::mask_of(cs.group));
    else
        world.addCollisionObject(cs.object.get(), cs.group, group::mask_of(cs.group));
    cs.in_world = true;
}

}  // namespace

void PhysicsWorld::add_collider(Collider& c) {
    auto& s = *state_;
    if (std::find(s.colliders.begin(), s.colliders.end(), &c) != s.colliders.end()) return;
    s.colliders.push_back(&c);
    // The Bullet object is made by the next rebuild_topology, so until then rays and contacts do
    // not meet this collider.
    c.state().stale = true;
    s.topology_dirty = true;
}

void PhysicsWorld::remove_collider(Collider& c) {
    auto& s = *state_;
    auto it = std::find(s.colliders.begin(), s.colliders.end(), &c);
    if (it == s.colliders.end()) return;
    ColliderState& cs = c.state();
    // The order matters: the world points to the object and the object to the shape, so they are
    // let go from the outside in.
    take_out(s.world, cs);
    cs.object.reset();
    cs.shape.reset();
    cs.owner = nullptr;
    s.colliders.erase(it);
    std::erase(s.followers, &c);
    std::erase(s.with_owner, &c);
    GameObject* own = &c.game_object();
    // Drops what this trigger reported and what names its object, again without exit events.
    std::erase_if(s.overlaps, [&](const PhysicsOverlap& o) { return o.trigger == &c || o.other == own; });
    s.topology_dirty = true;
}

namespace {

// Builds the collider's own Bullet object: a static solid, a static trigger or a body's trigger.
void build_own_object(btDiscreteDynamicsWorld& world, Collider& c, int g) {
    ColliderState& cs = c.state();
    // The old object leaves the world and is freed before its shape is replaced below, as it
    // points to that shape. The caller puts the new one in.
    take_out(world, cs);
    cs.object.reset();
    cs.shape = c.make_shape(world_scale(c.game_object()));
    cs.group = g;
    // Leaves neither shape nor object, which rebuild_topology reads as unusable.
    if (!cs.shape) return;
    if (g == group::kStatic || g == group::kKinematic) {
        // Mass 0 makes the body immovable to Bullet; with no motion state, its pose is the one set
        // directly.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, cs.shape.get());
        cs.object = std::make_unique<btRigidBody>(info);
        if (g == group::kKinematic) {  // a moving solid pushes and wakes what it meets
            cs.object->setCollisionFlags(cs.object->getCollisionFlags() |
                                         btCollisionObject::CF_KINEMATIC_OBJECT);
            cs.object->setActivationState(DISABLE_DEACTIVATION);
        }
    } else {
        cs.object = std::make_unique<btCollisionObject>();
        cs.object->setCollisionShape(cs.shape.get());
        // Bullet still makes contact manifolds for such an object, which find_overlaps reads, but
        // does not push anything apart.
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= g == group::kBodySensor ? btCollisionObject::CF_KINEMATIC_OBJECT
                                         : btCollisionObject::CF_STATIC_OBJECT;
        cs.object->setCollisionFlags(flags);
        // A standing trigger sleeps: Bullet then skips its bounds each step, and a body that
        // touches it still wakes the pair. One that moves stays awake to meet sleeping bodies.
        const bool awake = g == group::kBodySensor || c.moves;
        cs.object->setActivationState(awake ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    cs.object->setFriction(c.friction);
    cs.object->setRestitution(c.restitution);
    cs.object->setUserPointer(&c);
    cs.object->setUserIndex(static_cast<int>(OwnerKind::Collider));
    cs.object->setWorldTransform(collider_pose(c));
}

}  // namespace

// Whether every collider that was here at the last sort still has the owner it had then, but for
// those now marked to look again: none of the tree's objects has moved since (in any scene), every
// body made since is one that came into this world (the colliders under it are marked), and
// those whose owner has been destroyed are marked.
bool PhysicsWorld::owners_still_known() {
    auto& s = *state_;
    bool known = s.owners_known && GameObject::moves_made() == s.moves_seen;
    uint64_t made_since = 0;
    for (Rigidbody* b : s.fresh_bodies) made_since += b->state().serial > s.made_seen ? 1 : 0;
    // Compares the bodies made anywhere with those that arrived here. With made_seen 10 and made()
    // 12, bodies 11 and 12 both being fresh gives 2 == 2. If body 12 went to another scene it is 2
    // against 1, and owners are searched for again.
    known = known && Rigidbody::made() - s.made_seen == made_since;
    if (known) {
        std::vector<Collider*> under;
        for (Rigidbody* b : s.fresh_bodies) b->game_object().get_components_in_children<Collider>(under);
        for (Collider* c : under) c->state().recheck = true;
        for (Collider* c : s.with_owner)
            if (!c->state().owner_alive.valid()) c->state().recheck = true;
    }
    // The records are brought up to date even when the answer is no, because the caller then looks
    // up each owner afresh.
    for (Rigidbody* b : s.fresh_bodies) b->state().placed = true;
    s.fresh_bodies.clear();
    s.owners_known = true;
    s.moves_seen = GameObject::moves_made();
    s.made_seen = Rigidbody::made();
    return known;
}

// Sorts the colliders in one pass: a solid under a body gives up its own Bullet object and joins
// that body's list, while triggers and free solids keep one of their own. The bodies follow in a
// second pass, once their lists are complete.
void PhysicsWorld::rebuild_topology() {
    auto& s = *state_;
    // Cleared first, so that a mark set while this runs lasts until the next step.
    s.topology_dirty = false;
    s.followers.clear();
    // Each body's solid colliders, in the colliders' order, gathered in the one pass below.
    s.owned.resize(s.bodies.size());
    for (auto& list : s.owned) list.clear();
    const bool owners_known = owners_still_known();
    s.with_owner.clear();
    for (Collider* c : s.colliders) {
        ColliderState& cs = c->state();
        // Nothing can have put a body above it or taken one away: its owner is the one it had.
        Rigidbody* owner = owners_known && !cs.stale && !cs.recheck ? cs.owner : find_owner(*c);
        cs.recheck = false;
        cs.owner_alive = owner;
        if (owner) s.with_owner.push_back(c);
        const bool owner_live = owner && owner->simulated();
        if (!c->is_trigger && owner) {
            // A body outside the world has no list here, so its solids take no part until it
            // returns.
            auto it = std::find(s.bodies.begin(), s.bodies.end(), owner);
            if (it != s.bodies.end()) s.owned[static_cast<size_t>(it - s.bodies.begin())].push_back(c);
            // Part of its body's shape; the body rebuilds below when its list changed.
            if (cs.object) {
                take_out(s.world, cs);
                cs.object.reset();
                cs.shape.reset();
            }
            // The list comparison below sees colliders that come or go, but not one whose fields
            // changed; this flag covers that.
            if (cs.stale || cs.owner != owner) owner->state().shape_stale = true;
            cs.owner = owner;
            cs.stale = false;
            continue;
        }
        const int g = c->is_trigger ? (owner ? group::kBodySensor : group::kStaticSensor)
                                    : (c->moves ? group::kKinematic : group::kStatic);
        // An unusable collider is not tried at each rebuild, which would log it every time, unless
        // it is stale or its owner or group changed.
        if ((!cs.object && !cs.unusable) || cs.stale || cs.owner != owner || cs.group != g) {
            // A body that lost this collider notices below (its list differs); the old owner
            // may be gone, so it is not touched here.
            build_own_object(s.world, *c, g);
            cs.unusable = !cs.shape;  // said once; tried again after refresh()
            if (cs.unusable) log("Collider on " + c->game_object().name + " has no usable shape");
        }
        cs.owner = owner;
        cs.stale = false;
        // Solids under a body have left the loop above, so an owner here means a trigger. It stays
        // built but out of the world while its body is not simulated.
        if (owner && !owner_live)
            take_out(s.world, cs);
        else
            put_in(s.world, cs);
        // These get their pose again each step. Other colliders stay where they stood when their
        // object was built.
        if (cs.in_world && (owner || c->moves)) s.followers.push_back(c);
    }
    for (size_t i = 0; i < s.bodies.size(); ++i) {
        Rigidbody* b = s.bodies[i];
        BodyState& bs = b->state();
        std::vector<Collider*>& mine = s.owned[i];
        // The order counts as well as the contents, since the first collider sets the body's
        // friction.
        if (bs.shape_stale || mine != bs.colliders) {
            bs.colliders = std::move(mine);
            rebuild_body_shape(*b);
        }
        if (bs.wheels_dirty) rebuild_vehicle(*b);
    }
}

void PhysicsWorld::rebuild_body_shape(Rigidbody& b) {
    auto& s = *state_;
    BodyState& bs = b.state();
    bs.shape_stale = false;
    btRigidBody& rb = *bs.body;
    const bool was_in = bs.in_world;
    // Removing the body drops the pairs and contacts Bullet has cached for the old shape; adding
    // it again below works out new bounds.
    if (was_in) s.world.removeRigidBody(&rb);
    const btTransform frame = body_pose(b);
    const glm::vec3 frame_pos = to_glm(frame.getOrigin());
    const glm::quat frame_inv = glm::inverse(to_glm(frame.getRotation()));
    rb.setWorldTransform(frame);  // the centre of mass may have moved
    rb.setInterpolationWorldTransform(frame);
    remember_written(b);
    auto compound = std::make_unique<btCompoundShape>();
    std::vector<std::unique_ptr<btCollisionShape>> children;
    bs.child_colliders.clear();
    for (Collider* c : bs.colliders) {
        auto shape = c->make_body_shape(world_scale(c->game_object()));
        if (!shape) {
            log("Collider on " + c->game_object().name + " has no usable shape");
            continue;
        }
        const btTransform pose = collider_pose(*c);
        // Children are placed relative to the centre of mass: without rotation, a collider at
        // height 3 and a centre at height 1 give (0, 2, 0).
        const glm::vec3 rel_pos = frame_inv * (to_glm(pose.getOrigin()) - frame_pos);
        const glm::quat rel_rot = frame_inv * to_glm(pose.getRotation());
        compound->addChildShape(btTransform(to_bt(rel_rot), to_bt(rel_pos)), shape.get());
        children.push_back(std::move(shape));
        // Grows in step with the compound, and a collider without a shape is in neither, so
        // raycast can turn a child index into its collider.
        bs.child_colliders.push_back(c);
    }
    if (children.empty())
        rb.setCollisionShape(bs.empty_shape.get());
    else
        rb.setCollisionShape(compound.get());
    // The body already points to the new shape, so the old compound can be freed here, and its
    // children after it.
    bs.compound = std::move(compound);
    bs.child_shapes = std::move(children);
    if (!bs.colliders.empty()) {
        // Bullet has one friction and one restitution for a body. The first collider in order of
        // registration decides, even if it gave no shape.
        rb.setFriction(bs.colliders.front()->friction);
        rb.setRestitution(bs.colliders.front()->restitution);
    }
    b.apply_mass();
    if (was_in) {
        s.world.addRigidBody(&rb, bs.group, group::mask_of(bs.group));
        // Adding the body again has given it the world's gravity, as in add_body.
        if (!b.use_gravity()) rb.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::rebuild_vehicle(Rigidbody& b) {
    auto& s = *state_;
    BodyState& bs = b.state();
    bs.wheels_dirty = false;
    // Built anew as a whole, because Bullet's vehicle can add wheels but not remove one.
    bs.vehicle.reset();
    // Marks the wheels as outside any vehicle until the loop below numbers them.
    for (WheelCollider* w : bs.wheels) w->state().index = -1;
    if (bs.wheels.empty()) return;
    if (!bs.raycaster) bs.raycaster = std::make_unique<SolidRaycaster>(s.world, bs.body.get());
    bs.vehicle =
        std::make_unique<WheelVehicle>(bs.body.get(), bs.raycaster.get(), bs.wheels, glm::length(gravity()));
    const btTransform frame = body_pose(b);
    const glm::vec3 frame_pos = to_glm(frame.getOrigin());
    const glm::quat frame_inv = glm::inverse(to_glm(frame.getRotation()));
    btRaycastVehicle::btVehicleTuning tuning;
    for (size_t i = 0; i < bs.wheels.size(); ++i) {
        WheelCollider& w = *bs.wheels[i];
        WheelState& ws = w.state();
        // Bullet wants the mounting point in the body's own frame, whose origin is the centre of
        // mass and not the object's origin.
        ws.connection_local = frame_inv * (w.game_object().transform().position() - frame_pos);
        ws.index = static_cast<int>(i);
        // Bullet takes this one in centimetres: a travel of 0.3 becomes 30.
        tuning.m_maxSuspensionTravelCm = w.suspension_distance() * 100.0f;
        tuning.m_frictionSlip = w.friction_slip();
        // The suspension points down and the axle along -x. The first two wheels in the list are
        // flagged as front wheels, so the order of bs.wheels matters.
        btWheelInfo& info =
            bs.vehicle->addWheel(to_bt(ws.connection_local), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                 w.suspension_distance(), w.radius(), tuning, i < 2);
        info.m_wheelsSuspensionForce = 0.0f;  // Bullet leaves these unset until the first step
        info.m_skidInfo = 1.0f;
    }
    // Right is x, up is y and forward is z.
    bs.vehicle->setCoordinateSystem(0, 1, 2);
    bs.vehicle->resetSuspension();
    // Bullet does not move a sleeping body, however hard its wheels push, so a body with wheels is
    // kept awake.
    bs.body->setActivationState(DISABLE_DEACTIVATION);
}

// ---- stepping ---------------------------------------------------------------------------------

void PhysicsWorld::raw_step(float dt) {
    // With 0 substeps Bullet takes one step of exactly dt and carries no time over, so
    // drive_wheels also runs once.
    state_->world.stepSimulation(dt, 0, dt);
}

// Lists what is moved from outside the simulation: kinematic bodies and followers. The pointer in
// an entry serves to find its owner again in raw_set_poses.
void PhysicsWorld::raw_moving_poses(std::vector<RawPose>& out) const {
    out.clear();
    auto add = [&out](const void* what, bool follower, const btTransform& t) {
        out.push_back({what, follower, to_glm(t.getOrigin()), to_glm(t.getRotation())});
    };
    for (Rigidbody* b : state_->bodies)
        if (b->is_kinematic()) add(b, false, b->state().body->getWorldTransform());
    for (Collider* c : state_->followers) add(c, true, c->state().object->getWorldTransform());
}

void PhysicsWorld::raw_set_poses(const std::vector<RawPose>& poses) {
    const auto& s = *state_;
    for (const RawPose& p : poses) {
        const btTransform t(to_bt(p.rotation), to_bt(p.position));
        if (p.follower) {
            // The pointer is compared and not followed, so a pose whose collider has left since is
            // skipped. Poses set here reach Bullet alone, and the next push_poses writes over
            // them.
            auto it = std::find(s.followers.begin(), s.followers.end(), p.what);
            if (it != s.followers.end()) (*it)->state().object->setWorldTransform(t);
            continue;
        }
        auto it = std::find(s.bodies.begin(), s.bodies.end(), p.what);
        if (it != s.bodies.end() && (*it)->is_kinematic()) (*it)->state().body->setWorldTransform(t);
    }
}

void PhysicsWorld::push_poses() {
    auto& s = *state_;
    for (Rigidbody* b : s.bodies) {
        BodyState& bs = b->state();
        btRigidBody& rb = *bs.body;
        if (b->is_kinematic()) {
            // The interpolation pose is left alone on purpose: Bullet reads a kinematic body's
            // velocity off the difference between the two, and setting both would make it push as
            // if it stood still.
            rb.setWorldTransform(body_pose(*b));
            continue;
        }
        const Transform& t = b->game_object().transform();
        // An exact comparison works because the copy was read from the same transform. A parent
        // that moved shows here too, as these are world poses.
        if (t.position() != bs.written_position || t.rotation() != bs.written_rotation) {
            // Moved from code: the body jumps there and keeps its velocity.
            rb.setWorldTransform(body_pose(*b));
            rb.setInterpolationWorldTransform(rb.getWorldTransform());
            // A sleeping body would hang at its new place and keep its old bounds.
            rb.activate(true);
            remember_written(*b);
        }
    }
    for (Collider* c : s.followers) c->state().object->setWorldTransform(collider_pose(*c));
}

void PhysicsWorld::pull_poses() {
    for (Rigidbody* b : state_->bodies) {
        if (b->is_kinematic()) continue;
        const btRigidBody& rb = *b->state().body;
        // A sleeping body has not moved, so its transform already holds the pose.
        if (!rb.isActive()) continue;
        const btTransform& tr = rb.getWorldTransform();
        const glm::quat r = glm::normalize(to_glm(tr.getRotation()));
        Transform& t = b->game_object().transform();
        t.set_rotation(r);
        // The reverse of body_pose, using the new rotation. remember_written then reads the
        // transform back, so any rounding in it does not look like a move next step.
        t.set_position(to_glm(tr.getOrigin()) - r * b->center_of_mass());
        remember_written(*b);
    }
}

// Gathers the trigger overlaps of this step and compares them with the last step's: {A, B}
// followed by {B, C} gives an exit for A and an enter for C.
void PhysicsWorld::find_overlaps() {
    auto& s = *state_;
    s.scratch.clear();
    s.seen.clear(s.overlaps.size());
    const int n = s.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const bool sa =
            !a->hasContactResponse() && a->getUserIndex() == static_cast<int>(OwnerKind::Collider);
        const bool sb =
            !b->hasContactResponse() && b->getUserIndex() == static_cast<int>(OwnerKind::Collider);
        if (!sa && !sb) continue;
        // A manifold can exist while just the bounds meet; an overlap needs a point with a
        // negative distance.
        bool touching = false;
        for (int k = 0; k < m->getNumContacts() && !touching; ++k)
            touching = m->getContactPoint(k).getDistance() < 0;
        if (!touching) continue;
        PhysicsOverlap o;
        // When both are triggers the first one is recorded as the trigger; both objects still hear
        // of it.
        o.trigger = static_cast<Collider*>((sa ? a : b)->getUserPointer());
        o.trigger_object = &o.trigger->owner_object();
        o.other = object_of(sa ? b : a);
        // Skips objects that are not ours, and a trigger that meets a part of its own body.
        if (!o.other || o.other == o.trigger_object) continue;
        if (s.seen.insert(o.trigger, o.other)) s.scratch.push_back(o);
    }
    // Cleared before the early return, or last step's events could be sent again.
    s.events.clear();
    // Mostly the same overlaps in the same order as the step before: nothing came or went.
    if (s.scratch == s.overlaps) return;
    // Exits are queued before enters. The lists are searched by value, so a mere change of order
    // gives no events.
    for (const PhysicsOverlap& o : s.overlaps)
        if (std::find(s.scratch.begin(), s.scratch.end(), o) == s.scratch.end())
            s.events.push_back({false, o.trigger_object, o.other});
    for (const PhysicsOverlap& o : s.scratch)
        if (std::find(s.overlaps.begin(), s.overlaps.end(), o) == s.overlaps.end())
            s.events.push_back({true, o.trigger_object, o.other});
    s.overlaps.swap(s.scratch);
}

namespace {

void deliver(GameObject& to, GameObject& other, bool enter) {
    // Asked at each delivery, because an earlier handler in the same step may have hidden or
    // destroyed the object.
    if (!to.active_in_hierarchy() || to.destroyed()) return;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < to.components().size(); ++i) {
        Component* c = to.components()[i].get();
        if (!c->is_active_and_enabled()) continue;
        if (enter)
            c->on_trigger_enter(other);
        else
            c->on_trigger_exit(other);
    }
}

}  // namespace

void PhysicsWorld::dispatch_triggers() {
    // Handlers may hide objects (which edits the overlap list): walk a copy of this step's events.
    std::vector<PhysicsTriggerEvent> events;
    events.swap(state_->events);
    for (const PhysicsTriggerEvent& e : events) {
        // The trigger's object hears first, then the other. Both are asked whether they are
        // destroyed, so they must stay in memory until the walk ends.
        deliver(*e.a, *e.b, e.enter);
        deliver(*e.b, *e.a, e.enter);
    }
    events.clear();
    if (state_->events.empty()) state_->events.swap(events);  // keep the capacity
}

// Takes the world through one step; a dt of zero or less changes nothing and does not count as a
// step.
void PhysicsWorld::fixed_step(float dt) {
    auto& s = *state_;
    if (dt <= 0.0f) return;
    // Bullet's damping stands for the wanted drag at one step length, so a new dt needs new values
    // for each body.
    if (std::abs(dt - s.dt) > 1e-7f) {
        s.dt = dt;
        for (Rigidbody* b : s.bodies)
            b->state().body->setDamping(bullet_damping(b->drag(), dt), bullet_damping(b->angular_drag(), dt));
    }
    if (s.topology_dirty) rebuild_topology();
    // Wheels can change without the topology being marked; after a rebuild the flag is already
    // clear and this does nothing.
    for (Rigidbody* b : s.bodies)
        if (b->state().wheels_dirty) rebuild_vehicle(*b);
    // Has to follow the rebuild, which makes the objects of the followers this writes to.
    push_poses();
    raw_step(dt);
    ++s.steps;
    // Comes before the trigger handlers, so that they see the objects where this step left them.
    pull_poses();
    find_overlaps();
    dispatch_triggers();
}

float PhysicsWorld::step_dt() const {
    return state_->dt;
}

// Gives the value for the current step length; fixed_step works it out again if that length
// changes.
float PhysicsWorld::damping_for(float drag) const {
    return bullet_damping(drag, state_->dt);
}

}  // namespace tp
