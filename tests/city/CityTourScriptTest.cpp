// The city toured through the headless runner's commands, as a player would with the controls:
// once round the coastal highway at full throttle, steering by the road ahead, and then, wings
// out, through every ring of the course in the air. The car is read back with `get` each tenth of
// a second; `place` puts it on the highway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "city/CityPlan.h"
#include "scenes/GameplayBuild.h"
#include "support/GameplayScript.h"

namespace game::test {
namespace {

struct Pose {
    glm::vec3 at{0.0f};
    float yaw = 0.0f;  // degrees, 0 north (+Z), 90 east
    float speed = 0.0f;
    bool aeroplane = false;
};

float wrap(float degrees) {
    return std::remainder(degrees, 360.0f);
}

class Tour : public GameplayScript {
public:
    // The road's and the air's own course: no traffic in the way of a driver that cannot overtake.
    Tour() : GameplayScript(R"({"traffic": 0, "jobs": "off"})") {}
    Pose pose() {
        std::istringstream line(say("get PlayerPrefabs[0]"));
        Pose p;
        for (std::string word; line >> word;) {
            auto numbers = [&](const char* key, float* out, int n) {
                if (word.rfind(key, 0) != 0) return;
                std::istringstream v(word.substr(std::string(key).size()));
                char comma = 0;
                for (int i = 0; i < n; ++i) (i ? v >> comma : v) >> out[i];
            };
            float rot[3] = {0, 0, 0};
            numbers("pos=", &p.at.x, 3);
            numbers("rot=", rot, 3);
            numbers("speed=", &p.speed, 1);
            if (word.rfind("rot=", 0) == 0) p.yaw = rot[1];
            p.aeroplane |= word == "mode=Aeroplane";
        }
        return p;
    }
    // Steers for `target` (x, z) and holds `throttle`; one tenth of a second.
    Pose steer(glm::vec2 target, float throttle, float pitch = NAN) {
        const Pose p = pose();
        const float want = glm::degrees(std::atan2(target.x - p.at.x, target.y - p.at.z));
        const float turn = std::clamp(wrap(want - p.yaw) / 20.0f, -1.0f, 1.0f);
        say("axis Horizontal " + std::to_string(turn));
        say("axis Vertical " + std::to_string(std::isnan(pitch) ? throttle : pitch));
        say("wait 0.1");
        return pose();
    }
    bool black_screen() { return say("get BlackScreen").find("active=1") != std::string::npos; }
};

// Where along a closed line a point is nearest: the distance along it and off it.
std::pair<float, float> along_loop(const std::vector<glm::vec2>& loop, glm::vec2 at) {
    float walked = 0.0f, best_along = 0.0f, best_off = 1e9f;
    for (size_t k = 0; k < loop.size(); ++k) {
        const glm::vec2 a = loop[k], ab = loop[(k + 1) % loop.size()] - a;
        const float t = std::clamp(glm::dot(at - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        const float off = glm::distance(a + ab * t, at);
        if (off < best_off) best_off = off, best_along = walked + t * glm::length(ab);
        walked += glm::length(ab);
    }
    return {best_along, best_off};
}

glm::vec2 point_on_loop(const std::vector<glm::vec2>& loop, float s) {
    for (size_t k = 0;; k = (k + 1) % loop.size()) {
        const glm::vec2 a = loop[k], b = loop[(k + 1) % loop.size()];
        const float len = glm::distance(a, b);
        if (s <= len) return glm::mix(a, b, s / std::max(len, 1e-3f));
        s -= len;
    }
}

TEST(CityTour, once_round_the_highway_at_full_throttle_on_the_road_and_at_top_speed_on_the_straights) {
    const CityPlan plan = plan_city(kCitySeed);
    const std::vector<glm::vec2>& loop = plan.highway_loop;
    float length = 0.0f;
    for (size_t k = 0; k < loop.size(); ++k) length += glm::distance(loop[k], loop[(k + 1) % loop.size()]);
    Tour t;
    // On the south side in the eastbound lanes, heading east.
    const float lane = CityPlan::kHighwayWidth / 4;
    t.say("place PlayerPrefabs[0] 0 0.8 " + std::to_string(-CityPlan::kHighwayHalf - lane) + " 90");
    const float start = along_loop(loop, {0.0f, -CityPlan::kHighwayHalf}).first;
    float travelled = 0.0f, last = start, widest = 0.0f, fastest = 0.0f;
    std::vector<float> speeds;
    double seconds = 0.0;
    for (; seconds < 260.0 && travelled < length; seconds += 0.1) {
        const Pose p = t.pose();
        const auto [s, off] = along_loop(loop, {p.at.x, p.at.z});
        travelled += wrap((s - last) / length * 360.0f) / 360.0f * length;
        last = s;
        widest = std::max(widest, off);
        fastest = std::max(fastest, p.speed);
        speeds.push_back(p.speed);
        // Aim at the lane 25 m ahead.
        const glm::vec2 ahead = point_on_loop(loop, s + 25.0f), further = point_on_loop(loop, s + 27.0f);
        const glm::vec2 dir = glm::normalize(further - ahead);
        const glm::vec2 aim = ahead + glm::vec2{dir.y, -dir.x} * lane;
        t.steer(aim, 1.0f);
        ASSERT_FALSE(t.black_screen()) << "into the water at " << p.at.x << "," << p.at.z;
    }
    // At top speed the limiter holds the car at one speed: count the time spent there.
    const double at_top = 0.1 * static_cast<double>(std::count_if(speeds.begin(), speeds.end(), [&](float v) {
                              return v > fastest * 0.98f;
                          }));
    RecordProperty("seconds_round", std::to_string(seconds));
    RecordProperty("top_speed_kmh", std::to_string(fastest * 3.6f));
    RecordProperty("seconds_at_top_speed", std::to_string(at_top));
    RecordProperty("widest_off_the_centre_line", std::to_string(widest));
    EXPECT_GE(travelled, length) << "all the way round";
    EXPECT_LT(widest, CityPlan::kHighwayWidth / 2) << "on the highway all the way";
    EXPECT_GT(fastest * 3.6f, 100.0f);
    EXPECT_GT(at_top, seconds * 0.6) << "at top speed most of the way, round the curves too";
}

TEST(CityTour, wings_out_from_the_avenue_the_aeroplane_flies_through_every_ring_of_the_course) {
    const CityPlan plan = plan_city(kCitySeed);
    Tour t;
    t.say("axis Vertical 1");
    t.say("press Fly");
    for (int i = 0; i < 200 && !t.pose().aeroplane; ++i) t.say("wait 0.1");
    ASSERT_TRUE(t.pose().aeroplane) << "never took off";
    std::vector<float> closest(plan.rings.size(), 1e9f);
    glm::vec3 was = t.pose().at;
    for (size_t ring = 0; ring < plan.rings.size(); ++ring) {
        const glm::vec3 goal = plan.rings[ring].position;
        for (int step = 0; step < 400; ++step) {
            // Level off at the ring's height, bank towards it.
            const Pose p = t.pose();
            const float climb = std::clamp((goal.y - p.at.y) / 15.0f, -1.0f, 1.0f);
            const Pose now = t.steer({goal.x, goal.z}, 1.0f, climb);
            // The nearest the line flown since the last reading came to the ring's centre.
            const glm::vec3 d = now.at - was;
            const float u = std::clamp(glm::dot(goal - was, d) / std::max(glm::dot(d, d), 1e-6f), 0.0f, 1.0f);
            closest[ring] = std::min(closest[ring], glm::distance(was + d * u, goal));
            const bool going_away = glm::distance(now.at, goal) > glm::distance(was, goal);
            was = now.at;
            if (closest[ring] < 30.0f && going_away) break;  // through it, or past it
        }
        RecordProperty("ring_" + std::to_string(ring) + "_missed_the_centre_by",
                       std::to_string(closest[ring]));
        EXPECT_LT(closest[ring], CityPlan::kRingRadius) << "through ring " << ring;
        ASSERT_TRUE(t.pose().aeroplane) << "still flying";
    }
}

}  // namespace
}  // namespace game::test
