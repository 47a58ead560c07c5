// The simulated ad network: loads answered on virtual time through the main-thread queue, fill and
// unit-id failures, expiry, the overlay of a shown advert and its reward countdown.
#include <atomic>
#include <thread>

#include "platform/ui/Widgets.h"
#include "support/SdkFixture.h"

namespace tp::test {
namespace {

using SimulatedAdNetworkTest = SdkFixture;

// Every case makes an advert of its own, so its counters start at zero and no earlier answer can
// reach them. Either handler may be the one that answers, and both are watched in every case.
TEST_F(SimulatedAdNetworkTest, load_answers_after_the_latency_on_virtual_time_fill_and_unit_decide) {
    struct Case {
        std::string unit;
        bool fill;
        bool loads;
        std::string error;
    };
    const Case cases[] = {
        {"sim-interstitial-0", true, true, ""},
        {"", true, false, "Invalid request: the ad unit id is empty"},
        {"sim-interstitial-0", false, false, "No fill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit + (c.fill ? " fill" : " no fill"));
        net().set_fill(c.fill);
        net().set_latency(0.5);
        auto ad = net().create_interstitial(c.unit);
        int loaded = 0;
        std::vector<std::string> errors;
        ad->on_ad_loaded.subscribe([&] { ++loaded; });
        ad->on_ad_failed_to_load.subscribe([&](const AdError& e) { errors.push_back(e.message); });
        ad->load({});
        // The phase is Loading even for the empty unit id and for no fill: a request bound to fail
        // is still answered later, through the event, and not from inside load().
        EXPECT_EQ(net().phase_of(*ad), AdPhase::Loading);
        // With a latency of 0.5 s, 0.45 s is still too early and the further 0.1 s brings the
        // total to 0.55 s, just past it. Loaded and failed are summed so that an early answer of
        // either kind is caught.
        run(0.45);
        EXPECT_EQ(loaded + errors.size(), 0u) << "answered before the latency";
        run(0.1);
        EXPECT_EQ(loaded, c.loads ? 1 : 0);
        EXPECT_EQ(ad->is_loaded(), c.loads);
        EXPECT_EQ(errors, c.loads ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    }
}

// Time is not advanced before the checks, so a request is recorded when it is made and not when it
// is answered. Both ways of asking, load() on an advert object and the network's own
// load_app_open, end up in the same list, in call order.
TEST_F(SimulatedAdNetworkTest, every_request_is_recorded_with_its_extras) {
    auto ad = net().create_rewarded("sim-rewarded-1");
    ad->load(AdRequest{{{"npa", "0"}}});
    net().load_app_open("sim-app-open-0", ScreenOrientation::Landscape, {}, {});
    ASSERT_EQ(net().requests().size(), 2u);
    EXPECT_EQ(net().requests()[0].format, AdFormat::Rewarded);
    EXPECT_EQ(net().requests()[0].extras.at("npa"), "0");
    EXPECT_TRUE(net().requests()[1].extras.empty());
}

TEST_F(SimulatedAdNetworkTest, reports_from_another_thread_reach_handlers_only_on_the_main_thread) {
    const auto main_id = std::this_thread::get_id();
    auto banner = net().create_banner("sim-banner-0", AdSize::banner(), AdPosition::Top);
    auto ad = net().create_interstitial("sim-interstitial-0");
    // Atomic because a report delivered on the wrong thread would change the counters from there;
    // the test has to count that mistake without a data race of its own.
    std::atomic<int> on_main{0}, elsewhere{0};
    auto count = [&] { (std::this_thread::get_id() == main_id ? on_main : elsewhere)++; };
    banner->on_ad_opening.subscribe(count);
    banner->on_ad_closed.subscribe(count);
    ad->on_ad_loaded.subscribe(count);  // this one comes from the network's own thread
    ad->load({});

    constexpr int kReports = 200;
    std::thread sdk_side([&] {
        for (int i = 0; i < kReports; ++i) {
            banner->report_opening();
            banner->report_closed();
        }
    });
    // After the join all 400 reports have been made, yet the main thread has not run a frame
    // since. Both counters must therefore still be zero: reports wait in the queue.
    sdk_side.join();
    EXPECT_EQ(on_main + elsewhere, 0) << "nothing runs inside the reporting thread";
    run(1.0);
    // 200 openings and 200 closings, plus the one loaded answer of the interstitial, make 401. A
    // lost or doubled report changes the sum.
    EXPECT_EQ(on_main, 2 * kReports + 1);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_NE(net().thread_id(), main_id);
}

TEST_F(SimulatedAdNetworkTest, loaded_interstitial_and_rewarded_expire_after_one_hour_app_open_does_not) {
    auto inter = net().create_interstitial("sim-interstitial-0");
    auto rewarded = net().create_rewarded("sim-rewarded-0");
    // An app open advert has no object until its load succeeds; the callback hands it over, and
    // keeping it here lets its phase be checked an hour later.
    std::shared_ptr<AppOpenAd> app_open;
    inter->load({});
    rewarded->load({});
    net().load_app_open("sim-app-open-0", ScreenOrientation::Landscape, {},
                        [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError>) { app_open = ad; });
    run(1.0);
    ASSERT_TRUE(inter->is_loaded() && rewarded->is_loaded() && app_open);
    // Expiry counts from the answer, not from the request. The two runs around it land on either
    // side of the hour: about 3598.5 s is still good, and 2 s more gives about 3600.5 s, which is
    // past it.
    run(SimulatedAdNetwork::kExpirySeconds - 2.0);  // about 3598.5 s after the load answered
    EXPECT_TRUE(inter->is_loaded());
    EXPECT_TRUE(rewarded->is_loaded());
    run(2.0);
    EXPECT_FALSE(inter->is_loaded());
    EXPECT_FALSE(rewarded->is_loaded());
    EXPECT_EQ(net().phase_of(*inter), AdPhase::Expired);
    EXPECT_EQ(net().phase_of(*app_open), AdPhase::Loaded);
}

TEST_F(SimulatedAdNetworkTest,
       shown_rewarded_advert_is_an_overlay_that_grants_after_its_countdown_then_closes) {
    // Set before the advert is shown, so the 4.9 s and 0.2 s runs below fall just before and just
    // after the end of the countdown, at 4.9 s and 5.1 s.
    settings.ad_network.reward_seconds = 5.0;
    auto ad = net().create_rewarded("sim-rewarded-0");
    std::vector<std::string> events;
    ad->on_ad_opening.subscribe([&] { events.push_back("opening"); });
    ad->on_user_earned_reward.subscribe([&](const AdReward&) { events.push_back("reward"); });
    ad->on_ad_closed.subscribe([&] { events.push_back("closed"); });
    ad->load({});
    run(1.0);
    ad->show();
    // This changes within show() itself, before any frame runs, whereas the opening event is only
    // looked for after the next run.
    EXPECT_FALSE(ad->is_loaded()) << "a shown advert is no longer loaded";
    GameObject* overlay = engine.scenes().find("AdOverlay");
    ASSERT_NE(overlay, nullptr);
    auto* close = engine.scenes().find("AdClose")->get_component<Button>();
    ASSERT_NE(close, nullptr);
    EXPECT_GT(overlay->get_component<Canvas>()->sort_order, 100);

    // With game time stopped, a countdown driven by scaled time would never end and the reward
    // below would not come.
    engine.time().time_scale = 0.0f;  // the countdown runs on real time
    run(4.9);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});
    // Until the reward is granted the close button cannot be used, so a player cannot leave early
    // through it. It is the countdown that enables it, checked again after the next run.
    EXPECT_FALSE(close->interactable());
    EXPECT_NE(engine.scenes().find("AdCountdown")->get_component<Text>()->text.find("Reward in"),
              std::string::npos);
    run(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward"}));
    EXPECT_TRUE(close->interactable());

    // The press goes through the input queue like a player's, so it takes frames to reach the
    // button and for the closed event to come back.
    engine.input().queue_press(engine.find_clickable("AdClose"));
    frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward", "closed"}));
    EXPECT_EQ(net().shown(), nullptr);
    // Looked up by name again, because the overlay and close pointers taken above belong to an
    // overlay that is now gone and must not be used any more.
    EXPECT_EQ(engine.scenes().find("AdOverlay"), nullptr);
}

// Two different refusals are tested: one because the screen is taken, which leaves the refused
// advert loaded, and one because a rewarded interstitial has been used up. Both kinds of failure
// event feed one list, so its order shows which refusal came when.
TEST_F(SimulatedAdNetworkTest, one_advert_on_screen_at_a_time_and_a_presented_advert_cannot_present_again) {
    auto inter = net().create_interstitial("sim-interstitial-0");
    auto rewarded = net().create_rewarded("sim-rewarded-0");
    std::shared_ptr<RewardedInterstitialAd> ri;
    inter->load({});
    rewarded->load({});
    net().load_rewarded_interstitial("sim-rewarded-interstitial-0", {},
                                     [&](auto ad, std::optional<AdError>) { ri = ad; });
    run(1.0);
    std::vector<std::string> failures;
    rewarded->on_ad_failed_to_show.subscribe([&](const AdError& e) { failures.push_back(e.message); });
    ri->on_ad_failed_to_present.subscribe([&](const AdError& e) { failures.push_back(e.message); });

    inter->show();
    // Refused while the interstitial is up. The failure arrives as an event, so frames are run
    // before the list is read, and the advert can still be shown later.
    rewarded->show();
    frames(2);
    EXPECT_EQ(failures, std::vector<std::string>{"Another advert is on screen"});
    EXPECT_TRUE(rewarded->is_loaded());
    ASSERT_TRUE(net().close_shown());

    // The screen is free again after close_shown, so this first showing works and the next call
    // closes it. The second show() then fails for having been shown, not for a busy screen.
    ri->show([](AdReward) {});
    net().close_shown();
    ri->show([](AdReward) {});
    frames(2);
    EXPECT_EQ(failures.back(), "The advert has already been shown");
    // Also proves that the refused second show() put nothing up. With no advert on screen, closing
    // and granting both report false rather than act.
    EXPECT_FALSE(net().close_shown()) << "nothing is on screen";
    EXPECT_FALSE(net().grant_reward());
}

TEST_F(SimulatedAdNetworkTest, banner_shows_where_it_was_placed_once_loaded_and_hides_and_destroys) {
    auto anchored = net().create_banner("sim-banner-0", AdSize::banner(), AdPosition::Bottom);
    auto custom = net().create_banner("sim-banner-1", AdSize{320, 100}, 40, 600);
    anchored->load({});
    custom->load({});
    // Asking for a load is not enough to show a banner. Once the answer is in, both appear without
    // a call to show().
    EXPECT_TRUE(net().visible_banners().empty());
    run(1.0);
    ASSERT_EQ(net().visible_banners().size(), 2u);
    EXPECT_EQ(net().visible_banners()[1].size, (AdSize{320, 100}));
    EXPECT_EQ(net().visible_banners()[1].x, 40);
    ASSERT_NE(engine.scenes().find("AdBanner(1)"), nullptr) << "the banner layer draws them";

    anchored->hide();
    EXPECT_EQ(net().phase_of(*anchored), AdPhase::Hidden);
    // A hidden banner comes back with show() alone, with no new load.
    anchored->show();
    custom->destroy();
    custom->destroy();  // harmless a second time
    // Destroyed is final: show() does not bring the banner back, so the one still visible is the
    // anchored banner.
    custom->show();
    EXPECT_EQ(net().visible_banners().size(), 1u);
    EXPECT_EQ(net().phase_of(*custom), AdPhase::Destroyed);
}

TEST_F(SimulatedAdNetworkTest, a_destroyed_or_reloaded_advert_ignores_the_answer_of_its_old_load) {
    auto ad = net().create_interstitial("sim-interstitial-0");
    int loaded = 0;
    ad->on_ad_loaded.subscribe([&] { ++loaded; });
    ad->load({});
    run(0.2);
    // The second load starts 0.2 s after the first, and the run of 1.0 s is long enough for both
    // answers to come due. Counting one loaded event shows that the first was dropped, not merely
    // late.
    ad->load({});  // the first answer is stale now
    run(1.0);
    EXPECT_EQ(loaded, 1);
    ad->load({});
    // Destroyed while its answer is still on the way. The count stays at 1 from the earlier load,
    // and the object can still be asked for its state.
    ad->destroy();
    run(1.0);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(ad->is_loaded());
}

TEST_F(SimulatedAdNetworkTest, adverts_frame_hook_and_queued_answers_outliving_the_network_do_nothing) {
    auto ad = net().create_interstitial("sim-interstitial-0");
    auto video = net().create_rewarded("sim-rewarded-0");
    int loaded = 0;
    ad->on_ad_loaded.subscribe([&] { ++loaded; });
    video->on_ad_loaded.subscribe([&] { ++loaded; });
    ad->load({});
    video->load({});
    run(0.2);
    // Only 0.2 s have passed, so both loads are still unanswered when the network goes away, while
    // the adverts held here live on.
    drop_network();
    run(1.0);  // the frame hook and the queued answers find no network
    EXPECT_EQ(loaded, 0);
    // Calls made after the network is gone must be as harmless as the late answers: no loaded
    // event, no reward and no crash. The reward callback fails the test if it is ever run.
    ad->load({});
    ad->show();
    video->show([](AdReward) { ADD_FAILURE() << "no reward without a network"; });
    run(1.0);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(ad->is_loaded());
    EXPECT_FALSE(video->is_loaded());
}

}  // namespace
}  // namespace tp::test
