// How the car drives and the aeroplane flies, measured as a person would with the headless
// runner's commands: hold the controls, wait, read the car with `get`.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "support/GameplayScript.h"

namespace game::test {
namespace {

// Drives the simulated car through text commands and checks how it accelerates, brakes, banks,
// folds its wings and turns back over the sea. Each test builds its own Runner, sets an axis with
// `say`, lets a few frames or tenths of a second pass, then parses a fresh status line into a
// CarReading. Axis settings stay in force until another command changes them, so the order of
// commands is part of each measurement. Results are sampled, so times and distances are only as
// fine as the polling step.
struct CarReading {
    bool aeroplane = false;
    float speed = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float roll = 0.0f;  // degrees, -180..180
};

// The leading space in the search keeps a key from matching the tail of a longer one. For
// "pos=1,2,3" and index 2 the loop reads 1, a comma, 2, a comma, then 3. A missing key gives NAN,
// which fails any ordered comparison made on it.
float field(const std::string& line, const std::string& key, int index = 0) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return NAN;
    std::istringstream in(line.substr(at + key.size() + 2));
    float v = NAN;
    char comma = 0;
    for (int i = 0; i <= index; ++i) {
        if (i > 0) in >> comma;
        in >> v;
    }
    return v;
}

class Runner : public GameplayScript {
public:
    CarReading car() {
        const std::string line = say("get PlayerPrefabs[0]");
        CarReading r;
        r.aeroplane = line.find("mode=Aeroplane") != std::string::npos;
        r.speed = field(line, "speed");
        r.x = field(line, "pos", 0);
        r.y = field(line, "pos", 1);
        r.z = field(line, "pos", 2);
        r.roll = field(line, "rot", 2);
        // Brings 0..360 into the signed range, so 350 becomes -10 and a slight bank to either side
        // has a small absolute value.
        if (r.roll > 180.0f) r.roll -= 360.0f;
        return r;
    }
    // Gas and wings out from the start: an aeroplane that has climbed for `seconds`.
    CarReading take_off(double seconds) {
        say("axis Vertical 1");
        say("press Fly");
        // Gives up after 200 polls of 0.1, about 20 s, so a car that stays on the ground cannot
        // hang the test.
        for (int i = 0; i < 200 && !car().aeroplane; ++i) say("wait 0.1");
        // ASSERT macros need a void function, so a failure here is recorded and the caller carries
        // on with the reading.
        EXPECT_TRUE(car().aeroplane) << "never took off";
        say("wait " + std::to_string(seconds));
        return car();
    }
};

TEST(Handling, from_a_standstill_100_kmh_comes_in_4_to_6_s_and_25_well_before_the_start_road_ends) {
    Runner r;
    const CarReading start = r.car();
    ASSERT_LT(start.speed, 0.5f);
    r.say("axis Vertical 1");
    double t = 0, t100 = -1;
    float metres_to_25 = -1;
    for (; t < 10.0 && t100 < 0; t += 0.1) {
        r.say("frames 6");
        const CarReading c = r.car();
        if (metres_to_25 < 0 && c.speed > 25.0f) metres_to_25 = std::hypot(c.x - start.x, c.z - start.z);
        // The reading comes after the six frames but before the loop adds their 0.1 s, hence the
        // extra step: a crossing seen when t is 4.4 counts as 4.5. If the speed is not reached,
        // t100 stays -1 and fails the lower bound.
        if (c.speed >= 100.0f / 3.6f) t100 = t + 0.1;
    }
    RecordProperty("seconds_to_100_kmh", std::to_string(t100));
    RecordProperty("metres_to_25", std::to_string(metres_to_25));
    EXPECT_GE(t100, 4.0);
    EXPECT_LE(t100, 6.0);
    EXPECT_GT(metres_to_25, 0.0f);
    EXPECT_LT(metres_to_25, 332.0f * 0.4f) << "take-off speed well before the end of the start road";
}

TEST(Handling, full_brakes_from_30_take_at_least_2_s_to_stop_about_1_g) {
    Runner r;
    r.say("axis Vertical 1");
    // Overshoots to 30.5 so that the fall through 30 happens under braking, where the next loop
    // can see it.
    for (int i = 0; i < 200 && r.car().speed < 30.5f; ++i) r.say("frames 3");
    ASSERT_GE(r.car().speed, 30.0f);
    r.say("axis Vertical -1");
    double t = 0, t30 = -1, stop = -1;
    for (; t < 6.0 && stop < 0; t += 0.05) {
        r.say("frames 3");
        const float v = r.car().speed;
        // Both times are taken without the current 0.05 s step; the offset cancels in stop - t30.
        if (t30 < 0 && v <= 30.0f) t30 = t;
        if (v < 0.5f) stop = t;
    }
    ASSERT_GE(stop, 0.0) << "never stopped";
    const double seconds = stop - t30;
    RecordProperty("seconds_from_30_to_stop", std::to_string(seconds));
    EXPECT_GE(seconds, 2.0);
    // The limit works out at 30 / 8.829, about 3.4 s.
    EXPECT_LE(seconds, 30.0 / (0.9 * 9.81)) << "brakes at least 0.9 g";
}

TEST(Handling, full_roll_held_for_5_s_banks_no_more_than_about_60_degrees_and_keeps_flying) {
    Runner r;
    const CarReading up = r.take_off(6.0);
    ASSERT_GT(up.y, 20.0f);
    RecordProperty("height_before_the_roll", std::to_string(up.y));
    r.say("axis Horizontal 1");
    float steepest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        r.say("wait 0.1");
        // Keeps the peak over 50 samples, so a brief overshoot counts even if the bank has settled
        // by the end.
        steepest = std::max(steepest, std::abs(r.car().roll));
    }
    const CarReading after = r.car();
    RecordProperty("height_after_5_s_of_roll", std::to_string(after.y));
    RecordProperty("steepest_bank", std::to_string(steepest));
    EXPECT_TRUE(after.aeroplane);
    EXPECT_GT(after.y, 20.0f);
    EXPECT_GT(steepest, 40.0f) << "it does bank";
    EXPECT_LT(steepest, 68.0f);
    r.say("axis Horizontal 0");
    r.say("wait 4");
    EXPECT_LT(std::abs(r.car().roll), 8.0f) << "levels itself once released";
}

