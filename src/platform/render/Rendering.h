// The scene's visible parts, as plain components the player draws: Camera, MeshRenderer, LightFlare
// (a blinking light of the police light bar), ParticleSystem (exhaust), and Light (the sun). Headless
// hosts keep their state only; the GL backend in render/gl/ reads them.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace tp {

class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    Color clear_color{0.53f, 0.75f, 0.95f, 1.0f};
    int depth = 0;  // the enabled camera with the highest depth draws the frame
    // On an upright screen the picture is lowered by this share of the screen's height: a camera
    // behind a car then shows more of the city ahead and less of the road under it.
    float portrait_lift = 0.0f;
};

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    Material material;
    bool cast_shadows = true;
};

class LightFlare : public Component {
public:
    Color color = Color::white();
    float brightness = 1.0f;  // 0 is dark
    float size = 0.6f;        // metres
};

class ParticleSystem : public Component {
public:
    Color start_color{0.9f, 0.6f, 0.2f, 0.8f};
    float emission_rate = 40.0f;  // particles per second
    float lifetime = 0.6f;        // seconds
    float speed = 6.0f;           // metres per second along -Z of the object
    float start_size = 0.4f;
    int max_particles = 200;

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool is_playing() const { return playing_; }

private:
    bool playing_ = true;
};

class Light : public Component {
public:
    glm::vec3 direction{-0.4f, -1.0f, -0.3f};
    Color color = Color::white();
    float intensity = 1.0f;
    float ambient = 0.35f;
    bool shadows = true;
    float fog_density = 0.0f;   // 0: no fog
    float draw_distance = 600.0f;
};

}  // namespace tp
