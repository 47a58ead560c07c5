// Rewarded videos, rewarded interstitials and the reward dispatch into the loaded scene's controller.
#include "flow/FuelTank.h"
#include "flow/MainMenu.h"
#include "flow/carSelection.h"
#include "support/AdsFixture.h"

namespace tp::test {
namespace {

using game::AdmobManager;

// Drives AdmobManager with simulated adverts and checks the lines it logs, the slot it uses and
// the counters it changes. The usual path is to build a manager, run a second so the loads finish,
// write the reward markers, show an advert, report a reward through net() and step frames before
// checking. A grant depends on two pieces of shared state: the stored markers and the receiver
// registered with Rewards. Where lines are counted after a show, the log is cleared first so that
// start-up requests stay out of the count.
const std::string kRequestReward = "Request Reward";
std::string video_request(int slot) {
    return "<color=red>Rewarded Video Request: </color> " + std::to_string(slot);
}
std::string video_show(int slot) {
    return "<color=red>Rewarded Video Show: </color> " + std::to_string(slot);
}

class RewardedTest : public AdsFixture {
protected:
    // The menu scene's controller, as loaded: the reward receiver.
    game::MainMenu& menu_loaded() {
        // The frame lets the controller start. It also starts a manager made earlier in the test,
        // so loads may already be under way on return.
        auto& menu = make_component<game::MainMenu>("MainMenu");
        frames(1);
        return menu;
    }
    // Sets all three together, because a dispatch leaves them in place and an old value would
    // steer the next grant.
    void markers(int car, int fuel, int coins) { game::Rewards::of(engine).write_markers(car, fuel, coins); }
    // A counter that was never stored reads as 0, so a fresh test can expect an absolute 1.
    int videos() const { return prefs->get_int("TotoalWatchedVideos", 0); }
    int cash() const { return prefs->get_int("Cash", 0); }
};

TEST_F(RewardedTest, show_plays_the_first_loaded_slot_refills_it_at_once_and_a_second_call_finds_the_next) {
    auto& m = make_manager();
    run(1.0);
    auto first = m.rewardBasedVideo0;
    log.clear();
    m.ShowRewardBasedVideo();
    // No frame has run yet, so both the refill request and the show happen inside the call, the
    // request first.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{kRequestReward, video_request(0), video_show(0)}));
    EXPECT_NE(m.rewardBasedVideo0, first) << "a new advert loads into the slot while the shown one plays";
    EXPECT_EQ(live_manager().rewardBasedVideoNo, 0);
    frames(2);
    EXPECT_TRUE(log.contains("HandleRewardedAdOpening event received"));

    m.ShowRewardBasedVideo();
    // The show line is no proof of success: slot 1 is named here, yet its advert then fails to
    // show.
    EXPECT_EQ(log.lines().back(), video_show(1));
    frames(2);
    EXPECT_TRUE(log.contains("HandleRewardedAdFailedToShow event received with message: "))
        << "the first advert is still on screen";
}

TEST_F(RewardedTest, one_car_reward_in_the_menu_requests_the_slot_three_times_and_grants_once) {
    auto& m = make_manager();
    menu_loaded();
    run(1.0);
    markers(1, 0, 0);
    log.clear();
    m.ShowRewardBasedVideo();
    frames(1);
    net().grant_reward();
    net().grant_reward();  // the SDK reports the same reward twice
    frames(2);
    EXPECT_EQ(videos(), 1) << "one shown advert grants once";
    // Lines are matched whole, so the three "Request Reward" lines do not count as "Reward".
    EXPECT_EQ(log.count("Reward"), 1);
    // One of the three is written inside ShowRewardBasedVideo, as the test above pins; the other
    // two follow in the frames and grants after it.
    EXPECT_EQ(log.count(kRequestReward), 3);
    EXPECT_EQ(log.count(video_request(0)), 3);
    net().close_shown();
    frames(2);
    EXPECT_TRUE(log.contains("HandleRewardedAdClosed event received"));
    EXPECT_EQ(prefs->get_int("AdForCar", 0), 1) << "the dispatch leaves the markers";
}

TEST_F(RewardedTest, dispatch_table_by_loaded_scene_and_marker) {
    struct Case {
        const char* name;
        bool menu_loaded;
        int car, fuel, coins;
        int videos;       // TotoalWatchedVideos added
        int cash;         // coins added once the count-ups are over
        bool extra_fuel;  // the gameplay extra tank
    };
    // With car and fuel both 1 in gameplay, one video is added and the extra tank stays off, so
    // car wins. A coins marker adds 200 cash but no video.
    const Case cases[] = {
        {"menu car", 1, 1, 0, 0, 1, 0, false},
        {"menu coins", 1, 0, 0, 1, 0, 200, false},
        {"menu fuel is never granted", 1, 0, 1, 0, 0, 0, false},
        {"gameplay car", 0, 1, 0, 0, 1, 0, false},
        {"gameplay fuel", 0, 0, 1, 0, 1, 0, true},
        {"gameplay car before fuel", 0, 1, 1, 0, 1, 0, false},
        {"gameplay coins", 0, 0, 0, 1, 0, 200, false},
        {"no marker", 0, 0, 0, 0, 0, 0, false},
    };
    auto& m = make_manager();
    auto& menu = make_component<game::MainMenu>("MainMenu");
    // Both controllers stay alive through the whole table, so it is the registered receiver that
    // decides which one is rewarded.
    auto& gameplay = make_component<game::carSelection>("carSelection");
    run(1.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fuel row leaves this true, which would break the car before fuel row right after it.
        gameplay.fuel().ExtraFueling = false;
        game::Rewards& rewards = game::Rewards::of(engine);
        if (c.menu_loaded)
            rewards.register_receiver(menu);
        else
            rewards.register_receiver(gameplay);
        markers(c.car, c.fuel, c.coins);
        // Prefs carry over from row to row, so the expectations are differences and not totals.
        const int videos_before = videos(), cash_before = cash();
        // Calls the dispatch directly, with no rewarded advert shown, so a row tests only the
        // choice of reward.
        m.AllRewardsOnWatchingRewardedAds();
        // The gameplay coin count-up runs on game time, which stands still under the interstitial
        // the gameplay scene shows meanwhile: close it as a player would.
        for (int second = 0; second < 60; ++second) {
            run(1.0);
            net().close_shown();
        }
        EXPECT_EQ(videos() - videos_before, c.videos);
        EXPECT_EQ(cash() - cash_before, c.cash);
        EXPECT_EQ(gameplay.fuel().ExtraFueling, c.extra_fuel);
    }
}

TEST_F(RewardedTest, reward_after_its_scene_was_left_calls_no_controller) {
    auto& m = make_manager();
    auto& menu = menu_loaded();
    run(1.0);
    markers(1, 0, 0);
    m.ShowRewardBasedVideo();
    menu.game_object().destroy();  // the player leaves the menu while the video plays
    frames(1);
    // Proves the controller is really gone; with it still registered, the grant below would test
    // the ordinary menu path.
    ASSERT_EQ(game::MainMenu::of(engine), nullptr);
    net().grant_reward();
    frames(2);
    EXPECT_TRUE(log.contains("Reward for a car arrived after its scene was left; nothing granted"));
    EXPECT_TRUE(log.contains("Reward"));
    // The car marker is still 1 here, which adds one video when the menu is there to receive it.
    EXPECT_EQ(videos(), 0);
}

TEST_F(RewardedTest, load_failures_move_the_index_on_without_requesting) {
    struct Case {
        std::array<std::string, 3> ids;
        int index;
    };
    const Case cases[] = {
        {{"sim-rewarded-0", "", "sim-rewarded-2"}, 0},  // any first failure moves 2 to 0
        {{"", "", ""}, 2},                              // 2 -> 0 -> 1 -> 2
    };
    for (const auto& c : cases) {
        settings.ads.rewarded_ids = c.ids;
        auto& m = make_manager();
        run(1.0);
        EXPECT_EQ(live_manager().rewardBasedVideoNo, c.index);
        EXPECT_EQ(log.count(kRequestReward), 3) << "a failure requests nothing";
        EXPECT_TRUE(log.contains("HandleRewardedAdFailedToLoad event received with message: "));
        // The manager goes and the log is emptied before the next row, whose count of 3 would
        // otherwise include this row's requests.
        m.game_object().destroy();
        frames(1);
        log.clear();
    }
}

TEST_F(RewardedTest, without_internet_show_does_nothing_at_all) {
    auto& m = make_manager();
    run(1.0);
    // Switched off only after the loads had their second, so the silence below comes from the lost
    // connection and not from empty slots.
    device.internet_reachable = false;
    log.clear();
    const size_t requests = net().requests().size();
    m.ShowRewardBasedVideo();
    frames(2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(net().requests().size(), requests);
    EXPECT_EQ(net().shown(), nullptr);
}

TEST_F(RewardedTest, rewarded_interstitial_is_stored_at_the_index_of_completion_and_stands_in_for_videos) {
    settings.ads.rewarded_ids = {"", "", ""};
    auto& m = make_manager();
    menu_loaded();  // starts the manager too: the load for index 0 is under way
    // Moved from 0 to 1 while the load is pending: the advert then lands in slot 1 and slot 0
    // stays null, so the slot is picked on completion.
    live_manager().rewardInterBasedVideoNo = 1;
    run(1.0);
    EXPECT_EQ(m.rewardedInterstitialAd0, nullptr);
    ASSERT_NE(m.rewardedInterstitialAd1, nullptr);

    markers(1, 0, 0);
    log.clear();
    m.ShowRewardBasedVideo();
    frames(2);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad has presented."));
    EXPECT_TRUE(log.contains("Rewarded interstitial ad has received a paid event."));
    net().grant_reward();
    net().grant_reward();  // reported twice: granted once
    frames(2);
    EXPECT_EQ(videos(), 1);
    EXPECT_EQ(log.count(kRequestReward), 1) << "only the reward operation's own request";
    // A rewarded video logs this line on its grant; the interstitial path grants the same reward
    // without it.
    EXPECT_FALSE(log.contains("Reward"));
    net().close_shown();
    frames(2);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad has dismissed presentation."));

    // Still in its slot after the show; showing it again fails, moves the index on and asks afresh.
    const size_t ri_requests = units(AdFormat::RewardedInterstitial).size();
    // The index is still 1, so this call meets the used advert. The failure takes it to 2 and adds
    // one request to the count taken just before.
    m.ShowRewardedInterstitialAd();
    frames(2);
    EXPECT_TRUE(log.contains("Rewarded interstitial ad has failed to present."));
    EXPECT_EQ(live_manager().rewardInterBasedVideoNo, 2);
    EXPECT_EQ(units(AdFormat::RewardedInterstitial).size(), ri_requests + 1);
}

TEST_F(RewardedTest, with_nothing_to_show_a_rewarded_interstitial_load_starts_and_nothing_else) {
    // Both kinds must have nothing loaded, or an interstitial would stand in for the video as in
    // the test above.
    settings.ads.rewarded_ids = {"", "", ""};
    settings.ads.rewarded_interstitial_ids = {"", "", ""};
    auto& m = make_manager();
    run(1.0);
    EXPECT_EQ(m.rewardedInterstitialAd0, nullptr) << "a failed load is silent and stores nothing";
    log.clear();
    const size_t requests = net().requests().size();
    m.ShowRewardBasedVideo();
    EXPECT_TRUE(log.lines().empty());
    // Fatal on purpose, since back() on an empty list is undefined.
    ASSERT_EQ(net().requests().size(), requests + 1);
    EXPECT_EQ(net().requests().back().format, AdFormat::RewardedInterstitial);
    EXPECT_EQ(net().shown(), nullptr);
    EXPECT_FALSE(m.IsVideoAdReady0() || m.IsVideoAdReady1() || m.IsVideoAdReady2());
}

}  // namespace
}  // namespace tp::test
