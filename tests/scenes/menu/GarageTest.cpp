// The garage: which cars are locked, browsing with wrap-around, the texts and buttons of a locked
// car, the car video reward unlocking at once, selecting, and the buy message.
#include <algorithm>
#include <vector>

#include "game/PersistentKeys.h"
#include "platform/core/Log.h"
#include "support/MenuFixture.h"

namespace game::test {
namespace {

// Walks through the garage the way a player does, by named button presses, and compares the menu's
// state, the widgets on show and the stored preferences. Coins and videos are seeded before the
// menu opens; a parameterised test then visits each car for several balances, and the later tests
// cover wrap-around, the video reward, selection, the timed buy message and a bad stored car.
// Browsing moves TempNo, which the checks use as the car on show, while CurrentCarNo is where the
// garage opens.
struct LockCase {
    int cash;
    int videos;
    std::vector<int> unlocked;
};
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.cash << " coins, " << c.videos << " videos";
}

class GarageLocks : public MenuFixture, public ::testing::WithParamInterface<LockCase> {};

// One pass over all the cars compares the rule itself, CarIsLocked, with the widgets that depend
// on it, so the two cannot drift apart unnoticed.
TEST_P(GarageLocks, a_car_unlocks_by_coins_or_by_videos_and_shows_so_in_the_garage) {
    const LockCase c = GetParam();
    open_menu([&](tp::PrefsStore& p) {
        p.set_int(keys::kCash, c.cash);
        p.set_int(keys::kTotoalWatchedVideos, c.videos);
    });
    press("MainMenuToGarage");
    for (int car = 0; car < MainMenu::kCarCount; ++car) {
        const bool open = std::find(c.unlocked.begin(), c.unlocked.end(), car) != c.unlocked.end();
        EXPECT_EQ(menu().CarIsLocked(car), !open) << "car " << car;
        // What the player sees with that car on show.
        ASSERT_EQ(menu().TempNo, car);
        EXPECT_EQ(shown("SelectCarBtn"), open) << "car " << car;
        EXPECT_EQ(shown("playBtn"), open) << "car " << car;
        EXPECT_EQ(shown("VideoADBar"), !open) << "car " << car;
        EXPECT_EQ(shown("IAS"), open) << "car " << car;
        // Car 0 has no buy button, so button b belongs to car b + 1: with car 3 locked and on
        // show, BuyBtns[2] alone is visible.
        for (int b = 0; b < MainMenu::kCarCount - 1; ++b)
            EXPECT_EQ(shown("BuyBtns[" + std::to_string(b) + "]"), !open && b == car - 1) << "car " << car;
        press("Next");
    }
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), c.cash) << "unlocking spends no coins";
}

// Coins and videos are not added together; each is held against its own step. With 6000 coins and
// 45 videos, the coins reach car 3, priced at 6000, and the videos reach car 4, so cars 0 to 4 are
// open. With 25 videos, car 2 is open but car 3, which needs 30, is not.
INSTANTIATE_TEST_SUITE_P(CoinsOrVideos, GarageLocks,
                         ::testing::Values(LockCase{0, 0, {0}},                        // fresh install
                                           LockCase{1999, 9, {0}},                     // just short of both
                                           LockCase{2000, 0, {0, 1}},                  // coins alone
                                           LockCase{0, 25, {0, 1, 2}},                 // videos alone
                                           LockCase{6000, 45, {0, 1, 2, 3, 4}},        // the better rule wins
                                           LockCase{12000, 0, {0, 1, 2, 3, 4, 5, 6}},  // all by coins
                                           LockCase{0, 60, {0, 1, 2, 3, 4, 5, 6}}));   // all by videos

TEST_F(MenuFixture, next_and_previous_wrap_and_show_exactly_one_car) {
    open_menu();
    press("MainMenuToGarage");
    press("Previous");
    EXPECT_EQ(menu().TempNo, 6);
    // The label counts from one, so index 6 reads 7/7.
    EXPECT_EQ(text("CarNoText"), "7/7");
    press("Next");
    EXPECT_EQ(menu().TempNo, 0);
    EXPECT_EQ(text("CarNoText"), "1/7");
    // Seven steps make a full circle back to car 0; the extra step after it moves to car 1, where
    // one dummy car may be visible.
    for (int i = 0; i < 7; ++i) press("Next");
    EXPECT_EQ(menu().TempNo, 0);
    press("Next");
    for (int car = 0; car < MainMenu::kCarCount; ++car)
        EXPECT_EQ(shown("DummyCars[" + std::to_string(car) + "]"), car == 1) << car;
}

