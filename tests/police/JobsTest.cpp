// Police jobs in the gameplay scene: a suspect caught by blocking it (as a car landing in front of
// it does), one that gets away, a call reached or missed, the rewards in the wallet, the rules that
// end or hold a job, and when the radio calls come.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "game/Coins.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "police/JobMap.h"
#include "police/Jobs.h"
#include "police/Traffic.h"
#include "support/GameplayFixture.h"
#include "support/Require.h"
#include "vehicles/ControlsSwitcher.h"

namespace game::test {
namespace {

class JobsTest : public GameplayFixture {
public:
    Jobs& jobs() { return tp::test::require(Jobs::of(engine()), "Jobs"); }
    Traffic& traffic() { return tp::test::require(Traffic::of(engine()), "Traffic"); }
    int cash() { return Coins::of(engine()).balance(); }
    const Traffic::Car& suspect() { return tp::test::require(jobs().suspect(), "suspect"); }
    // A later drive: the tutorial is done.
    void open_later_drive(int unlocked = 0) {
        open_and_drive([unlocked](tp::PrefsStore& p) {
            p.set_int("Tutorial", 1);
            p.set_int("PlayerUnlock", unlocked);
        });
        frames(1);  // the jobs see the drive begin
    }

    // The driven car put at (x, z), `up` metres above the road, facing `dir`, at rest.
    void put_car(glm::vec2 xz, glm::vec2 dir, float up) {
        auto& t = body().game_object().transform();
        t.set_position({xz.x, 0.75f + up, xz.y});
        t.set_euler_angles({0.0f, glm::degrees(std::atan2(dir.x, dir.y)), 0.0f});
        body().set_velocity({0, 0, 0});
        body().set_angular_velocity({0, 0, 0});
    }
    // Runs until the job is over or the time is up; returns the seconds it took.
    double run_until_over(double limit) {
        double t = 0;
        while (jobs().state() == Jobs::State::Active && t < limit) {
            frames(6);
            t += 6 * kFrame;
        }
        return t;
    }
};

TEST_F(JobsTest, a_suspect_blocked_by_the_police_car_landing_in_front_is_caught_and_pays_into_the_wallet) {
    open_later_drive();
    traffic().set_count(0);
    const int before = cash();
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Pursuit));
    EXPECT_EQ(jobs().level, 1);
    frames(2);
    EXPECT_TRUE(shown("JobPanel"));
    EXPECT_NE(text("JobText").find("RADIO"), std::string::npos);
    EXPECT_TRUE(shown("JobMarker"));
    // Down from 3 m onto its lane, 30 m ahead of it, across its way.
    const auto& net = *traffic().network;
    const Traffic::Car& s = suspect();
    const glm::vec2 ahead = net.point_at(s.lane, s.s + 30.0f);
    put_car(ahead, {s.dir.y, -s.dir.x}, 3.0f);
    const double took = run_until_over(20.0);
    EXPECT_EQ(jobs().state(), Jobs::State::Caught) << "after " << took << " s";
    EXPECT_LT(took, 12.0);
    EXPECT_EQ(jobs().suspect(), nullptr);
    // 100 and half a coin for each second left of the two minutes: a few pickups' worth.
    EXPECT_GE(cash() - before, 150);
    EXPECT_LE(cash() - before, 160);
    EXPECT_EQ(jobs().level, 2);
    EXPECT_TRUE(shown("JobBanner"));
    EXPECT_NE(text("JobBannerText").find("CAUGHT"), std::string::npos);
    run(Jobs::kBannerSeconds + 0.1);
    EXPECT_FALSE(shown("JobBanner"));
    // The next call is 20-60 s away.
    EXPECT_GE(jobs().next_call_in(), 20.0 - Jobs::kBannerSeconds - 0.2);
    EXPECT_LE(jobs().next_call_in(), 60.0);
}

