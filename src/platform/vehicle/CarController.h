// CarController: drives a car on its wheel colliders.
//   engine    an automatic gearbox over `gears` gears spread up to top_speed; in each gear the
//             revs climb from the gear's lowest speed to its top and the drive force follows a
//             torque curve (full at mid revs, less at idle and at the red line), less in the tall
//             gears (about constant power). It shifts up at the red line and down when the revs
//             sag, cutting the drive for shift_time; above top_speed the limiter cuts it.
//   brakes    the foot brake decelerates by about brake_deceleration; held at a standstill for
//             reverse_delay it reverses. The hand brake locks the rear wheels and lowers their grip,
//             so a hand-brake turn swings the tail out into a drift.
//   tyres     a slip curve over the wheels' grip: a tyre that starts to slide drops to
//             slide_grip_share of its grip and regains it once the slide has nearly stopped.
//   steering  eases towards the input over steer_time and narrows with speed; the steering help
//             turns a grounded car on a speed-wide radius and swings its travel to its heading.
//   body      the `body_parts` lean with the car's acceleration (roll in turns, pitch when
//             accelerating and braking), a look only: the physics body stays as it is.
//   contacts  scraping a wall costs speed, a hit bounces the car off a little, a glancing one
//             (under glance_below) turns it along the wall; impact() tells the camera, the sound
//             and the effects.
// Input comes through move(), normally
// from CarUserControl each physics step. Disabling the controller releases the wheels, so a car
// that becomes an aeroplane coasts. Wheels 0 and 1 are the front pair, 2 and 3 the rear.
// Depends on physics (Rigidbody, WheelCollider, PhysicsWorld contacts), core.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"

namespace tp {

class GameObject;
class Rigidbody;
class WheelCollider;

enum class CarDriveType { FrontWheelDrive, RearWheelDrive, FourWheelDrive };

class CarController : public Component {
public:
    std::array<WheelCollider*, 4> wheel_colliders{};  // front left, front right, rear left, rear right
    std::array<GameObject*, 4> wheel_meshes{};        // optional, posed from their wheels
    std::vector<GameObject*> body_parts;              // optional, lean with the acceleration
    CarDriveType drive_type = CarDriveType::FourWheelDrive;
    float max_steer_angle = 25.0f;    // degrees at the front wheels, at a standstill
    float steer_at_top_speed = 0.3f;  // share of max_steer_angle left at top speed
    // The steering help: on the road at speed the car turns as an arcade car does, on a radius
    // that widens with speed, its travel following its nose; the hand brake leaves it to the tyres.
    float steer_help = 1.0f;                // 0 off .. 1 full
    float help_turn_radius = 6.0f;          // metres at full lock, slow
    float help_radius_per_speed2 = 0.016f;  // metres wider per (unit/s)² of speed
    float help_grip_rate = 6.0f;            // 1/s at which the travel swings round to the heading
    float steer_time = 0.2f;                // seconds from straight to full lock
    float full_torque = 4500.0f;            // N·m over all driven wheels, first gear, peak of the curve
    float reverse_torque = 1500.0f;         // N·m over all driven wheels when reversing
    float brake_deceleration = 11.0f;       // units/s² at full foot brake (about 1.1 g)
    float reverse_delay = 0.3f;             // seconds stopped with the brake held before reversing
    float handbrake_deceleration = 6.0f;    // units/s² the locked rear wheels pull at most
    float handbrake_grip_share = 0.35f;     // rear grip left with the hand brake on
    float grip = 1.3f;                      // tyre friction (Bullet friction slip) while gripping
    float slide_grip_share = 0.72f;         // share of the grip left while a tyre slides
    float downforce = 0.05f;                // units/s² per unit/s of speed, pressing a grounded car down
    float top_speed = 50.0f;                // units per second, where the limiter cuts the drive
    float reverse_top_speed = 10.0f;        // units per second
    int gears = 5;
    float shift_time = 0.15f;    // seconds of no drive at each shift
    float idle_revs = 0.4f;      // revs at a standstill, 0..1
    float scrape_loss = 0.6f;    // share of the speed along a wall lost per second of scrape
    float bounce = 0.3f;         // share of a hit's closing speed given back
    float glance_below = 20.0f;  // degrees: a shallower hit glances off, turning the car along the wall
    float glance_keep = 0.85f;   // share of the speed a glance keeps (the push off the wall apart)
    float roll_per_g = 5.0f;     // degrees of body roll per g of sideways acceleration
    float pitch_per_g = 3.0f;    // degrees of body pitch per g of forward acceleration

