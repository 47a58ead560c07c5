// The scene's visible parts, as plain components the player draws: Camera, MeshRenderer, Occluder
// (what hides the city behind it), LightFlare (a blinking light of the police light bar),
// ParticleSystem (exhaust), BlobShadow, and Light (the sun). Headless
// hosts keep their state only; the GL backend in render/gl/ reads them.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"
#include "platform/render/OcclusionBuffer.h"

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
    // A static renderer never moves and keeps its mesh and material while shown: the renderer may
    // merge it with its neighbours into one draw.
    bool is_static = false;
    float max_distance = 0.0f;  // metres; small details are not drawn beyond it (0: the draw distance)
    // A plainer stand-in drawn instead where the mesh's centre is further than `far_from` metres
    // (moving meshes only: static ones are merged as they are).
    MeshPtr far_mesh;
    float far_from = 0.0f;
};

// A box of the object (its centre and size in the object's space) that the object's opaque meshes
// enclose, drawn whenever the box is in view (a building's body): the renderer leaves out what lies
// wholly behind it. Openings through which the inside shows must be listed as gaps. Rooftop details
// and the like stay outside it.
class Occluder : public Component {
public:
    glm::vec3 centre{0.0f};
    glm::vec3 size{1.0f};  // metres
    std::vector<OccluderGap> gaps;
};

// A soft dark spot on the ground under the object (cars): it fades out as the object climbs.
class BlobShadow : public Component {
public:
    glm::vec2 size{2.2f, 4.6f};  // metres across (x) and along (z)
    float ground_y = 0.0f;       // height of the ground it falls on
    float strength = 0.55f;      // darkness right on the ground, 0..1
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
    bool glow = false;  // added to what lies behind (a flame) rather than laid over it (smoke)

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
    float fog_density = 0.0f;  // 0: no fog
    float draw_distance = 600.0f;
    bool sky = false;  // a sky gradient with a sun disc behind everything (outdoor scenes)
};

}  // namespace tp
