// Traffic: the city's civilian cars (and a pursuit's suspect, which drives with them). Each car
// follows the road network's lanes at its own cruising speed, keeps its gap to what is ahead with
// the intelligent driver model, picks a turn at each junction and waits there for its turn: a
// junction takes cars from one arriving lane at a time, first come first served, and only when
// the lane they leave on has room, so whoever holds it can always leave (and a car that has waited
// very long is let through). With the siren on and the driven car close behind or coming towards
// it, a car pulls over to the kerb and stops, and drives on a little after the car has passed.
// Cars are kinematic bodies that the driven car runs into as into a wall; a hit one turns
// dynamic, is pushed and spun, then finds its lane again (or is taken away out of view). Cars
// appear out of view at least kMinSpawn from the driven car and go when far away.
// Everything runs in fixed steps of game time, so it stands still when game time does, and every
// choice comes from `seed`.
// Depends on: city/RoadNetwork, platform core/physics/render. Limits: one per gameplay scene.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include "city/RoadNetwork.h"
#include "platform/core/Component.h"
#include "platform/core/Inspect.h"
#include "platform/render/Mesh.h"

namespace tp {
class Engine;
class GameObject;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace tp

namespace game {

class Traffic : public tp::Component, public tp::Inspectable {
public:
    static constexpr float kMinSpawn = 60.0f;  // metres from the driven car
    static constexpr float kMaxSpawn = 170.0f;
    static constexpr float kRemoveFar = 230.0f;
    static constexpr float kRemoveBehind = 120.0f;
    static constexpr float kNear = 150.0f;        // a car this close is one the player meets
    static constexpr float kYieldReach = 40.0f;   // the siren's reach behind a car
    static constexpr float kDriveOnAfter = 2.0f;  // seconds after the driven car has passed
    static constexpr float kStuckSpeed = 0.3f;    // m/s
    static constexpr int kMaxCars = 60;

    // The traffic of the engine's loaded gameplay scene, or null.
    static Traffic* of(tp::Engine& engine);

    // A civilian car's looks (from the scenes' car generator): a mesh with its wheels, the body's
    // size (width, height, length) for its collider and its lamps.
    struct Look {
        std::string kind;  // "saloon", "van", "taxi", "bus", "suspect"
        tp::MeshPtr mesh;
        glm::vec3 size{1.8f, 1.4f, 4.2f};
    };

    enum class State { Driving, Yielding, Hit, Recovering };

    struct Car {
        int id = 0;
        tp::GameObject* object = nullptr;
        tp::Rigidbody* body = nullptr;
        tp::MeshRenderer* brake_lights = nullptr;
        tp::MeshRenderer* indicators[2] = {nullptr, nullptr};  // left, right
        int lamps_shown = -1;  // what the lamps show now (update_lamps' bits), -1 before the first
        int look = 0;
        glm::vec3 size{1.8f, 1.4f, 4.2f};
        int lane = -1;
        float s = 0.0f;        // metres along the lane
        float v = 0.0f;        // m/s along it
        float accel = 0.0f;    // m/s² of the last step
        float lateral = 0.0f;  // metres right of the lane's centre line
        float lateral_target = 0.0f;
        float cruise = 11.0f;    // m/s it drives at on a free road
        float accel_max = 1.6f;  // m/s², the driver model's comfortable acceleration
        bool weaving = false;    // a suspect over on the other side, passing
        int next = -1;           // the connector it has chosen at the coming junction
        bool granted = false;    // the coming junction has let it in
        double waiting_since = -1.0;
        State state = State::Driving;
        float timer = 0.0f;        // seconds in the present state (yield: since the car passed)
        float stuck = 0.0f;        // seconds below kStuckSpeed while it should be moving
        float yield_brake = 0.0f;  // m/s² it brakes with to stop at the kerb in time
        float blocked = 0.0f;      // seconds held up by something off the lanes (to go round it)
        bool going_round = false;
        glm::vec2 round_obstacle{0.0f};  // what it is going round
        float round_time = 0.0f;
        bool was_hit = false;
        float refind_at = 0.0f;  // state timer at which a hit car next looks for a lane
        bool suspect = false;    // driven by a pursuit: flees, weaves, ignores junction turns
        bool flee = false;
        int level = 1;        // a suspect's: faster, bolder, more off the main roads
        float damage = 0.0f;  // 0..1, filled by the driven car's hits
        glm::vec2 xz{0.0f};
        glm::vec2 dir{0.0f, 1.0f};
        glm::vec3 position{0.0f};
        float speed() const;  // m/s, also while hit
    };

