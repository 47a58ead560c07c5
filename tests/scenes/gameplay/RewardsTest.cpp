// The gameplay controller's car panel and unlock level, video offers and their markers, the car and
// coin rewards, and the coin count-ups.
#include <optional>

#include "support/GameplayFixture.h"

#include "game/Coins.h"
#include "game/PersistentKeys.h"
#include "platform/audio/AudioSource.h"

namespace game::test {
namespace {

// Checks how coins and watched videos turn into open cars, and how rewards and pickups reach the
// stored coin total. Each test seeds the preferences before the city opens, then presses buttons
// or calls the controller behind `cs()` directly, and compares the store, the controller's fields
// and the widgets. Coin gains are counted up over many frames, so those tests advance time and
// look at the total on the way as well as at the end. Stored values are often read with a default
// that differs from the expected one, so a key that was not written fails the check.
struct LockCase {
    std::optional<int> cash;  // unset: the store has no "Cash"
    int videos;
    std::optional<int> unlock_before;
    int level;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter when a
// case fails.
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << (c.cash ? std::to_string(*c.cash) : std::string("no")) << " coins, " << c.videos << " videos";
    if (c.unlock_before) *os << ", level " << *c.unlock_before << " before";
}

class Rewards : public GameplayFixture {};

class Locking : public GameplayFixture, public ::testing::WithParamInterface<LockCase> {};

// The level is the highest open car: at level 4 the overlays of cars 0 to 4 are off and those from
// car 5 on are active. The stored level and the controller's PlayerUnlocked have to agree.
TEST_P(Locking, unlock_level_and_lock_overlays_follow_coins_and_videos) {
    const LockCase& c = GetParam();
    open_gameplay([&c](tp::PrefsStore& p) {
        if (c.cash) p.set_int(keys::kCash, *c.cash);
        p.set_int(keys::kTotoalWatchedVideos, c.videos);
        if (c.unlock_before) p.set_int(keys::kPlayerUnlock, *c.unlock_before);
    });
    cs().Locking();
    EXPECT_EQ(prefs().get_int(keys::kPlayerUnlock, -1), c.level);
    EXPECT_EQ(cs().PlayerUnlocked, c.level);
    for (int i = 0; i < carSelection::kCarCount; ++i)
        EXPECT_EQ(cs().Locks[static_cast<size_t>(i)]->active_self(), i > c.level) << "car " << i;
}

// Rows pair up around the edges of the rules. Fifteen videos give level 1, which survives having
// under 50 coins, while twenty give level 2, which the same shortage throws back to 0. Coins and
// videos are alternative routes: 100 coins with 45 videos reach level 4 on the videos.
INSTANTIATE_TEST_SUITE_P(Table, Locking,
                         ::testing::Values(LockCase{std::nullopt, 15, std::nullopt, 1},  // read as 10 coins
                                           LockCase{std::nullopt, 20, std::nullopt, 0},  // level 2, then < 50 coins
                                           LockCase{600, 0, std::nullopt, 1},
                                           LockCase{1499, 0, std::nullopt, 2},
                                           LockCase{3000, 0, std::nullopt, 6},
                                           LockCase{100, 45, std::nullopt, 4},
                                           LockCase{100, 5, 4, 4},   // no row: keeps the stored level
                                           LockCase{49, 0, 3, 0},    // too few coins: back to 0
                                           LockCase{49, 0, 1, 1}));  // ...unless it was 1

TEST_F(Rewards, car_reward_updates_the_open_car_panel_at_once) {
    open_and_drive([](tp::PrefsStore& p) {
        // At least 50 coins are needed here; with fewer, the level earned by the thirtieth video
        // would fall back to 0 and car 3 would stay locked.
        p.set_int(keys::kCash, 100);
        p.set_int(keys::kTotoalWatchedVideos, 29);
    });
    press("Show(CarSelection)");
    press("OpenStats(3)");
    EXPECT_FLOAT_EQ(time_scale(), 0.0f);
    EXPECT_FLOAT_EQ(engine().listener_volume, 0.0f);
    EXPECT_TRUE(shown("CarStats[3]"));
    ASSERT_TRUE(shown("VideoADBar"));
    EXPECT_EQ(text("PriceVideosText"), "30");
    EXPECT_EQ(text("TotalVodesWatched"), "29 /30");
    EXPECT_NEAR(fill("VideosFillImg"), 29.0f / 30.0f, 1e-5f);
    EXPECT_TRUE(object("Locks[3]").active_self());

    // Called with the panel still open: the count, bar and overlay must change without closing and
    // reopening it. Car 4 staying locked shows that one video opens one step.
    cs().RewardForCar();
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 30);
    EXPECT_EQ(text("TotalVodesWatched"), "30 /30");
    EXPECT_NEAR(fill("VideosFillImg"), 1.0f, 1e-5f);
    EXPECT_FALSE(object("Locks[3]").active_self());
    EXPECT_TRUE(object("Locks[4]").active_self());

