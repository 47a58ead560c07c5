// The gameplay controller's start-up, fuel countdown, fuel-end window and refill, extra tank,
// and the back key and quit panel.
#include "support/GameplayFixture.h"

#include "game/PersistentKeys.h"
#include "platform/core/Engine.h"

namespace game::test {
namespace {

// Follows the fuel from the loading screen through a countdown of one tick a second, the low-fuel
// warning, the fuel-end window and the refill, then covers the extra tank and the quit panel.
// Tests that need a short or known countdown set TotalFuel in the callback passed on opening the
// scene, before the first tick. Waits are sums of whole ticks plus or minus a small margin, so
// that checks fall clearly before or after an event. A change to the tick length or to the delay
// before the window therefore shifts most of the sums here.
constexpr double kTick = 1.0;
constexpr double kHalfTick = 0.5;

class Fuel : public GameplayFixture {};

TEST_F(Fuel, loading_screen_covers_the_first_three_seconds_then_hud_counter_and_tutorial_show) {
    open_gameplay([](tp::PrefsStore& p) {
        // The three ad values all start at 1, so that the checks below can tell the ones start-up
        // clears from the one it leaves alone.
        p.set_int(keys::kCash, 120);
        p.set_int(keys::kAdForCar, 1);
        p.set_int(keys::kAdForFuel, 1);
        p.set_int(keys::kAdForCoins, 1);
        p.set_int(keys::kPlayerNo, 3);
    });
    // The default of -1 separates a stored 0 from a value that was never written.
    EXPECT_EQ(prefs().get_int(keys::kMainMenu, -1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, -1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, -1), 0);
    // Unlike the car and fuel values, the coin value survives the start of the scene.
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, -1), 1);
    EXPECT_TRUE(shown("DummyLoading"));
    EXPECT_FALSE(shown("Gameplay"));
    EXPECT_FALSE(shown("CashCounterInGamePlay"));
    EXPECT_FALSE(shown("MainMenuPanel"));
    // The saved player number is used directly as an index into PlayerPrefabs.
    EXPECT_EQ(cs().Player, cs().PlayerPrefabs[3]);
    EXPECT_TRUE(shown("PlayerPrefabs[3]"));
    EXPECT_FALSE(shown("PlayerPrefabs[0]"));
    EXPECT_EQ(cs().policeSirens, switcher().policeSirens);

    // This wait ends 0.1 s before the loading screen closes and the next one 0.05 s after it,
    // which pins the moment to a 0.15 s gap.
    run(carSelection::kLoadingSeconds - 0.1);
    EXPECT_TRUE(shown("DummyLoading"));
    run(0.15);
    EXPECT_FALSE(shown("DummyLoading"));
    EXPECT_TRUE(shown("Gameplay"));
    EXPECT_TRUE(shown("CashCounterInGamePlay"));
    EXPECT_EQ(text("cashCounter"), "120");
    EXPECT_TRUE(shown("MainCamera"));
    EXPECT_FALSE(shown("mainMenuiCam"));
    EXPECT_TRUE(shown("TutorialObj"));
}

TEST_F(Fuel, a_player_who_finished_the_tutorial_never_sees_it) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kTutorial, 1); });
    run(30);
    EXPECT_FALSE(shown("TutorialObj"));
}

TEST_F(Fuel, fuel_end_window_opens_total_fuel_plus_two_seconds_after_the_countdown_began) {
    open_and_drive({}, [](carSelection& c) { c.fuel().TotalFuel = 5; });
    run(5 * kTick);
    EXPECT_NEAR(fill("fill_Image"), 0.0f, 1e-6f);
    EXPECT_EQ(text("percentageText"), "0%");
    // The tank is empty after 5 s, and the window is due at 7 s: the checks fall at 6.95 s and
    // 7.05 s.
    run(2 * kTick - 0.05);
    EXPECT_FALSE(shown("Fuel_Panel"));
    run(0.1);
    ASSERT_TRUE(shown("Fuel_Panel"));
    EXPECT_FALSE(shown("OnClickFuelFill")) << "the refill button waits for the bar";
    EXPECT_FALSE(shown("Gameplay"));
    EXPECT_TRUE(cs().fuel().Fill_fuel_start);
    EXPECT_TRUE(tp::has_all(body().constraints(), tp::RigidbodyConstraints::FreezeAll));
    // The repeating tick is cancelled, not merely held, so the refill has to start it again.
    EXPECT_FALSE(cs().fuel().is_invoking("Timer_Start"));
}

