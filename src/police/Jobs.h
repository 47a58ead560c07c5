// Jobs: the police work that comes to the driver over the radio. A pursuit sends the driver after
// a suspect car that drives with the traffic until the police car comes within kFleeRange, then
// flees at 85-95% of the police car's top speed, taking turns away from it. It is caught when it
// is held (slower than 3 m/s with the police car within 12 m for 2 s), when its damage meter is
// full, or when it falls into the water; it escapes when it stays kEscapeRange away for 15 s or
// the time runs out. A call is a place to reach within 30-60 s, by road or by air. Each catch
// raises the level (a faster, bolder suspect). Rewards go into the one wallet; a short banner
// shows them. The first call comes 20-40 s after driving starts (after the first drive's
// tutorial), the next 20-60 s after each job ends. A job ends without reward when the driver
// changes car or leaves the scene. Everything runs on game time, so a panel, the fuel-end window
// or an advert that stops game time holds the job too; every choice comes from `seed`.
// Depends on: police/Traffic, game/Coins, platform core/ui/audio. Limits: one per gameplay scene.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Inspect.h"
#include "police/Traffic.h"

namespace tp {
class Engine;
class AudioSource;
class GameObject;
class Text;
}  // namespace tp

namespace game {

class Jobs : public tp::Component, public tp::Inspectable {
public:
    static constexpr float kFleeRange = 120.0f;
    static constexpr float kEscapeRange = 300.0f;
    static constexpr double kEscapeSeconds = 15.0;
    static constexpr double kPursuitSeconds = 120.0;
    static constexpr float kHeldSpeed = 3.0f;   // m/s
    static constexpr float kHeldRange = 12.0f;  // metres
    static constexpr double kHeldSeconds = 2.0;
    static constexpr float kReachRange = 10.0f;  // a call's place, metres across the ground
    static constexpr int kCatchReward = 100;     // plus half a coin a second left
    static constexpr int kCallReward = 40;       // plus a coin a second left
    static constexpr double kBannerSeconds = 3.0;

    enum class Kind { None, Pursuit, Call };
    enum class State { Idle, Active, Caught, Escaped, Reached, Missed };

    // The jobs of the engine's loaded gameplay scene, or null.
    static Jobs* of(tp::Engine& engine);

    // Filled by the scene builder.
    Traffic* traffic = nullptr;
    bool enabled = true;  // the `jobs` setting: off, no job comes by itself
    uint32_t seed = 1;
    std::function<tp::GameObject*()> player;  // the driven car while it is driven, or null
    std::function<bool()> tutorial_showing;   // the first drive's tutorial is on
    std::function<float()> player_top_speed;  // m/s on the road
    std::function<int()> car_in_use;          // changes when the driver switches car
    std::function<Traffic::Look(int level)> suspect_look;
    tp::GameObject* job_panel = nullptr;  // the job's line in the hint area
    tp::Text* job_text = nullptr;
    tp::GameObject* banner = nullptr;  // the result
    tp::Text* banner_text = nullptr;
    tp::GameObject* marker = nullptr;  // a tall beam over the target, seen from the air
    tp::AudioSource* radio = nullptr;
    tp::AudioClipPtr radio_clip;

    int level = 1;  // the next suspect's

    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    // Starts one now (the runner's `job start`); returns false when none can start. With `near`
    // (metres), the suspect or the place is about that far away, ahead of the driven car.
    bool start_job(Kind kind, float near = 0.0f);
    // Ends the job without reward (the runner's `job end`, a change of car).
    void end_job();

    Kind kind() const { return kind_; }
    State state() const { return state_; }
    bool has_target() const { return kind_ != Kind::None && state_ == State::Active; }
    glm::vec3 target() const;
    double time_left() const;
    float distance() const;  // from the driven car to the target
    const Traffic::Car* suspect() const;
    double next_call_in() const;  // seconds of game time, or -1 while none is planned

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    float rnd();
    void plan_next(double lo, double hi);
    void finish(State result, int reward);
    void step_pursuit(float dt);
    void step_call();
    void show_text(const std::string& line);
    void log_event(const std::string& name, const std::string& outcome);

    std::mt19937 rng_;
    Kind kind_ = Kind::None;
    State state_ = State::Idle;
    double now_ = 0.0;         // game seconds this component has run
    double next_call_ = -1.0;  // when the next job comes, on now_
    double ends_at_ = 0.0;     // the job's time limit, on now_
    double started_at_ = 0.0;
    double held_for_ = 0.0;  // the suspect held by the police car
    double away_for_ = 0.0;  // the suspect out of reach
    double banner_until_ = -1.0;
    bool driving_seen_ = false;  // the driven car has been free to drive (after any tutorial)
    int suspect_id_ = -1;
    glm::vec3 place_{0.0f};
    int car_ = -1;
    float suspect_speed_ = 0.0f;
    bool fleeing_ = false;
};

}  // namespace game
