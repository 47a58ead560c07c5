// Arcade cornering in the city: a 90 degree turn at a junction on the on-screen buttons at speed,
// with the steering help; the hand brake starts a drift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "city/CityPlan.h"
#include "platform/vehicle/CarController.h"
#include "scenes/GameplayBuild.h"
#include "support/GameplayFixture.h"

namespace game::test {
namespace {

class CorneringTest : public GameplayFixture {
protected:
    tp::CarController& car() { return *cs().Player->get_component<tp::CarController>(); }
    float heading() {  // degrees, 0 north (+Z), 90 east (+X)
        const glm::vec3 f = cs().Player->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    struct Corner {
        float entry_kmh = 0.0f;
        bool clean = false;  // no wall touched, out along the cross street
        float exit_kmh = 0.0f;
    };
    // Up the avenue to `kmh`, then full lock on the Right button from the near kerb of the cross
    // street at `junction_z` until the car heads east; then straight on for two seconds.
    Corner take_corner(float kmh, float junction_z, float turn_in_before) {
        Corner c;
        engine().input().set_axis("Vertical", 0.0f);
        engine().input().set_button_held("Gas", true);
        int guard = 0;
        while (body().speed() * 3.6f < kmh && ++guard < 60 * 20) frames(1);
        engine().input().set_button_held("Gas", false);
        while (cs().Player->transform().position().z < junction_z - turn_in_before && ++guard < 60 * 30) {
            if (body().speed() * 3.6f < kmh) engine().input().set_button_held("Gas", true);
            frames(1);
            engine().input().set_button_held("Gas", false);
        }
        c.entry_kmh = body().speed() * 3.6f;
        const unsigned hits = car().hits();
        engine().input().set_button_held("Right", true);
        for (int f = 0; f < 60 * 3 && heading() < 85.0f; ++f) frames(1);
        engine().input().set_button_held("Right", false);
        engine().input().set_button_held("Gas", true);
        bool scraped = false;
        for (int f = 0; f < 60 * 2; ++f) {
            frames(1);
            scraped = scraped || car().scraping();
        }
        const glm::vec3 p = cs().Player->transform().position();
        c.exit_kmh = body().speed() * 3.6f;
        c.clean = car().hits() == hits && !scraped && std::abs(heading() - 90.0f) < 10.0f &&
                  std::abs(p.z - junction_z) < CityPlan::kStreet * 0.5f;
        std::printf("entry %.0f km/h turn-in %.0f m: hits %u scraped %d heading %.0f z off %.1f exit %.0f\n",
                    c.entry_kmh, turn_in_before, car().hits() - hits, scraped ? 1 : 0, heading(),
                    p.z - junction_z, c.exit_kmh);
        return c;
    }
};

TEST_F(CorneringTest,
       a_junction_corner_on_the_buttons_is_clean_at_60_and_70_kmh_with_the_help_and_not_without) {
    // Full lock on Right from 3 m before the cross street's near kerb (10 m before its middle).
    // The second cross street ahead of the start.
    const CityPlan plan = plan_city(kCitySeed);
    float junction = 0.0f;
    for (float z : plan.street_z)
        if (z > plan.start.position.z + 90.0f) {
            junction = z;
            break;
        }
    settings_json = R"({"traffic": 0, "jobs": "off"})";  // the corner on an empty road
    for (float kmh : {60.0f, 70.0f}) {
        SCOPED_TRACE(kmh);
        open_and_drive([](tp::PrefsStore& p) { p.set_int("Tutorial", 1); });
        const Corner c = take_corner(kmh, junction, CityPlan::kStreet * 0.5f + 3.0f);
        EXPECT_GE(c.entry_kmh, kmh);
        EXPECT_TRUE(c.clean);
        EXPECT_GT(c.exit_kmh, kmh) << "and drives off along the cross street";
    }
    open_and_drive([](tp::PrefsStore& p) { p.set_int("Tutorial", 1); });
    car().steer_help = 0.0f;
    EXPECT_FALSE(take_corner(60.0f, junction, CityPlan::kStreet * 0.5f + 3.0f).clean)
        << "the tyres alone run wide into the far side";
}

}  // namespace
}  // namespace game::test