    // steering -1 (left) .. 1 (right); accel 0..1; footbrake -1..0 (negative brakes, then reverses);
    // handbrake 0..1. Values outside are clamped.
    void move(float steering, float accel, float footbrake, float handbrake);

    // Speed of the body in units per second; 0 (and one log line) when there is no body.
    float current_speed() const;
    float current_steer_angle() const { return steer_angle_; }
    float accel_input() const { return accel_input_; }
    float brake_input() const { return brake_input_; }
    int current_gear() const { return gear_; }  // 0 = first
    float revs() const { return revs_; }        // engine revs 0..1 (idle_revs at rest, 1 red line)
    bool shifting() const { return shift_left_ > 0.0f; }
    // Sideways (and locked-wheel) sliding of the grounded tyres, units/s; 0 while they hold.
    float slip() const { return slip_; }
    float wheel_slip(size_t i) const { return i < 4 ? wheel_slip_[i] : 0.0f; }
    // Closing speed of a hit this step (units/s, 0 when none) and where; scraping tells the spot.
    float impact() const { return impact_; }
    // Hits so far and the last one's closing speed: a frame may hold several physics steps, so
    // what runs once a frame counts hits instead of reading impact().
    unsigned hits() const { return hits_; }
    float last_hit_speed() const { return last_hit_speed_; }
    bool scraping() const { return scraping_; }
    glm::vec3 contact_point() const { return contact_point_; }
    glm::vec3 contact_normal() const { return contact_normal_; }  // horizontal, away from the wall
    float body_roll() const { return roll_; }                     // degrees, shown on body_parts
    float body_pitch() const { return pitch_; }                   // degrees, positive nose down

    void update() override;        // wheel meshes, body lean
    void fixed_update() override;  // contacts and the lean's acceleration
    void on_disable() override;

private:
    Rigidbody* body() const;
    float gear_top(int gear) const;
    float torque_curve(float revs) const;
    void apply_drive(float accel, float footbrake, float handbrake, float dt);
    void apply_grip(float handbrake, float dt);
    void apply_contacts(float dt);
    void cap_speed();
    void apply_steering_help(float handbrake, float lock, float dt);
    void turn_along_wall(float dt);
    void update_gearbox(float accel, float dt);

    mutable bool missing_body_logged_ = false;
    mutable std::vector<float> gear_spread_;  // gear_top(g) / top_speed for `gears` gears
    ComponentLookup<Rigidbody> body_;
    float steer_angle_ = 0.0f;
    float steer_input_ = 0.0f;
    float accel_input_ = 0.0f;
    float brake_input_ = 0.0f;
    int gear_ = 0;
    float revs_ = 0.0f;
    float shift_left_ = 0.0f;
    float stopped_braking_ = 0.0f;
    float slip_ = 0.0f;
    std::array<float, 4> wheel_slip_{};
    std::array<float, 4> sliding_{};  // 0 holding .. 1 sliding, per wheel
    float impact_ = 0.0f;
    float glance_left_ = 0.0f;  // seconds the car still turns along the wall it glanced off
    glm::vec3 glance_dir_{0.0f};
    unsigned hits_ = 0;
    float last_hit_speed_ = 0.0f;
    bool scraping_ = false;
    glm::vec3 contact_point_{0.0f};
    glm::vec3 contact_normal_{0.0f, 0.0f, 1.0f};
    glm::vec3 last_velocity_{0.0f};
    bool have_last_velocity_ = false;
    glm::vec3 accel_local_{0.0f};  // smoothed, units/s² in the car's axes
    float roll_ = 0.0f;
    float pitch_ = 0.0f;
    struct Rest {
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
    };
    std::vector<Rest> rest_;
};

}  // namespace tp
