// The promotion banners in the game's own scenes: the menu builds the run's one manager, which
// outlives the menu, fills the menu's banner from the feed and serves the gameplay scene's banners
// without fetching the feed again; the runner's `net off` makes downloads fail.
#include <gtest/gtest.h>

#include <sstream>

#include "PromoFixture.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "platform/ui/Widgets.h"
#include "promo/IAS_Handler.h"

namespace promo_test {
namespace {

using game::IAS_Manager;

std::string settings_for(const TestServer& s) {
    return "{\"promo_feed_url\":\"" + s.url("/ad/1.json") + "\",\"promo_backscreen_feed_url\":\"" +
           s.url("/ad/1.json") + "\"}";
}

void serve_feed(TestServer& s) {
    std::vector<std::string> slots;
    for (int screen = 4; screen >= 1; --screen)
        for (int k = 2; k >= 1; --k) {
            const std::string id = std::to_string(screen) + std::to_string(k);
            slots.push_back(slot("s" + id, "market://details?id=com.dravik.g" + id,
                                 s.serve_image("g" + id, screen * 10 + k)));
        }
    s.serve("/ad/1.json", feed(slots), "application/json");
}

bool run_until(app::GameApp& app, const std::function<bool()>& pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        app.step();
    }
    return true;
}

TEST(PromoScenes, the_menu_makes_one_manager_for_the_run_and_the_gameplay_scene_reuses_it) {
    TestServer server;
    serve_feed(server);
    TempDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path, .settings_json = settings_for(server), .in_memory_prefs = true});
    app.engine().scenes().load_now(1);
    ASSERT_NE(IAS_Manager::of(app.engine()), nullptr);
    IAS_Manager* manager = IAS_Manager::of(app.engine());
    EXPECT_NE(app.engine().scenes().persistent().find("IAS_Manager"), nullptr);

    auto* banner = app.engine().scenes().find("MenuBanner")->get_component<tp::RawImage>();
    ASSERT_TRUE(run_until(app, [&] { return manager->Main_IASReady() && banner->color.a == 1.0f; }));
    EXPECT_EQ(banner->texture->width, 12);  // screen 1's slot 1, in working order s12

    app.engine().scenes().load_now(2);
    EXPECT_EQ(IAS_Manager::of(app.engine()), manager);
    ASSERT_TRUE(run_until(app, [&] {
        auto* o = app.engine().scenes().find("GameplayBanner");
        return o && manager->Main_IASReady() && o->get_component<tp::RawImage>()->color.a == 1.0f;
    }));
    EXPECT_EQ(server.count("/ad/1.json"), 2);  // both sets fetched it once, in the menu
    app.engine().scenes().load_now(1);
    EXPECT_EQ(IAS_Manager::of(app.engine()), manager);  // the menu built again makes no second manager
}

TEST(PromoScenes, net_off_makes_the_feed_fail_and_net_on_brings_it_back) {
    TestServer server;
    serve_feed(server);
    TempDir dir;
    app::GameApp app(app::AppOptions{.data_dir = dir.path, .settings_json = settings_for(server), .in_memory_prefs = true});
    std::ostringstream out;
    app::ScriptRunner runner(app, out);
    runner.execute("net off");
    EXPECT_FALSE(app.device().internet_reachable);
    app.engine().scenes().load_now(1);
    for (int i = 0; i < 30; ++i) app.step();
    EXPECT_FALSE(IAS_Manager::of(app.engine())->Main_IASReady());
    EXPECT_EQ(server.total(), 0);

    runner.execute("net on");
    EXPECT_TRUE(app.device().internet_reachable);
    runner.execute("net sideways");
    EXPECT_NE(out.str().find("error: usage: net on|off"), std::string::npos);
}

}  // namespace
}  // namespace promo_test
