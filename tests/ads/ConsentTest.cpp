// The consent screen in the real start scene: its choices, Continue, and the "npa" extra of the
// requests of the next start of the app; plus the runner's `ads` commands.
#include <gtest/gtest.h>

#include <sstream>

#include "support/ScratchDir.h"
#include "ads/AdsPersonlize.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/ui/Widgets.h"

namespace tp::test {
namespace {

// The data directory holds the stored preferences: a new one gives a first run, and the same one
// used again gives the next start of the same installation.
app::AppOptions options(const std::filesystem::path& dir, std::string settings_json = "{}") {
    app::AppOptions o;
    o.data_dir = dir;
    o.settings_json = std::move(settings_json);
    return o;
}

// The cast to a reference throws std::bad_cast if the app runs with another advert network, so a
// wrong set-up ends the test at once.
SimulatedAdNetwork& network(app::GameApp& app) {
    return dynamic_cast<SimulatedAdNetwork&>(*app.engine().services().ads);
}

// Neither the object nor the component is tested, so call this while the consent screen still
// exists; Continue removes it.
game::AdsPersonlize& screen(app::GameApp& app) {
    return *app.engine().scenes().find("AdsPersonlize")->get_component<game::AdsPersonlize>();
}

// The press is only queued; the short run that follows lets the app handle it before the caller
// checks anything.
void press(app::GameApp& app, const char* name) {
    app.engine().input().queue_press(app.engine().find_clickable(name));
    app.run_seconds(0.05);
}

// Collects the npa values in request order. Formats outside these three are left out, and a
// request without the extra yields "missing", so it shows up in a comparison instead of throwing.
std::vector<std::string> npa_extras(SimulatedAdNetwork& net) {
    std::vector<std::string> out;
    for (auto& r : net.requests())
        if (r.format == AdFormat::Interstitial || r.format == AdFormat::Banner ||
            r.format == AdFormat::Rewarded)
            out.push_back(r.extras.count("npa") ? r.extras.at("npa") : "missing");
    return out;
}

TEST(ConsentTest, first_run_continue_untouched_stores_non_personalised_and_requests_the_first_banner) {
    ScratchDir dir;
    app::GameApp app(options(dir.path()));
    app.start();
    app.run_seconds(0.5);
    ASSERT_NE(app.engine().scenes().find("AdsPersonlize", /*active_only=*/true), nullptr)
        << "the screen shows";
    EXPECT_TRUE(network(app).visible_banners().empty()) << "no banner before consent";
    EXPECT_EQ(app.engine().scenes().find("settingBar", true), nullptr);

    press(app, "Continue");
    // The default of -1 tells a value that was never stored from a stored 0 or 1.
    EXPECT_EQ(app.prefs().get_int("npa", -1), 1);
    EXPECT_EQ(app.prefs().get_int("PolicyCheck", -1), 1);
    EXPECT_EQ(app.prefs().get_int("yesCallpref", -1), 1);
    EXPECT_EQ(app.engine().scenes().find("AdsPersonlize", true), nullptr);
    // Continue must have requested the banner last, as the next line reads the extra from that
    // same final request.
    ASSERT_EQ(network(app).requests().back().format, AdFormat::Banner);
    EXPECT_EQ(network(app).requests().back().extras.at("npa"), "1");
}

TEST(ConsentTest, an_unanswered_screen_stays_over_the_menu_until_continue_and_is_gone_on_the_next_run) {
    ScratchDir dir;
    {
        app::GameApp app(options(dir.path()));
        app.start();
        app.run_seconds(2.5);  // the start scene has moved on to the menu
        ASSERT_EQ(app.engine().scenes().active()->build_index(), 1);
        EXPECT_NE(app.engine().scenes().find("Continue", /*active_only=*/true), nullptr);
        // Nothing is stored merely by showing the screen or by moving on to the menu; the answer
        // alone stores it.
        EXPECT_EQ(app.prefs().find("PolicyCheck"), std::nullopt);

        press(app, "Continue");
        app.run_seconds(0.05);
        EXPECT_EQ(app.prefs().get_int("PolicyCheck", -1), 1);
        // Searched without active_only, so a screen that was just hidden would still be found and
        // fail here.
        EXPECT_EQ(app.engine().scenes().find("AdsPersonlize"), nullptr) << "gone once answered";
        EXPECT_EQ(network(app).requests().back().format, AdFormat::Banner);
    }
    // The first app went out of scope with its block, so this one starts afresh on the preferences
    // it left behind.
    app::GameApp next(options(dir.path()));
    next.start();
    next.run_seconds(2.5);
    EXPECT_EQ(next.engine().scenes().find("AdsPersonlize", /*active_only=*/true), nullptr) << "asked once only";
}

TEST(ConsentTest, the_last_choice_wins_and_reaches_the_requests_from_the_next_start_on) {
    ScratchDir dir;
    {
        app::GameApp app(options(dir.path()));
        app.start();
        app.run_seconds(0.5);
        press(app, "Manage");
        // The opposite choice is pressed first, so the checks below pass only if the second press
        // undoes its colour, bar and text.
        press(app, "UnPersonalisedadsSet");
        press(app, "PersonalisedadsSet");
        auto& s = screen(app);
        EXPECT_EQ(s.continueBg->get_component<Image>()->color, s.continueBgGenuineClr);
        EXPECT_TRUE(s.Personlisedbar->active_self());
        EXPECT_TRUE(s.AcceptText->active_self());
        EXPECT_FALSE(s.DeclineText->active_self());
        press(app, "Continue");
        EXPECT_EQ(app.prefs().get_int("npa", -1), 0);
        // The stored value is already 0, but the running manager still sends the 1 it started
        // with; the second app below is the one that sends 0.
        EXPECT_EQ(network(app).requests().back().extras.at("npa"), "1") << "read when the manager started";
    }
    {
        app::GameApp app(options(dir.path(), R"({"ads": {"load_banner_in_start": true}})"));
        app.start();
        app.run_seconds(0.5);
        EXPECT_EQ(app.engine().scenes().find("AdsPersonlize", true), nullptr) << "consent is given once";
        const auto extras = npa_extras(network(app));
        // 3 interstitials + 1 banner + 3 rewarded = 7. The size is asserted first so that a
        // missing banner is reported as such.
        ASSERT_EQ(extras.size(), 7u) << "three interstitials, the start-up banner, three rewarded";
        EXPECT_EQ(extras, std::vector<std::string>(7, "0"));
    }
}

TEST(ConsentTest, unpersonalised_turns_continue_red_and_manage_toggles_the_settings) {
    ScratchDir dir;
    app::GameApp app(options(dir.path()));
    app.start();
    app.run_seconds(0.5);
    auto& s = screen(app);
    // The screen's methods are called directly here, without queued presses, so their effects can
    // be checked with no frame in between.
    s.PersonalisedadsSet();
    s.UnPersonalisedadsSet();
    EXPECT_EQ(s.npaTempValue, 1);
    EXPECT_EQ(s.continueBg->get_component<Image>()->color, Color::red());
    EXPECT_TRUE(s.Unpersonlisedbar->active_self());
    EXPECT_FALSE(s.Personlisedbar->active_self());
    EXPECT_TRUE(s.DeclineText->active_self());
    s.Manage();
    EXPECT_TRUE(s.settingBar->active_self());
    s.Manage();
    EXPECT_FALSE(s.settingBar->active_self());
}

TEST(ConsentTest, privacy_button_opens_the_page_of_the_configured_https_site_and_refuses_other_schemes) {
    struct Case {
        std::string site;
        bool velmora;
        std::string opened;  // empty: nothing opened
    };
    // The site works with or without its closing slash, as the page's address gets exactly one;
    // the flag picks the page name.
    const Case cases[] = {
        {"https://studio.example/", true, "https://studio.example/privacy.html"},
        {"https://studio.example", false, "https://studio.example/quillon-privacy.html"},
        {"http://studio.example/", false, ""},
        {"file:///etc/", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        ScratchDir dir;
        app::GameApp app(options(dir.path(), R"({"privacy_site_url": ")" + c.site + R"("})"));
        std::vector<std::string> opened;
        // Records the addresses the app asks to open, so a refused scheme shows up as an empty
        // list.
        app.on_open_url = [&](const std::string& url) { opened.push_back(url); };
        app.start();
        app.run_seconds(0.2);
        screen(app).IsThisVelmora = c.velmora;
        press(app, "OnClickPrivacyPolicy");
        EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    }
}

TEST(RunnerAdsTest, ads_commands_drive_the_network_and_report_the_slots) {
    ScratchDir dir;
    app::GameApp app(options(dir.path()));
    app.start();
    std::ostringstream out;
    app::ScriptRunner runner(app, out);
    // The first four commands are the bad ones. The wait then lets the start-up adverts load
    // before fill goes off, so a rewarded video can be shown while the banner requested by
    // Continue fails. With 2 s latency the replacement for slot 0 is still loading when the state
    // is printed. The reward comes about 2.7 s into the advert, before its 5 s are up, so it stems
    // from the command.
    std::istringstream script(
        "ads reward\n"
        "ads close\n"
        "ads latency -1\n"
        "ads fill maybe\n"
        "wait 1\n"
        "ads fill off\n"
        "ads latency 2\n"
        "press Continue\n"
        "key F9\n"
        "wait 0.1\n"
        "press ShowRewardedVideo\n"
        "wait 0.1\n"
        "ads state\n"
        "wait 2.5\n"
        "ads reward\n"
        "wait 0.1\n"
        "ads close\n"
        "wait 0.1\n");
    // A failed command does not stop the script: the run goes on to the end and reports the
    // failures through its result of 1.
    EXPECT_EQ(runner.run(script), 1) << "the four bad commands failed";
    const std::string text = out.str();
    for (const char* line : {
             "error: no rewarded advert is on screen",
             "error: no advert is on screen",
             "error: ads latency needs a number of seconds from 0 to 86400",
             "error: usage: ads fill on|off | ads latency SECONDS | ads state | ads reward | ads close",
             "ads network fill=0 latency=2 reward_seconds=5",
             "ads interstitial0 loaded=1 phase=loaded unit=\"sim-interstitial-0\"",
             "ads rewarded0 loaded=0 phase=loading unit=\"sim-rewarded-0\"",
             "ads indices intersNo=2 bannerNo=0 rewardBasedVideoNo=0 rewardInterBasedVideoNo=0 npa=1",
             "ads on_screen=rewarded unit=\"sim-rewarded-0\" reward_in=",
             "ads last_request format=rewarded unit=\"sim-rewarded-0\" extras npa=\"1\"",
             "log: HandleFailedToReceiveAd event received with message: ",
             "log: Reward\n",
             "log: HandleRewardedAdClosed event received",
         }) {
        // Matches parts of lines, which lets the expected text stop before a changing value such
        // as the seconds after reward_in=.
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace
}  // namespace tp::test
