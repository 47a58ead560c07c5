// VehicleEffects: what a player vehicle shows and sounds like beyond its engine: skid marks laid
// on the road and smoke from the tyres while they slide, tyre squeal, sparks along a wall it
// scrapes, a thump when it hits something, a splash as it falls into the water (the respawn's
// black screen comes a moment later, under the surface), a sparkle where it picks up a coin, and,
// while its `Boost` object is shown in flight, speed lines streaming past (on the road the boost
// shows its flame only).
// Reads the car's CarController (slip, hits, scrapes) and the ControlsSwitcher's Boost; draws with
// render's ParticleSystem and MeshRenderer only. Skid marks are a fixed ring of flat quads that
// the newest mark reuses. Depends on platform (vehicle, render, audio), ControlsSwitcher.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentLookup.h"
#include "platform/ui/Widget.h"

namespace tp {
class AudioSource;
class CarController;
class GameObject;
class ParticleSystem;
class Rigidbody;
}  // namespace tp

namespace game {

class ControlsSwitcher;

class VehicleEffects : public tp::Component {
public:
    float water_level = -2.5f;    // the surface the splash comes from
    float slip_for_marks = 2.5f;  // units/s of tyre slip that marks the road and smokes
    float hit_for_thump = 4.0f;   // units/s of closing speed that is heard as a hit
    int skid_mark_count = 160;
    tp::AudioClipPtr squeal_clip;
    tp::AudioClipPtr thump_clip;

    // For tests and the screenshots: what is going on now.
    int skid_marks_laid() const { return marks_laid_; }
    bool smoking() const;
    bool sparking() const;
    bool splashing() const;
    bool sparkling() const;
    bool speed_lines() const;
    float squeal_volume() const;
    int thumps() const { return thumps_; }

    void start() override;
    void update() override;
    void on_trigger_enter(tp::GameObject& other) override;
    void on_disable() override;

private:
    tp::ParticleSystem& particles(tp::GameObject& parent, const char* name, glm::vec3 at, tp::Color color);
    void make_smoke_and_sparks();
    void make_splash_and_sparkle();
    void make_speed_lines_and_marks();
    void make_sounds();
    void update_tyres(bool driving, float dt);
    void update_hits(bool driving, float speed);
    void update_splash(const tp::Rigidbody* body);
    void burst(tp::ParticleSystem* ps, float& timer, float seconds);
    void aim_sparks();
    void lay_marks(float dt);
    void place_mark(glm::vec3 at, glm::vec3 along);

    tp::CarController* car_ = nullptr;
    tp::ComponentLookup<tp::Rigidbody> body_;
    ControlsSwitcher* switcher_ = nullptr;
    std::array<tp::ParticleSystem*, 2> smoke_{};
    tp::ParticleSystem* sparks_ = nullptr;
    tp::ParticleSystem* splash_ = nullptr;
    tp::ParticleSystem* sparkle_ = nullptr;
    tp::ParticleSystem* lines_ = nullptr;
    tp::AudioSource* squeal_ = nullptr;
    tp::AudioSource* thump_ = nullptr;
    tp::GameObject* marks_root_ = nullptr;
    std::vector<tp::GameObject*> marks_;
    std::array<glm::vec3, 4> last_mark_{};
    std::array<bool, 4> marking_{};
    int next_mark_ = 0;
    int marks_laid_ = 0;
    int thumps_ = 0;
    unsigned hits_seen_ = 0;
    float spark_timer_ = 0.0f;
    float splash_timer_ = 0.0f;
    float sparkle_timer_ = 0.0f;
    bool above_water_ = true;
};

}  // namespace game