TEST_F(JobsTest, a_suspect_flees_within_120_m_at_its_levels_share_of_the_police_cars_top_speed) {
    open_later_drive();
    traffic().set_count(0);
    const float top = cs().switcher()->_carController->top_speed;
    struct Case {
        int level;
        float share;
    };
    for (const Case c : {Case{1, 0.85f}, Case{3, 0.90f}, Case{5, 0.95f}, Case{9, 0.95f}}) {
        jobs().level = c.level;
        ASSERT_TRUE(jobs().start_job(Jobs::Kind::Pursuit, 200.0f));
        frames(2);
        EXPECT_FALSE(suspect().flee) << c.level;  // 160-250 m away: it drives as traffic does
        EXPECT_LT(suspect().cruise, 14.0f);
        const glm::vec2 at = suspect().xz;
        put_car(at - suspect().dir * 60.0f, suspect().dir, 0.0f);
        frames(2);
        EXPECT_TRUE(suspect().flee) << c.level;
        EXPECT_NEAR(suspect().cruise, top * c.share, 0.01f) << c.level;
        // It gets away from a police car that stays put.
        run(6.0);
        EXPECT_GT(jobs().distance(), 100.0f) << c.level;
        jobs().end_job();
    }
}

TEST_F(JobsTest, the_drivers_hits_fill_the_suspects_damage_meter_and_a_full_one_is_a_catch) {
    open_later_drive();
    traffic().set_count(0);
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Pursuit));
    frames(2);
    const int id = suspect().id;
    traffic().on_hit(id, 25.0f);
    EXPECT_NEAR(suspect().damage, 25.0f / 40.0f, 1e-4f);
    EXPECT_EQ(jobs().state(), Jobs::State::Active);
    traffic().on_hit(id, 25.0f);
    frames(1);
    EXPECT_EQ(jobs().state(), Jobs::State::Caught);
}

TEST_F(JobsTest, a_suspect_far_out_of_reach_for_15_s_escapes_without_reward) {
    open_later_drive();
    traffic().set_count(0);
    const int before = cash();
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Pursuit));
    frames(2);
    // The police car parked 400 m from it, on the open land beyond the city.
    const glm::vec2 from = suspect().xz;
    const glm::vec2 away = from + glm::normalize(-from) * 400.0f;
    put_car(away, {0, 1}, 0.0f);
    run(14.0);
    EXPECT_EQ(jobs().state(), Jobs::State::Active);
    run(1.5);
    EXPECT_EQ(jobs().state(), Jobs::State::Escaped);
    EXPECT_EQ(cash(), before);
    EXPECT_EQ(jobs().level, 1);
    EXPECT_NE(text("JobBannerText").find("ESCAPED"), std::string::npos);
}

TEST_F(JobsTest, a_call_is_reached_within_its_time_or_missed) {
    open_later_drive();
    traffic().set_count(0);
    int before = cash();
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Call));
    EXPECT_GE(jobs().time_left(), 30.0);
    EXPECT_LE(jobs().time_left(), 60.0);
    const glm::vec3 place = jobs().target();
    put_car({place.x + 4.0f, place.z}, {0, 1}, 0.0f);
    frames(2);
    EXPECT_EQ(jobs().state(), Jobs::State::Reached);
    EXPECT_GT(cash() - before, Jobs::kCallReward);
    EXPECT_LE(cash() - before, Jobs::kCallReward + 60);

    before = cash();
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Call));
    run(jobs().time_left() + 0.1);
    EXPECT_EQ(jobs().state(), Jobs::State::Missed);
    EXPECT_EQ(cash(), before);
}

TEST_F(JobsTest, changing_car_ends_a_job_without_reward_and_stopped_game_time_holds_it) {
    open_later_drive(1);
    traffic().set_count(0);
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Pursuit));
    run(1.0);
    // Game time stands still (a panel, the fuel-end window): the pursuit's clock and its suspect too.
    const double left = jobs().time_left();
    const glm::vec3 at = suspect().position;
    engine().time().time_scale = 0.0f;
    run(5.0);
    EXPECT_DOUBLE_EQ(jobs().time_left(), left);
    EXPECT_EQ(suspect().position, at);
    engine().time().time_scale = 1.0f;
    run(0.5);
    EXPECT_LT(jobs().time_left(), left);

    const int before = cash();
    drive_car(1);
    frames(2);
    EXPECT_EQ(jobs().state(), Jobs::State::Idle);
    EXPECT_EQ(jobs().suspect(), nullptr);
    EXPECT_EQ(cash(), before);
}

TEST_F(JobsTest, no_call_comes_during_the_first_drives_tutorial) {
    open_and_drive();
    ASSERT_TRUE(shown("TutorialObj"));
    run(45.0);
    EXPECT_EQ(jobs().next_call_in(), -1.0);
    EXPECT_EQ(jobs().state(), Jobs::State::Idle);
}