    press("CloseStatsPanel");
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(shown("CarStatPanel"));
}

// With no locked car opened there is no video target to measure against, so the total goes up by
// one while the bar stays at 0.
TEST_F(Rewards, car_reward_before_any_locked_car_was_opened_counts_the_video_and_leaves_the_bar) {
    open_and_drive();
    cs().RewardForCar();
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 1);
    EXPECT_FLOAT_EQ(fill("VideosFillImg"), 0.0f);
}

TEST_F(Rewards, select_player_drives_the_chosen_car_from_the_start_point) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 3000); });
    // Moves the old car off first, so that the distance check below can tell the start point from
    // the place where the previous car was left.
    body().transform().set_position({40, 1, 40});
    press("Show(CarSelection)");
    press("OpenStats(5)");
    press("SelectPlayer(5)");
    EXPECT_EQ(prefs().get_int(keys::kPlayerNo, 0), 5);
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    EXPECT_FALSE(shown("PlayerPrefabs[0]"));
    ASSERT_TRUE(shown("PlayerPrefabs[5]"));
    EXPECT_EQ(cs().Player, cs().PlayerPrefabs[5]);
    // The controller keeps its own siren reference, which has to follow the change of car.
    EXPECT_EQ(cs().policeSirens, switcher().policeSirens);
    const glm::vec3 start = object("PosForCity").transform().position();
    EXPECT_LT(glm::distance(cs().Player->transform().position(), start), 1.0f);
    EXPECT_FALSE(shown("CarSelection"));
}

TEST_F(Rewards, a_car_driven_again_starts_from_a_standstill) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 3000); });
    engine().input().set_axis("Vertical", 1.0f);
    run(3);
    // The gas is released before the switch, since a held axis would speed the car up again and
    // blur the standstill check.
    engine().input().set_axis("Vertical", 0.0f);
    ASSERT_GT(switcher().speed(), 20.0f);
    // Goes away to car 2 and back, so the speed read afterwards belongs to the same car that was
    // moving.
    cs().SelectPlayer(2);
    cs().SelectPlayer(0);
    frames(1);
    EXPECT_LT(switcher().speed(), 1.0f);
}

// The panel of a locked car can still be opened; the refusal comes at SelectPlayer, which must
// leave both the stored number and the current car alone.
TEST_F(Rewards, a_locked_car_cannot_be_driven_from_the_car_panel) {
    open_and_drive();  // no coins, no videos: only car 0
    press("Show(CarSelection)");
    press("OpenStats(4)");
    press("SelectPlayer(4)");
    EXPECT_EQ(prefs().get_int(keys::kPlayerNo, 0), 0);
    EXPECT_EQ(cs().Player, cs().PlayerPrefabs[0]);
}

TEST_F(Rewards, video_offers_write_their_markers_and_closing_clears_car_and_fuel_only) {
    open_and_drive();
    press("OpenVideoPanelFuel");
    EXPECT_FLOAT_EQ(time_scale(), 0.0f);
    EXPECT_EQ(text("VideoAdFor"), "Watch a video advert to get 2X free fuel.");
    EXPECT_TRUE(shown("WatchAdBtn"));
    press("WatchAdBtn");
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, 0), 1);
    // The default is 1 where 0 is expected, so this passes only if the offer really wrote the 0.
    // The markers are exclusive: each new offer sets its own and clears the one before.
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, 1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, 1), 0);

    cs().RewardCoins();
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, 0), 1);
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, 1), 0);
    cs().WatchVideoAdForFreeCar();
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, 0), 1);
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, 1), 0);
    // The car offer has just cleared the coin marker, so it is set by hand to give closing the
    // panel something to leave in place.
    prefs().set_int(keys::kAdForCoins, 1);

    press("CloseVideoPanel");
    EXPECT_FALSE(shown("VideoADPanel"));
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
    EXPECT_EQ(prefs().get_int(keys::kAdForCar, 1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForFuel, 1), 0);
    EXPECT_EQ(prefs().get_int(keys::kAdForCoins, 0), 1);

    // Unlike the fuel offer, this one shows its text without the watch button and without stopping
    // time.
    cs().OpenVideoPanelCar();
    EXPECT_EQ(text("VideoAdFor"), "Watch a video advert to unlock car.");
    EXPECT_FALSE(shown("WatchAdBtn"));
    EXPECT_FLOAT_EQ(time_scale(), 1.0f);
}

