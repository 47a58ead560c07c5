// The advert manager's start-up, its interstitial slots and timed routine, and its banner slots.
#include <thread>

#include "flow/MainMenu.h"
#include "flow/carSelection.h"
#include "support/AdsFixture.h"

namespace tp::test {
namespace {

using game::AdmobManager;

// Adds stand-alone menu and gameplay controllers to the fixture. Their panels start inactive, so a
// panel found active later was switched on by the manager's routine.
class AdmobManagerTest : public AdsFixture {
protected:
    // The loaded scene's controllers as the routine and the dispatch find them, with their panels.
    void make_controllers() {
        auto& menu = make_component<game::MainMenu>("MainMenu");
        menu.loading_advert_panel = &engine.scenes().persistent().create_object("menu_loading_advert_panel");
        menu.loading_advert_panel->set_active(false);
        auto& gameplay = make_component<game::carSelection>("carSelection");
        gameplay.loading_advert_panel =
            &engine.scenes().persistent().create_object("gameplay_loading_advert_panel");
        gameplay.loading_advert_panel->set_active(false);
    }
};

// Log prefixes of the interstitial slots; the slot number follows, so kRequest + "1" is the
// request for slot 1.
const std::string kRequest = "<color=red>Request: </color> ";
const std::string kShow = "<color=red>Show: </color> ";

TEST_F(AdmobManagerTest, start_up_requests_interstitials_then_rewarded_then_one_rewarded_interstitial) {
    make_manager();
    frames(1);
    const std::vector<std::string> expected = {
        kRequest + "0",
        kRequest + "1",
        kRequest + "2",
        "Request Reward",
        "<color=red>Rewarded Video Request: </color> 0",
        "Request Reward",
        "<color=red>Rewarded Video Request: </color> 1",
        "Request Reward",
        "<color=red>Rewarded Video Request: </color> 2",
    };
    // The whole log is compared, so order counts and one extra line fails. The rewarded
    // interstitial leaves no line here and is checked through the network's requests below.
    EXPECT_EQ(log.lines(), expected);
    // After start-up each index rests on the last slot requested, which later decides the slot
    // that ShowInterstitial requests when nothing is loaded.
    EXPECT_EQ(live_manager().intersNo, 2);
    EXPECT_EQ(live_manager().rewardBasedVideoNo, 2);
    EXPECT_EQ(units(AdFormat::RewardedInterstitial), std::vector<std::string>{"sim-rewarded-interstitial-0"});
    run(1.0);
    EXPECT_EQ(log.count("HandleInterstitialLoaded event received"), 3);
    EXPECT_EQ(log.count("HandleRewardedAdLoaded event received"), 3);
}

TEST_F(AdmobManagerTest, npa_extra_and_start_up_banner_follow_the_stored_consent) {
    struct Case {
        std::optional<int> npa, yes_callpref;
        bool load_banner_in_start;
        std::string extra;
        bool banner;
    };
    // The order matters: preferences carry over from case to case, so the first-run case, which
    // needs both keys absent, has to come before those that set them.
    const Case cases[] = {
        {{}, {}, true, "1", false},  // first run: no consent yet, no banner
        {0, 1, false, "0", false},   // consent given, but the manager is set not to
        {0, 1, true, "0", true},
        {1, 1, true, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "npa " << c.npa.value_or(-1) << " yesCallpref " << c.yes_callpref.value_or(-1)
                     << " loadBannerInStart " << c.load_banner_in_start);
        if (c.npa) prefs->set_int("npa", *c.npa);
        if (c.yes_callpref) prefs->set_int("yesCallpref", *c.yes_callpref);
        settings.ads.load_banner_in_start = c.load_banner_in_start;
        // The network keeps the requests of earlier cases too; counting from here on looks at this
        // case's manager alone.
        const size_t before = net().requests().size();
        auto& m = make_manager();
        frames(1);
        int banners = 0;
        for (size_t i = before; i < net().requests().size(); ++i) {
            const auto& r = net().requests()[i];
            banners += r.format == AdFormat::Banner;
            if (r.format == AdFormat::RewardedInterstitial) {
                // The rewarded interstitial is requested without the npa extra, unlike the other
                // formats.
                EXPECT_TRUE(r.extras.empty());
            } else {
                EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", c.extra}}));
            }
        }
        EXPECT_EQ(banners, c.banner ? 1 : 0);
        // The manager must be gone before the next round, or the next one made would count as a
        // copy and remove itself.
        m.game_object().destroy();
        frames(1);
    }
}

TEST_F(AdmobManagerTest, a_second_manager_removes_itself_and_the_first_keeps_its_slots) {
    auto& first = make_manager();
    frames(1);
    auto slot1 = first.interstitial1;
    auto& second = make_manager();
    // Gives the copy time to remove itself; its start would have logged the request for slot 0 a
    // second time.
    frames(2);
    EXPECT_EQ(AdmobManager::of(engine), &first);
    EXPECT_EQ(engine.scenes().persistent().find("AdmobManager"), &first.game_object());
    EXPECT_EQ(log.count(kRequest + "0"), 1) << "the copy never started";
    EXPECT_EQ(first.interstitial1, slot1);
    EXPECT_EQ(live_manager().intersNo, 2);
    (void)second;
}

TEST_F(AdmobManagerTest, show_takes_the_first_loaded_slot_and_a_call_during_the_routine_takes_the_next) {
    settings.ads.interstitial_ids[0] = "";  // slot 0 never loads
    make_controllers();
    auto& m = make_manager();
    run(1.0);
    // The routine finds the loaded scene's panel through the registered receiver, so having made
    // the controllers is not enough.
    game::Rewards::of(engine).register_receiver(*game::MainMenu::of(engine));  // the menu is loaded
    EXPECT_EQ(log.count("HandleInterstitialFailedToLoad event received with message: "), 1);
    ASSERT_FALSE(m.interstitial0->is_loaded());

    log.clear();
    m.ShowInterstitial();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Interstitial", kShow + "1"}));
    // The advert appears 2 s after the call, so at 2.5 s slot 1 is showing while its routine still
    // has the panel to hide and the slot to reload.
    run(2.5);  // slot 1 is on screen now, so no longer loaded
    EXPECT_EQ(net().shown()->unit_id, "sim-interstitial-1");
    m.ShowInterstitial();
    EXPECT_EQ(log.lines().back(), kShow + "2");
    // The network's events reach the log on a later frame, not inside the call that causes them.
    frames(2);
    EXPECT_TRUE(log.contains("HandleInterstitialOpened event received"));
    net().close_shown();
    frames(2);
    EXPECT_TRUE(log.contains("HandleInterstitialClosed event received"));
}

TEST_F(AdmobManagerTest, show_with_nothing_loaded_requests_only_the_slot_of_the_index_and_shows_no_panel) {
    // With no fill each start-up request fails, which leaves all three slots unloaded and intersNo
    // at 2; hence the single request for slot 2 below.
    settings.ad_network.fill = false;
    make_controllers();
    auto& m = make_manager();
    run(1.0);
    game::Rewards::of(engine).register_receiver(*game::MainMenu::of(engine));  // the menu is loaded
    log.clear();
    m.ShowInterstitial();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Interstitial", kRequest + "2"}));
    EXPECT_FALSE(game::MainMenu::of(engine)->loading_advert_panel->active_self());
    // Longer than the 5 s the routine takes from panel to reload, so a routine started by mistake
    // would have shown itself.
    run(6.0);
    EXPECT_FALSE(game::MainMenu::of(engine)->loading_advert_panel->active_self());
    EXPECT_EQ(net().shown(), nullptr);
}

// Each check sits 0.05 s to either side of an event. Counted from the call, the advert is due at 2
// s (checked at 1.95 and 2.05), the panel's hiding at 3 s (2.95 and 3.05) and the reload at 5 s
// (4.95 and 5.05).
TEST_F(AdmobManagerTest,
       routine_shows_the_loaded_scenes_panel_around_the_advert_on_real_time_at_time_scale_0) {
    make_controllers();
    auto& m = make_manager();
    run(1.0);
    struct Case {
        game::RewardReceiver* loaded;
        GameObject* panel;
        GameObject* other;
    };
    GameObject* menu_panel = game::MainMenu::of(engine)->loading_advert_panel;
    GameObject* gameplay_panel = game::carSelection::of(engine)->loading_advert_panel;
    const Case cases[] = {{game::MainMenu::of(engine), menu_panel, gameplay_panel},
                          {game::carSelection::of(engine), gameplay_panel, menu_panel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel->name);
        // Registering the receiver decides which panel the routine uses; the other controller
        // exists as well, and its panel must stay hidden.
        game::Rewards::of(engine).register_receiver(*c.loaded);
        engine.time().time_scale = 0.0f;
        const std::string reload = kRequest + "0";
        // The log is not cleared between cases and already holds the start-up request, so the
        // reload is measured as a difference.
        const int reloads = log.count(reload);
        const double game_time = engine.time().time;
        m.ShowInterstitial();
        EXPECT_TRUE(c.panel->active_self());
        run(1.95);
        EXPECT_EQ(net().shown(), nullptr) << "the advert comes 2 s after the panel";
        run(0.1);
        ASSERT_NE(net().shown(), nullptr);
        EXPECT_TRUE(c.panel->active_self());
        run(0.9);
        EXPECT_TRUE(c.panel->active_self());
        run(0.1);
        EXPECT_FALSE(c.panel->active_self()) << "hidden beneath the advert 1 s after the show";
        EXPECT_EQ(log.count(reload), reloads);
        run(1.9);
        EXPECT_EQ(log.count(reload), reloads);
        run(0.1);
        EXPECT_EQ(log.count(reload), reloads + 1) << "slot reloaded 3 s after the show, advert still open";
        EXPECT_EQ(live_manager().intersNo, 0);
        EXPECT_FALSE(c.other->active_self());
        EXPECT_EQ(engine.time().time, game_time) << "game time held";
        net().close_shown();
        // Lets the reloaded slot 0 finish loading, so that the second case takes slot 0 again and
        // expects the same log line.
        run(1.0);
    }
}

TEST_F(AdmobManagerTest, banner_failures_cycle_through_the_three_slots_destroying_each_old_view_first) {
    settings.ad_network.fill = false;
    auto& m = make_manager();
    frames(1);
    m.RequestBanner();
    // Keeps hold of the first view, because the slot will point to a new one when the cycle comes
    // round.
    auto first_view = m.bannerView0;
    // Failures fall at about 0.5, 1.0 and 1.5 s, and each requests the next slot: 0, 1, 2 and then
    // 0 again, four requests in all.
    run(1.6);  // three failures, half a second apart
    EXPECT_EQ(log.count("HandleFailedToReceiveAd event received with message: "), 3);
    auto requested = units(AdFormat::Banner);
    // Cuts off later requests; a shorter list would be padded with empty ids and fail the
    // comparison.
    requested.resize(4);
    EXPECT_EQ(requested,
              (std::vector<std::string>{"sim-banner-0", "sim-banner-1", "sim-banner-2", "sim-banner-0"}));
    EXPECT_EQ(net().phase_of(*first_view), AdPhase::Destroyed);
    EXPECT_NE(m.bannerView0, first_view);
    EXPECT_EQ(net().phase_of(*m.bannerView1), AdPhase::Failed) << "other slots keep their failed views";

    // The view requested last is still waiting for its answer. One second leaves room for that
    // answer and, should it be another failure, for the next slot's.
    net().set_fill(true);
    run(1.0);
    EXPECT_TRUE(log.contains("HandleAdLoaded event received "));
    EXPECT_EQ(net().visible_banners().size(), 1u);
}

TEST_F(AdmobManagerTest, banner_tap_reports_from_the_sdk_thread_are_logged_on_the_main_thread) {
    auto& m = make_manager();
    frames(1);
    m.RequestBanner();
    run(1.0);
    // Captures its own copy of the view handle, so the thread does not read the manager's slot
    // while it runs.
    std::thread sdk_side([view = m.bannerView0] {
        view->report_opening();  // the player tapped the banner
        view->report_closed();
    });
    sdk_side.join();
    // Both reports are complete after the join, yet nothing is logged until the main thread runs a
    // frame; the order opened, closed must survive the hand-over.
    EXPECT_FALSE(log.contains("HandleAdOpened event received"));
    frames(1);
    EXPECT_EQ(lines_from("HandleAdOpened event received"),
              (std::vector<std::string>{"HandleAdOpened event received", "HandleAdClosed event received"}));
}

TEST_F(AdmobManagerTest, show_hide_destroy_take_the_first_slot_with_a_view_and_do_nothing_without_one) {
    auto& m = make_manager();
    frames(1);
    m.ShowBannerAd();
    m.DestroyBannerAd();
    log.clear();
    m.HideBannerAd();
    // The line is logged even though no slot holds a view.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Banner Hidden"});

    // Puts the view into slot 1 with slot 0 empty, so the calls below have to pass over the empty
    // slot to find it.
    live_manager().bannerNo = 1;
    m.RequestBanner();
    run(1.0);
    m.HideBannerAd();
    EXPECT_EQ(net().phase_of(*m.bannerView1), AdPhase::Hidden);
    m.ShowBannerAd();
    m.DestroyBannerAd();
    // The slot still holds the destroyed view, so this second call and the show after it reach
    // that view and must leave it Destroyed.
    m.DestroyBannerAd();
    m.ShowBannerAd();  // on a destroyed view: harmless
    EXPECT_EQ(net().phase_of(*m.bannerView1), AdPhase::Destroyed);
    EXPECT_TRUE(net().visible_banners().empty());
}

TEST_F(AdmobManagerTest, banner_sizes_positions_and_unit_ids_per_request_variant) {
    settings.ads.test_ads = true;
    settings.ads.banner_size = static_cast<int>(game::BannerAdSizes::LargeBanner_320x100);
    settings.ads.banner_position = "bottom";
    auto& m = make_manager();
    frames(1);
    m.RequestBanner();
    // bannerNo selects the slot to fill; setting it by hand gives each request variant a slot of
    // its own.
    live_manager().bannerNo = 1;
    // Fractions are cut towards zero, not rounded or floored: 468.9 becomes 468, 60.7 becomes 60,
    // 10.9 becomes 10 and -3.7 becomes -3.
    m.RequestBanner(glm::vec2{468.9f, 60.7f}, glm::vec2{10.9f, -3.7f});
    live_manager().bannerNo = 2;
    m.RequestBanner(AdSize::leaderboard(), AdPosition::TopLeft, true);
    run(1.0);
    // Hide hides the first slot holding a view, which here is slot 0, not the new banner.
    EXPECT_EQ(net().phase_of(*m.bannerView0), AdPhase::Hidden);
    // Brings slot 0 back, so that all three banners are visible and can be compared in slot order.
    m.ShowBannerAd();
    const auto banners = net().visible_banners();
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[0].size, (AdSize{320, 100})) << "LargeBanner_320x100 goes as a 320x100 custom size";
    EXPECT_EQ(banners[0].position, AdPosition::Bottom);
    EXPECT_EQ(banners[0].unit_id, AdmobManager::kTestBannerId);
    EXPECT_EQ(banners[1].size, (AdSize{468, 60}));
    EXPECT_EQ(banners[1].position, AdPosition::Custom);
    EXPECT_EQ(banners[1].x, 10);
    EXPECT_EQ(banners[1].y, -3);
    EXPECT_EQ(banners[1].unit_id, "sim-banner-1") << "the custom request always uses the configured id";
    EXPECT_EQ(banners[2].size, AdSize::leaderboard());
    EXPECT_EQ(banners[2].position, AdPosition::TopLeft);
    // Test adverts replace the unit ids of interstitials and rewarded videos, while the rewarded
    // interstitial keeps its configured id.
    EXPECT_EQ(units(AdFormat::Interstitial)[0], AdmobManager::kTestInterstitialId);
    EXPECT_EQ(units(AdFormat::Rewarded)[0], AdmobManager::kTestRewardedId);
    EXPECT_EQ(units(AdFormat::RewardedInterstitial)[0], "sim-rewarded-interstitial-0");
}

TEST_F(AdmobManagerTest, answers_to_loads_in_flight_reach_no_handler_once_the_manager_is_destroyed) {
    auto& m = make_manager();
    frames(1);  // start: three interstitials, three rewarded videos and a rewarded interstitial loading
    // Destroyed after one frame, with the loads still unanswered; waiting longer would let the
    // handlers run while the manager is alive.
    m.game_object().destroy();
    frames(1);
    // A new object may take the freed slot and address; the old handlers must still not fire.
    make_component<game::MainMenu>("MainMenu");
    log.clear();
    run(1.0);  // past the latency: every answer arrives
    EXPECT_EQ(log.count("HandleInterstitialLoaded event received"), 0);
    EXPECT_EQ(log.count("HandleRewardedAdLoaded event received"), 0);
    EXPECT_EQ(AdmobManager::of(engine), nullptr);
}

}  // namespace
}  // namespace tp::test
