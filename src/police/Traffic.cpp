#include "police/Traffic.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/RunSingleton.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Rendering.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;
using Turn = RoadNetwork::Turn;

constexpr float kInf = std::numeric_limits<float>::infinity();
// The intelligent driver model: comfortable acceleration and braking, the smallest gap at a stop
// and the time gap kept while moving.
constexpr float kAccel = 1.6f, kBrake = 2.5f, kMinGap = 2.5f, kTimeGap = 1.2f, kHardBrake = 9.0f;
constexpr float kLateralSpeed = 1.6f;  // m/s sideways: a lane change or pulling over
constexpr float kLook = 70.0f;         // metres ahead a car looks along its lanes
constexpr float kCarMass = 1200.0f;
constexpr float kGrantAfter = 6.0f;  // a car kept waiting this long is let through regardless
// The gap index's squares: a car that can be another's leader off the lanes is within 31 m of it,
// and no car moves more than a metre or two in a step, so the 3x3 squares round a car hold them all.
constexpr float kSquare = 40.0f;
constexpr size_t kIndexedCars = 64;  // bits of a mask

glm::i64vec2 square_of(vec2 p) {
    const auto cell = [](float v) {
        return static_cast<int64_t>(std::floor(std::clamp(v / kSquare, -1.0e6f, 1.0e6f)));
    };
    return {cell(p.x), cell(p.y)};
}

vec2 right_of(vec2 d) {
    return {d.y, -d.x};
}
vec2 flat(vec3 p) {
    return {p.x, p.z};
}

// The bits set_local_euler_angles({0, degrees, 0}) gives, without working out the two turns of
// nothing about the other axes: each of those is exactly the identity.
glm::quat yaw_rotation(float degrees) {
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)) * none * none;
}

// std::pow(x, 4.0f), to the bit, without its exp and log: two squarings in double give the same
// float for every x in [0, 64) with more than 8 significant bits (all of them checked); the
// others, and x outside that, still go to pow.
float fourth_power(float x) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (!(x >= 0.0f && x < 64.0f) || (bits & 0x7fffu) == 0) return std::pow(x, 4.0f);
    const double square = static_cast<double>(x) * static_cast<double>(x);
    return static_cast<float>(square * square);
}

float idm(float v, float v0, float gap, float lead_v, float accel = kAccel) {
    const float free = 1.0f - fourth_power(v / std::max(v0, 0.1f));
    if (gap == kInf) return accel * free;
    const float want =
        kMinGap + std::max(0.0f, v * kTimeGap + v * (v - lead_v) / (2.0f * std::sqrt(accel * kBrake)));
    const float g = std::max(gap, 0.1f);
    return std::max(accel * (free - (want / g) * (want / g)), -kHardBrake);
}

// An indicator lamp, lit (amber, glowing) or not (a dull orange lens).
void set_lamp(tp::MeshRenderer& r, bool lit) {
    r.material.color = lit ? tp::Color{1.0f, 0.6f, 0.05f, 1} : tp::Color{0.45f, 0.28f, 0.08f, 1};
    r.material.emission = lit ? 1.0f : 0.0f;
}

tp::MeshPtr lamp_pair(const vec3& size, bool front_too, float side) {
    tp::MeshBuilder b;
    b.color = glm::vec4(1.0f);
    const float hl = size.z * 0.5f + 0.03f, y = 0.75f, hw = size.x * 0.5f;
    if (side == 0.0f) {
        for (float s : {-1.0f, 1.0f}) b.box({s * hw * 0.7f, y, -hl}, {0.34f, 0.14f, 0.05f});
    } else {
        b.box({side * hw * 0.92f, y + 0.12f, -hl}, {0.14f, 0.1f, 0.05f});
        if (front_too) b.box({side * hw * 0.92f, y, hl}, {0.14f, 0.1f, 0.05f});
    }
    return b.build();
}

}  // namespace

float Traffic::Car::speed() const {
    if (state == State::Hit && body) return body->speed();
    return v;
}