TEST(Handling, wings_away_at_speed_in_the_air_keep_the_momentum) {
    Runner r;
    const CarReading up = r.take_off(8.0);
    ASSERT_GT(up.y, 20.0f);
    ASSERT_GT(up.speed, 30.0f);
    // Fly is a toggle here: take_off pressed it to put the wings out, and this second press folds
    // them while the gas is still held.
    r.say("press Fly");
    r.say("frames 1");
    const CarReading folded = r.car();
    ASSERT_FALSE(folded.aeroplane);
    r.say("frames 12");
    const CarReading later = r.car();
    RecordProperty("speed_lost_in_0_2_s", std::to_string(up.speed - later.speed));
    EXPECT_GT(later.y, 10.0f) << "still in the air";
    EXPECT_GT(later.speed, up.speed - 2.0f);
}

TEST(Handling, flying_straight_out_the_aeroplane_turns_back_before_2_km_from_the_middle) {
    Runner r;
    r.take_off(5.0);
    r.say("axis Vertical 0.6");  // a steady climb, no steering: straight out over the sea
    float farthest = 0.0f, last = 0.0f;
    for (int i = 0; i < 150; ++i) {
        r.say("wait 1");
        const CarReading c = r.car();
        last = std::hypot(c.x, c.z);
        farthest = std::max(farthest, last);
    }
    RecordProperty("farthest_from_the_middle", std::to_string(farthest));
    RecordProperty("height_at_the_end", std::to_string(r.car().y));
    EXPECT_TRUE(r.car().aeroplane);
    EXPECT_GT(farthest, 1000.0f) << "it got out over the sea";
    EXPECT_LT(farthest, 2000.0f);
    EXPECT_LT(r.car().y, 500.0f) << "and no higher than the ceiling allows";
}

}  // namespace
}  // namespace game::test