TEST_F(Fuel, first_tick_of_sixty_shows_98_percent_and_the_warning_starts_at_fifteen_percent) {
    open_and_drive({}, [](carSelection& c) { c.fuel().TotalFuel = 60; });
    run(kTick + 0.01);
    // One tick leaves 59 of 60, which is 98.33 percent and rounds to 98.
    EXPECT_EQ(text("percentageText"), "98%");
    bool warned = false;
    for (int tick = 2; tick <= 60; ++tick) {
        run(kTick);
        const float f = fill("fill_Image");
        EXPECT_EQ(text("percentageText"), std::to_string(static_cast<int>(std::lround(f * 100))) + "%");
        // Checked on each tick, so the warning may neither come early nor go out again while the
        // tank drains.
        EXPECT_EQ(shown("fuelImage"), f <= FuelTank::kLowFuel) << "tick " << tick << " fill " << f;
        if (f <= FuelTank::kLowFuel && !warned) {
            warned = true;
            EXPECT_EQ(object("percentageText").get_component<tp::Text>()->color, tp::Color::red());
            EXPECT_TRUE(object("fill_Image").get_component<tp::Animator>()->enabled());
            // Tick 51 leaves 9 of 60, exactly 0.15, where float rounding decides whether it counts
            // as low. If it does not, tick 52 leaves 8 of 60, about 0.133, so the tolerance is one
            // tick.
            EXPECT_NEAR(f, 0.15f, 1.0f / 60 + 1e-4f) << "the first tick at or below the threshold";
        }
    }
    EXPECT_TRUE(warned);
}

TEST_F(Fuel, refill_bar_fills_in_five_seconds_then_its_button_resumes_the_drive_with_the_warning_cleared) {
    open_and_drive({}, [](carSelection& c) { c.fuel().TotalFuel = 3; });
    // Three ticks empty the tank and the window follows two seconds later; the extra 0.05 s steps
    // just past its opening.
    run(3 * kTick + 2 * kTick + 0.05);
    ASSERT_TRUE(shown("Fuel_Panel"));
    // Opening the window clears the warning that the empty tank had set, and the text turns green
    // before any fuel is back.
    EXPECT_FALSE(shown("fuelImage"));
    EXPECT_EQ(object("percentageText").get_component<tp::Text>()->color, tp::Color::green());
    // The bar has been filling for about 0.05 s already, so this check comes near 4.85 s and the
    // next near 5.15 s, on either side of the full bar.
    run(FuelTank::kRefillSeconds - 0.2);
    EXPECT_FALSE(shown("OnClickFuelFill"));
    EXPECT_LT(fill("fill_img_on_panel"), 1.0f);
    run(0.3);
    EXPECT_TRUE(shown("OnClickFuelFill"));
    EXPECT_FLOAT_EQ(fill("fill_img_on_panel"), 1.0f);
    EXPECT_EQ(text("percentagetextBar"), "100%");

    press("OnClickFuelFill");
    EXPECT_FALSE(shown("Fuel_Panel"));
    EXPECT_TRUE(shown("Gameplay"));
    EXPECT_EQ(body().constraints(), tp::RigidbodyConstraints::None);
    // The refill puts the count back to TotalFuel, and the wait after it shows that ticking has
    // resumed from there.
    EXPECT_EQ(cs().fuel().count, 3);
    run(kTick);
    EXPECT_EQ(cs().fuel().count, 2) << "the countdown runs again";
}

