// The main set's rotation and installed-app re-run, the own app's exclusion, the backscreen set's
// duplicate rule, re-run and shuffle, and feeds that must be refused: all through a real server.
#include <gtest/gtest.h>

#include <thread>

#include <fstream>
#include <set>

#include "PromoFixture.h"
#include "game/PersistentKeys.h"
#include "platform/core/Log.h"

namespace promo_test {
namespace {

using game::IAS_Manager;

// Runs the banner manager against feeds and images from a local server and checks which apps each
// of its two sets ends up with. A test serves its feed, sets both feed URLs in a PromoWorld, and
// only then makes the manager and steps frames until a set is ready or the work has settled. The
// main set is judged by the one link it picks for each screen, the backscreen set by its whole
// list and the textures loaded for it. The last tests cover feeds that are refused and a server
// that never answers.
std::string app_link(const std::string& id) { return "market://details?id=" + id; }

// Slots in working order (screen 1 first) written to the feed last to first, as the feed holds them.
std::string feed_in_working_order(std::vector<std::string> slots) {
    // The vector is taken by value, so the caller's order is left alone. Slots a11, a12, a21 are
    // written to the feed as a21, a12, a11.
    std::reverse(slots.begin(), slots.end());
    return feed(slots);
}

// The server and the directory one manager works with. Tests declare it before their PromoWorld,
// so the world is destroyed first, while both still exist.
struct Served {
    TestServer server;
    TempDir dir;
    void feed_of(const std::string& text) { server.serve("/ad/1.json", text, "application/json"); }
    void prepare(PromoWorld& w) {
        // Both sets read the same address, so one manager asks for the feed twice; the rotation
        // test counts on that 2.
        w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url = server.url("/ad/1.json");
    }
};

TEST(MainSet, rotation_moves_on_by_one_each_fetch_and_is_kept_only_with_isAd) {
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "isAd1 set" : "isAd1 not set");
        Served s;
        std::vector<std::string> slots;
        // Each app gets an image of its own width, 10 to 13, so that the width of a loaded texture
        // tells which app's image it is.
        for (int k = 0; k < 4; ++k)
            slots.push_back(slot("s1" + std::to_string(k), app_link("com.other.app" + std::to_string(k)),
                                 s.server.serve_image("app" + std::to_string(k), 10 + k)));
        s.feed_of(feed_in_working_order(slots));
        PromoWorld w(s.dir.path);
        s.prepare(w);
        IAS_Manager& m = w.make_manager([&](IAS_Manager& mm) { mm.isAd1 = kept; });

        // A fetch moves on before it shows, so the first one shows index 1, not 0. With the
        // position kept, the four slots wrap round after index 3: 1, 2, 3, 0, 1. With nothing
        // kept, each fetch starts from the same place and shows 1 again.
        const std::vector<int> expected = kept ? std::vector<int>{1, 2, 3, 0, 1} : std::vector<int>{1, 1, 1, 1, 1};
        for (int shown : expected) {
            ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
            ASSERT_EQ(m.Main_BannerURLs.size(), 1u);
            EXPECT_EQ(m.Main_BannerURLs[0], app_link("com.other.app" + std::to_string(shown)));
            ASSERT_EQ(m.Main_BannerTextures.size(), 1u);
            EXPECT_EQ(m.Main_BannerTextures[0]->width, 10 + shown);
            // The index just shown must be stored under the entry for screen 1, which is number 0.
            // Without isAd1 the key must be missing altogether, not merely hold 0.
            if (kept)
                EXPECT_EQ(w.prefs->find(game::keys::IAS_ADSlot(0)), shown);
            else
                EXPECT_FALSE(w.prefs->find(game::keys::IAS_ADSlot(0)).has_value());
            // Asks for a new choice, which the next pass of the loop waits for. The set is rebuilt
            // from the feed it already has, which is why the request count below stays at 2.
            m.ResetMainBanners();
        }
        EXPECT_EQ(s.server.count("/ad/1.json"), 2);  // once per set, whatever the resets
    }
}