    // Filled by the scene builder.
    std::shared_ptr<const RoadNetwork> network;
    std::vector<Look> looks;  // civilian looks, chosen at random
    int count = 24;           // cars kept in the city (0: none)
    uint32_t seed = 1;
    std::function<tp::GameObject*()> player;  // the driven car, or null
    std::function<bool()> siren_on;
    std::function<tp::Transform*()> view;  // the camera the player sees through, or null

    // What the pursuit sets on its suspect: where it flees from, and its level's boldness.
    glm::vec2 flee_from{0.0f};

    void awake() override;
    void start() override;
    void fixed_update() override;
    void update() override;
    void on_destroy() override;

    const std::vector<Car>& cars() const { return cars_; }
    Car* find(int id);
    // Adds a car on a lane (look -1: a random civilian one); returns its id, or -1.
    int add_car(int lane, float s, int look = -1, const Look* own_look = nullptr);
    void remove_car(int id);
    void set_count(int n);  // the number kept; extra cars go when out of view

    // Counts for the runner and the tests.
    int stuck_count(float seconds = 10.0f) const;
    float max_stuck() const;
    int off_road_count() const;  // cars off the road that were never hit
    double step_seconds = 0.0;   // CPU time of the last fixed step's AI (for the bench)

    // Called when the driven car hits a car: id and the speed of the hit.
    std::function<void(int id, float impact)> on_hit;

    void inspect(std::vector<tp::StateField>& out) const override;

private:
    struct JunctionState {
        int in_lane = -1;  // the arriving lane whose cars hold it now
        int inside = 0;    // cars on its connectors
    };

    float rnd();
    void make_car_object(Car& c, const Look& look);
    // Where the camera is and looks; looked up once for a whole fixed step while it runs.
    struct Eye {
        bool seen = false;
        glm::vec3 position{0.0f};
        glm::vec3 forward{0.0f, 0.0f, 1.0f};
    };
    Eye eye() const;
    bool in_view(glm::vec3 p) const;
    bool behind_blocks(glm::vec3 p) const;
    void fill_up(bool at_start);
    bool spawn_one(bool at_start);
    void step_car(Car& c, float dt);
    void step_hit(Car& c, float dt);
    void choose_next(Car& c);
    void weave(Car& c, float gap, float lead_v);
    // The gap to what is ahead and its speed; `obstacle` gets where it is when it is not a car
    // driving in the lanes (a wreck, the driven car), else infinity.
    float gap_ahead(const Car& c, float* lead_v, glm::vec2* obstacle = nullptr) const;
    void grant_junctions();
    void detect_hits();
    void place(Car& c);
    void leave_junction(Car& c);
    void update_lamps(Car& c);
    bool yield_wanted(const Car& c) const;
    // The cars that can matter to a car's gap this step, as a mask of indices into cars_: those on
    // the given lanes and those near it. All of them when there are too many for a mask.
    void index_cars();
    void unindex_cars();
    void set_lane(Car& c, int lane);
    uint64_t gap_candidates(const Car& c, const int (&lanes)[3]) const;

    std::vector<Car> cars_;
    std::vector<JunctionState> junctions_;
    std::mt19937 rng_;
    int next_id_ = 1;
    bool started_ = false;
    double next_first_fill_ = 0.0;
    glm::vec3 player_pos_{0.0f};
    glm::vec3 player_vel_{0.0f};
    glm::vec3 player_last_vel_{0.0f};
    tp::GameObject* player_obj_ = nullptr;
    float spawn_clock_ = 0.0f;
    std::map<std::pair<float, float>, std::array<tp::MeshPtr, 3>> lamp_meshes_;  // brake, left, right
    // The index of the cars for the gaps, kept through one step of the cars: each lane's cars, and
    // the cars near each car as they were at the step's start.
    Eye eye_;
    bool eye_held_ = false;
    bool indexed_ = false;
    std::vector<uint64_t> lane_cars_;
    std::vector<glm::i64vec2> squares_;  // each car's square
    std::vector<uint64_t> near_;         // each car's neighbours: its square and the eight round it
};

}  // namespace game
