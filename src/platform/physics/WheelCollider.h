// WheelCollider: one wheel of a ray-cast vehicle. Put it on a child object of the body's object
// (or on the body's object itself); its world position when the body takes it is the top of the
// suspension travel, and the wheel hangs down the body's -Y axis, rolling along the body's +Z.
// The wheel is a ray, not a shape: it never blocks anything and hits only solid colliders.
//
// How the wheel fields (and the game's per-mode WheelSettings records) land on the Bullet wheel:
//   suspension_distance  travel in units. The ray reaches suspension_distance + radius (+ 2 cm)
//                        below the top; Bullet's rest length = that reach, max travel = the same
//                        in centimetres, so the wheel can hang fully out and press fully in.
//   suspension_spring    JointSpring {spring N/unit, damper N·s/unit, target_position 0..1}. The
//                        suspension force is our own (not Bullet's per-mass stiffness):
//                          F = max(0, sprung_weight + spring·(c - c_rest) + damper·dc/dt)
//                        c = compression (0 fully out), c_rest = (1 - target_position)·distance,
//                        sprung_weight = body mass · g / wheel count. So with target_position 1
//                        the loaded car rests with the wheels fully out, with 0.5 half way, and
//                        mass changes (a mode switch) need no new numbers. Spring 0 and damper 0
//                        (a new record) give a wheel that just carries its share of the weight.
//   target_position      see above.
//   force_app_point_distance  height above the wheel's resting contact point at which the wheel
//                        forces act. The suspension force is applied there; the tyre forces
//                        use Bullet's roll influence = 1 - distance / (height of the centre of
//                        mass above that contact point), clamped 0..1: 0 gives tyre forces at
//                        the contact (most roll), the centre-of-mass height gives none.
//   mass                 Bullet wheels have no mass. We model the spinning wheel as a solid disc
//                        (inertia 0.5·m·r²): turning motor or brake torque into a force along
//                        the road also has to spin the wheel up, so the force at the contact is
//                        torque / r · M / (M + 0.5·m·n), M the body mass and n the wheel count.
//   radius               Bullet wheel radius.
//   friction_slip        Bullet friction slip (tyre grip); larger holds the road harder.
// Motor torque (N·m) drives along the wheel's rolling direction; brake torque (N·m) holds the
// wheel, on top of a rolling resistance of 1.5 % of its load while the motor is idle; steer_angle
// (degrees, positive turns right, about the body's +Y).
// Depends on core, Rigidbody, PhysicsWorld. Limits: the tyre model is Bullet's (CarController lays a slip
// curve over it through friction_slip); a wheel keeps the position it had when the body took it until
// refresh().
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>

#include "platform/core/Component.h"

namespace tp {

class Rigidbody;
struct WheelState;

struct JointSpring {
    float spring = 0.0f;           // N per unit of compression away from the rest point
    float damper = 0.0f;           // N per unit/s of compression speed
    float target_position = 0.0f;  // 0 fully pressed in .. 1 fully out, where the loaded wheel rests
};

struct WheelHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float force = 0.0f;  // suspension force, N
    GameObject* object = nullptr;
};

class WheelCollider : public Component {
public:
    WheelCollider();
    ~WheelCollider() override;

    float radius() const { return radius_; }
    void set_radius(float r);
    float mass() const { return mass_; }
    void set_mass(float kg);
    float suspension_distance() const { return suspension_distance_; }
    void set_suspension_distance(float units);
    float force_app_point_distance() const { return force_app_point_distance_; }
    void set_force_app_point_distance(float units);
    JointSpring suspension_spring() const { return spring_; }
    void set_suspension_spring(JointSpring spring);
    float friction_slip() const { return friction_slip_; }
    void set_friction_slip(float slip);

    float motor_torque() const { return motor_torque_; }
    void set_motor_torque(float newton_metres);
    float brake_torque() const { return brake_torque_; }
    void set_brake_torque(float newton_metres);  // negative values count as 0
    float steer_angle() const { return steer_angle_; }
    void set_steer_angle(float degrees);

    bool is_grounded() const;
    std::optional<WheelHit> ground_hit() const;
    // Where the tyre touches the ground, without finding what it stands on (per-step code).
    std::optional<glm::vec3> contact_point() const;
    float rpm() const;          // spin, revolutions per minute (positive rolling forward)
    float compression() const;  // 0 fully out .. suspension_distance fully in
    // Grip in use last step: 1 while the tyre holds, less while it slides (the share of the wanted
    // tyre force the road gave); 1 in the air.
    float skid() const;
    // Where the wheel's centre is and how it is turned (steer and spin), for the wheel's mesh.
    void get_world_pose(glm::vec3& position, glm::quat& rotation) const;

    void refresh();  // re-reads the wheel's position on its body
    Rigidbody* attached_rigidbody() const { return body_; }

    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    WheelState& state() { return *state_; }

private:
    friend class Rigidbody;
    friend class PhysicsWorld;

    float radius_ = 0.35f;
    float mass_ = 20.0f;
    float suspension_distance_ = 0.2f;
    float force_app_point_distance_ = 0.0f;
    JointSpring spring_{35000.0f, 4500.0f, 0.5f};
    float friction_slip_ = 2.0f;
    float motor_torque_ = 0.0f;
    float brake_torque_ = 0.0f;
    float steer_angle_ = 0.0f;
    Rigidbody* body_ = nullptr;
    std::unique_ptr<WheelState> state_;
};

}  // namespace tp