float Traffic::rnd() {
    return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

Traffic* Traffic::of(tp::Engine& engine) {
    return run_instance<Traffic>(engine);
}

void Traffic::awake() {
    set_run_instance(*this);
}

void Traffic::on_destroy() {
    clear_run_instance(*this);
}

void Traffic::start() {
    rng_.seed(seed);
    if (network) junctions_.assign(network->graph().nodes.size(), {});
    started_ = true;
}

void Traffic::set_count(int n) {
    count = std::clamp(n, 0, kMaxCars);
}

Traffic::Car* Traffic::find(int id) {
    for (auto& c : cars_)
        if (c.id == id) return &c;
    return nullptr;
}

void Traffic::make_car_object(Car& c, const Look& look) {
    tp::GameObject& o =
        game_object().add_child((c.suspect ? "Suspect" : "TrafficCar") + std::to_string(c.id));
    c.object = &o;
    c.size = look.size;
    tp::GameObject& shell = o.add_child("Body");
    auto& mr = shell.add_component<tp::MeshRenderer>();
    mr.mesh = look.mesh;
    o.add_component<tp::BlobShadow>().size = {look.size.x + 0.4f, look.size.z + 0.5f};
    auto& rb = o.add_component<tp::Rigidbody>();
    rb.set_mass(kCarMass);
    rb.set_kinematic(true);
    rb.set_angular_drag(1.5f);
    rb.set_drag(0.4f);
    rb.set_center_of_mass({0, 0.5f, 0});
    auto& box = o.add_component<tp::BoxCollider>();
    box.size = look.size;
    box.center = {0, look.size.y * 0.5f + 0.1f, 0};
    box.friction = 0.5f;
    c.body = &rb;
    tp::GameObject& brake = o.add_child("BrakeLights");
    auto& bl = brake.add_component<tp::MeshRenderer>();
    // The lamps' meshes, made once for each size of car.
    auto& lamps = lamp_meshes_[{look.size.x, look.size.z}];
    if (!lamps[0])
        for (int k = 0; k < 3; ++k)
            lamps[static_cast<size_t>(k)] = lamp_pair(look.size, k > 0,
                                                      k == 0   ? 0.0f
                                                      : k == 1 ? 1.0f
                                                               : -1.0f);
    bl.mesh = lamps[0];
    bl.material.color = {0.55f, 0.05f, 0.04f, 1};
    bl.cast_shadows = false;
    bl.max_distance = 160.0f;
    c.brake_lights = &bl;
    for (int side = 0; side < 2; ++side) {
        tp::GameObject& ind = o.add_child(side == 0 ? "IndicatorLeft" : "IndicatorRight");
        auto& r = ind.add_component<tp::MeshRenderer>();
        r.mesh = lamps[static_cast<size_t>(side + 1)];  // +x is the car's left
        r.cast_shadows = false;
        r.max_distance = 160.0f;
        c.indicators[side] = &r;
        set_lamp(r, false);
    }
}

int Traffic::add_car(int lane, float s, int look, const Look* own_look) {
    if (!network || lane < 0 || lane >= static_cast<int>(network->lanes().size())) return -1;
    if (!own_look && looks.empty()) return -1;
    Car c;
    c.id = next_id_++;
    c.suspect = own_look != nullptr;
    c.look = look >= 0 ? look
                       : static_cast<int>(rnd() * static_cast<float>(looks.size())) %
                             std::max<int>(1, static_cast<int>(looks.size()));
    const Look& l =
        own_look ? *own_look
                 : looks[static_cast<size_t>(std::clamp(c.look, 0, static_cast<int>(looks.size()) - 1))];
    c.lane = lane;
    c.s = std::clamp(s, 0.0f, network->lane(lane).length);
    // 30 to 50 km/h; the bus keeps to the low end.
    c.cruise = (30.0f + 20.0f * rnd()) / 3.6f;
    if (l.kind == "bus") c.cruise = std::min(c.cruise, 9.0f);
    c.v = c.cruise * 0.8f;
    make_car_object(c, l);
    cars_.push_back(c);
    place(cars_.back());
    return cars_.back().id;
}

void Traffic::remove_car(int id) {
    for (size_t i = 0; i < cars_.size(); ++i)
        if (cars_[i].id == id) {
            leave_junction(cars_[i]);
            if (cars_[i].object) cars_[i].object->destroy();
            cars_.erase(cars_.begin() + static_cast<long>(i));
            return;
        }
}

void Traffic::leave_junction(Car& c) {
    if (!network || c.lane < 0) return;
    const auto& l = network->lane(c.lane);
    if (!l.connector() || l.node < 0) return;
    JunctionState& j = junctions_[static_cast<size_t>(l.node)];
    if (--j.inside <= 0) {
        j.inside = 0;
        j.in_lane = -1;
    }
}

Traffic::Eye Traffic::eye() const {
    if (eye_held_) return eye_;
    tp::Transform* t = view ? view() : nullptr;
    if (!t) return {};
    return {true, t->position(), t->forward()};
}

bool Traffic::in_view(vec3 p) const {
    const Eye e = eye();
    if (!e.seen) return false;
    const vec3 to = p - e.position;
    const float d = glm::length(to);
    if (d < 12.0f) return true;
    if (d > 600.0f) return false;
    // A wide cone: the upright screen's view is tall, the landscape one wide.
    return glm::dot(to / d, e.forward) > 0.45f;
}

bool Traffic::behind_blocks(vec3 p) const {
    const Eye e = eye();
    if (!e.seen) return false;
    // The streets are the only open sight lines in town: a line that runs off the roads for
    // a stretch passes through a block of buildings.
    const vec2 from = flat(e.position), to = flat(p);
    const float d = glm::distance(from, to);
    int off = 0;
    for (float a = 12.0f; a < d - 8.0f; a += 8.0f) {
        off = network->on_road(glm::mix(from, to, a / d)) ? 0 : off + 1;
        if (off >= 3) return true;
    }
    return false;
}

bool Traffic::spawn_one(bool at_start) {
    const auto& streets = network->street_lanes();
    if (streets.empty()) return false;
    for (int attempt = 0; attempt < 12; ++attempt) {
        int lane = -1;
        float s = 0.0f;
        if (player_obj_) {
            // A point in the ring round the driven car, snapped to its nearest street: the cars
            // stay where the player can meet them instead of spreading over the whole city.
            // Three in four go ahead, on the cross streets the player is about to meet.
            const Eye e = eye();
            const vec2 ahead = e.seen ? flat(e.forward) : vec2(0.0f);
            const float facing = glm::length(ahead) > 0.1f ? std::atan2(ahead.y, ahead.x) : 0.0f;
            const float angle = rnd() < 0.75f ? facing + (rnd() - 0.5f) * 2.8f : rnd() * 6.2831853f;
            const float r = kMinSpawn + rnd() * (kMaxSpawn - kMinSpawn);
            const auto at = network->nearest(flat(player_pos_) + r * vec2(std::cos(angle), std::sin(angle)),
                                             true, vec2(0.0f), kMinSpawn);
            if (at.lane < 0) continue;  // no street there
            lane = at.lane;
            s = at.s;
        } else {
            lane = streets[static_cast<size_t>(rng_() % streets.size())];
            s = 4.0f + rnd() * (network->lane(lane).length - 8.0f);
        }
        if (lane < 0) return false;
        const auto& l = network->lane(lane);
        if (l.length < 14.0f) continue;
        s = std::clamp(s, 4.0f, l.length - 4.0f);
        const vec2 xz = network->point_at(lane, s);
        const float d = glm::distance(xz, flat(player_pos_));
        if (player_obj_ && (d < kMinSpawn || d > kMaxSpawn)) continue;
        if (!at_start && in_view({xz.x, 0.5f, xz.y}) && !behind_blocks({xz.x, 0.5f, xz.y})) continue;
        bool clear = true;
        for (const auto& o : cars_) clear &= glm::distance(o.xz, xz) > 14.0f;
        if (!clear) continue;
        return add_car(lane, s) >= 0;
    }
    return false;
}

void Traffic::fill_up(bool at_start) {
    int civilians = 0;
    for (const auto& c : cars_) civilians += c.suspect ? 0 : 1;
    // Extra cars (a lower count) go when out of view.
    for (size_t i = cars_.size(); i-- > 0 && civilians > count;)
        if (!cars_[i].suspect && !in_view(cars_[i].position)) {
            remove_car(cars_[i].id);
            --civilians;
        }
    for (int tries = at_start ? count * 4 : 2; tries > 0 && civilians < count; --tries)
        civilians += spawn_one(at_start) ? 1 : 0;
}

bool Traffic::yield_wanted(const Car& c) const {
    if (c.suspect || !player_obj_ || !siren_on || !siren_on()) return false;
    if (player_pos_.y - c.position.y > 4.0f) return false;  // flying over: nothing to make way for
    const vec2 rel = flat(player_pos_) - c.xz;
    const float along = glm::dot(rel, c.dir), across = glm::dot(rel, right_of(c.dir));
    if (std::abs(across) > 9.0f) return false;
    if (along < 0.0f) return along > -kYieldReach;  // behind
    // Ahead: only while it comes this way.
    return along < kYieldReach && glm::dot(flat(player_vel_), -c.dir) > 2.0f;
}

void Traffic::choose_next(Car& c) {
    const auto& l = network->lane(c.lane);
    if (l.connector() || !l.next.size()) return;
    if (c.suspect && c.flee) {
        // Away from the pursuer: the way whose far end is furthest from it, with a little chance.
        float best = -kInf;
        for (int n : l.next) {
            const auto& exit = network->lane(network->lane(n).to_lane);
            // From level 2 on it keeps more and more to the side streets, off the highway.
            const bool main_road =
                exit.edge >= 0 && network->graph().edges[static_cast<size_t>(exit.edge)].highway;
            const float score = glm::distance(exit.points.back(), flee_from) + rnd() * 25.0f -
                                (network->lane(n).turn == Turn::UTurn ? 200.0f : 0.0f) -
                                (main_road ? 20.0f * static_cast<float>(c.level - 1) : 0.0f);
            if (score > best) {
                best = score;
                c.next = n;
            }
        }
        return;
    }
    // Straight on half the time, else a turn; a U-turn only where there is nothing else.
    float total = 0.0f;
    auto weight = [&](int n) {
        switch (network->lane(n).turn) {
            case Turn::Straight:
                return 2.0f;
            case Turn::UTurn:
                return 0.05f;
            default:
                return 1.0f;
        }
    };
    for (int n : l.next) total += weight(n);
    float pick = rnd() * total;
    c.next = l.next.back();
    for (int n : l.next) {
        pick -= weight(n);
        if (pick <= 0.0f) {
            c.next = n;
            break;
        }
    }
}

void Traffic::index_cars() {
    indexed_ = cars_.size() <= kIndexedCars && network;
    if (!indexed_) return;
    if (lane_cars_.size() != network->lanes().size()) lane_cars_.assign(network->lanes().size(), 0);
    squares_.clear();
    for (size_t i = 0; i < cars_.size(); ++i) {
        if (cars_[i].lane >= 0) lane_cars_[static_cast<size_t>(cars_[i].lane)] |= uint64_t{1} << i;
        squares_.push_back(square_of(cars_[i].xz));
    }
    // Each car's neighbours: the cars in its square and the eight round it.
    near_.assign(cars_.size(), 0);
    for (size_t i = 0; i < cars_.size(); ++i)
        for (size_t j = i; j < cars_.size(); ++j) {
            const glm::i64vec2 d = squares_[i] - squares_[j];
            if (d.x < -1 || d.x > 1 || d.y < -1 || d.y > 1) continue;
            near_[i] |= uint64_t{1} << j;
            near_[j] |= uint64_t{1} << i;
        }
}

void Traffic::unindex_cars() {
    if (!indexed_) return;
    for (const Car& c : cars_)
        if (c.lane >= 0) lane_cars_[static_cast<size_t>(c.lane)] = 0;
    indexed_ = false;
}

void Traffic::set_lane(Car& c, int lane) {
    if (indexed_) {
        const uint64_t bit = uint64_t{1} << static_cast<size_t>(&c - cars_.data());
        if (c.lane >= 0) lane_cars_[static_cast<size_t>(c.lane)] &= ~bit;
        if (lane >= 0) lane_cars_[static_cast<size_t>(lane)] |= bit;
    }
    c.lane = lane;
}

uint64_t Traffic::gap_candidates(const Car& c, const int (&lanes)[3]) const {
    if (!indexed_) return ~uint64_t{0};
    uint64_t m = near_[static_cast<size_t>(&c - cars_.data())];
    for (int k : lanes)
        if (k >= 0) m |= lane_cars_[static_cast<size_t>(k)];
    return m;
}

float Traffic::gap_ahead(const Car& c, float* lead_v, vec2* obstacle) const {
    float gap = kInf;
    *lead_v = 0.0f;
    bool off_lane = false;
    vec2 off_at{0.0f};
    const auto& l = network->lane(c.lane);
    const float left = l.length - c.s;
    // The lanes it will drive next, and how far ahead each begins.
    int lanes[3] = {c.lane, -1, -1};
    float offsets[3] = {0.0f, 0.0f, 0.0f};
    if (l.connector()) {
        lanes[1] = l.to_lane;
        offsets[1] = left;
    } else if (c.next >= 0 && left < kLook) {
        lanes[1] = c.next;
        offsets[1] = left;
        lanes[2] = network->lane(c.next).to_lane;
        offsets[2] = left + network->lane(c.next).length;
    }
    auto take = [&](float g, float v, const vec2* off = nullptr) {
        if (g < gap) {
            gap = g;
            *lead_v = v;
            off_lane = off != nullptr;
            if (off) off_at = *off;
        }
    };
    auto look_at = [&](const Car& o) {
        if (o.id == c.id) return;
        const float half = (o.size.z + c.size.z) * 0.5f;
        bool counted = false;
        // A car pulled over for the siren is passed, or gone round when it is too wide to pass.
        const bool aside =
            o.state == State::Hit || o.state == State::Recovering || o.state == State::Yielding;
        if (!aside)
            for (int k = 0; k < 3; ++k) {
                if (lanes[k] < 0 || o.lane != lanes[k]) continue;
                const float d = offsets[k] + o.s - (k == 0 ? c.s : 0.0f);
                if (k == 0 && d <= 0.0f) break;
                counted = true;
                // A car beside it in the same lane (pulled over, or being passed) is no leader.
                if (std::abs(o.lateral - c.lateral) < 2.3f) take(d - half, o.v);
                break;
            }
        if (counted) return;
        // Anything else in its path: a hit car, the suspect, a car going the same way through the
        // junction on another connector, a stopped car just ahead that does not face it. (Cars
        // crossing its way are kept apart by the junction's rule, not here: two cars waiting on
        // each other would wait for ever.)
        const vec2 rel = o.xz - c.xz;
        const float along = glm::dot(rel, c.dir);
        if (along <= 0.0f || along > 30.0f) return;
        const float across = glm::dot(rel, right_of(c.dir));
        const bool wreck = aside;
        const float facing = glm::dot(o.dir, c.dir);
        if (!wreck && !o.suspect && facing < 0.5f && !(o.v < 1.0f && along < 12.0f && facing > -0.5f)) return;
        // Side by side where two lanes meet, each is a little ahead of the other: the first-made
        // car goes first, or both would wait for ever.
        if (!wreck && !o.suspect && along < half && glm::dot(-rel, o.dir) > 0.0f && o.id > c.id) return;
        if (std::abs(across) < (o.size.x + c.size.x) * 0.5f + 0.3f)
            take(along - half, wreck ? 0.0f : std::max(0.0f, facing * o.v), wreck ? &o.xz : nullptr);
    };
    // In the cars' order: with the index, only those that can matter.
    if (indexed_)
        for (uint64_t m = gap_candidates(c, lanes); m; m &= m - 1)
            look_at(cars_[static_cast<size_t>(std::countr_zero(m))]);
    else
        for (const Car& o : cars_) look_at(o);
    // The driven car, wherever it is on the road ahead.
    if (player_obj_ && player_pos_.y - c.position.y < 3.0f) {
        const vec2 rel = flat(player_pos_) - c.xz;
        const float along = glm::dot(rel, c.dir), across = glm::dot(rel, right_of(c.dir));
        const vec2 at = flat(player_pos_);
        if (along > 0.0f && along < 35.0f && std::abs(across) < 2.4f)
            take(along - c.size.z * 0.5f - 2.5f, std::max(0.0f, glm::dot(flat(player_vel_), c.dir)), &at);
    }
    // The stop line, until the junction lets it in.
    if (!l.connector() && !c.granted && !c.suspect) take(left - 1.0f, 0.0f);
    if (obstacle) *obstacle = off_lane ? off_at : vec2(kInf);
    return gap;
}

void Traffic::grant_junctions() {
    // Waiting cars in order of arrival; each is let in when the junction is free or held by its
    // own lane, and the lane it leaves on has room.
    std::vector<Car*> waiting;
    for (auto& c : cars_) {
        if (c.suspect || c.granted || c.next < 0 || c.state == State::Hit || c.state == State::Recovering)
            continue;
        const auto& l = network->lane(c.lane);
        if (l.connector() || l.length - c.s > 12.0f) continue;
        if (c.waiting_since < 0) c.waiting_since = time().time;
        waiting.push_back(&c);
    }
    std::sort(waiting.begin(), waiting.end(), [](const Car* a, const Car* b) {
        return a->waiting_since != b->waiting_since ? a->waiting_since < b->waiting_since : a->id < b->id;
    });
    // Junctions where a car that came earlier still waits: a lane already inside may not keep
    // the junction for its followers then, or a steady file holds the others past their turn.
    std::vector<int> earlier_waiting;
    for (Car* c : waiting) {
        const auto& conn = network->lane(c->next);
        JunctionState& j = junctions_[static_cast<size_t>(conn.node)];
        const bool long_wait = time().time - c->waiting_since > kGrantAfter;
        const bool after_others =
            std::find(earlier_waiting.begin(), earlier_waiting.end(), conn.node) != earlier_waiting.end();
        // Room where it leaves: nobody near the start of that lane, nobody on the way into it.
        bool room = true;
        for (const auto& o : cars_) {
            // Pulled over or knocked aside: gone round, not waited for.
            if (&o == c || o.lane < 0 || o.state == State::Yielding || o.state == State::Hit) continue;
            // One behind it in its own lane goes after it, even when let in first (it came up
            // behind a car pulled over, or a car was put in ahead of it): never waited for.
            if (o.lane == c->lane && o.s < c->s) continue;
            const auto& ol = network->lane(o.lane);
            if (o.lane == conn.to_lane && o.s < o.size.z + c->size.z * 0.5f + 2.0f) room = false;
            // Another turning into the same lane: wait until it is most of the way through.
            if (ol.connector() && ol.to_lane == conn.to_lane && o.s < ol.length * 0.6f) room = false;
            if (!ol.connector() && o.granted && o.next >= 0 && network->lane(o.next).to_lane == conn.to_lane)
                room = false;
        }
        // A long wait lets it in past the arriving-lane rule, never onto a car.
        // Let in when it is at the line or coming up to it briskly, so a grant is never held long.
        const float left = network->lane(c->lane).length - c->s;
        if (room && (left < 5.0f || c->v > 4.0f) &&
            (long_wait || j.inside == 0 || (j.in_lane == c->lane && !after_others))) {
            c->granted = true;
            j.in_lane = c->lane;
        } else if (left < 5.0f) {
            earlier_waiting.push_back(conn.node);
        }
    }
}

void Traffic::place(Car& c) {
    vec2 dir;
    const vec2 centre = network->point_at(c.lane, c.s, &dir);
    c.dir = dir;
    c.xz = centre + right_of(dir) * c.lateral;
    c.position = {c.xz.x, 0.0f, c.xz.y};
    if (!c.object) return;
    tp::Transform& t = c.object->transform();
    t.local_position = c.position;
    float yaw = std::atan2(dir.x, dir.y);
    // Turned a little into a lane change.
    const float side = c.lateral_target - c.lateral;
    if (std::abs(side) > 0.05f && c.v > 0.5f)
        yaw += std::atan2(std::copysign(kLateralSpeed, side), std::max(c.v, 3.0f));
    t.local_rotation = yaw_rotation(glm::degrees(yaw));
}

void Traffic::update_lamps(Car& c) {
    const bool braking = c.accel < -0.8f || (c.v < 0.3f && c.state != State::Hit);
    bool left = false, right = false;
    if (c.state == State::Hit || (c.state == State::Recovering)) {
        left = right = true;  // hazards
    } else if (c.state == State::Yielding || c.lateral_target > c.lateral + 0.2f) {
        right = true;
    } else if (c.lateral_target < c.lateral - 0.2f) {
        left = true;
    } else {
        const auto& l = network->lane(c.lane);
        const int conn = l.connector() ? c.lane : (l.length - c.s < 30.0f ? c.next : -1);
        if (conn >= 0) {
            left = network->lane(conn).turn == Turn::Left || network->lane(conn).turn == Turn::UTurn;
            right = network->lane(conn).turn == Turn::Right;
        }
    }
    // Lit and unlit by their paint, never shown and hidden: a change under a body re-sorts the
    // physics world's colliders.
    const bool blink_on = (left || right) && std::fmod(time().time + c.id * 0.13, 0.7) < 0.35;
    // The lamps' paint is touched only when one of them changes.
    const int shown = (braking ? 1 : 0) | (left && blink_on ? 2 : 0) | (right && blink_on ? 4 : 0);
    if (shown == c.lamps_shown) return;
    c.lamps_shown = shown;
    if (c.brake_lights) {
        c.brake_lights->material.emission = braking ? 1.0f : 0.15f;
        c.brake_lights->material.color =
            braking ? tp::Color{1.0f, 0.12f, 0.08f, 1} : tp::Color{0.55f, 0.05f, 0.04f, 1};
    }
    if (c.indicators[0]) set_lamp(*c.indicators[0], left && blink_on);
    if (c.indicators[1]) set_lamp(*c.indicators[1], right && blink_on);
}

void Traffic::step_hit(Car& c, float dt) {
    c.timer += dt;
    c.position = c.object->transform().position();
    c.xz = flat(c.position);
    const vec3 f = c.object->transform().forward();
    if (glm::length(vec2(f.x, f.z)) > 0.1f) c.dir = glm::normalize(vec2(f.x, f.z));
    if (c.timer < 1.5f || (c.body->speed() > 0.8f && c.timer < 6.0f)) return;
    // Looked for twice a second: one lying far off the roads makes the search cover the city.
    if (c.timer < c.refind_at) return;
    c.refind_at = c.timer + 0.5f;
    // Settled: back on the lanes, kinematic again, from where it lies.
    const auto p = network->nearest(c.xz, true, c.dir, 9.0f);
    if (p.lane < 0 || p.distance > 9.0f || c.position.y < -1.0f) {
        c.stuck = 0.0f;
        return;  // off the road or in the water: it stays until taken away out of view
    }
    leave_junction(c);
    c.body->set_kinematic(true);
    set_lane(c, p.lane);
    c.s = p.s;
    c.lateral = glm::dot(c.xz - p.xz, right_of(p.dir));
    c.lateral_target = 0.0f;
    c.next = -1;
    c.granted = false;
    c.waiting_since = -1.0;
    c.v = 0.0f;
    c.state = State::Recovering;
    c.timer = 0.0f;
}

void Traffic::weave(Car& c, float gap, float lead_v) {
    const auto& l = network->lane(c.lane);
    if (l.connector()) return;
    // Oncoming cars on the other side of this street, ahead of it.
    // and cars in its own lane still to pass.
    float oncoming = kInf;
    bool passing = false;
    for (const Car& o : cars_) {
        if (o.id == c.id || o.lane < 0) continue;
        const auto& ol = network->lane(o.lane);
        const float along = glm::dot(o.xz - c.xz, c.dir);
        if (o.lane == c.lane && along > -c.size.z && along < 25.0f) passing = true;
        if (ol.edge != l.edge || ol.forward == l.forward) continue;
        if (along > 0.0f) oncoming = std::min(oncoming, along);
    }
    const float over = -(l.offset * 2.0f);
    // Bolder with each level: it pulls out with less clear road ahead.
    const float clear = std::max(35.0f, 75.0f - 8.0f * static_cast<float>(c.level));
    if (!c.weaving && gap < 40.0f && lead_v < c.v + 2.0f && oncoming > clear) {
        c.weaving = true;
        c.lateral_target = over;
    } else if (c.weaving && (oncoming < 30.0f || !passing)) {
        c.weaving = false;
        c.lateral_target = 0.0f;
    }
}

void Traffic::step_car(Car& c, float dt) {
    if (c.state == State::Hit) return step_hit(c, dt);
    const auto& lane0 = network->lane(c.lane);
    if (!lane0.connector() && c.next < 0) choose_next(c);

    // Siren: pull over to the kerb and stop, drive on once the driven car has gone past.
    const bool want_yield = !lane0.connector() && yield_wanted(c);
    if (c.state == State::Yielding) {
        c.timer = want_yield ? 0.0f : c.timer + dt;
        if (c.timer >= kDriveOnAfter) c.state = State::Driving;
    } else if (want_yield && c.state == State::Driving) {
        c.state = State::Yielding;
        c.timer = 0.0f;
        c.yield_brake = std::max(c.v / 2.2f, 2.5f);
    }
    if (c.state == State::Recovering) {
        c.timer += dt;
        if (std::abs(c.lateral) < 0.2f && c.timer > 1.0f) c.state = State::Driving;
    }

    float lead_v = 0.0f;
    vec2 obstacle{0.0f};
    const float gap = gap_ahead(c, &lead_v, &obstacle);
    float a = 0.0f;
    if (c.state == State::Yielding) {
        c.lateral_target = std::max(0.0f, lane0.kerb - c.size.x * 0.5f - 0.35f);
        // Stopped well within three seconds, however fast it was going.
        a = c.v > 0.0f ? -c.yield_brake : 0.0f;
        a = std::min(a, idm(c.v, c.cruise, gap, lead_v));
    } else {
        const float v0 = c.state == State::Recovering ? 5.0f : c.cruise;
        // Slower through the turns of a junction.
        float limit = v0;
        const auto& l = network->lane(c.lane);
        const int conn = l.connector() ? c.lane : c.next;
        if (conn >= 0 && network->lane(conn).turn != Turn::Straight) {
            const float turn_v = c.suspect ? 11.0f : 7.0f;
            const float to_turn = l.connector() ? 0.0f : l.length - c.s;
            const float brake = c.suspect ? 7.0f : kBrake * 1.5f;
            limit = std::min(v0, std::sqrt(turn_v * turn_v + 2.0f * brake * to_turn));
        }
        a = idm(c.v, limit, gap, lead_v, c.accel_max);
        if (c.suspect) weave(c, gap, lead_v);
        // Held up by something off the lanes (a wrecked car, the driven car parked): after a
        // while it goes round on the other side of the road, and back once it is past.
        const bool held = gap < 12.0f && c.v < 1.0f && obstacle.x != kInf;
        c.blocked = held ? c.blocked + dt : 0.0f;
        if (c.blocked > 2.5f && !c.going_round) {
            c.going_round = true;
            c.round_obstacle = obstacle;
            c.round_time = 0.0f;
            c.lateral_target = l.connector() ? -3.5f : -(lane0.offset * 2.0f);
        }
        if (c.going_round) {
            c.round_time += dt;
            const bool past = glm::dot(c.round_obstacle - c.xz, c.dir) < -c.size.z;
            if (past || c.round_time > 20.0f) {
                c.lateral_target = 0.0f;
                c.going_round = false;
            }
        }
        if (!c.going_round && !c.weaving && c.state == State::Driving) c.lateral_target = 0.0f;
        if (c.going_round && std::abs(c.lateral - c.lateral_target) < 0.5f)
            a = c.v < 5.0f ? 1.0f : std::min(a, 0.0f);
    }
    c.accel = a;
    c.v = std::max(0.0f, c.v + a * dt);
    if (c.state == State::Yielding && c.v < 0.3f) c.v = 0.0f;
    // Held still while it should drive (waiting at a junction counts; pulled over does not).
    const bool should_move = c.state == State::Driving || c.state == State::Recovering;
    c.stuck = c.v < kStuckSpeed && should_move ? c.stuck + dt : 0.0f;

    // Sideways towards the wanted place in the lane.
    const float side = c.lateral_target - c.lateral;
    const float sideways = c.suspect ? kLateralSpeed * 3.0f : kLateralSpeed;
    c.lateral += std::clamp(side, -sideways * dt, sideways * dt);

    // Along the lanes.
    c.s += c.v * dt;
    for (int guard = 0; guard < 4; ++guard) {
        const auto& l = network->lane(c.lane);
        if (c.s <= l.length) break;
        if (l.connector()) {
            leave_junction(c);
            c.s -= l.length;
            set_lane(c, l.to_lane);
            c.next = -1;
            c.granted = false;
            c.waiting_since = -1.0;
            choose_next(c);
            continue;
        }
        if (c.next < 0) choose_next(c);
        if (c.next < 0 || (!c.granted && !c.suspect)) {
            c.s = l.length;
            c.v = 0.0f;
            break;
        }
        c.s -= l.length;
        if (c.weaving) {
            c.weaving = false;
            c.lateral_target = 0.0f;
        }
        const int conn = c.next;
        set_lane(c, conn);
        JunctionState& j = junctions_[static_cast<size_t>(network->lane(conn).node)];
        ++j.inside;
        if (j.in_lane < 0) j.in_lane = network->lane(conn).from_lane;
        c.next = -1;
    }
    place(c);
}

void Traffic::detect_hits() {
    if (!player_obj_) return;
    auto* pb = player_obj_->get_component<tp::Rigidbody>();
    if (!pb || !pb->world()) return;
    for (const auto& contact : pb->world()->contacts_of(*pb, 8)) {
        for (auto& c : cars_) {
            if (c.object != contact.other) continue;
            const vec3 rel = player_last_vel_ -
                             (c.state == State::Hit ? c.body->velocity() : vec3(c.dir.x, 0, c.dir.y) * c.v);
            const float impact = glm::length(vec2(rel.x, rel.z));
            if (impact < 2.0f) break;
            if (on_hit) on_hit(c.id, impact);
            c.was_hit = true;
            if (c.state != State::Hit) {
                leave_junction(c);
                c.state = State::Hit;
                c.body->set_kinematic(false);
                c.body->set_velocity(vec3(c.dir.x, 0, c.dir.y) * c.v);
            }
            c.timer = 0.0f;
            c.refind_at = 0.0f;
            // Pushed along the hit and spun by where it struck.
            const vec3 push = player_last_vel_ * 0.45f;
            c.body->set_velocity(c.body->velocity() + vec3(push.x, 0.0f, push.z));
            const vec3 arm = contact.point - c.position;
            const float spin = std::clamp((arm.x * push.z - arm.z * push.x) * 0.25f, -3.0f, 3.0f);
            c.body->set_angular_velocity({0.0f, spin, 0.0f});
            break;
        }
    }
}

void Traffic::fixed_update() {
    if (!started_ || !network || network->empty()) return;
    const auto t0 = std::chrono::steady_clock::now();
    const float dt = time().fixed_delta_time;
    eye_ = eye();  // nothing in the step moves the camera
    eye_held_ = true;
    player_obj_ = player ? player() : nullptr;
    if (player_obj_) {
        player_pos_ = player_obj_->transform().position();
        auto* pb = player_obj_->get_component<tp::Rigidbody>();
        player_last_vel_ = player_vel_;
        player_vel_ = pb ? pb->velocity() : vec3(0.0f);
    }
    detect_hits();
    grant_junctions();
    index_cars();
    for (auto& c : cars_) step_car(c, dt);
    unindex_cars();
    for (auto& c : cars_) update_lamps(c);

    // Far away, fallen off the city or wrecked out of view: taken away; new ones come out of view.
    spawn_clock_ += dt;
    for (size_t i = cars_.size(); i-- > 0;) {
        Car& c = cars_[i];
        if (c.suspect) continue;
        const float d = player_obj_ ? glm::distance(c.xz, flat(player_pos_)) : 0.0f;
        // Cars left behind go sooner, to come back ahead.
        const bool behind = d > kRemoveBehind && glm::dot(c.xz - flat(player_pos_), flat(player_vel_)) < 0.0f;
        const bool far = d > kRemoveFar || behind;
        const bool lost = c.state == State::Hit && c.timer > 6.0f;
        if (c.position.y < -1.5f || ((far || lost) && !in_view(c.position))) remove_car(c.id);
    }
    if (spawn_clock_ >= 0.5f) {
        spawn_clock_ = 0.0f;
        fill_up(false);
    }
    eye_held_ = false;
    step_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Traffic::update() {
    // The first fill waits for the city's lanes and the driven car, so the cars start out of its way.
    // Where no street is near (out at sea), it tries again twice a second, not every frame.
    if (started_ && network && !network->empty() && cars_.empty() && count > 0 &&
        time().time >= next_first_fill_) {
        next_first_fill_ = time().time + 0.5;
        player_obj_ = player ? player() : nullptr;
        if (player_obj_) player_pos_ = player_obj_->transform().position();
        fill_up(true);
    }
}

int Traffic::stuck_count(float seconds) const {
    int n = 0;
    for (const auto& c : cars_) n += c.stuck > seconds ? 1 : 0;
    return n;
}

float Traffic::max_stuck() const {
    float m = 0.0f;
    for (const auto& c : cars_) m = std::max(m, c.stuck);
    return m;
}

int Traffic::off_road_count() const {
    int n = 0;
    for (const auto& c : cars_) n += !c.was_hit && !network->on_road(c.xz, 0.5f) ? 1 : 0;
    return n;
}

void Traffic::inspect(std::vector<tp::StateField>& out) const {
    int yielding = 0, hit = 0, near = 0, seen = 0;
    for (const auto& c : cars_) {
        yielding += c.state == State::Yielding ? 1 : 0;
        hit += c.state == State::Hit ? 1 : 0;
        if (!player_obj_ || glm::distance(c.xz, flat(player_pos_)) > kNear) continue;
        ++near;
        seen += in_view(c.position) && !behind_blocks(c.position) ? 1 : 0;
    }
    out.push_back({"count", std::to_string(cars_.size())});
    out.push_back({"target", std::to_string(count)});
    out.push_back({"stuck", std::to_string(stuck_count())});
    out.push_back({"max_stuck", tp::format_number(max_stuck())});
    out.push_back({"yielding", std::to_string(yielding)});
    out.push_back({"hit", std::to_string(hit)});
    out.push_back({"off_road", std::to_string(off_road_count())});
    out.push_back({"near", std::to_string(near)});
    out.push_back({"seen", std::to_string(seen)});
}

}  // namespace game
