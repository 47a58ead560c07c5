/*
 * Runs one police job at a time, a pursuit of a car or a call to a place, and pays for success.
 * update() advances a clock, now_, against which deadlines, the banner and the next call are
 * measured; it starts a job when one is due and steps the active one. start_job() places the job
 * on a street lane, step_pursuit() and step_call() judge it, and finish() or end_job() closes it
 * and plans the next. Hits reach the suspect's damage through a hook on Traffic.
 */
#include "police/Jobs.h"

#include <algorithm>
#include <cmath>

#include "game/Coins.h"
#include "game/RunSingleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/ui/Widgets.h"

namespace game {

namespace {

using glm::vec2;
using glm::vec3;

vec2 flat(vec3 p) {
    return {p.x, p.z};
}

const char* kind_name(Jobs::Kind k) {
    switch (k) {
        case Jobs::Kind::Pursuit:
            return "pursuit";
        case Jobs::Kind::Call:
            return "call";
        case Jobs::Kind::None:
            break;
    }
    return "none";
}

const char* state_name(Jobs::State s) {
    switch (s) {
        case Jobs::State::Active:
            return "active";
        case Jobs::State::Caught:
            return "caught";
        case Jobs::State::Escaped:
            return "escaped";
        case Jobs::State::Reached:
            return "reached";
        case Jobs::State::Missed:
            return "missed";
        case Jobs::State::Idle:
            break;
    }
    return "idle";
}

// Which way a place lies from the driven car, as a radio says it.
std::string heading_word(vec2 from, vec2 to) {
    // One axis is named alone when it is more than twice the other: (100, 30) is "east", (100, 60)
    // is "north-east".
    const vec2 d = to - from;
    if (std::abs(d.x) > std::abs(d.y) * 2.0f) return d.x > 0 ? "east" : "west";
    if (std::abs(d.y) > std::abs(d.x) * 2.0f) return d.y > 0 ? "north" : "south";
    return std::string(d.y > 0 ? "north" : "south") + (d.x > 0 ? "-east" : "-west");
}

}  // namespace

// From a 32-bit draw the shift leaves 24 bits, which a float holds exactly. The largest result is
// 16777215 / 16777216, so 1 is never returned.
float Jobs::rnd() {
    return static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
}

Jobs* Jobs::of(tp::Engine& engine) {
    return run_instance<Jobs>(engine);
}

void Jobs::awake() {
    set_run_instance(*this);
}

void Jobs::on_destroy() {
    // Leaving the scene ends a job without reward; the suspect goes with the scene.
    clear_run_instance(*this);
    // The hook captures this, so it must not outlive the object. The pointer is written through
    // only while Traffic::of() still returns the same traffic.
    if (traffic && Traffic::of(engine()) == traffic) traffic->on_hit = nullptr;
}

void Jobs::start() {
    rng_.seed(seed);
    // The driven car's hits fill the suspect's damage meter: a 40 m/s hit fills it at once.
    if (traffic) {
        auto before = traffic->on_hit;
        traffic->on_hit = [this, before](int id, float impact) {
            if (before) before(id, impact);
            if (id != suspect_id_ || !traffic) return;
            // Hits add up: one of 10 m/s adds 0.25, so four of them reach 1, which step_pursuit()
            // takes as wrecked.
            if (Traffic::Car* c = traffic->find(id)) c->damage = std::min(1.0f, c->damage + impact / 40.0f);
        };
    }
    if (banner) banner->set_active(false);
    if (job_panel) job_panel->set_active(false);
    if (marker) marker->set_active(false);
}

// At now_ = 100, a range of 20 to 60 and a draw of 0.25 set the call for 130.
void Jobs::plan_next(double lo, double hi) {
    next_call_ = now_ + lo + (hi - lo) * static_cast<double>(rnd());
}

// A negative next_call_ means none is planned and is reported as -1; an overdue call reads 0.
double Jobs::next_call_in() const {
    return next_call_ < 0 ? -1.0 : std::max(0.0, next_call_ - now_);
}

// Searched by id on each call, so a suspect that has left the traffic gives null, not a stale
// pointer.
const Traffic::Car* Jobs::suspect() const {
    if (!traffic || suspect_id_ < 0) return nullptr;
    for (const auto& c : traffic->cars())
        if (c.id == suspect_id_) return &c;
    return nullptr;
}

vec3 Jobs::target() const {
    if (kind_ == Kind::Pursuit)
        if (const Traffic::Car* s = suspect()) return s->position;
    return place_;
}

double Jobs::time_left() const {
    return state_ == State::Active ? std::max(0.0, ends_at_ - now_) : 0.0;
}

float Jobs::distance() const {
    tp::GameObject* p = player ? player() : nullptr;
    if (!p || !has_target()) return 0.0f;
    return glm::distance(flat(p->transform().position()), flat(target()));
}

// The line is stored even while the tutorial hides the panel; update() shows it once the tutorial
// is over.
void Jobs::show_text(const std::string& line) {
    if (job_text) job_text->text = line;
    if (job_panel) job_panel->set_active(!line.empty() && !(tutorial_showing && tutorial_showing()));
}

// Reads kind_ and level as they stand, so finish() and end_job() must log before they clear the
// kind or raise the level: a catch at level 3 is reported as level 3.
void Jobs::log_event(const std::string& name, const std::string& outcome) {
    tp::AnalyticsSdk* a = engine().services().analytics;
    if (!a) return;
    a->log_event(name, {{"kind", kind_name(kind_)}, {"level", std::to_string(level)}, {"outcome", outcome}});
}

// With near at 0 the place is random within the usual range; above 0 it must lie ahead at about
// that distance, so 100 accepts 80 to 125 m. A running job is ended before the search, so it is
// gone even if no lane is found.
bool Jobs::start_job(Kind kind, float near) {
    tp::GameObject* p = player ? player() : nullptr;
    if (kind == Kind::None || !traffic || !traffic->network || traffic->network->empty() || !p) return false;
    if (state_ == State::Active) end_job();
    const auto& net = *traffic->network;
    const vec2 at = flat(p->transform().position());
    // A street lane at a fair distance: 150-280 m for a suspect, 140-320 m for a call.
    float lo = kind == Kind::Pursuit ? 150.0f : 140.0f, hi = kind == Kind::Pursuit ? 280.0f : 320.0f;
    if (near > 0.0f) {
        lo = near * 0.8f;
        hi = near * 1.25f;
    }
    const vec3 f3 = p->transform().forward();
    const vec2 ahead = glm::length(vec2(f3.x, f3.z)) > 1e-3f ? glm::normalize(vec2(f3.x, f3.z)) : vec2(0, 1);
    // Every street lane from a random one on, the first whose middle part lies in range.
    int lane = -1;
    float s = 0.0f;
    const auto& streets = net.street_lanes();
    // Starting at a random lane and wrapping round tries each entry at most once. The empty test
    // avoids a modulo by zero.
    const size_t first = streets.empty() ? 0 : rng_() % streets.size();
    for (size_t k = 0; k < streets.size() && lane < 0; ++k) {
        const int l = streets[(first + k) % streets.size()];
        const auto& ln = net.lane(l);
        if (ln.length < 20.0f) continue;
        // One random place along its middle; asked for a distance ahead, every 3 m of it.
        const float from = ln.length * (0.3f + 0.4f * rnd());
        // With near set, a 60 m lane is tried at 17 places, from 6 m to 54 m along it.
        const int tries = near > 0.0f ? static_cast<int>(ln.length * 0.8f / 3.0f) + 1 : 1;
        for (int t = 0; t < tries && lane < 0; ++t) {
            const float ss = near > 0.0f ? ln.length * 0.1f + 3.0f * static_cast<float>(t) : from;
            vec2 dir;
            const vec2 p = net.point_at(l, ss, &dir);
            // The 0.94 below is the cosine of about 20 degrees, the widest angle off straight
            // ahead; the test for d > 1 comes first so the division cannot be by zero.
            const float d = glm::distance(p, at);
            // Ahead, and going the same way: a chase, not a car crossing in front.
            const bool in_front = near <= 0.0f || (d > 1.0f && glm::dot((p - at) / d, ahead) > 0.94f &&
                                                   glm::dot(dir, ahead) > 0.7f);
            if (d >= lo && d <= hi && in_front) {
                lane = l;
                s = ss;
            }
        }
    }
    if (lane < 0) return false;
    kind_ = kind;
    state_ = State::Active;
    started_at_ = now_;
    held_for_ = away_for_ = 0.0;
    fleeing_ = false;
    // No call is pending while a job runs; finish() and end_job() plan the next one.
    next_call_ = -1.0;
    // Kept so that update() can call the job off when the player changes cars.
    car_ = car_in_use ? car_in_use() : -1;
    const vec2 where = net.point_at(lane, s);
    const std::string way = heading_word(at, where);
    if (kind == Kind::Pursuit) {
        const Traffic::Look look = suspect_look ? suspect_look(level) : Traffic::Look{};
        suspect_id_ = traffic->add_car(lane, s, -1, &look);
        Traffic::Car* c = traffic->find(suspect_id_);
        if (!c) {
            // The state set above is undone, so no job stays active without a suspect; update()
            // then plans another try.
            kind_ = Kind::None;
            state_ = State::Idle;
            return false;
        }
        c->cruise = 12.0f;
        c->level = level;
        ends_at_ = now_ + kPursuitSeconds;
        // With the fallback of 49 the suspect flees at about 41.7 at level 1 and 46.55 from level
        // 5 on.
        const float top = player_top_speed ? player_top_speed() : 49.0f;
        // Faster with each level: 85% of the police car's top speed at first, 95% at level 5.
        suspect_speed_ = top * std::min(0.95f, 0.85f + 0.025f * static_cast<float>(level - 1));
        show_text("RADIO: Stop the sports car " + way + " of you! Level " + std::to_string(level));
    } else {
        suspect_id_ = -1;
        place_ = {where.x, 0.0f, where.y};
        float route_len = 0.0f;
        net.route(at, where, &route_len);
        // The route at 9 m/s plus 10 s, held between 30 and 60: 270 m gives 40 s, while 600 m
        // would give 76.7 and is cut to 60.
        ends_at_ = now_ + std::clamp(static_cast<double>(route_len) / 9.0 + 10.0, 30.0, 60.0);
        show_text("RADIO: Help needed " + way + " of you: to the beacon!");
    }
    if (radio && radio_clip) radio->play_one_shot(radio_clip);
    log_event("police_job_start", "start");
    tp::log(std::string("Jobs: a ") + kind_name(kind) + " starts, level " + std::to_string(level));
    return true;
}

// state_ keeps the result, not Idle, until another job starts. The suspect's car is removed here,
// so a caller must not use its pointer afterwards.
void Jobs::finish(State result, int reward) {
    state_ = result;
    const bool won = result == State::Caught || result == State::Reached;
    if (won && reward > 0) {
        Coins& coins = Coins::of(*this);
        coins.owe(reward);
        coins.settle();
    }
    log_event(result == State::Caught    ? "police_job_catch"
              : result == State::Escaped ? "police_job_escape"
              : result == State::Reached ? "police_call_reached"
                                         : "police_call_missed",
              state_name(result));
    if (result == State::Caught) ++level;
    const char* head = result == State::Caught    ? "CAUGHT!"
                       : result == State::Escaped ? "ESCAPED"
                       : result == State::Reached ? "ON THE SCENE!"
                                                  : "TOO LATE";
    if (banner_text) banner_text->text = won ? std::string(head) + "  +" + std::to_string(reward) : head;
    if (banner) banner->set_active(true);
    banner_until_ = now_ + kBannerSeconds;
    show_text("");
    if (marker) marker->set_active(false);
    if (suspect_id_ >= 0 && traffic) traffic->remove_car(suspect_id_);
    suspect_id_ = -1;
    kind_ = Kind::None;
    plan_next(20.0, 60.0);
}

// For a job called off: no reward and no banner. Without an active job it does nothing, so a
// finished job's result stays.
void Jobs::end_job() {
    if (state_ != State::Active) return;
    if (suspect_id_ >= 0 && traffic) traffic->remove_car(suspect_id_);
    suspect_id_ = -1;
    log_event("police_job_end", "ended");
    kind_ = Kind::None;
    state_ = State::Idle;
    show_text("");
    if (marker) marker->set_active(false);
    plan_next(20.0, 60.0);
}

// The catch tests come before the escape tests, so a catch on the last frame still counts. Each
// early finish() returns at once, because the car behind c is gone after it.
void Jobs::step_pursuit(float dt) {
    Traffic::Car* c = traffic ? traffic->find(suspect_id_) : nullptr;
    tp::GameObject* p = player ? player() : nullptr;
    if (!c || !p) return finish(State::Escaped, 0);
    const vec3 pp = p->transform().position();
    const float d = glm::distance(flat(pp), c->xz);
    traffic->flee_from = flat(pp);
    if (!fleeing_ && d < kFleeRange) {
        // Set once per job: the suspect does not calm down when the police car drops back. Its
        // acceleration limit is 5.5 at level 1 and 7.5 at level 5.
        fleeing_ = true;
        c->flee = true;
        c->next = -1;  // the turn it meant to take as traffic is chosen again, away from the police
        c->cruise = suspect_speed_;
        c->accel_max = 5.0f + 0.5f * static_cast<float>(level);
        show_text("It flees! Block it or ram it. Level " + std::to_string(level));
    }
    // In the water, or wrecked: caught. Held still by the police car (blocked, or landed in front
    // of it): caught after kHeldSeconds.
    if (c->position.y < -1.0f || c->damage >= 1.0f)
        return finish(State::Caught, kCatchReward + static_cast<int>(time_left() / 2.0));
    // This distance includes height, unlike d, so a police car on a bridge overhead is further off
    // than the map suggests. One frame not held sets the timer back to 0, so the hold must be
    // unbroken.
    const bool held = c->speed() < kHeldSpeed && glm::distance(pp, c->position) < kHeldRange;
    held_for_ = held ? held_for_ + dt : 0.0;
    // The bonus is worked out before finish() changes the state, after which time_left() would be
    // 0. With 41 s left it is 20.
    if (held_for_ >= kHeldSeconds)
        return finish(State::Caught, kCatchReward + static_cast<int>(time_left() / 2.0));
    // One frame back in range restarts this count too.
    away_for_ = d > kEscapeRange ? away_for_ + dt : 0.0;
    if (away_for_ >= kEscapeSeconds || now_ >= ends_at_) finish(State::Escaped, 0);
}

void Jobs::step_call() {
    tp::GameObject* p = player ? player() : nullptr;
    if (!p) return;
    const vec3 pp = p->transform().position();
    // Height is tested apart from ground distance, so passing 6 m or more above the place does not
    // count. Arrival is tested before the deadline and adds one to the reward for each whole
    // second left.
    if (glm::distance(flat(pp), flat(place_)) < kReachRange && pp.y < place_.y + 6.0f)
        return finish(State::Reached, kCallReward + static_cast<int>(time_left()));
    if (now_ >= ends_at_) finish(State::Missed, 0);
}

void Jobs::update() {
    const float dt = time().delta_time;
    now_ += dt;
    if (banner && banner_until_ >= 0 && now_ >= banner_until_) {
        banner->set_active(false);
        banner_until_ = -1.0;
    }
    tp::GameObject* p = player ? player() : nullptr;
    const bool tutorial = tutorial_showing && tutorial_showing();
    // Checked again each frame, since the tutorial can open or close while a line stands.
    if (job_panel && job_text) job_panel->set_active(!job_text->text.empty() && !tutorial);
    // The first call: 20-40 s after driving starts, the tutorial done.
    if (p && !tutorial && !driving_seen_) {
        // Set once, so getting into a car again does not move the first call.
        driving_seen_ = true;
        plan_next(20.0, 40.0);
    }
    if (state_ == State::Active) {
        // Another car: the job is off, without reward.
        if (car_in_use && car_in_use() != car_) return end_job();
        if (kind_ == Kind::Pursuit)
            step_pursuit(dt);
        else
            step_call();
    } else if (enabled && p && !tutorial && next_call_ >= 0 && now_ >= next_call_) {
        // A start that fails, say with no lane in range, waits 5 to 10 s instead of searching
        // again on each frame.
        if (!start_job(rnd() < 0.65f ? Kind::Pursuit : Kind::Call)) plan_next(5.0, 10.0);
    }
    // Placed after the step, so the marker follows this frame's outcome.
    if (marker) {
        marker->set_active(has_target());
        if (has_target()) marker->transform().local_position = target();
    }
}

void Jobs::inspect(std::vector<tp::StateField>& out) const {
    out.push_back({"kind", kind_name(kind_)});
    out.push_back({"state", state_name(state_)});
    out.push_back({"level", std::to_string(level)});
    // These fields appear only while the suspect is in the traffic, so a reader must allow for
    // their absence.
    if (const Traffic::Car* s = suspect()) {
        out.push_back({"suspect", tp::format_number(s->position.x) + "," + tp::format_number(s->position.y) +
                                      "," + tp::format_number(s->position.z)});
        out.push_back({"suspect_speed", tp::format_number(s->speed())});
        out.push_back({"damage", tp::format_number(s->damage)});
        out.push_back({"fleeing", fleeing_ ? "1" : "0"});
    }
    out.push_back({"distance", tp::format_number(distance())});
    out.push_back({"time_left", tp::format_number(time_left())});
    out.push_back({"next_call", tp::format_number(next_call_in())});
}

}  // namespace game
