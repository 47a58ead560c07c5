// PhysicsWorld: the Bullet world of one scene, a SceneSystem stepped by the frame loop at the fixed
// rate (one Bullet step of fixed_delta_time per call, after every component's fixed_update).
// A step: re-sort colliders into bodies if any was enabled/disabled -> push kinematic bodies and
// moved transforms into Bullet -> Bullet step -> write dynamic poses back into the transforms ->
// deliver trigger enter/exit to the active, enabled components of both objects.
// Components find their world with PhysicsWorld::of(scene) (created on first use); the world dies
// with its scene. Depends on core and Bullet (the Bullet types stay out of this header).
// Limits: one step per call (no sub-steps, no interpolation); no joints; triggers report only while
// both sides are in the world: hiding or destroying one side drops its contacts without an exit.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;

namespace tp {

class Collider;
class Rigidbody;
struct PhysicsWorldState;

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The scene's world; adds one when the scene has none yet.
    static PhysicsWorld& of(Scene& scene);

    void fixed_step(float dt) override;

    // Steps Bullet alone (wheels included: they run in Bullet's tick), with none of the transform
    // or trigger work, for measuring the engine against a whole frame.
    void raw_step(float dt);
    // For the same measurement: where what the frames move in Bullet is now (the kinematic bodies,
    // the colliders that follow their body), and putting it there again (what has left the world
    // since is skipped), so that Bullet alone steps the same bodies along the same paths.
    struct RawPose {
        const void* what = nullptr;  // a Rigidbody, or a Collider when `follower`
        bool follower = false;
        glm::vec3 position{0.0f};  // of the Bullet object (a body's centre of mass)
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    void raw_moving_poses(std::vector<RawPose>& out) const;
    void raw_set_poses(const std::vector<RawPose>& poses);
    btDiscreteDynamicsWorld& bullet_world();

    glm::vec3 gravity() const;
    void set_gravity(glm::vec3 g);

    // Nearest solid (non-trigger) hit along the ray, skipping the given body.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                      const Rigidbody* ignore = nullptr) const;

    // The body's touching solid contacts (not triggers) as of the last step, at most max_points.
    std::vector<ContactPoint> contacts_of(const Rigidbody& body, size_t max_points = 8) const;

    long steps() const;  // fixed steps done
    // The moving bodies' poses and velocities, bit for bit (FNV-1a over Bullet's own floats, in
    // the order the bodies came): two runs that simulate alike give the same value at each frame.
    uint64_t state_digest() const;
    size_t body_count() const;    // bodies in the simulation now
    size_t static_count() const;  // static colliders and triggers in the simulation now

    // Bookkeeping, called by the components.
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    void mark_topology_dirty();  // a collider or body came or went: re-sort before the next step

    float step_dt() const;                // the step length the bodies' damping is set for
    float damping_for(float drag) const;  // Bullet damping giving that drag at the step length

private:
    friend class Rigidbody;
    void rebuild_topology();
    bool owners_still_known();
    void rebuild_body_shape(Rigidbody& body);
    void rebuild_vehicle(Rigidbody& body);
    void push_poses();
    void pull_poses();
    void find_overlaps();
    void dispatch_triggers();

    std::unique_ptr<PhysicsWorldState> state_;
};

}  // namespace tp
