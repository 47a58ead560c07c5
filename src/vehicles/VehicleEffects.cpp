/*
 * Builds a vehicle's particle emitters, mark quads and sound sources once in start, then drives
 * them each frame from the car's slip, hits and scrapes and the body's velocity. Smoke, squeal and
 * speed lines follow the current state directly. Sparks, splash and sparkle are instead started by
 * burst and stopped by the countdown at the end of update. Marks come from a pool filled in start
 * and used as a ring.
 */
#include "vehicles/VehicleEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/Rendering.h"
#include "platform/vehicle/CarController.h"
#include "vehicles/ControlsSwitcher.h"

namespace game {

using tp::Color;
using tp::GameObject;
using tp::ParticleSystem;

namespace {
constexpr float kMarkSpacing = 0.6f;  // metres between two marks of one wheel
constexpr float kSplashLead = 0.25f;  // seconds before the car reaches the water

// Nothing solid between the car and the water below it: no road, bridge or bank to land on.
bool over_water(glm::vec3 at, float water_level, const tp::Rigidbody* body) {
    if (!body || !body->world()) return true;
    const auto hit = body->world()->raycast(at, {0, -1, 0}, 400.0f, body);
    // A hit below the surface, such as the bed, still counts as water; so does having no body or
    // world to ask.
    return !hit || hit->point.y < water_level;
}
}  // namespace

// The emitter is created stopped, so it shows nothing until update or burst plays it. It lives on
// a new child object, and callers keep its address.
ParticleSystem& VehicleEffects::particles(GameObject& parent, const char* name, glm::vec3 at, Color color) {
    GameObject& o = parent.add_child(name);
    o.transform().local_position = at;
    auto& ps = o.add_component<ParticleSystem>();
    ps.start_color = color;
    ps.stop();
    return ps;
}

// The lookups come first because the smoke emitters are placed by the car's wheels. Either may be
// null, and later code tests for that.
void VehicleEffects::start() {
    car_ = game_object().get_component<tp::CarController>();
    switcher_ = game_object().get_component<ControlsSwitcher>();
    make_smoke_and_sparks();
    make_splash_and_sparkle();
    make_speed_lines_and_marks();
    make_sounds();
}

void VehicleEffects::make_smoke_and_sparks() {
    GameObject& self = game_object();
    for (size_t side = 0; side < 2; ++side) {
        // Entries 2 and 3 are the rear wheels. Smoke starts one radius below the wheel object's
        // local position, or at a fixed spot when there is no wheel.
        const tp::WheelCollider* w = car_ ? car_->wheel_colliders[2 + side] : nullptr;
        const glm::vec3 at = w ? w->game_object().transform().local_position - glm::vec3(0, w->radius(), 0)
                               : glm::vec3(side == 0 ? -0.8f : 0.8f, 0.1f, -1.3f);
        ParticleSystem& s =
            particles(self, side == 0 ? "TyreSmokeLeft" : "TyreSmokeRight", at, {0.75f, 0.75f, 0.78f, 0.55f});
        s.speed = 2.0f;
        s.lifetime = 1.4f;
        s.start_size = 0.9f;
        s.max_particles = 120;
        smoke_[side] = &s;
    }
    sparks_ = &particles(self, "Sparks", {0, 0.5f, 0}, {1.0f, 0.8f, 0.25f, 1.0f});
    sparks_->speed = 8.0f;
    sparks_->lifetime = 0.4f;
    sparks_->start_size = 0.45f;
    sparks_->emission_rate = 320.0f;
}

// The splash, the sparkle and the marks stay where they happened: they hang off the scene.
void VehicleEffects::make_splash_and_sparkle() {
    GameObject& self = game_object();
    GameObject& splash = scene().create_object(self.name + "Splash");
    splash.transform().set_euler_angles({90, 0, 0});  // its -Z (where particles fly) points up
    // The emitter is a child at its parent's origin, so later code moves the parent, which keeps
    // the upward turn.
    splash_ = &particles(splash, "Splash", {0, 0, 0}, {0.85f, 0.92f, 1.0f, 0.85f});
    splash_->speed = 12.0f;
    splash_->lifetime = 1.2f;
    splash_->start_size = 1.5f;
    splash_->emission_rate = 500.0f;
    splash_->max_particles = 400;
    GameObject& sparkle = scene().create_object(self.name + "Sparkle");
    sparkle.transform().set_euler_angles({90, 0, 0});
    sparkle_ = &particles(sparkle, "Sparkle", {0, 0, 0}, {1.0f, 0.9f, 0.35f, 1.0f});
    sparkle_->speed = 3.0f;
    sparkle_->lifetime = 0.8f;
    sparkle_->start_size = 0.55f;
    sparkle_->emission_rate = 300.0f;
}

void VehicleEffects::make_speed_lines_and_marks() {
    GameObject& self = game_object();
    // Speed lines: fine streaks from ahead of the car flying back past it.
    lines_ = &particles(self, "SpeedLines", {0, 1.6f, 9.0f}, {1.0f, 1.0f, 1.0f, 0.7f});
    lines_->speed = 60.0f;
    lines_->lifetime = 0.4f;
    lines_->start_size = 0.22f;
    lines_->emission_rate = 160.0f;

    marks_root_ = &scene().create_object(self.name + "SkidMarks");
    // A quad is 0.65 long against a spacing of 0.6, so marks laid at that spacing overlap by 0.05.
    // All marks share this one mesh.
    const auto mesh = tp::Mesh::plane({0.28f, kMarkSpacing + 0.05f});
    for (int i = 0; i < skid_mark_count; ++i) {
        GameObject& m = marks_root_->add_child("SkidMark");
        auto& r = m.add_component<tp::MeshRenderer>();
        r.mesh = mesh;
        r.material.color = {0.05f, 0.05f, 0.05f, 1.0f};
        r.cast_shadows = false;
        m.set_active(false);
        marks_.push_back(&m);
    }
}

void VehicleEffects::make_sounds() {
    GameObject& self = game_object();
    auto sound = [&](const tp::AudioClipPtr& clip, bool loop) {
        auto& s = self.add_component<tp::AudioSource>();
        s.clip = clip;
        s.loop = loop;
        s.volume = 0.0f;
        s.spatial_blend = 1.0f;
        s.max_distance = 300.0f;
        return &s;
    };
    if (squeal_clip) {
        squeal_ = sound(squeal_clip, true);
        // The loop runs from here on at volume 0; update_tyres makes it heard by raising the
        // volume.
        squeal_->play();
    }
    // It has no clip of its own, as update_hits passes one with each knock. Its volume is raised
    // because the shared setup leaves it at 0.
    thump_ = sound(nullptr, false);
    thump_->volume = 1.0f;
}

// Plays an emitter for at least the given seconds; update counts the timer down and stops the
// emitter when it runs out.
void VehicleEffects::burst(ParticleSystem* ps, float& timer, float seconds) {
    if (!ps) return;
    timer = std::max(timer, seconds);  // a short burst never cuts a longer one short
    ps->play();
}

// Sparks fly off the wall, up and out, from where the car touches it.
void VehicleEffects::aim_sparks() {
    if (!sparks_ || !car_) return;
    tp::Transform& t = sparks_->transform();
    t.set_position(car_->contact_point());
    // The added 0.6 tilts the sparks upwards: a level normal of (1, 0, 0) gives about (0.86, 0.51,
    // 0).
    const glm::vec3 out = glm::normalize(car_->contact_normal() + glm::vec3(0, 0.6f, 0));
    // Particles fly along local -Z, so the forward axis has to point against the wanted direction.
    t.set_rotation(glm::quatLookAtLH(-out, glm::vec3(0, 1, 0)));
}

void VehicleEffects::place_mark(glm::vec3 at, glm::vec3 along) {
    if (marks_.empty()) return;
    GameObject* m = marks_[static_cast<size_t>(next_mark_)];
    // Once the ring is full the oldest mark is moved: with 160 quads, the 161st mark takes entry 0
    // again.
    next_mark_ = (next_mark_ + 1) % static_cast<int>(marks_.size());
    ++marks_laid_;
    // The small lift keeps the quad from flickering against the road surface.
    m->transform().set_position(at + glm::vec3(0, 0.03f, 0));
    // Yaw 0 is along +Z, matching atan2(x, z). Any slope in the direction is dropped, so marks lie
    // level.
    m->transform().set_euler_angles({0, glm::degrees(std::atan2(along.x, along.z)), 0});
    m->set_active(true);
}

// Needs car_ to be set; update_tyres calls it only while driving, which implies that.
void VehicleEffects::lay_marks(float /*dt*/) {
    for (size_t i = 0; i < 4; ++i) {
        tp::WheelCollider* w = car_->wheel_colliders[i];
        // The slip first: a wheel off the ground has none, and most wheels most frames hold.
        const auto hit = w && car_->wheel_slip(i) > slip_for_marks ? w->contact_point() : std::nullopt;
        if (!hit) {
            // Ends this slide, so the next one starts afresh instead of joining on to an old
            // point.
            marking_[i] = false;
            continue;
        }
        // A slide's first contact is marked at once, along the car's forward. Later marks wait for
        // 0.6 of travel and sit midway: from z = 10 to z = 10.6 the mark is centred at 10.3.
        if (!marking_[i] || glm::distance(*hit, last_mark_[i]) >= kMarkSpacing) {
            const glm::vec3 along = marking_[i] ? *hit - last_mark_[i] : transform().forward();
            place_mark(marking_[i] ? (*hit + last_mark_[i]) * 0.5f : *hit, along);
            last_mark_[i] = *hit;
            marking_[i] = true;
        }
    }
}

void VehicleEffects::update() {
    const float dt = time().delta_time;
    // False while the car controller is disabled, which turns off smoke, marks, squeal and hit
    // effects and permits speed lines.
    const bool driving = car_ && car_->is_active_and_enabled();

    // On the road the boost shows its flame and nothing more: only flight uses its power.
    const bool boost = switcher_ && switcher_->Boost && switcher_->Boost->active_self();
    const tp::Rigidbody* body = body_.on(game_object());
    const float speed = body ? body->speed() : 0.0f;
    if (lines_) (boost && !driving && speed > 15.0f) ? lines_->play() : lines_->stop();

    update_tyres(driving, dt);
    update_hits(driving, speed);
    update_splash(body);
    // The countdown comes after the steps that renew the timers. A scrape sets at least 0.1 s each
    // frame, so at 0.016 s a frame the sparks keep flying until contact ends.
    for (auto [ps, timer] : {std::pair{sparks_, &spark_timer_}, std::pair{splash_, &splash_timer_},
                             std::pair{sparkle_, &sparkle_timer_}}) {
        if (!ps || *timer <= 0.0f) continue;
        *timer -= dt;
        if (*timer <= 0.0f) ps->stop();
    }
}

// Smoke off the slipping rear tyres, their marks on the road and the squeal.
void VehicleEffects::update_tyres(bool driving, float dt) {
    const float slip = driving ? car_->slip() : 0.0f;
    const float rear_slip = driving ? std::max(car_->wheel_slip(2), car_->wheel_slip(3)) : 0.0f;
    for (size_t side = 0; side < 2; ++side) {
        if (!smoke_[side]) continue;
        const float s = driving ? car_->wheel_slip(2 + side) : 0.0f;
        const bool on = s > slip_for_marks && car_->wheel_colliders[2 + side] &&
                        car_->wheel_colliders[2 + side]->is_grounded();
        // Harder slip gives thicker smoke: a slip of 2.5 gives a rate of 25, and 10 gives 70.
        smoke_[side]->emission_rate = 10.0f + 6.0f * s;
        on ? smoke_[side]->play() : smoke_[side]->stop();
    }
    if (driving) lay_marks(dt);
    if (squeal_) {
        // Silent up to a slip of 1.5 and loudest from 9.5: a slip of 5.5 gives 0.5 here and a
        // volume of 0.25.
        const float loud = std::clamp((std::max(slip, rear_slip) - 1.5f) / 8.0f, 0.0f, 1.0f);
        squeal_->volume = 0.5f * loud;
        squeal_->pitch = 0.9f + 0.02f * std::min(slip, 10.0f);
    }
}

// A knock against a wall thumps and throws sparks; scraping along it keeps them coming.
void VehicleEffects::update_hits(bool driving, float speed) {
    const bool new_hit = car_ && car_->hits() != hits_seen_;
    // Taken even when not driving, so a knock during flight is not replayed as new once the car
    // drives again.
    if (car_) hits_seen_ = car_->hits();
    if (driving && new_hit && car_->last_hit_speed() > hit_for_thump) {
        ++thumps_;
        // Loudness follows the closing speed between its bounds: 10 gives 0.5, and 20 or more
        // gives 1.
        if (thump_ && thump_clip)
            thump_->play_one_shot(thump_clip, std::clamp(car_->last_hit_speed() / 20.0f, 0.2f, 1.0f));
        aim_sparks();
        burst(sparks_, spark_timer_, 0.4f);
    }
    // The speed test keeps a car that merely rests against a wall from throwing sparks.
    if (driving && car_->scraping() && speed > 3.0f) {
        aim_sparks();
        burst(sparks_, spark_timer_, 0.1f);
    }
}

void VehicleEffects::update_splash(const tp::Rigidbody* body) {
    // Falling into the water: the splash rises where the car will meet the surface, a moment
    // before it does (the respawn's black screen comes as it goes under).
    const glm::vec3 p = transform().position();
    const float vy = body ? body->velocity().y : 0.0f;
    const float above = p.y - water_level;
    // The surface must be less than 0.25 s away at the present fall speed: falling at 12, that is
    // under 3 above it. Without a body vy is 0, so the velocity read below is never reached.
    if (above_water_ && vy < -1.0f && above < -vy * kSplashLead && over_water(p, water_level, body)) {
        above_water_ = false;
        const glm::vec3 v = body->velocity();
        // Time left to the surface, or 0 if already under it. From 1.2 above at 12 down it is 0.1
        // s, so a car moving 20 along x gets its splash 2 ahead.
        const float t = std::max(0.0f, above / -vy);
        splash_->game_object().parent()->transform().set_position(
            {p.x + v.x * t, water_level + 0.1f, p.z + v.z * t});
        burst(splash_, splash_timer_, 0.35f);
    }
    // Re-arms only when clear of the surface and no longer falling, so one fall makes one splash.
    if (above > 2.0f && vy >= 0.0f) above_water_ = true;
}

void VehicleEffects::on_trigger_enter(GameObject& other) {
    // sparkle_ is null until start has run, so an earlier contact is ignored.
    if (other.tag != "Coin" || !sparkle_) return;
    sparkle_->game_object().parent()->transform().set_position(other.transform().position());
    burst(sparkle_, sparkle_timer_, 0.4f);
}

void VehicleEffects::on_disable() {
    for (ParticleSystem* ps : {smoke_[0], smoke_[1], sparks_, lines_})
        if (ps) ps->stop();
    // Muted rather than stopped, because only start plays the loop.
    if (squeal_) squeal_->volume = 0.0f;
    // Otherwise the first mark after re-enabling could be joined to a point from before.
    marking_ = {};
}

// The emitters are null before start, so this and the similar queries below then answer false.
bool VehicleEffects::smoking() const {
    return (smoke_[0] && smoke_[0]->is_playing()) || (smoke_[1] && smoke_[1]->is_playing());
}
bool VehicleEffects::sparking() const {
    return sparks_ && sparks_->is_playing();
}
bool VehicleEffects::splashing() const {
    return splash_ && splash_->is_playing();
}
bool VehicleEffects::sparkling() const {
    return sparkle_ && sparkle_->is_playing();
}
bool VehicleEffects::speed_lines() const {
    return lines_ && lines_->is_playing();
}
// Also 0 when no squeal clip was set by the time start ran.
float VehicleEffects::squeal_volume() const {
    return squeal_ ? squeal_->volume : 0.0f;
}

}  // namespace game