TEST_F(Fuel, car_and_video_panels_hold_the_countdown_while_game_time_runs_and_quit_stops_game_time) {
    open_and_drive({}, [](carSelection& c) { c.fuel().TotalFuel = 60; });
    const int start = cs().fuel().count;
    // The stats panel shown with game time running.
    object("CarSelection").set_active(true);
    // The panels are switched on directly, with the time scale left at 1, so it must be the open
    // panel that holds the count.
    object("CarStatPanel").set_active(true);
    run(3 * kTick);
    EXPECT_EQ(cs().fuel().count, start);
    object("CarSelection").set_active(false);

    cs().OpenVideoPanelCar();  // leaves game time running
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    run(3 * kTick);
    EXPECT_EQ(cs().fuel().count, start);
    cs().CloseVideoPanel();

    // Unlike the two panels above, this one stops game time itself and mutes the listener.
    press("Quit(Open)");
    EXPECT_FLOAT_EQ(time_scale(), 0.0f);
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
    run(3 * kTick);
    EXPECT_EQ(cs().fuel().count, start);
    press("Quit(No)");
    run(kTick + 0.05);
    // Nine seconds went by under the three panels, yet only one tick is taken off: held time is
    // not caught up afterwards.
    EXPECT_EQ(cs().fuel().count, start - 1);
}

TEST_F(Fuel, double_fuel_fills_an_extra_tank_used_first_then_the_main_tank_is_full_again) {
    open_and_drive({}, [](carSelection& c) { c.fuel().TotalFuel = 10; });
    // Nine ticks leave 1 of 10, a fill of 0.1, which is below the warning level. The half tick
    // keeps later checks midway between ticks.
    run(9 * kTick + kHalfTick);  // bar nearly empty, warning on
    ASSERT_TRUE(shown("fuelImage"));
    // The text reads 10% here and is kept for comparison, because the reward fills the bar without
    // rewriting the text.
    const std::string last_text = text("percentageText");

    cs().RewardedFuel();
    EXPECT_FLOAT_EQ(fill("fill_Image"), 1.0f);
    EXPECT_FLOAT_EQ(fill("extraFuelFillImg"), 1.0f);
    EXPECT_FALSE(shown("VideoIconFor2xFuel"));
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 1);
    // No second video while the extra tank runs.
    cs().WatchVideoAdForFreeFuel();
    // The value stays 0, so the call did not mark a video as requested for fuel.
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, 0), 0);

    run(10 * kTick);  // the extra tank drains; the HUD bar and its text stay
    EXPECT_NEAR(fill("extraFuelFillImg"), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fill("fill_Image"), 1.0f);
    EXPECT_EQ(text("percentageText"), last_text);
    EXPECT_TRUE(shown("fuelImage")) << "only the fuel-end window clears the warning";
    // Ten ticks empty the extra tank, but it is the eleventh that ends it, brings the video icon
    // back and leaves the main count at 10.
    run(kTick);  // the tick that finds it empty
    EXPECT_FALSE(cs().fuel().ExtraFueling);
    EXPECT_TRUE(shown("VideoIconFor2xFuel"));
    EXPECT_EQ(cs().fuel().count, 10);

    // Ten ticks drain the main tank, the next stops the countdown, the window a second later.
    run(10 * kTick + kTick + kHalfTick - 0.1);
    // 20.5 s have passed at the start of this stretch: ticks 21 to 30 drain the main tank, tick 31
    // stops the countdown and the window opens at 32 s. The checks fall at 31.9 s and 32.1 s.
    EXPECT_FALSE(shown("Fuel_Panel"));
    run(0.2);
    EXPECT_TRUE(shown("Fuel_Panel"));
}

