// The menu scene's flow: the back key, the quit panel and game time, the sound setting reaching the
// gameplay scene, the background load behind the progress bar, the return from gameplay into the
// garage, the rate and more-games links, and the menu's coin video reward.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/PersistentKeys.h"
#include "game/Rewards.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Device.h"
#include "promo/IAS_Manager.h"
#include "support/MenuFixture.h"

namespace game::test {
namespace {

// One row per case: the presses that reach a panel, how many times Escape follows, then the
// expected visibility of four panels and the time scale. Rows are filled by position, so a field
// added or moved here must be matched in the list below.
struct BackKeyCase {
    const char* where;
    std::vector<const char*> presses;  // to get there
    int escapes;
    bool main_menu, garage, quit_panel, loading;
    float time_scale;
};
// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const BackKeyCase& c, std::ostream* os) {
    *os << c.where;
}

class BackKey : public MenuFixture, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKey, escape_acts_on_the_panel_on_show) {
    const BackKeyCase c = GetParam();
    open_menu();
    for (const char* p : c.presses) press(p);
    // Each key() steps one frame, so two escapes arrive in separate frames: the first opens the
    // quit panel, the second closes it.
    for (int i = 0; i < c.escapes; ++i) key("Escape");
    EXPECT_EQ(shown("MainMenuPanel"), c.main_menu);
    EXPECT_EQ(shown("GaragePanel"), c.garage);
    EXPECT_EQ(shown("QuitPanel"), c.quit_panel);
    EXPECT_EQ(shown("LoadingPanel"), c.loading);
    EXPECT_FLOAT_EQ(engine().time().time_scale, c.time_scale);
}

// The quit panel opens over the main menu, so the first row expects both shown with time stopped
// at 0. In the last row the load has begun, and Escape must neither bring a panel back nor stop
// time.
INSTANTIATE_TEST_SUITE_P(
    Panels, BackKey,
    ::testing::Values(
        BackKeyCase{"main menu opens the quit panel", {}, 1, true, false, true, false, 0.0f},
        BackKeyCase{"twice closes it again", {}, 2, true, false, false, false, 1.0f},
        BackKeyCase{"garage goes back", {"MainMenuToGarage"}, 1, true, false, false, false, 1.0f},
        BackKeyCase{"loading ignores it", {"MainMenuToGarage", "Play"}, 1, false, false, false, true, 1.0f}),
    [](const auto& info) {
        // GoogleTest test names take only letters, digits and underscores, so "garage goes back"
        // becomes "garage_goes_back".
        std::string n = info.param.where;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// A button, the clip it must play, and the presses needed beforehand to make it active, since
// press() fails on an inactive object.
struct SoundCase {
    const char* button;
    const char* clip;
    std::vector<const char*> before;
};
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.button;
}

class ButtonSound : public MenuFixture, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ButtonSound, each_button_plays_its_clip_once_at_full_volume) {
    const SoundCase c = GetParam();
    open_menu();
    for (const char* p : c.before) press(p);
    const auto& source = *object("MainMenu").get_component<tp::AudioSource>();
    // The presses in `before` play clips on this same source, so the count is taken after them and
    // only the difference is judged. GarageToMainMenu shows why: the press leading to it already
    // played ClickConfirm, so the last clip alone would prove nothing.
    const auto played = source.one_shots_played();
    press(c.button);
    // Asserted, not expected: with no one-shot played, back() below could be called on an empty
    // list.
    ASSERT_EQ(source.one_shots_played(), played + 1);
    EXPECT_EQ(source.one_shots().back().clip->name, c.clip);
    EXPECT_FLOAT_EQ(source.one_shots().back().volume, 1.0f);
}

