// The banner widgets: invisible until their set is ready, reload in the frame after a load, a
// reset while loading is ignored, and a tap opens only links a phone should open.
#include <gtest/gtest.h>

#include "PromoFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Widgets.h"
#include "promo/IAS_Handler.h"
#include "scenes/PromoObjects.h"

namespace promo_test {
namespace {

using game::IAS_Handler;
using game::IAS_Manager;

// The server and the temporary directory are declared ahead of the world, so they are built before
// it and destroyed after it. The three pointers own nothing. The constructor's callback captures
// this object and fills main2 and back1, so a WidgetWorld must stay where it was built.
struct WidgetWorld {
    TestServer server;
    TempDir dir;
    PromoWorld w{dir.path};
    IAS_Manager* m = nullptr;
    IAS_Handler* main2 = nullptr;
    IAS_Handler* back1 = nullptr;

    // link2 goes into slot x21, the one the screen 2 widget shows, so a test picks the link that
    // main2 will try to open. The images are 11, 12 and 13 wide so that a texture's width tells
    // which slot it came from: x21 uses b, hence 12.
    explicit WidgetWorld(std::string link2 = "market://details?id=com.dravik.two") {
        const std::string a = server.serve_image("a", 11), b = server.serve_image("b", 12),
                          c = server.serve_image("c", 13);
        server.serve("/ad/1.json",
                     feed({slot("x21", link2, b), slot("x12", "https://example.org/?id=com.dravik.three", c),
                           slot("x11", "market://details?id=com.dravik.one", a)}),
                     "application/json");
        // Both sets read the same feed, so one served document is enough for the main and the
        // backscreen widget.
        w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url = server.url("/ad/1.json");
        m = &w.make_manager({}, [this](tp::Scene& s) {
            tp::GameObject& canvas = s.create_object("Canvas");
            canvas.add_component<tp::Canvas>().stretch();
            main2 = &game::add_banner(canvas, "MainBanner", 2, false).handler;
            back1 = &game::add_banner(canvas, "BackBanner", 1, true).handler;
        });
    }
};

TEST(BannerWidget, stays_invisible_until_ready_and_shows_its_banner_in_the_next_frame) {
    WidgetWorld ww;
    ww.w.frames(2);
    EXPECT_FALSE(ww.main2->textureSet);
    EXPECT_EQ(ww.main2->TextureIas->color.a, 0.0f);

    ASSERT_TRUE(ww.w.run_until([&] { return ww.m->Main_IASReady(); }));
    EXPECT_FALSE(ww.main2->textureSet);  // ready at the end of the frame the widgets already had
    ww.w.frames(1);
    EXPECT_EQ(ww.main2->TextureIas->color.a, 1.0f);
    EXPECT_EQ(ww.main2->TextureIas->texture->width, 12);  // screen 2's only slot

    ASSERT_TRUE(ww.w.run_until([&] { return ww.m->Backscreen_IASReady(); }));
    ww.w.frames(1);
    // Compares the texture handle, not the size: the widget must show the very texture the manager
    // holds at index 0, the place for screen 1.
    EXPECT_EQ(ww.back1->TextureIas->texture, ww.m->Backscreen_BannerTextures[0]);
}

TEST(BannerWidget, a_reset_while_the_main_set_loads_is_ignored) {
    WidgetWorld ww;
    ww.w.frames(1);
    // The reset is tried both ways while the first fetch runs, by a direct call and by the G key,
    // which is handled in the frames that run_until plays.
    ww.m->ResetMainBanners();
    ww.w.engine.input().queue_key_down("G");
    ASSERT_TRUE(ww.w.run_until([&] { return ww.m->Main_IASReady(); }));
    EXPECT_FALSE(ww.w.hooked("Resetting main banners"));
    EXPECT_EQ(std::count(ww.w.hooks.begin(), ww.w.hooks.end(), "Fetching main banners.."), 1);

    ww.w.engine.input().queue_key_down("G");  // ready now: the key resets
    ww.w.frames(1);
    EXPECT_TRUE(ww.w.hooked("Resetting main banners"));
    // The hooks pile up over the whole test, so 2 means the first fetch plus the one the accepted
    // reset began.
    EXPECT_EQ(std::count(ww.w.hooks.begin(), ww.w.hooks.end(), "Fetching main banners.."), 2);
}

TEST(BannerWidget, a_tap_on_a_ready_banner_logs_and_opens_its_link) {
    WidgetWorld ww;
    tp::LogCapture log;
    ww.main2->FncBtnPress();  // not ready: only the click line
    EXPECT_TRUE(log.contains("MainBanner: I am clicked."));
    EXPECT_TRUE(ww.w.device.opened.empty());

    ASSERT_TRUE(ww.w.run_until([&] { return ww.m->Main_IASReady(); }));
    // The direct press above has already logged the click line; without clearing, the check for it
    // would pass even if the queued tap never reached the widget.
    log.clear();
    ww.w.engine.input().queue_press(
        ww.w.engine.find_clickable("FncBtnPress"));  // the first banner's button: MainBanner's
    ww.w.frames(1);
    EXPECT_TRUE(log.contains("MainBanner: I am clicked."));
    EXPECT_TRUE(log.contains("BannerIndex>>>>>>>>>>>2"));
    EXPECT_EQ(ww.w.device.opened, std::vector<std::string>{"market://details?id=com.dravik.two"});
}

TEST(BannerWidget, a_tap_opens_only_http_https_and_market_links) {
    struct Case {
        const char* link;
        bool opens;
    };
    // The scheme is matched without regard to case, market needs its two slashes, and a line break
    // refuses a link whose scheme is otherwise accepted.
    const Case cases[] = {
        {"https://example.org/app?id=com.dravik.a", true},
        {"http://example.org/", true},
        {"market://details?id=com.dravik.a", true},
        {"HTTPS://example.org/", true},
        {"javascript:alert(1)", false},
        {"file:///data/data/prefs.db", false},
        {"intent://scan#Intent;scheme=x;end", false},
        {"market:details", false},
        {"https://example.org/\r\nX: y", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IAS_Handler::link_openable(c.link), c.opens) << c.link;

    WidgetWorld ww("javascript:alert(document.cookie)");
    ASSERT_TRUE(ww.w.run_until([&] { return ww.m->Main_IASReady(); }));
    tp::LogCapture log;
    // A press before the set is ready logs only the click, so the "not opening" line proves that
    // the link itself was turned down.
    ww.main2->FncBtnPress();
    EXPECT_TRUE(ww.w.device.opened.empty());
    EXPECT_TRUE(log.contains_part("not opening"));
}

}  // namespace
}  // namespace promo_test
