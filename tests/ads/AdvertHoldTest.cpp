// A full-screen advert covers the game as on a phone: behind each kind the car stands still, the
// fuel and the cash keep their values, the game's input is held off, and real time goes on.
#include <gtest/gtest.h>

#include <sstream>

#include "ads/AdmobManager.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "flow/carSelection.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/ui/Widgets.h"
#include "support/Require.h"
#include "support/ScratchDir.h"
#include "vehicles/ControlsSwitcher.h"

namespace tp::test {
namespace {

class AdvertHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::AppOptions o;
        o.data_dir = dir.path();
        o.settings_json = "{}";
        app = std::make_unique<app::GameApp>(o);
        app->start();
        runner = std::make_unique<app::ScriptRunner>(*app, out);
        // Into the city past its loading screen, on the gas, the garage's interstitial closed.
        script(
            "prefs Tutorial 1\nprefs review 2\nwait 2.5\npress MainMenuToGarage\nwait 3\nads close\n"
            "press Play\nwait 4.5\naxis Vertical 1\nwait 2\n");
        ASSERT_NE(game::carSelection::of(app->engine()), nullptr) << out.str();
        ASSERT_EQ(net().shown(), nullptr) << out.str();
    }
    void script(const std::string& lines) {
        std::istringstream in(lines);
        runner->run(in);
    }
    SimulatedAdNetwork& net() { return dynamic_cast<SimulatedAdNetwork&>(*app->engine().services().ads); }
    game::carSelection& cs() { return require(game::carSelection::of(app->engine()), "gameplay controller"); }
    glm::vec3 car_position() { return require(cs().Player, "driven car").transform().position(); }
    float fuel() {
        return require(require(app->engine().scenes().find("fill_Image"), "fuel bar").get_component<Image>(),
                       "fuel bar image")
            .fill_amount();
    }
    int cash() { return app->prefs().get_int("Cash", 0); }
    size_t requests(AdFormat format) {
        size_t n = 0;
        for (const auto& r : net().requests()) n += r.format == format ? 1 : 0;
        return n;
    }

    ScratchDir dir;
    std::unique_ptr<app::GameApp> app;
    std::ostringstream out;
    std::unique_ptr<app::ScriptRunner> runner;
};

TEST_F(AdvertHoldTest, behind_each_kind_of_advert_the_car_moves_0_m_and_fuel_and_cash_stay) {
    struct Case {
        const char* name;
        AdFormat format;
        std::string show;   // script lines that put it on screen
        std::string close;  // and that take it off and go back to driving
    };
    const Case cases[] = {
        {"interstitial", AdFormat::Interstitial, "", "ads close\nframes 2\n"},
        {"rewarded video", AdFormat::Rewarded, "press RewardCoins\nframes 2\n",
         "ads reward\nads close\nframes 2\n"},
        {"app-open", AdFormat::AppOpen, "pause\nframes 1\nresume\nframes 2\n", "ads close\nframes 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.format == AdFormat::Interstitial) {
            require(game::AdmobManager::of(app->engine()), "advert manager").ShowInterstitial();
            script("wait 2.1\n");  // behind its loading panel first
        } else {
            script(c.show);
        }
        ASSERT_NE(net().shown(), nullptr) << out.str();
        ASSERT_EQ(net().shown()->format, c.format);
        auto& switcher = require(cs().switcher(), "driven car's switcher");
        const glm::vec3 before = car_position();
        const float fuel_before = fuel();
        const int cash_before = cash();
        const Time clocks = app->engine().time();
        const size_t interstitial_requests = requests(AdFormat::Interstitial);
        // The player's keys and the HUD's buttons reach nothing under the advert.
        script("key F\npress Fly\nwait 4\n");
        EXPECT_EQ(glm::distance(car_position(), before), 0.0f);
        EXPECT_EQ(fuel(), fuel_before);
        EXPECT_EQ(cash(), cash_before);
        EXPECT_FALSE(switcher.IsFly);
        EXPECT_EQ(app->engine().time().time, clocks.time);
        EXPECT_EQ(app->engine().time().time_scale, clocks.time_scale) << "the game's own scale is left alone";
        EXPECT_NEAR(app->engine().time().real_time - clocks.real_time, 4.0, 0.05);
        if (c.format == AdFormat::Interstitial) {
            EXPECT_EQ(requests(AdFormat::Interstitial), interstitial_requests + 1)
                << "the slot's refill, a real-time wait after the show, still came";
        }

        script(c.close);
        EXPECT_EQ(net().shown(), nullptr) << "closing the game's own advert brings no app-open advert";
        script("wait 1\n");
        EXPECT_GT(glm::distance(car_position(), before), 1.0f) << "the car drives on once it is closed";
    }
}

}  // namespace
}  // namespace tp::test