TEST_F(JobsTest, the_first_call_comes_20_to_40_s_into_a_later_drive) {
    open_later_drive();
    EXPECT_GE(jobs().next_call_in(), 20.0 - 0.1);
    EXPECT_LE(jobs().next_call_in(), 40.0);
    run(jobs().next_call_in() + 0.2);
    EXPECT_EQ(jobs().state(), Jobs::State::Active);
}

TEST_F(JobsTest, with_jobs_off_no_call_comes) {
    settings_json = R"({"jobs": "off"})";
    open_later_drive();
    run(70.0);
    EXPECT_EQ(jobs().state(), Jobs::State::Idle);
    EXPECT_EQ(jobs().kind(), Jobs::Kind::None);
}

TEST_F(JobsTest, the_round_map_turns_with_the_car_and_its_arrow_points_at_the_target) {
    open_later_drive();
    traffic().set_count(0);
    ASSERT_TRUE(jobs().start_job(Jobs::Kind::Call));
    JobMap& map = tp::test::require(object("JobMap").get_component<JobMap>(), "JobMap");
    const glm::vec3 t = jobs().target();
    const glm::vec2 at(t.x - 100.0f, t.z);  // the place 100 m east of the car
    // Facing north the place is to the right; facing east it is straight up; facing west, down.
    struct Case {
        glm::vec2 forward;
        glm::vec2 screen_dir;  // from the centre, in pixels (y down)
    };
    for (const Case c : {Case{{0, 1}, {1, 0}}, Case{{1, 0}, {0, -1}}, Case{{-1, 0}, {0, 1}}}) {
        map.draw(at, c.forward);
        const auto& tex = map.texture();
        auto px = [&](glm::vec2 q) {
            const size_t i =
                (static_cast<size_t>(q.y) * static_cast<size_t>(tex.width) + static_cast<size_t>(q.x)) * 4;
            return glm::ivec3(tex.rgba[i], tex.rgba[i + 1], tex.rgba[i + 2]);
        };
        const glm::vec2 centre(JobMap::kSize / 2.0f);
        // The target dot, 100 m of the map's 220 m radius out; the arrow just inside the rim.
        const glm::vec2 dot =
            centre + c.screen_dir * (100.0f / JobMap::kRadius * (JobMap::kSize / 2.0f - 1.5f));
        const glm::vec2 arrow = centre + c.screen_dir * (JobMap::kSize / 2.0f - 12.0f);
        EXPECT_EQ(px(dot), glm::ivec3(255, 210, 40)) << c.forward.x << "," << c.forward.y;
        EXPECT_EQ(px(arrow), glm::ivec3(255, 210, 40)) << c.forward.x << "," << c.forward.y;
        EXPECT_EQ(px(centre), glm::ivec3(255, 255, 255));  // the car
        EXPECT_EQ(tex.rgba[3], 0);                         // outside the disc: clear
    }
}

// The runner's commands, as a script uses them: a pursuit started, read, left to run out of time.
TEST_F(JobsTest, from_a_script_a_pursuit_runs_out_of_time_and_the_suspect_gets_away) {
    open_later_drive();
    std::ostringstream out;
    app::ScriptRunner runner(*app_, out);
    std::istringstream script(
        "job start pursuit\nget Pursuit\nget Traffic\nwait 60\nget Pursuit\nwait 61\nget Pursuit\n"
        "job end\njob start call 80\nget Pursuit\njob fly\n");
    runner.run(script);
    const std::string o = out.str();
    EXPECT_NE(o.find("job pursuit started"), std::string::npos) << o;
    EXPECT_NE(o.find("get Pursuit active=1 kind=pursuit state=active level=1 suspect="), std::string::npos)
        << o;
    EXPECT_NE(o.find("get Traffic active=1 count="), std::string::npos) << o;
    EXPECT_NE(o.find("state=escaped"), std::string::npos) << o;
    EXPECT_NE(o.find("usage: job start pursuit|call [METRES 20-2000], or job end"), std::string::npos) << o;
    // A call 80 m ahead: its place is 64-100 m away.
    EXPECT_NE(o.find("job call started"), std::string::npos) << o;
    const size_t last = o.rfind("get Pursuit active");
    ASSERT_NE(last, std::string::npos);
    const float d = std::stof(o.substr(o.find("distance=", last) + 9));
    EXPECT_GE(d, 64.0f);
    EXPECT_LE(d, 100.0f);
}

}  // namespace
}  // namespace game::test