// The button name is the test name, so a button may appear only once in this list.
INSTANTIATE_TEST_SUITE_P(
    Clips, ButtonSound,
    ::testing::Values(SoundCase{"SetSound", "Click1", {}},
                      SoundCase{"SelectCarFn", "Click1", {"MainMenuToGarage"}},
                      SoundCase{"WingNext", "Click1", {"MainMenuToGarage"}},
                      SoundCase{"WingPrevious", "Click1", {"MainMenuToGarage"}},
                      SoundCase{"RateUs", "Click2", {}}, SoundCase{"MoreGames", "Click2", {}},
                      SoundCase{"Next", "Click2", {"MainMenuToGarage"}},
                      SoundCase{"Previous", "Click2", {"MainMenuToGarage"}},
                      SoundCase{"MainMenuToGarage", "ClickConfirm", {}},
                      SoundCase{"GarageToMainMenu", "ClickConfirm", {"MainMenuToGarage"}},
                      SoundCase{"Play", "ClickConfirm", {"MainMenuToGarage"}},
                      SoundCase{"Quit", "ClickNaa", {}}, SoundCase{"Quit_Yes", "ClickNaa", {"Quit"}}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(MenuFixture, quit_panel_buttons_pause_and_resume_game_time_and_yes_quits) {
    open_menu();
    press("Quit");
    EXPECT_FLOAT_EQ(engine().time().time_scale, 0.0f);
    const double game_time = engine().time().time;
    // The app keeps stepping for a second while the time scale is 0; the game clock must not move
    // with it.
    run(1.0);
    EXPECT_NEAR(engine().time().time, game_time, 1e-9);
    press("Quit");  // the panel's "no" carries the toggle's name
    EXPECT_FALSE(shown("QuitPanel"));
    EXPECT_FLOAT_EQ(engine().time().time_scale, 1.0f);
    press("Quit");
    press("Quit_Yes");
    EXPECT_TRUE(app_->quit_requested());
}

TEST_F(MenuFixture, sound_off_in_the_menu_stays_off_in_the_gameplay_scene) {
    open_menu();
    EXPECT_FLOAT_EQ(engine().listener_volume, 1.0f);
    EXPECT_TRUE(shown("SoundOnIcon"));
    press("SetSound");
    // The default of -1 tells a stored 0 apart from a key that was not written.
    EXPECT_EQ(prefs().get_int(keys::kSound, -1), 0);
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
    EXPECT_TRUE(shown("SoundOffIcon"));
    EXPECT_FALSE(shown("SoundOnIcon"));

    press("MainMenuToGarage");
    press("Play");
    // The load runs in the background, so it is given five seconds. The scene is asserted first,
    // because a volume of 0 while still in the menu would say nothing about gameplay.
    run(5.0);
    ASSERT_EQ(active_scene(), 2);
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
}

TEST_F(MenuFixture, sound_toggle_turns_back_on) {
    // The key is written before the scene is built, so the silence checked next comes from the
    // stored setting and not from a press.
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kSound, 0); });
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
    press("SetSound");
    EXPECT_EQ(prefs().get_int(keys::kSound, -1), 1);
    EXPECT_FLOAT_EQ(engine().listener_volume, 1.0f);
    EXPECT_TRUE(shown("SoundOnIcon"));
}

TEST_F(MenuFixture, play_loads_the_gameplay_scene_in_the_background_with_a_moving_bar) {
    open_menu();
    press("MainMenuToGarage");
    press("Next");  // a locked car on show does not matter: play drives "PlayerNo"
    press("Previous");
    press("Play");
    EXPECT_TRUE(shown("LoadingPanel"));
    EXPECT_FALSE(shown("GaragePanel"));
    ASSERT_TRUE(menu().async);

    auto& bar = *object("LoadingFillImage").get_component<tp::Image>();
    EXPECT_EQ(bar.fill_method, tp::FillMethod::Horizontal);
    std::vector<float> fills;
    // The bar belongs to the menu scene, so it is read before each step and only while scene 1 is
    // active; after the switch the reference would dangle. The 600-frame limit turns a load that
    // does not finish into a failure at the assert below.
    for (int frame = 0; frame < 600 && active_scene() == 1; ++frame) {
        fills.push_back(bar.fill_amount());
        app_->step();
    }
    ASSERT_EQ(active_scene(), 2);
    EXPECT_EQ(MainMenu::of(engine()), nullptr);
    // Sorted allows equal neighbours, so the bar may pause but not fall back. The check after it
    // needs at least one value strictly between 0 and 1, which rules out a jump from empty to
    // full.
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](float f) { return f > 0.0f && f < 1.0f; }));
    // Looking through cars with Next and Previous must not store a choice: the key stays absent.
    EXPECT_FALSE(prefs().has_key(keys::kPlayerNo));
}

TEST_F(MenuFixture, coming_home_from_gameplay_opens_the_garage_once) {
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kHome, 1); });
    EXPECT_TRUE(shown("GaragePanel"));
    EXPECT_FALSE(shown("MainMenuPanel"));
    EXPECT_EQ(prefs().get_int(keys::kHome, -1), 0);
    EXPECT_EQ(prefs().get_int(keys::kMainMenu, -1), 1);

    // Loads the menu again on the same store: with the home flag now back at 0, the main menu must
    // open instead of the garage.
    engine().scenes().load_now(1);
    app_->step();
    EXPECT_TRUE(shown("MainMenuPanel"));
    EXPECT_FALSE(shown("GaragePanel"));
}