TEST(MainSet, a_screen_of_installed_apps_reruns_and_then_shows_an_installed_app) {
    Served s;
    TempDir files;
    const auto list = files.path / "installed.txt";
    // The stream is a temporary, closed at the end of this statement, so the list is complete on
    // disk before the lister is given its path.
    std::ofstream(list) << "com.quillon.alpha\ncom.quillon.beta\n";
    tp::PackageLister lister(list);
    const std::string img = s.server.serve_image("x", 8);
    // Screen 1 has one installed and one free app, so it can be filled without a re-run. Both apps
    // of screen 2 are installed, so it cannot.
    s.feed_of(feed_in_working_order({
        slot("a11", app_link("com.quillon.alpha"), img),
        slot("a12", app_link("com.dravik.free"), img),
        slot("a21", app_link("com.quillon.alpha"), img),
        slot("a22", app_link("com.quillon.beta"), img),
    }));
    PromoWorld w(s.dir.path, &lister);
    s.prepare(w);
    tp::LogCapture log;
    IAS_Manager& m = w.make_manager([](IAS_Manager& mm) { mm.isAd1 = mm.isAd2 = true; });
    ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));

    EXPECT_EQ(m.InstalledApps(), (std::vector<std::string>{"com.quillon.alpha", "com.quillon.beta"}));
    // Once only: the first pass finds nothing for screen 2, and the re-run then accepts installed
    // apps and has two to choose from.
    EXPECT_EQ(log.count("All games in slot installed (Main) Screen ID: 2"), 1);
    EXPECT_TRUE(w.hooked("Fetching main banners..(This is a re-run to include apps already installed)"));
    // One link per screen, with screen 1 at index 0.
    ASSERT_EQ(m.Main_BannerURLs.size(), 2u);
    EXPECT_EQ(m.Main_BannerURLs[0], app_link("com.dravik.free"));  // screen 1 still hides installed apps
    EXPECT_EQ(m.Main_BannerURLs[1], app_link("com.quillon.beta"));   // slot 1 of the two installed ones
}

TEST(MainSet, own_app_is_never_shown_and_a_screen_of_only_own_app_stops_after_one_rerun) {
    Served s;
    const std::string img = s.server.serve_image("x", 8);
    const std::string own = app_link("com.Quillon.Tarpeth");
    // Slot a22 carries a referrer, so the own app must be known by its app id; comparing whole
    // links would let this slot through to screen 2.
    s.feed_of(feed_in_working_order({
        slot("a11", app_link("com.dravik.one"), img),
        slot("a12", own, img),
        slot("a13", app_link("com.dravik.two"), img),
        slot("a21", own, img),
        slot("a22", own + "&ref=2", img),
    }));
    PromoWorld w(s.dir.path);
    s.prepare(w);
    tp::LogCapture log;
    IAS_Manager& m = w.make_manager([](IAS_Manager& mm) { mm.isAd1 = mm.isAd2 = true; });
    // Screen 1 has three slots with the own app in the middle, so four fetches take the rotation
    // right round and past it.
    for (int fetch = 0; fetch < 4; ++fetch) {
        ASSERT_TRUE(w.run_until([&] { return m.Main_IASReady(); }));
        ASSERT_EQ(m.Main_BannerURLs.size(), 2u);
        EXPECT_NE(m.Main_BannerURLs[0], own);
        // The empty link holds the screen's place, so the list still has two entries and the set
        // becomes ready although one screen has nothing to show.
        EXPECT_EQ(m.Main_BannerURLs[1], "");  // screen 2 has nothing it may show
        // No reset after the last fetch, so exactly four are made and the log count below is 4 x 2
        // = 8. A re-run that started another re-run would push it higher.
        if (fetch < 3) m.ResetMainBanners();
    }
    // Each fetch: the first pass and its one re-run.
    EXPECT_EQ(log.count("All games in slot installed (Main) Screen ID: 2"), 8);
    // The own app may still be in the backscreen set.
    ASSERT_TRUE(w.run_until([&] { return m.Backscreen_IASReady(); }));
    // Searched for rather than read from a fixed index, since this set is shuffled. The feed names
    // three different apps, own app included, which is just enough for this set to load.
    EXPECT_NE(std::find(m.Backscreen_BannerURLs.begin(), m.Backscreen_BannerURLs.end(), own),
              m.Backscreen_BannerURLs.end());
}

