// CarTable: the seven police cars, each described once: how it looks (the garage and the gameplay
// scene draw the same shape), its physics body, its wings and its engine. The meshes, the driven
// car and the car panel's pages all read this table.
// Units: metres, kilograms, newton-metres, seconds; speeds in metres per second (the physics'
// units; the car panel shows km/h). x across, y up (0 at the bottom of the sills), z forward.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Color.h"

namespace game {

// The drawn body.
struct PoliceCarShape {
    enum class Kind { Sedan, Suv, Interceptor, Pickup, Van, Muscle, Truck };
    Kind kind = Kind::Sedan;
    tp::Color body;
    tp::Color trim;                    // doors and markings
    glm::vec3 size{1.8f, 0.6f, 4.2f};  // body width, body height (sill to waist), length
    float cabin_start = -1.2f;         // z of the cabin's back and front at the waist
    float cabin_end = 0.8f;
    float cabin_height = 0.55f;  // waist to roof
    float wheel_radius = 0.36f;  // drawn and driven
    float roof_y() const { return size.y + cabin_height; }
    // Wheels at +-wheel_x across, just inside the body's sides; front axle at +wheel_z, rear at
    // -wheel_z. The garage draws them there and the gameplay car's wheel colliders sit there.
    float wheel_x() const { return size.x * 0.5f - 0.1f; }
    float wheel_z() const { return size.z * 0.5f - wheel_radius - 0.2f; }
    float bar_z() const { return (cabin_start + cabin_end) * 0.5f; }
};

// The physics body: a box as wide and long as the drawn body. Its height is its own (for some
// cars it differs from the drawn body's, as it always has): the wings, jets, boost and propeller
// hang from it too.
struct CarFrame {
    float height;        // below the waist
    float cabin_height;  // the box's part above the waist
};

struct CarWings {
    tp::Color color;               // the wing and fin panels (the control surfaces take the body's)
    float take_off_speed = 25.0f;  // with the wings out, faster than this takes off (90 km/h)
};

struct CarEngine {
    float top_speed;    // where the limiter cuts the drive
    float zero_to_100;  // seconds from a standstill to 100 km/h at full throttle on the flat
    float full_torque = 4600.0f;
    float mass = 1200.0f;
};

struct CarSettings {
    const char* name;  // as the car panel lists it
    PoliceCarShape shape;
    CarFrame frame;
    CarWings wings;
    CarEngine engine;
    // The physics body's width, height below the waist, length.
    glm::vec3 frame_size() const { return {shape.size.x, frame.height, shape.size.z}; }
};

inline constexpr int kPoliceCarCount = 7;

// Car `index`, clamped to 0..6.
const CarSettings& car_settings(int index);

// Metres per second in the car panel's km/h.
inline float to_kmh(float metres_per_second) {
    return metres_per_second * 3.6f;
}

}  // namespace game