// The count-ups each keep their own counter: overlapping gains add up in full.
TEST_F(Rewards, every_coin_reward_adds_exactly_200_even_two_close_together) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 7); });
    cs().RewardedcOINS();
    run(0.35);
    EXPECT_TRUE(shown("coinGet2"));
    EXPECT_FALSE(shown("coinGet3"));
    run(0.3);
    EXPECT_TRUE(shown("coinGet3"));
    cs().RewardedcOINS();  // the second reward starts while the first counts
    int last = prefs().get_int(keys::kCash, 0);
    // Steps frame by frame because a count-up that wrote back a total from its own start would
    // make the stored coins dip for a moment, which a check at the end could miss.
    for (int f = 0; f < 600; ++f) {
        app_->step();
        const int now = prefs().get_int(keys::kCash, 0);
        EXPECT_GE(now, last);
        EXPECT_EQ(text("cashCounter"), std::to_string(now));
        last = now;
    }
    // Two rewards of 200 on top of the 7 seeded coins make 407.
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 7 + 2 * carSelection::kCoinRewardCoins);
    EXPECT_EQ(prefs().get_int(keys::kTotoalWatchedVideos, 0), 0) << "coin videos do not count";
    EXPECT_FALSE(shown("coinGet2"));
    EXPECT_FALSE(shown("coinGet3"));
}

TEST_F(Rewards, every_coin_pickup_adds_exactly_25_even_two_picked_up_close_together) {
    open_and_drive();
    tp::GameObject& first = object("Coin0");
    tp::GameObject& second = object("Coin1");
    ASSERT_EQ(first.tag, "Coin");
    // The trigger is raised directly, so the test does not depend on steering the car into the
    // coin.
    switcher().on_trigger_enter(first);
    EXPECT_FALSE(first.active_self()) << "a picked-up coin is gone for the rest of the drive";
    EXPECT_EQ(cs().source->one_shots_played(), 1u);
    run(0.9);  // the first count-up is under way
    const int midway = prefs().get_int(keys::kCash, 0);
    // A total strictly between 0 and 25 proves that the first count-up is still running when the
    // second coin is taken.
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, ControlsSwitcher::kCoinsPerPickup);
    switcher().on_trigger_enter(second);
    run(4);
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 2 * ControlsSwitcher::kCoinsPerPickup);
    EXPECT_EQ(text("cashCounter"), "50");
}

// Home in the middle of a count-up: the coins still to count are added when the city goes.
TEST_F(Rewards, leaving_the_city_during_coin_count_ups_loses_no_coin) {
    open_and_drive([](tp::PrefsStore& p) { p.set_int(keys::kCash, 7); });
    cs().RewardedcOINS();
    switcher().on_trigger_enter(object("Coin0"));
    run(1.0);  // both under way, neither done
    // Guards the premise: a total below 207 means that part of the 225 coins gained is still to be
    // counted when Home is called.
    ASSERT_LT(prefs().get_int(keys::kCash, 0), 7 + carSelection::kCoinRewardCoins);
    cs().Home();
    run(0.5);
    ASSERT_EQ(active_scene(), 1);
    // The sum is 7 + 200 + 25 = 232, and a debt of 0 below shows that the remainder was paid out
    // once and not left waiting.
    EXPECT_EQ(prefs().get_int(keys::kCash, 0), 7 + carSelection::kCoinRewardCoins + ControlsSwitcher::kCoinsPerPickup);
    EXPECT_EQ(Coins::of(engine()).owed(), 0);
}

}  // namespace
}  // namespace game::test