TEST(BackscreenSet, lists_each_app_once_and_keeps_links_and_images_in_step_through_the_shuffle) {
    Served s;
    std::vector<std::string> slots;
    std::map<std::string, std::string> image_of;
    for (int k = 0; k < 5; ++k) {
        const std::string link = app_link("com.dravik.g" + std::to_string(k));
        // The width can be worked out again from the link: com.dravik.g3 ends in 3 and its image
        // is 20 + 3 = 23 wide.
        image_of[link] = s.server.serve_image("g" + std::to_string(k), 20 + k);
        slots.push_back(slot("b1" + std::to_string(k), link, image_of[link]));
    }
    // Another slot for g2, its link with a referrer: the same app id.
    slots.push_back(slot("b20", app_link("com.dravik.g2") + "&ref=x", s.server.serve_image("g2b", 99)));
    s.feed_of(feed(slots));

    std::vector<std::vector<std::string>> orders;
    // Two worlds with the same seed. The second also finds whatever the first left in the shared
    // directory, and that must not change the order.
    for (uint32_t seed : {7u, 7u}) {
        PromoWorld w(s.dir.path);
        s.prepare(w);
        w.engine.seed(seed);
        IAS_Manager& m = w.make_manager();
        ASSERT_TRUE(w.run_until([&] { return m.Backscreen_IASReady(); }));
        // Six slots, but two of them are for g2, so five links remain.
        ASSERT_EQ(m.Backscreen_BannerURLs.size(), 5u);
        std::set<std::string> distinct(m.Backscreen_BannerURLs.begin(), m.Backscreen_BannerURLs.end());
        EXPECT_EQ(distinct.size(), 5u);
        // The entry for g2 must carry the link and image of slot b12. A link that still had its
        // referrer would not be in the map, so the lookup would give an empty string and the
        // comparison would fail.
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(m.Backscreen_BannerImageURLs[i], image_of[m.Backscreen_BannerURLs[i]]);
        // The set is ready with three textures although it lists five links, so the widths are
        // checked for the first three only.
        ASSERT_EQ(m.Backscreen_BannerTextures.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(m.Backscreen_BannerTextures[i]->width,
                      20 + (m.Backscreen_BannerURLs[i].back() - '0'));
        orders.push_back(m.Backscreen_BannerURLs);
    }
    EXPECT_EQ(orders[0], orders[1]);  // the same seed, the same order
}

TEST(BackscreenSet, too_few_candidates_rerun_with_installed_apps_and_load_if_enough) {
    struct Case {
        int installed_slots;
        bool ready;
    };
    // Two apps are free in both cases. With the installed one the re-run reaches 2 + 1 = 3 and the
    // set loads; without it there are still 2 and the set stays not ready.
    for (Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.installed_slots);
        Served s;
        TempDir files;
        std::ofstream(files.path / "installed.txt") << "com.quillon.mine\n";
        tp::PackageLister lister(files.path / "installed.txt");
        const std::string img = s.server.serve_image("x", 8);
        std::vector<std::string> slots{slot("b11", app_link("com.dravik.a"), img), slot("b12", app_link("com.dravik.b"), img)};
        if (c.installed_slots) slots.push_back(slot("b13", app_link("com.quillon.mine"), img));
        s.feed_of(feed(slots));
        PromoWorld w(s.dir.path, &lister);
        s.prepare(w);
        IAS_Manager& m = w.make_manager();
        // Waits for the work to end, not for readiness, which the second case never reaches.
        w.settle();
        EXPECT_TRUE(w.hooked("Less than 3 games in slot installed (Backscreen)"));
        EXPECT_TRUE(w.hooked("Fetching backscreen banners..(This is a re-run to include apps already installed)"));
        // The candidates stay listed even when they are too few to load: 3 links in the first
        // case, 2 in the second.
        EXPECT_EQ(m.Backscreen_BannerURLs.size(), slots.size());
        EXPECT_EQ(m.Backscreen_IASReady(), c.ready);
    }
}

