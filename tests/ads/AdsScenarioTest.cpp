// A first run through the headless runner: consent, the menu, the garage's interstitial behind the
// advert-loading panel, and a car video watched to its reward.
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "support/ScratchDir.h"

namespace tp::test {
namespace {

// A scripted session is fed to the runner, which drives a real app on an empty data folder and
// writes command answers and log lines to one stream. A zero from the runner shows that the
// commands were accepted, and the text is then searched for expected fragments from front to back.
// Sharing one stream is what lets the order of commands and advert callbacks be checked against
// each other.
TEST(AdsScenarioTest, first_run_consent_garage_interstitial_and_a_car_video_to_its_reward) {
    ScratchDir dir;
    app::AppOptions options;
    options.data_dir = dir.path();
    options.settings_json = "{}";
    app::GameApp app(options);
    app.start();
    std::ostringstream out;
    app::ScriptRunner runner(app, out);
    // The waits are tuned to the timers: 2.1 seconds after the garage button the interstitial is
    // already up, and at 3.2 seconds the loading panel must be hidden again. The wait of 5.2
    // outlasts the simulated video's 5 seconds, so its reward comes before the close.
    std::istringstream script(
        "wait 0.5\n"
        "get AdsPersonlize\n"
        "press Continue\n"
        "wait 3\n"
        "scene\n"
        "press MainMenuToGarage\n"
        "wait 0.1\n"
        "get loading_advert_panel\n"
        "wait 2\n"
        "ads state\n"
        "wait 1.1\n"
        "get loading_advert_panel\n"
        "ads close\n"
        "wait 3\n"
        "press Next\n"
        "wait 0.1\n"
        "press WatchVideoAdForFreeCar\n"
        "wait 5.2\n"
        "prefs TotoalWatchedVideos\n"
        "ads close\n"
        "wait 0.1\n"
        "prefs npa\n"
        "prefs PolicyCheck\n"
        "prefs yesCallpref\n");
    EXPECT_EQ(runner.run(script), 0) << out.str();
    const std::string text = out.str();
    const char* in_order[] = {
        "get AdsPersonlize active=1",
        "log: HandleAdLoaded event received \n",
        "scene 1 Menu",
        "log: Interstitial\n",
        "log: <color=red>Show: </color> 0",
        "get loading_advert_panel active=1",
        "ads on_screen=interstitial unit=\"sim-interstitial-0\"",
        "get loading_advert_panel active=0",
        "log: HandleInterstitialClosed event received",
        "log: <color=red>Rewarded Video Show: </color> 0",
        "log: Reward\n",
        "prefs TotoalWatchedVideos = 1",
        "log: HandleRewardedAdClosed event received",
        "prefs npa = 1",
        "prefs PolicyCheck = 1",
        "prefs yesCallpref = 1",
    };
    size_t at = 0;
    for (const char* line : in_order) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << text;
        // The next search begins at this match, so other output may lie between two fragments, but
        // a fragment found only earlier in the text counts as missing.
        at = found;
    }
}

}  // namespace
}  // namespace tp::test