// One starting situation for the Escape key. The enter function runs with the scene just opened
// and the loading screen still up, and brings the game into the named state; the flag is what the
// quit panel must show after a single key press.
struct BackKeyCase {
    const char* state;
    std::function<void(GameplayFixture&, carSelection&)> enter;
    bool quit_panel_after;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BackKeyCase; failures then print the state's name instead of raw bytes.
void PrintTo(const BackKeyCase& c, std::ostream* os) {
    *os << c.state;
}

// The fixture already brings in the GoogleTest base class, so only the parameter interface is
// added, not TestWithParam, which would bring in a second one.
class BackKey : public GameplayFixture, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKey, escape_opens_or_closes_the_quit_panel_only_where_it_should) {
    const BackKeyCase& c = GetParam();
    // Two units of fuel keep the fuel-end case short: 3 s of loading, 2 ticks and 2 s of delay put
    // the window at 7 s, and that case waits 7.2 s. The driving case, at 3.1 s, still has its
    // fuel.
    open_gameplay({}, [](carSelection& s) { s.fuel().TotalFuel = 2; });
    c.enter(*this, cs());
    key("Escape");
    EXPECT_EQ(shown("QuitPanel"), c.quit_panel_after) << c.state;
}

// An expected false has two meanings here: in the open-panel case Escape closes the panel, in the
// others it must not open it.
INSTANTIATE_TEST_SUITE_P(
    States, BackKey,
    ::testing::Values(
        BackKeyCase{"loading", [](GameplayFixture&, carSelection&) {}, false},
        BackKeyCase{"driving", [](GameplayFixture& f, carSelection&) { f.app_->run_seconds(3.1); }, true},
        BackKeyCase{"quit panel open",
                    [](GameplayFixture& f, carSelection& s) {
                        f.app_->run_seconds(3.1);
                        // Opened through the controller, so that the Escape press under test is
                        // the first one and has to close the panel.
                        s.Quit("Open");
                    },
                    false},
        BackKeyCase{"fuel-end window",
                    [](GameplayFixture& f, carSelection&) { f.app_->run_seconds(3.1 + 2 + 2 + 0.1); }, false},
        BackKeyCase{"car stats panel",
                    [](GameplayFixture& f, carSelection& s) {
                        f.app_->run_seconds(3.1);
                        s.CarSelection->set_active(true);
                        s.OpenStats(0);
                    },
                    false}),
    [](const auto& info) {
        std::string n = info.param.state;
        // GoogleTest accepts only letters, digits and underscores in these names, so "fuel-end
        // window" becomes fuel_end_window; two states must not end up with the same name. The cast
        // matters because isalnum is undefined for negative char values.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(Fuel, with_the_sound_setting_off_the_quit_panel_leaves_the_game_silent) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kSound, 0); });
    press("Quit(Open)");
    press("Quit(No)");
    // Closing the panel restores the time scale but must not raise the volume against the player's
    // setting.
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
}

TEST_F(Fuel, quit_panel_rate_marks_the_prompt_done_and_opens_the_store_page) {
    open_and_drive();
    press("Quit(Open)");
    press("Quit(Rate)");
    EXPECT_EQ(prefs().get_int(keys::kReview, 0), 5);
    // The cast to a reference throws if the app runs on another kind of device, so the test cannot
    // go on with a wrong one.
    auto& device = dynamic_cast<tp::HeadlessDevice&>(app_->device());
    // Has to be an ASSERT, since calling back() on an empty list is undefined.
    ASSERT_FALSE(device.opened.empty());
    EXPECT_EQ(device.opened.back(), app_->settings().store_page_url);
}

TEST_F(Fuel, quit_panel_yes_quits_and_a_command_it_does_not_know_changes_nothing) {
    open_and_drive();
    press("Quit(Open)");
    for (const char* other : {"no", "", "Close"}) cs().Quit(other);  // names are case-sensitive
    EXPECT_TRUE(shown("QuitPanel"));
    // Still 0, so an unknown command does not resume the game behind the open panel.
    EXPECT_FLOAT_EQ(time_scale(), 0.0f);
    EXPECT_FALSE(app_->quit_requested());
    press("Quit(Yes)");
    EXPECT_TRUE(app_->quit_requested());
}

}  // namespace
}  // namespace game::test