TEST(Feed, bad_feeds_leave_the_set_not_ready_with_one_log_line) {
    const std::string ok_slot = slot("a11", "market://details?id=com.dravik.a", "http://127.0.0.1:1/a.png");
    struct Case {
        const char* what;
        std::string body;
        bool backscreen_too;  // a fault of the whole feed, not only of the main set's screen order
    };
    // The oversized feed is a valid, empty slots array padded with 1,048,576 spaces, so its size
    // is the only ground for refusing it. The last three rows parse well and fail only on their
    // screens in working order: 0, then 2 before 1, then 1, 2, 1.
    const std::vector<Case> cases{
        {"not JSON", "<html>no</html>", true},
        {"no slots", "{\"items\":[]}", true},
        {"slots not an array", "{\"slots\":{}}", true},
        {"missing member", "{\"slots\":[{\"slotid\":\"a11\",\"imgurl\":\"x\"}]}", true},
        {"member not text", "{\"slots\":[{\"slotid\":11,\"adurl\":\"x\",\"imgurl\":\"x\"}]}", true},
        {"short slotid", feed({slot("1", "x", "y")}), true},
        {"non-digit screen", feed({slot("aX1", "x", "y")}), true},
        {"not UTF-8", "{\"slots\":[{\"slotid\":\"a11\",\"adurl\":\"\xff\xfe\",\"imgurl\":\"x\"}]}", true},
        {"larger than the cap", "{\"slots\":[" + std::string(size_t{1} << 20, ' ') + "]}", true},
        {"screen digit 0", feed({slot("a01", "x", "y")}), false},
        {"screens out of order", feed_in_working_order({slot("a21", "x", "y"), slot("a11", "x", "y")}), false},
        {"screen split in two", feed_in_working_order({slot("a11", "x", "y"), slot("a21", "x", "y"), slot("a12", "x", "y")}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Served s;
        s.feed_of(c.body);
        PromoWorld w(s.dir.path);
        s.prepare(w);
        tp::LogCapture log;
        IAS_Manager& m = w.make_manager();
        w.settle();
        // A few more frames after the work has settled, so that a late retry would show up as a
        // second refusal or a ready set.
        w.frames(3);
        EXPECT_FALSE(m.Main_IASReady());
        int refusals = 0;
        // Adds 1 for each line that begins with the main set's prefix. What the other set logs
        // about the same feed is not counted.
        for (const auto& line : log.lines()) refusals += line.rfind("IAS_Manager: main feed", 0) == 0;
        EXPECT_EQ(refusals, 1);
        // For the faults of screen order the test asks only whether the backscreen set took the
        // feed, not whether it is ready: these slots link to "x" with image "y", so there is
        // nothing for it to load.
        if (c.backscreen_too)
            EXPECT_FALSE(m.Backscreen_IASReady());
        else
            EXPECT_TRUE(m.BackscreenRootNode.has_value());  // the other set took the same feed
    }
}

TEST(Feed, a_stalled_server_ends_the_routine_at_the_timeout_while_frames_run_on) {
    // A socket that takes connections and never answers.
    httplib::Server never;
    // The system completes connections to a listening port by itself, so the client connects and
    // then waits for a reply. A closed port would refuse at once and the timeout would never be
    // tried.
    const int port = never.bind_to_any_port("127.0.0.1");  // listening, but nobody accepts
    TempDir dir;
    PromoWorld w(dir.path);
    w.settings.promo_feed_url = w.settings.promo_backscreen_feed_url =
        "http://127.0.0.1:" + std::to_string(port) + "/ad/1.json";
    IAS_Manager& m = w.make_manager();
    w.frames(1);  // the manager starts its routines
    // One routine for each set. The wait below ends when this count falls to 0, so it must first
    // be seen above 0.
    ASSERT_EQ(w.engine.routines().count(), 2u);
    double slowest = 0;
    int frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto last = std::chrono::steady_clock::now();
    // The time from the end of one call to the start of the next is what a frame took. The clock
    // is read again after the yield, so time given to other processes there is not charged to a
    // frame.
    ASSERT_TRUE(w.run_until([&] {
        ++frames;
        const auto now = std::chrono::steady_clock::now();
        slowest = std::max(slowest, std::chrono::duration<double>(now - last).count());
        // The next frame starts on a fresh time slice: on a busy machine a frame cut off by the
        // scheduler says nothing about the game.
        std::this_thread::yield();
        last = std::chrono::steady_clock::now();
        return w.engine.routines().count() == 0;
    }));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The lower limit shows that the routines really waited for the timeout and did not fail early
    // for some other reason.
    EXPECT_GT(took, 1.5);  // the low-speed limit of the fixture's client is 2 s
    EXPECT_LT(took, 8.0);
    // A frame that waited on the socket would last the whole stall (2 s); the margin is for a
    // machine busy with other work.
    EXPECT_LT(slowest, 0.5);
    // A second sign that the game was not held up: frames that waited on the socket would be very
    // few.
    EXPECT_GT(frames, 100);
    EXPECT_FALSE(m.Main_IASReady());
    EXPECT_FALSE(m.Backscreen_IASReady());
}

}  // namespace
}  // namespace promo_test