TEST_F(MenuFixture, rate_and_more_games_open_the_pages_from_the_settings) {
    open_menu();
    // The app exists only once open_menu has returned, so the addresses are set here and must be
    // read when the button is pressed.
    app_->settings().store_page_url = "https://store.test/tarpeth";
    app_->settings().developer_page_url = "https://store.test/studio";
    press("RateUs");
    press("MoreGames");
    auto& device = static_cast<tp::HeadlessDevice&>(app_->device());
    EXPECT_EQ(device.opened,
              (std::vector<std::string>{"https://store.test/tarpeth", "https://store.test/studio"}));
    EXPECT_EQ(prefs().get_int(keys::kReview, 0), keys::kReviewDone);
}

// Counts an edited store left near the top: a reward holds them at the top, never wrapping.
TEST_F(MenuFixture, a_coin_video_near_the_top_of_the_count_holds_the_balance_at_the_top) {
    // One reward is 200, and 2147483547 + 200 would pass the 32-bit maximum of 2147483647 by 100,
    // so only 100 of it can be added.
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kCash, 2147483547); });
    press("MainMenuToGarage");
    press("WatchVideoAdForFreeCoin");
    Rewards::of(engine()).dispatch();
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 2147483647);
    run(5);
    EXPECT_EQ(text("CoinText"), "2147483647");
}

TEST_F(MenuFixture, two_coin_rewards_close_together_add_exactly_400_counted_up_on_the_counter) {
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kCash, 50); });
    press("MainMenuToGarage");
    press("WatchVideoAdForFreeCoin");
    // The press marks which reward is due: the coin flag becomes 1 and the other two must be
    // written as 0, as the -1 default would expose a missing key.
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, -1), 1);
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, -1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, -1), 0);

    Rewards::of(engine()).dispatch();  // the advert manager's dispatch with the menu scene loaded
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 250) << "credited at once, nothing to lose by leaving";
    run(0.5);
    // Half a second in, the stored balance is already 250 but the counter must still be on its way
    // up from 50.
    const int midway = std::stoi(text("CoinText"));
    EXPECT_GT(midway, 50);
    EXPECT_LT(midway, 250);

    // The second reward lands while the first is still being counted up: the balance goes to 250 +
    // 200 = 450.
    Rewards::of(engine()).dispatch();
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 450);
    // Starting from the midway value also catches a counter that drops or restarts when the second
    // reward arrives.
    int last = midway;
    for (int frame = 0; frame < 1200; ++frame) {
        app_->step();
        const int now = std::stoi(text("CoinText"));
        ASSERT_GE(now, last);
        ASSERT_LE(now - last, 10) << "counted up, not jumped";
        ASSERT_LE(now, 450);
        last = now;
    }
    EXPECT_EQ(text("CoinText"), "450");
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 0) << "a coin video is not a watched car video";
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(MenuFixture,
       the_promotion_banners_move_on_when_an_open_car_shows_the_garage_closes_or_the_quit_panel_closes) {
    open_menu();
    ASSERT_NE(IAS_Manager::of(engine()), nullptr) << "the menu scene brings the promotion manager";
    IAS_Manager& promo = *IAS_Manager::of(engine());
    int resets = 0;
    // The hook captures the local counter by reference and the manager outlives this test body, so
    // it is cleared at the end.
    promo.DebugLogTap = [&](std::string_view line) {
        if (line == "Resetting main banners") ++resets;
    };
    // The expected resets are running totals, not counts per press: a step that repeats the
    // previous number must cause no reset.
    const struct {
        const char* press;
        int resets;
    } steps[] = {
        {"MainMenuToGarage", 1},  // car 0 is open
        {"Next", 1},              // car 1 is locked: its banner place is hidden
        {"Previous", 2},
        {"GarageToMainMenu", 3},
        {"Quit", 3},  // opening the quit panel
        {"Quit", 4},  // closing it
    };
    for (const auto& s : steps) {
        // Marked as loaded before each press, so that an unchanged total means no reset was asked
        // for and not that the set was unready.
        promo.Main_IASReady(true);  // a reset only runs on a set that has loaded
        press(s.press);
        EXPECT_EQ(resets, s.resets) << "after " << s.press;
    }
    promo.DebugLogTap = nullptr;
}

}  // namespace
}  // namespace game::test