TEST_F(MenuFixture, a_locked_car_shows_its_price_and_video_count_and_the_tenth_video_unlocks_it_at_once) {
    // One short of the ten videos that car 1 needs, so a single reward crosses the line.
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kTotoalWatchedVideos, 9); });
    press("MainMenuToGarage");
    press("Next");
    EXPECT_EQ(text("GarageDesText"), "Unlock this car with 2000           or buy");
    EXPECT_EQ(text("PriceVideosText"), "Watch 10 videos to unlock");
    EXPECT_EQ(text("TotalVodesWatched"), "9 /10");
    EXPECT_TRUE(shown("coinImage"));
    EXPECT_EQ(menu().noForVideo, 1);

    press("WatchVideoAdForFreeCar");
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, -1), 1);
    // The default of -1 tells a marker written as 0 from one that was not written at all.
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, -1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, -1), 0);

    menu().RewardForCar();  // what the reward dispatch calls once the video has been watched
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 10);
    EXPECT_EQ(text("GarageDesText"), "Hit select button.");
    EXPECT_TRUE(shown("SelectCarBtn"));
    EXPECT_FALSE(shown("VideoADBar"));
    EXPECT_FALSE(shown("coinImage"));
    EXPECT_FALSE(shown("BuyBtns[0]"));

    // Car 3 with ten videos stored: the count reads against its own step.
    press("Next");
    press("Next");
    // Videos are a running total that unlocking does not use up: the ten that opened car 1 also
    // count towards the 30 for car 3.
    EXPECT_EQ(text("TotalVodesWatched"), "10 /30");
    EXPECT_EQ(text("PriceVideosText"), "Watch 30 videos to unlock");
    EXPECT_EQ(text("GarageDesText"), "Unlock this car with 6000           or buy");
}

TEST_F(MenuFixture, select_writes_the_car_on_show_and_the_garage_reopens_on_its_first_car) {
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kCash, 9000); });
    press("MainMenuToGarage");
    for (int i = 0; i < 4; ++i) press("Next");
    // Leaves without selecting, so the four steps of browsing must be forgotten when the garage
    // opens again.
    press("GarageToMainMenu");
    press("MainMenuToGarage");
    EXPECT_EQ(menu().TempNo, menu().CurrentCarNo);
    EXPECT_EQ(text("CarNoText"), "1/7");
    press("Next");
    press("Next");
    press("SelectCarFn");
    // Two steps from car 0 give car 2, and the choice is stored under the player number.
    EXPECT_EQ(prefs().get_int(keys::kPlayerNo, -1), 2);
    EXPECT_EQ(text("GarageDesText"), "Car selected. Hit play button.");
}

TEST_F(MenuFixture, buy_shows_its_message_for_one_and_a_half_seconds_and_spends_nothing) {
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kCash, 500); });
    press("MainMenuToGarage");
    press("Next");
    press("BuyBtns[0]");
    // The message has its own label, GarageDesTexts; gText and the coin icon are hidden for as
    // long as it is up.
    EXPECT_EQ(text("GarageDesTexts"), "You don't have enough coins to buy this.");
    EXPECT_FALSE(shown("gText"));
    EXPECT_FALSE(shown("coinImage"));
    // The checks at 1.4 s and 1.6 s bracket the end of the message at 1.5 s.
    run(1.4);
    EXPECT_FALSE(shown("gText"));
    run(0.2);
    EXPECT_EQ(text("GarageDesTexts"), "");
    EXPECT_TRUE(shown("gText"));
    EXPECT_TRUE(shown("coinImage"));
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 500);
}

// The end of the message has to go by the car on show at that moment: restoring the icon as it was
// when buy was pressed would put it beside car 0, which has no price.
TEST_F(MenuFixture, the_end_of_a_buy_message_puts_no_coin_icon_beside_an_unlocked_cars_text) {
    open_menu();
    press("MainMenuToGarage");
    press("Next");
    press("BuyBtns[0]");
    press("Previous");  // back to car 0 before the message ends
    run(2.0);
    EXPECT_EQ(text("GarageDesText"), "Hit select button.");
    EXPECT_FALSE(shown("coinImage"));
    EXPECT_TRUE(shown("gText"));
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(MenuFixture, a_stored_first_car_outside_the_seven_opens_the_garage_on_car_0_with_a_log_line) {
    // The capture must exist before the menu opens, since the line is logged during opening.
    tp::LogCapture log;
    open_menu([](tp::PrefsStore& p) { p.set_int(keys::kCurrentSelectedCar, 9); });
    EXPECT_TRUE(log.contains("MainMenu: stored CurrentSelectedCar 9 is no car; the garage opens on car 0"));
    press("MainMenuToGarage");
    EXPECT_EQ(menu().TempNo, 0);
    EXPECT_EQ(text("CarNoText"), "1/7");
    // Stepping back to 6 shows that browsing starts from the corrected index and not from the
    // stored 9.
    press("Previous");
    EXPECT_EQ(menu().TempNo, 6);
}

}  // namespace
}  // namespace game::test
